/*
 * Tallies opened SQLite connections and their commits in process-wide counters, fed by an
 * auto-extension that puts a commit hook on each connection as it opens.
 */
#include "SqliteCommitCounter.h"

#include <atomic>
#include <sqlite3.h>

namespace {
std::atomic<int> commitCount{0};
std::atomic<int> connectionCount{0};

int onCommit(void*)
{
    ++commitCount;
    return 0; // let the commit go on
}

int onOpen(sqlite3* db, char**, const sqlite3_api_routines*)
{
    ++connectionCount;
    sqlite3_commit_hook(db, onCommit, nullptr);
    return SQLITE_OK;
}

using Entry = void (*)();
// SQLite takes the entry point as a plain void function but calls it with onOpen's signature;
// registering and cancelling must pass the same pointer.
Entry entry()
{
    return reinterpret_cast<Entry>(&onOpen);
}
} // namespace

SqliteCommitCounter::SqliteCommitCounter()
{
    reset();
    sqlite3_auto_extension(entry());
}

SqliteCommitCounter::~SqliteCommitCounter()
{
    sqlite3_cancel_auto_extension(entry());
}

int SqliteCommitCounter::commits() const
{
    return commitCount;
}

int SqliteCommitCounter::connections() const
{
    return connectionCount;
}

void SqliteCommitCounter::reset()
{
    commitCount = 0;
    connectionCount = 0;
}
