/*
 * Converts a JSON value of whatever type into the number, flag or text a caller wants.
 * Item::from() sorts the value into a kind once, and the readers then switch on that kind. Most
 * readers are lenient: they take the leading part of a string and fall back to 0, false or a null
 * string. wholeValue() is the strict one and returns nothing for a fraction, a boolean or text
 * that is not entirely a whole number.
 */
#include "TYJsonValue.h"

#include "NumberCast.h"
#include "TYNumberText.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {
int skipSpaces(const QString& text, int i)
{
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}
} // namespace

// Reads as far as the digits go: " -12abc" gives -12 and "abc" gives 0. A number out of range
// stops at the nearest limit instead of wrapping.
qint64 TYJsonValue::leadingInteger(const QString& text)
{
    int i = skipSpaces(text, 0);
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Unsigned, because the lowest qint64 has the magnitude 2^63, one more than the highest value
    // can hold.
    quint64 magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        const unsigned digit = text.at(i).unicode() - u'0';
        // Tested before multiplying, so the product cannot wrap. Once the flag is set it decides
        // the result, whatever later digits do to the magnitude.
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    const quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    if (negative) {
        if (overflow || magnitude > maxPositive + 1)
            return std::numeric_limits<qint64>::min();
        // The lowest value is returned directly, since 2^63 has no positive qint64 to negate.
        return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    if (overflow || magnitude > maxPositive)
        return std::numeric_limits<qint64>::max();
    return qint64(magnitude);
}

// Marks out the longest numeric start of the text and converts only that: "3.5e2kg" gives 350 and
// "1,234" gives 1.
double TYJsonValue::leadingDouble(const QString& text)
{
    const int start = skipSpaces(text, 0);
    int i = start;
    auto digits = [&] {
        const int from = i;
        while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9')
            ++i;
        return i - from;
    };
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    int mantissa = digits();
    if (i < text.size() && text.at(i) == u'.') {
        ++i;
        mantissa += digits();
    }
    // One digit on either side of the point is enough, so ".5" is read, while "-" and "." give 0.
    if (mantissa == 0)
        return 0;
    int end = i;
    if (i < text.size() && (text.at(i) == u'e' || text.at(i) == u'E')) {
        ++i;
        if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
            ++i;
        // The exponent counts only if digits follow it; "12e" is therefore read as 12.
        if (digits() > 0)
            end = i;
    }
    bool ok = false;
    // The C locale keeps the point as decimal sign whatever the user's settings. A value too large
    // for a double, such as "1e999", gives 0.
    const double d = QLocale::c().toDouble(QStringView(text).mid(start, end - start), &ok);
    return ok && std::isfinite(d) ? d : 0;
}

TYJsonValue::Item TYJsonValue::Item::from(const QJsonValue& value)
{
    Item item;
    switch (value.type()) {
    case QJsonValue::Double: {
        // Integers that JSON carried exactly stay exact beyond 2^53.
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong) {
            item.kind = Integer;
            item.integer = v.toLongLong();
        } else {
            item.kind = Double;
            item.number = value.toDouble();
        }
        break;
    }
    case QJsonValue::String:
        item.kind = String;
        item.text = value.toString();
        break;
    case QJsonValue::Bool:
        item.kind = Bool;
        item.boolean = value.toBool();
        break;
    case QJsonValue::Null:
        item.kind = Null;
        break;
    case QJsonValue::Array:
    case QJsonValue::Object:
        item.kind = Nested;
        break;
    // An undefined value keeps the kind a new Item starts with.
    default:
        break;
    }
    return item;
}

qint64 TYJsonValue::int64Value(const Item& value)
{
    switch (value.kind) {
    case Item::Integer:
        return value.integer;
    case Item::Double:
        // Converting an out-of-range double straight to an integer is undefined in C++, hence the
        // clamp.
        return NumberCast::clamped<qint64>(value.number);
    case Item::String:
        return leadingInteger(value.text);
    case Item::Bool:
        return value.boolean ? 1 : 0;
    default:
        return 0;
    }
}

// Clamps instead of cutting off bits: 3000000000 gives 2147483647, not a negative number.
qint32 TYJsonValue::intValue(const Item& value)
{
    const qint64 v = int64Value(value);
    if (v > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (v < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return qint32(v);
}

namespace {
std::optional<qint64> wholeDouble(double d)
{
    // 2^63 itself is a double but no qint64; the bounds are exact doubles.
    constexpr double kLimit = 9223372036854775808.0;
    // The lower bound is included because -2^63 fits a qint64. 2.0 passes, while 2.5 and NaN do
    // not.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -kLimit || d >= kLimit)
        return std::nullopt;
    return qint64(d);
}

std::optional<qint64> wholeText(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
        ++i;
    bool digitsOnly = i < t.size();
    for (qsizetype j = i; j < t.size() && digitsOnly; ++j)
        digitsOnly = t.at(j) >= u'0' && t.at(j) <= u'9';
    // Plain digits stay out of the double route, which would round 9007199254740993 to
    // 9007199254740992. Too many digits give no value rather than a limit.
    if (digitsOnly) {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    // Other spellings of a whole number still count: "1e3" gives 1000 and "12.0" gives 12, but
    // "12abc" gives nothing.
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    return ok ? wholeDouble(d) : std::nullopt;
}
} // namespace

// A boolean is refused here, although int64Value() reads it as 1 or 0. Null is accepted and counts
// as 0.
std::optional<qint64> TYJsonValue::wholeValue(const Item& value)
{
    switch (value.kind) {
    case Item::Integer:
        return value.integer;
    case Item::Double:
        return wholeDouble(value.number);
    case Item::String:
        return wholeText(value.text);
    case Item::Bool:
    case Item::Nested:
        return std::nullopt;
    default:
        return qint64(0);
    }
}

double TYJsonValue::doubleValue(const Item& value)
{
    switch (value.kind) {
    case Item::Integer:
        // Beyond 2^53 this may round to the nearest double.
        return double(value.integer);
    case Item::Double:
        return value.number;
    case Item::String:
        return leadingDouble(value.text);
    case Item::Bool:
        return value.boolean ? 1 : 0;
    default:
        return 0;
    }
}

// Keeps text for a non-finite number apart from a real 0, so that TYFigureText can write a dash
// instead of "0.00".
double TYJsonValue::figureValue(const Item& value)
{
    if (value.kind == Item::String && TYNumberText::readsNonFinite(value.text))
        return std::numeric_limits<double>::quiet_NaN();
    return doubleValue(value);
}

bool TYJsonValue::boolValue(const Item& value)
{
    switch (value.kind) {
    case Item::Integer:
        return value.integer != 0;
    case Item::Double:
        return value.number != 0;
    case Item::Bool:
        return value.boolean;
    // After spaces, a sign and zeros, the next character decides: "007" and "yes" are true, "0",
    // "no" and "0.5" are false.
    case Item::String: {
        const QString& text = value.text;
        int i = skipSpaces(text, 0);
        if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
            ++i;
        while (i < text.size() && text.at(i) == u'0')
            ++i;
        if (i >= text.size())
            return false;
        const QChar c = text.at(i);
        return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
    }
    default:
        return false;
    }
}

QString TYJsonValue::textValue(const Item& value)
{
    switch (value.kind) {
    case Item::String:
        return value.text;
    case Item::Integer:
        return QString::number(value.integer);
    case Item::Double: {
        const double d = value.number;
        // Whole numbers are written without an exponent, so a million reads "1000000". The bound
        // lies just under 2^53, within which whole doubles are exact.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        // Uses the fewest digits that read back as the same double, so 0.1 stays "0.1".
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case Item::Bool:
        return value.boolean ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}
