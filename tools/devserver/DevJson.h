#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// Reading the app's request JSON the way its records are written: numbers
// may arrive as JSON numbers or as texts of digits.
class DevJson
{
public:
    static std::optional<double> number(const QJsonValue& v);
    // A whole number in 64 bits; a fraction or a non-number gives none.
    static std::optional<qint64> integer(const QJsonValue& v);
    static QString text(const QJsonValue& v);
    static std::optional<QJsonObject> object(const QString& json);
    static QByteArray compact(const QJsonObject& o);
    static QByteArray compact(const QJsonValue& v);
    // UTF-8, every byte but letters, digits and "-._~" as %XX.
    static QString percentEncoded(const QByteArray& utf8);
};
