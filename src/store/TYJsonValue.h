#pragma once
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QVariantMap>
#include <type_traits>

// Lenient reading of server reply values: numbers may come as JSON numbers or
// as texts of digits; a missing, null or wrong-kind value reads as 0, false or
// a null text. Nothing here fails, and no number read here overflows.
//
// Every member of a server reply or a push payload that code reads by hand
// (screens, the app delegate) is read with member<T>(), so that an id sent as
// the text "1001" or a number too large for its field reads the same way
// everywhere as it does in the store's parsers:
//
//     const qint32 userId = TYJsonValue::member<qint32>(reply, u"userId");
class TYJsonValue
{
public:
    // object[key] read as T: qint64, qint32, double, bool or QString, by the
    // readers below. A reply that is not an object reads as missing.
    template <class T>
    static T member(const QJsonValue& object, QStringView key)
    {
        return as<T>(object[key]);
    }
    // The same for a payload that arrived as a variant map (push notices).
    template <class T>
    static T member(const QVariantMap& payload, const QString& key)
    {
        return as<T>(QJsonValue::fromVariant(payload.value(key)));
    }

    // A number truncated toward zero (clamped to the 64-bit range), the
    // leading integer of a text, 1 or 0 for a bool.
    static qint64 int64Value(const QJsonValue& value);
    // The 64-bit value kept in its low 32 bits, as the records hold it.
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

private:
    template <class T>
    static T as(const QJsonValue& value)
    {
        if constexpr (std::is_same_v<T, qint64>)
            return int64Value(value);
        else if constexpr (std::is_same_v<T, qint32>)
            return intValue(value);
        else if constexpr (std::is_same_v<T, double>)
            return doubleValue(value);
        else if constexpr (std::is_same_v<T, bool>)
            return boolValue(value);
        else if constexpr (std::is_same_v<T, QString>)
            return textValue(value);
        else
            static_assert(!sizeof(T), "read as qint64, qint32, double, bool or QString");
    }
};
