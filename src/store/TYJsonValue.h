#pragma once
#include <QJsonValue>
#include <QString>

// Lenient reading of server reply values: numbers may come as JSON numbers or
// as texts of digits; a missing, null or wrong-kind value reads as 0, false or
// a null text. Nothing here fails.
class TYJsonValue
{
public:
    // A number truncated toward zero (clamped to the 64-bit range), the
    // leading integer of a text, 1 or 0 for a bool.
    static qint64 int64Value(const QJsonValue& value);
    // The 64-bit value kept in 32 bits, as the records hold it.
    static qint32 intValue(const QJsonValue& value);
    static double doubleValue(const QJsonValue& value);
    // A non-zero number, true, or a text starting with Y, y, T, t or a
    // non-zero digit (after spaces, a sign and zeros).
    static bool boolValue(const QJsonValue& value);
    // A text as it comes; a number as its decimal text; anything else null.
    static QString textValue(const QJsonValue& value);

    // The integer at the start of a text (spaces and a sign allowed); 0 when
    // there is none, clamped on overflow.
    static qint64 leadingInteger(const QString& text);
    static double leadingDouble(const QString& text);
};
