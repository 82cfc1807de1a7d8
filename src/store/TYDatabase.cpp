#include "TYDatabase.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <sqlite3.h>

namespace {
constexpr int kBusyTimeoutMs = 5000;

// SQLite's own rendering of the statement with its bound values; null when
// it cannot give one (no statement, or out of memory).
QString expandedSql(sqlite3_stmt* stmt)
{
    if (!stmt)
        return {};
    char* text = sqlite3_expanded_sql(stmt);
    if (!text)
        return {};
    QString out = QString::fromUtf8(text);
    sqlite3_free(text);
    return out;
}

// A value as a log line shows it when SQLite could not take the statement.
QString describeValue(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toString();
    case QMetaType::QByteArray:
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(v.toByteArray().toHex()));
    default:
        return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
}

QString describeUnprepared(const QString& sql, const QVariantList& args)
{
    if (args.isEmpty())
        return sql;
    QStringList values;
    values.reserve(args.size());
    for (const QVariant& v : args)
        values.append(describeValue(v));
    return sql + QStringLiteral(" [") + values.join(QStringLiteral(", ")) + QLatin1Char(']');
}
} // namespace

TYResultSet::TYResultSet(sqlite3_stmt* statement)
    : m_statement(statement)
    , m_columnCount(statement ? sqlite3_column_count(statement) : 0)
{
}

TYResultSet::~TYResultSet()
{
    close();
}

bool TYResultSet::next()
{
    if (!m_statement || m_done)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    return false;
}

int TYResultSet::columnIndex(const QString& name) const
{
    if (!m_statement)
        return -1;
    const qsizetype cached = m_columnCache.size();
    const qsizetype expected = m_nextColumn < cached ? m_nextColumn : 0;
    CachedColumn* entries = m_columnCache.data();
    const QChar* text = name.constData();
    for (qsizetype k = 0; k < cached; ++k) {
        qsizetype at = expected + k;
        if (at >= cached)
            at -= cached;
        if (entries[at].name.constData() == text && entries[at].name.size() == name.size()) {
            // Kept where it was asked for, so that the next row finds the
            // names in the order they are asked for.
            if (at != expected)
                std::swap(entries[at], entries[expected]);
            m_nextColumn = expected + 1;
            return entries[expected].index;
        }
    }
    // The same name at another address (another literal of it) is kept as
    // well, or every row would come here for it.
    int index = -1;
    bool known = false;
    for (const CachedColumn& c : std::as_const(m_columnCache)) {
        if (c.name == name) {
            index = c.index;
            known = true;
            break;
        }
    }
    const int n = known ? 0 : sqlite3_column_count(m_statement);
    for (int i = 0; i < n && index < 0; ++i) {
        if (name.compare(QString::fromUtf8(sqlite3_column_name(m_statement, i)), Qt::CaseInsensitive) == 0)
            index = i;
    }
    // A query asking for ever new names would otherwise grow the cache without end.
    if (m_columnCache.size() < 64) {
        m_columnCache.append({name, index});
        m_nextColumn = m_columnCache.size();
    }
    return index;
}

bool TYResultSet::hasColumn(const QString& name) const
{
    return columnIndex(name) >= 0;
}

bool TYResultSet::columnIsNull(const QString& name) const
{
    const int i = columnIndex(name);
    return i < 0 || sqlite3_column_type(m_statement, i) == SQLITE_NULL;
}

namespace {
QString decodedText(const char* text, int bytes)
{
    QString s = QString::fromUtf8(text, bytes);
    if (s.isNull())
        s = QStringLiteral("");
    // Older files hold the text "(null)" where a value was absent.
    if (s == QLatin1String("(null)"))
        return {};
    return s;
}
} // namespace

QString TYTextPool::find(const char* utf8, qsizetype size) const
{
    // A key over the row's own bytes: a hit copies nothing.
    return m_texts.value(QByteArray::fromRawData(utf8, size));
}

void TYTextPool::keep(const char* utf8, qsizetype size, const QString& text)
{
    if (m_texts.size() < kCapacity)
        m_texts.insert(QByteArray(utf8, size), text);
}

bool TYResultSet::textAt(int column, const char** text, int* bytes) const
{
    if (!isColumn(column) || sqlite3_column_type(m_statement, column) == SQLITE_NULL)
        return false;
    *text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    *bytes = sqlite3_column_bytes(m_statement, column);
    return true;
}

QString TYResultSet::stringForColumn(const QString& name) const
{
    return stringAt(columnIndex(name));
}

QString TYResultSet::stringForColumn(const QString& name, TYTextPool& pool) const
{
    return stringAt(columnIndex(name), pool);
}

QString TYResultSet::stringAt(int column) const
{
    const char* text = nullptr;
    int bytes = 0;
    return textAt(column, &text, &bytes) ? decodedText(text, bytes) : QString();
}

QString TYResultSet::stringAt(int column, TYTextPool& pool) const
{
    const char* text = nullptr;
    int bytes = 0;
    if (!textAt(column, &text, &bytes))
        return {};
    // The pool holds no null text ("(null)" reads as one), so a null is a miss.
    QString shared = pool.find(text, bytes);
    if (!shared.isNull())
        return shared;
    shared = decodedText(text, bytes);
    if (!shared.isNull())
        pool.keep(text, bytes, shared);
    return shared;
}

bool TYResultSet::storedText(int column, QByteArrayView* bytes) const
{
    if (!isColumn(column))
        return false;
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        *bytes = QByteArrayView();
        return true;
    case SQLITE_TEXT:
        // A text's pointer is never null, an empty one's neither.
        *bytes = QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                                sqlite3_column_bytes(m_statement, column));
        return !bytes->isNull();
    default:
        return false;
    }
}

qint32 TYResultSet::intForColumn(const QString& name) const
{
    return qint32(longLongIntForColumn(name));
}

qint64 TYResultSet::longLongIntForColumn(const QString& name) const
{
    return longAt(columnIndex(name));
}

double TYResultSet::doubleForColumn(const QString& name) const
{
    return doubleAt(columnIndex(name));
}

qint64 TYResultSet::longAt(int column) const
{
    return isColumn(column) ? sqlite3_column_int64(m_statement, column) : 0;
}

double TYResultSet::doubleAt(int column) const
{
    return isColumn(column) ? sqlite3_column_double(m_statement, column) : 0.0;
}

bool TYResultSet::boolForColumn(const QString& name) const
{
    return longLongIntForColumn(name) != 0;
}

void TYResultSet::close()
{
    if (m_statement) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

TYDatabase::TYDatabase(const QString& path)
    : m_path(path)
{
}

TYDatabase::~TYDatabase()
{
    close();
}

bool TYDatabase::open()
{
    if (m_db)
        return true;
    // An existing file only: creating one here would leave an empty database
    // that blocks every later first-launch copy.
    if (!QFileInfo(m_path).isFile()) {
        m_lastError = QStringLiteral("no database file at %1").arg(m_path);
        return false;
    }
    sqlite3* db = nullptr;
    // A connection serves one thread at a time (each caller opens its own,
    // the return calculation on its thread too), so it takes no lock of its
    // own: that lock cost a lock and an unlock on every column read.
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        m_lastError = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open");
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return true;
}

void TYDatabase::close()
{
    for (sqlite3_stmt* cached : std::as_const(m_updateCache))
        sqlite3_finalize(cached);
    m_updateCache.clear();
    m_lastUpdateSql.clear();
    m_lastUpdateStmt = nullptr;
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

sqlite3_stmt* TYDatabase::prepare(const QString& sql, const QVariantList& args, bool cached)
{
    if (!m_db) {
        m_lastError = QStringLiteral("database is not open");
        return nullptr;
    }
    sqlite3_stmt* stmt = nullptr;
    if (cached) {
        if (m_lastUpdateStmt && m_lastUpdateSql.constData() == sql.constData() && m_lastUpdateSql.size() == sql.size()) {
            stmt = m_lastUpdateStmt;
        } else {
            stmt = m_updateCache.value(sql);
            if (stmt) {
                m_lastUpdateSql = sql;
                m_lastUpdateStmt = stmt;
            }
        }
    }
    if (stmt) {
        // No clearing of the old values: every placeholder is bound again
        // below, or the statement does not run.
        sqlite3_reset(stmt);
    } else {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
            m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(stmt);
            return nullptr;
        }
        if (!stmt) { // blank statement
            m_lastError = QStringLiteral("empty statement");
            return nullptr;
        }
        if (cached && m_updateCache.size() < kUpdateCacheSize)
            m_updateCache.insert(sql, stmt);
    }
    if (sqlite3_bind_parameter_count(stmt) != args.size()) {
        m_lastError = QStringLiteral("statement takes %1 values, %2 given").arg(sqlite3_bind_parameter_count(stmt)).arg(args.size());
        release(stmt);
        return nullptr;
    }
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& v = args.at(i);
        const int idx = i + 1;
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(stmt, idx);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = v.isNull() ? sqlite3_bind_null(stmt, idx) : sqlite3_bind_int64(stmt, idx, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, idx, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(stmt, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // A text is read in place; anything else is converted to one.
            QString converted;
            if (v.typeId() != QMetaType::QString)
                converted = v.toString();
            const QString& s = v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : converted;
            if (s.isNull()) {
                rc = sqlite3_bind_null(stmt, idx);
            } else {
                const QByteArray u = s.toUtf8();
                rc = sqlite3_bind_text(stmt, idx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        }
        if (rc != SQLITE_OK) {
            m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
            release(stmt);
            return nullptr;
        }
    }
    return stmt;
}

void TYDatabase::release(sqlite3_stmt* stmt)
{
    // A kept statement is only reset: it stays prepared for the next call.
    if (std::find(m_updateCache.cbegin(), m_updateCache.cend(), stmt) != m_updateCache.cend()) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    } else {
        sqlite3_finalize(stmt);
    }
}

void TYDatabase::noteFailure(const QString& sql, const QVariantList& args, sqlite3_stmt* bound)
{
    const QString expanded = expandedSql(bound);
    m_lastFailedStatement = expanded.isNull() ? describeUnprepared(sql, args) : expanded;
}

QString TYDatabase::expandedStatement(const QString& sql, const QVariantList& args)
{
    const QString error = m_lastError;
    sqlite3_stmt* stmt = prepare(sql, args, true);
    m_lastError = error;
    if (!stmt)
        return describeUnprepared(sql, args);
    const QString expanded = expandedSql(stmt);
    release(stmt);
    return expanded.isNull() ? describeUnprepared(sql, args) : expanded;
}

bool TYDatabase::executeUpdate(const QString& sql, const QVariantList& args)
{
    // Updates are kept prepared on the connection: a writer runs the same
    // statement once per record, and parsing it again each time would cost
    // more than the write itself.
    m_lastFailureWasRecord = false;
    sqlite3_stmt* stmt = prepare(sql, args, true);
    if (!stmt) {
        noteFailure(sql, args, nullptr);
        return false;
    }
    int rc;
    do {
        rc = sqlite3_step(stmt);
    } while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        const int primary = rc & 0xff;
        m_lastFailureWasRecord = primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG;
        // Before release: resetting the statement clears the values it ran with.
        noteFailure(sql, args, stmt);
    }
    release(stmt);
    return rc == SQLITE_DONE;
}

std::unique_ptr<TYResultSet> TYDatabase::executeQuery(const QString& sql, const QVariantList& args)
{
    sqlite3_stmt* stmt = prepare(sql, args);
    if (!stmt) {
        noteFailure(sql, args, nullptr);
        return nullptr;
    }
    return std::unique_ptr<TYResultSet>(new TYResultSet(stmt));
}

bool TYDatabase::beginTransaction()
{
    return executeUpdate(QStringLiteral("BEGIN IMMEDIATE"));
}

bool TYDatabase::commit()
{
    return executeUpdate(QStringLiteral("COMMIT"));
}

bool TYDatabase::rollback()
{
    return executeUpdate(QStringLiteral("ROLLBACK"));
}

bool TYDatabase::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

QString TYDatabase::lastErrorMessage() const
{
    return m_lastError;
}

qint64 TYDatabase::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int TYDatabase::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}
