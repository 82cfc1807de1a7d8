/*
 * Opens a database file for a single call, runs SQL on it through the SQLite C API and closes it
 * again, so no connection outlives a call. The methods share openFile, which first waits for the
 * app's own database preparation to end. Reads go through rows, on which scalar, tables and
 * columns are built, while exec runs a whole script and run executes one statement with bound
 * values.
 */
#include "SqliteFile.h"

#include "TYDataBaseManager.h"

#include <sqlite3.h>

namespace {
// Returns null on failure, with the reason in error if given; otherwise the caller must close the
// handle. Without create, a missing file is a failure and isn't brought into being.
sqlite3* openFile(const QString& path, bool create, QString* error)
{
    // What a test reads or changes behind the app is what a launch's
    // database steps, on a thread of their own, left.
    TYDataBaseManager::waitForPreparation();
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        if (error)
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open");
        // SQLite can hand back a handle even when opening fails, so it is closed here, after its
        // message has been read. Closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // A lock held by another connection is waited for up to five seconds before a statement fails
    // as busy.
    sqlite3_busy_timeout(db, 5000);
    // Test fixtures need no durability; syncing the disk on every write is slow.
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    return db;
}
} // namespace

bool SqliteFile::exec(const QString& path, const QString& sql, QString* error)
{
    sqlite3* db = openFile(path, true, error);
    if (!db)
        return false;
    char* message = nullptr;
    const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok && error)
        *error = QString::fromUtf8(message ? message : "error");
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

bool SqliteFile::run(const QString& path, const QString& sql, const QVariantList& values)
{
    sqlite3* db = openFile(path, false, nullptr);
    if (!db)
        return false;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    // Text with no statement in it prepares without error but yields a null statement, which
    // counts as failure here.
    bool ok = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) == SQLITE_OK && stmt;
    for (int i = 0; ok && i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        int rc;
        // SQLite numbers parameters from 1, so the value at index 0 goes to parameter 1.
        if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isNull()))
            rc = sqlite3_bind_null(stmt, i + 1);
        else if (v.typeId() == QMetaType::Double)
            rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::QString)
            rc = sqlite3_bind_text(stmt, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        ok = rc == SQLITE_OK;
    }
    if (ok)
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok)
        qWarning("sqlite: %s", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

QList<QVariantList> SqliteFile::rows(const QString& path, const QString& sql, QString* error)
{
    QList<QVariantList> out;
    sqlite3* db = openFile(path, false, error);
    if (!db)
        return out;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return out;
    }
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                row.append(qint64(sqlite3_column_int64(stmt, i)));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_NULL:
                row.append(QVariant());
                break;
            default:
                // Text and blobs both come back as a QString read as UTF-8; the byte count keeps
                // text with embedded zeros whole.
                row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i)));
                break;
            }
        }
        out.append(row);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

QVariant SqliteFile::scalar(const QString& path, const QString& sql)
{
    const auto r = rows(path, sql);
    // Invalid can mean no row or a stored NULL; use rows to tell them apart.
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

QStringList SqliteFile::tables(const QString& path)
{
    QStringList names;
    // Leaves out SQLite's internal tables, such as sqlite_sequence.
    for (const auto& row : rows(path, QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite_%' order by name")))
        names.append(row.value(0).toString());
    return names;
}

QStringList SqliteFile::columns(const QString& path, const QString& table)
{
    QStringList names;
    // Ordering by cid gives the columns as the table declares them. The table name is pasted into
    // a quoted literal, so it must not contain a single quote; an unknown table gives an empty
    // list.
    for (const auto& row : rows(path, QStringLiteral("select name from pragma_table_info('%1') order by cid").arg(table)))
        names.append(row.value(0).toString());
    return names;
}
