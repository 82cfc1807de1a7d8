#pragma once
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QVariantMap>
#include <optional>
#include <type_traits>

// Lenient reading of server reply values: numbers may come as JSON numbers or
// as texts of digits; a missing, null or wrong-kind value reads as 0, false or
// a null text. Nothing here fails (wholeValue() aside, below), and no number
// read here overflows.
//
// Every member of a server reply or a push payload that code reads by hand
// (screens, the app delegate) is read with member<T>(), so that an id sent as
// the text "1001" or a number too large for its field reads the same way
// everywhere as it does in the store's parsers:
//
//     const qint32 userId = TYJsonValue::member<qint32>(reply, u"userId");
//
// Ids and share counts are the exception: a wrong one would name another row
// or another holding, so they are read with wholeValue(), which refuses what
// it cannot read exactly.
class TYJsonValue
{
public:
    // One value as the readers below see it. A reply read straight from its
    // bytes hands its members over in this form, so that both roads read a
    // value by the same rules.
    struct Item
    {
        // Other: missing. Null, Nested (an array or an object) and Other read
        // alike below, wholeValue() aside: no number stands in a container.
        enum Kind : quint8 { Other, Null, Bool, Integer, Double, String, Nested };
        Kind kind = Other;
        bool boolean = false;
        qint64 integer = 0;
        double number = 0;
        QString text;

        // A JSON number the reader kept as an integer (it had no fraction and
        // fits 64 bits) is an Integer, any other number a Double.
        static Item from(const QJsonValue& value);
    };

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
    static qint64 int64Value(const Item& value);
    // The 64-bit value clamped to 32 bits, never wrapped into another number.
    static qint32 intValue(const Item& value);
    // A whole number in the 64-bit range: an integer, a number without a
    // fraction, or a text holding one; a missing or null value reads as 0.
    // Anything else (a fraction, 1e30, 2^63, a word, a bool, an array or an
    // object) is nullopt: an id read from it could only be a guess, and a
    // guess names another row.
    static std::optional<qint64> wholeValue(const Item& value);
    static double doubleValue(const Item& value);
    // doubleValue(), except that a text naming no finite number ("NaN",
    // "inf", "1e999": TYNumberText::readsNonFinite) reads NaN rather than 0:
    // for a figure a screen draws, where 0 would be drawn as a value.
    static double figureValue(const Item& value);
    // A non-zero number, true, or a text starting with Y, y, T, t or a
    // non-zero digit (after spaces, a sign and zeros).
    static bool boolValue(const Item& value);
    // A text as it comes; a number as its decimal text; anything else null.
    static QString textValue(const Item& value);

    static qint64 int64Value(const QJsonValue& value) { return int64Value(Item::from(value)); }
    static qint32 intValue(const QJsonValue& value) { return intValue(Item::from(value)); }
    static std::optional<qint64> wholeValue(const QJsonValue& value) { return wholeValue(Item::from(value)); }
    static std::optional<qint64> wholeMember(const QJsonValue& object, QStringView key)
    {
        return wholeValue(object[key]);
    }
    static double doubleValue(const QJsonValue& value) { return doubleValue(Item::from(value)); }
    static double figureValue(const QJsonValue& value) { return figureValue(Item::from(value)); }
    static bool boolValue(const QJsonValue& value) { return boolValue(Item::from(value)); }
    static QString textValue(const QJsonValue& value) { return textValue(Item::from(value)); }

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
