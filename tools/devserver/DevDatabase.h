#pragma once
#include "DevStatement.h"

#include <QString>
#include <functional>

struct sqlite3;

// The stand-in's own state file (users, tokens, books, messages,
// subscriptions, push records), through the SQLite C API.
class DevDatabase
{
public:
    DevDatabase() = default;
    ~DevDatabase();
    DevDatabase(const DevDatabase&) = delete;
    DevDatabase& operator=(const DevDatabase&) = delete;

    // Opens or creates the file (owner-only permissions) and its tables.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }
    // What went wrong last: a failed COMMIT or BEGIN as SQLite worded it (a
    // rollback after it does not replace it), else the last failed statement.
    QString errorText() const;

    // Runs fixed SQL with no values (schema, transaction control).
    bool execFixed(const char* sql);
    // Whether a transaction is open: SQLite ends one itself when a statement
    // or a COMMIT fails on a full disk, an I/O error or want of memory.
    bool inTransaction() const;
    // Undoes the open transaction, if SQLite has not already.
    void rollback();

    // Milliseconds since 1970 for a modified-time stamp: never earlier than
    // the last one handed out, so a later change never sorts before an
    // earlier one even when the system clock steps back.
    qint64 stampMs();
    // Where stamps read the time; tests step it by hand.
    void setClock(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }

private:
    bool createSchema();
    sqlite3* m_db = nullptr;
    QString m_failure; // why the last fixed SQL failed, until fixed SQL runs again
    qint64 m_lastStamp = 0;
    std::function<qint64()> m_nowMs;
};

// One operation, one transaction: everything it wrote is kept on commit()
// and undone when it goes out of scope without one.
class DevTransaction
{
public:
    explicit DevTransaction(DevDatabase& db);
    ~DevTransaction();
    bool isActive() const { return m_active; }
    bool commit();

private:
    DevDatabase& m_db;
    bool m_active = false;
};
