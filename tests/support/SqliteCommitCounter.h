#pragma once

// Counts, while it lives, the connections the process opens and the
// transactions they commit: an SQLite auto-extension gives every connection
// opened from then on a commit hook. A test sees how often a call opened the
// database and how many transactions it wrote, which no timing shows. One
// counter at a time.
class SqliteCommitCounter
{
public:
    SqliteCommitCounter();
    ~SqliteCommitCounter();
    SqliteCommitCounter(const SqliteCommitCounter&) = delete;
    SqliteCommitCounter& operator=(const SqliteCommitCounter&) = delete;

    // Since the counter was made or last reset.
    int commits() const;
    int connections() const;
    void reset();
};
