#pragma once
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// Texts read from many rows, each distinct text decoded and stored once and
// shared by every row that holds it: a symbol or a trade type repeated over
// ten thousand rows is one string, not ten thousand. It keeps at most
// kCapacity texts; later new ones are decoded as usual.
class TYTextPool
{
public:
    static constexpr qsizetype kCapacity = 4096;
    // The shared text of these UTF-8 bytes, or a null QString when it holds
    // none and cannot take more.
    QString find(const char* utf8, qsizetype size) const;
    void keep(const char* utf8, qsizetype size, const QString& text);

private:
    QHash<QByteArray, QString> m_texts;
};

// A result set of the thin SQLite access layer: step with next(), read the
// current row's columns by name. A NULL reads as a null QString or 0; so does
// the text "(null)", which older files stored for an absent text.
class TYResultSet
{
public:
    ~TYResultSet();
    TYResultSet(const TYResultSet&) = delete;
    TYResultSet& operator=(const TYResultSet&) = delete;

    bool next();
    bool hasColumn(const QString& name) const;
    bool columnIsNull(const QString& name) const;
    QString stringForColumn(const QString& name) const;
    // The same text, shared through the pool with equal texts of other rows.
    QString stringForColumn(const QString& name, TYTextPool& pool) const;
    // The index of the named column, -1 when the query has none.
    int columnIndex(const QString& name) const;
    // The stored bytes of a TEXT value, or a null view for a NULL: what SQL's
    // DISTINCT tells such values apart by. False for any other storage class
    // (numbers compare by value there) or a missing column. Ask before the
    // column is read as a text, which can change its storage class.
    bool storedText(int column, QByteArrayView* bytes) const;
    qint32 intForColumn(const QString& name) const;
    qint64 longForColumn(const QString& name) const { return longLongIntForColumn(name); }
    qint64 longLongIntForColumn(const QString& name) const;
    double doubleForColumn(const QString& name) const;
    bool boolForColumn(const QString& name) const;
    // The same reads by a column's index (from columnIndex()), for a reader
    // of many rows that looks its names up once; -1, like a missing name,
    // reads as NULL.
    QString stringAt(int column) const;
    QString stringAt(int column, TYTextPool& pool) const;
    qint64 longAt(int column) const;
    double doubleAt(int column) const;
    bool boolAt(int column) const { return longAt(column) != 0; }
    void close();

private:
    friend class TYDatabase;
    explicit TYResultSet(sqlite3_stmt* statement);
    // The column's stored text; false for a NULL or a missing column.
    bool textAt(int column, const char** text, int* bytes) const;
    bool isColumn(int column) const { return m_statement && column >= 0 && column < m_columnCount; }

    sqlite3_stmt* m_statement;
    int m_columnCount;
    bool m_done = false;
    // Mappers ask for the same few names on every row; each name is looked
    // up among the columns once. A copy of the asked name is kept, so its
    // text stays alive and a later name at the same address is the same text.
    struct CachedColumn
    {
        QString name;
        int index;
    };
    mutable QList<CachedColumn> m_columnCache;
    // A mapper asks for its names in the same order on every row, so the
    // entry after the last one found is tried first, and a name found
    // elsewhere is moved there.
    mutable qsizetype m_nextColumn = 0;
};

// A mapper for the rows of one query that looks its columns up once, on the
// first row (Columns is made from a row), and reads each row by them with
// read(row, columns).
template <class Columns, class Read>
auto tyColumnsReader(Read read)
{
    return [read, columns = std::optional<Columns>()](const TYResultSet& row) mutable {
        if (!columns)
            columns.emplace(row);
        return read(row, *columns);
    };
}

// One connection of the thin SQLite access layer, bound to a file path and
// opened by its user. It opens an existing file only (a missing file is never
// created empty), waits while another connection holds the database, and uses
// WAL so the return calculation can read on its own thread while the main
// thread writes. Values are bound to "?" placeholders, never formatted in.
class TYDatabase
{
public:
    explicit TYDatabase(const QString& path);
    ~TYDatabase();
    TYDatabase(const TYDatabase&) = delete;
    TYDatabase& operator=(const TYDatabase&) = delete;

    QString path() const { return m_path; }
    bool open();
    bool isOpen() const { return m_db != nullptr; }
    void close();

    // Binds args in order: a null QString or invalid/null QVariant as NULL,
    // bool and integers as integers, doubles as reals, texts as UTF-8 text.
    bool executeUpdate(const QString& sql, const QVariantList& args = {});
    // Null when the statement cannot be prepared or bound.
    std::unique_ptr<TYResultSet> executeQuery(const QString& sql, const QVariantList& args = {});

    bool beginTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const;

    QString lastErrorMessage() const;
    // Whether the last failed update failed on its own record (a constraint
    // or a trigger that refused it), not on the file (a full disk, an I/O or
    // a read-only error), after which nothing more should be written.
    bool lastFailureWasRecord() const { return m_lastFailureWasRecord; }
    // The last statement that failed on this connection, for its log line:
    // with the values bound in what ran written into it (SQLite's expanded
    // form), or, when it could not even be prepared, its text followed by
    // the values it was given.
    QString lastFailedStatement() const { return m_lastFailedStatement; }
    // The statement as it will run with these values, in the same expanded
    // form, without running it.
    QString expandedStatement(const QString& sql, const QVariantList& args);
    qint64 lastInsertRowId() const;
    int changes() const;

private:
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& args, bool cached = false);
    void release(sqlite3_stmt* stmt);
    void noteFailure(const QString& sql, const QVariantList& args, sqlite3_stmt* bound);

    static constexpr int kUpdateCacheSize = 16;

    QString m_path;
    sqlite3* m_db = nullptr;
    QString m_lastError;
    bool m_lastFailureWasRecord = false;
    QString m_lastFailedStatement;
    QHash<QString, sqlite3_stmt*> m_updateCache;
    // A writer runs one statement for every record: the last one found is
    // recognised by its text's address, without hashing the text again. The
    // copy keeps that text alive, so the address cannot come to hold another.
    QString m_lastUpdateSql;
    sqlite3_stmt* m_lastUpdateStmt = nullptr;
};
