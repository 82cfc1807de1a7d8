/*
 * Reads loosely typed JSON values into C++ types and writes JSON back as compact bytes. Input that
 * does not fit comes back as an empty optional or empty string, so callers test the result.
 */
#include "DevJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

std::optional<double> DevJson::number(const QJsonValue& v)
{
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint64> DevJson::integer(const QJsonValue& v)
{
    // Digits in a text are parsed straight to 64 bits, so long ids keep digits a double would
    // lose.
    if (v.isString()) {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(i) : std::nullopt;
    }
    const std::optional<double> d = number(v);
    // 9.0e15 lies just under 2^53, the range where a double still holds whole numbers exactly.
    if (!d || std::floor(*d) != *d || std::abs(*d) > 9.0e15)
        return std::nullopt;
    return qint64(*d);
}

QString DevJson::text(const QJsonValue& v)
{
    return v.isString() ? v.toString() : QString();
}

std::optional<QJsonObject> DevJson::object(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QByteArray DevJson::compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray DevJson::compact(const QJsonValue& v)
{
    if (v.isObject())
        return compact(v.toObject());
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    // Scalars and null give empty bytes.
    return {};
}

QString DevJson::percentEncoded(const QByteArray& utf8)
{
    // QByteArray's unreserved set is exactly letters, digits and "-._~".
    return QString::fromLatin1(utf8.toPercentEncoding());
}
