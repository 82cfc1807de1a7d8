#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement. Every value goes in through a bound parameter, so
// nothing a client sends can change what a statement does.
class DevStatement
{
public:
    DevStatement(sqlite3* db, const char* sql);
    ~DevStatement();
    DevStatement(const DevStatement&) = delete;
    DevStatement& operator=(const DevStatement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    // Binds the values in order (1-based); null QVariant binds NULL.
    DevStatement& bind(int index, const QVariant& value);
    template <class... Values>
    DevStatement& bindAll(const Values&... values)
    {
        int i = 1;
        (bind(i++, QVariant::fromValue(values)), ...);
        return *this;
    }

    // True while a row is available.
    bool next();
    // Runs a statement that returns no rows; false on an error.
    bool exec();
    bool failed() const { return m_failed; }

    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_failed = false;
};
