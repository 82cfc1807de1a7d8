/*
 * Runs one SQLite statement from compiling to release, turning Qt values into parameters and
 * columns back into Qt values. Callers bind first, then step with next() or exec(), and read
 * columns only while next() has just returned true. An error in compiling, binding or stepping is
 * logged and sets a flag that stays set, so chained calls can be checked once at the end.
 */
#include "DevStatement.h"

#include <QDebug>
#include <sqlite3.h>

DevStatement::DevStatement(sqlite3* db, const char* sql)
    : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        qWarning("devserver: cannot prepare a statement: %s", sqlite3_errmsg(db));
        m_stmt = nullptr;
        m_failed = true;
    }
}

DevStatement::~DevStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

DevStatement& DevStatement::bind(int index, const QVariant& value)
{
    if (!m_stmt)
        return *this;
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because b is gone before the
        // statement is stepped.
        rc = sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        // In Qt 6 this holds for a typed variant without a value, not for one holding a null
        // QString, which binds as empty text.
        if (value.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
            break;
        }
        const QByteArray utf8 = value.toString().toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK) {
        qWarning("devserver: cannot bind a value: %s", sqlite3_errmsg(m_db));
        // Keeps next() from stepping, so the statement can't run with a parameter left unset.
        m_failed = true;
    }
    return *this;
}

bool DevStatement::next()
{
    if (!m_stmt || m_failed)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        qWarning("devserver: statement failed: %s", sqlite3_errmsg(m_db));
        m_failed = true;
    }
    return false;
}

bool DevStatement::exec()
{
    while (next()) {
    }
    return !m_failed;
}

// Columns count from 0, while bind() counts from 1.
qint64 DevStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double DevStatement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString DevStatement::text(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!p)
        return {};
    // The length is asked for after the text, so it counts UTF-8 bytes.
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
}

QByteArray DevStatement::blob(int column) const
{
    const void* p = sqlite3_column_blob(m_stmt, column);
    // SQLite gives a null pointer for a zero-length blob as well as for NULL; isNull() tells them
    // apart.
    return p ? QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_stmt, column)) : QByteArray();
}

bool DevStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}
