#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Looks into a database file with the SQLite C API directly, bypassing the
// app's access layer, so tests check what is really stored.
class SqliteFile
{
public:
    // Creates (or extends) a database file by running the statements.
    static bool exec(const QString& path, const QString& sql, QString* error = nullptr);
    // One statement with its "?" values bound (null QString / invalid QVariant as NULL).
    static bool run(const QString& path, const QString& sql, const QVariantList& values);
    // Rows of the query, each column as its stored type (NULL as an invalid QVariant).
    static QList<QVariantList> rows(const QString& path, const QString& sql, QString* error = nullptr);
    // First column of the first row; invalid when there is none.
    static QVariant scalar(const QString& path, const QString& sql);
    static QStringList tables(const QString& path);
    static QStringList columns(const QString& path, const QString& table);
};
