#include "CFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

double CFormat::Arg::real() const
{
    switch (m_kind) {
    case Real: return m_real;
    case Signed: return double(m_signed);
    case Unsigned: return double(m_unsigned);
    case Text: return 0;
    }
    return 0;
}

long long CFormat::Arg::integer() const
{
    switch (m_kind) {
    case Real:
        // As a cast would, without its undefined behaviour out of range.
        if (std::isnan(m_real))
            return 0;
        if (m_real >= 9.2e18)
            return std::numeric_limits<long long>::max();
        if (m_real <= -9.2e18)
            return std::numeric_limits<long long>::min();
        return static_cast<long long>(m_real);
    case Signed: return m_signed;
    case Unsigned: return static_cast<long long>(m_unsigned);
    case Text: return 0;
    }
    return 0;
}

unsigned long long CFormat::Arg::unsignedInteger() const
{
    return m_kind == Unsigned ? m_unsigned : static_cast<unsigned long long>(integer());
}

namespace {
// One conversion of a format as written: "%", flags, width, precision, the
// length modifiers (read past) and the conversion letter.
struct Conversion
{
    QByteArray flags;
    int width = -1;
    int precision = -1;
    char letter = 0;
    QByteArray text; // the whole conversion as written, "%" included
};

bool isFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool isLength(char c)
{
    return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}

// Reads the conversion at format[i] == '%'; false when it is not one this
// helper knows (then the text is copied as it stands).
bool readConversion(const char* format, size_t& i, Conversion& conversion)
{
    const size_t start = i;
    size_t j = i + 1;
    while (format[j] && isFlag(format[j]))
        conversion.flags += format[j++];
    if (format[j] >= '0' && format[j] <= '9') {
        conversion.width = 0;
        while (format[j] >= '0' && format[j] <= '9' && conversion.width < 10000)
            conversion.width = conversion.width * 10 + (format[j++] - '0');
    }
    if (format[j] == '.') {
        ++j;
        conversion.precision = 0;
        while (format[j] >= '0' && format[j] <= '9' && conversion.precision < 10000)
            conversion.precision = conversion.precision * 10 + (format[j++] - '0');
    }
    while (format[j] && isLength(format[j]))
        ++j;
    if (!format[j] || !std::strchr("diuoxXcsfFeEgGaA%", format[j]))
        return false;
    conversion.letter = format[j];
    conversion.text = QByteArray(format + start, int(j + 1 - start));
    i = j + 1;
    return true;
}

// The same conversion for a long long or an unsigned long long.
QByteArray wideInteger(const Conversion& conversion)
{
    QByteArray out("%");
    out += conversion.flags;
    if (conversion.width >= 0)
        out += QByteArray::number(conversion.width);
    if (conversion.precision >= 0)
        out += '.' + QByteArray::number(conversion.precision);
    out += "ll";
    out += conversion.letter;
    return out;
}

// The value as std::to_chars writes it (a "-" first when negative), which
// for these styles is the C library's text without its "0x". A precision
// below 0 asks for the shortest exact text, which only the hexadecimal
// style is given here. Null when it does not fit.
QByteArray toChars(double value, std::chars_format style, int precision)
{
    // Room for every digit of the largest double in fixed notation.
    QByteArray digits(std::max(precision, 0) + 400, '\0');
    char* const first = digits.data();
    char* const last = first + digits.size();
    const std::to_chars_result r = precision < 0 ? std::to_chars(first, last, value, style)
                                                 : std::to_chars(first, last, value, style, precision);
    if (r.ec != std::errc())
        return {};
    digits.truncate(int(r.ptr - first));
    return digits;
}

// The alternative form's decimal point, which stays when no digit follows
// it: before the exponent, or at the end.
void keepPoint(QByteArray& digits, char exponent)
{
    if (digits.contains('.'))
        return;
    const qsizetype at = exponent ? digits.indexOf(exponent) : -1;
    if (at < 0)
        digits.append('.');
    else
        digits.insert(at, '.');
}

QString floating(const Conversion& conversion, double value)
{
    // Written as before: infinities and NaN, which have no digits to round.
    if (!std::isfinite(value))
        return QString::asprintf(conversion.text.constData(), value);
    const char c = conversion.letter;
    const bool upper = c == 'F' || c == 'E' || c == 'G' || c == 'A';
    const char lower = upper ? char(c + ('a' - 'A')) : c;
    const bool alternative = conversion.flags.contains('#');
    const int precision = conversion.precision >= 0 ? std::min(conversion.precision, 1000) : -1;
    QByteArray digits;
    if (lower == 'a') {
        digits = toChars(value, std::chars_format::hex, precision);
        if (alternative)
            keepPoint(digits, 'p');
    } else if (lower == 'g' && alternative) {
        // The alternative form keeps the zeros that %g drops: %e's
        // exponent X at P significant digits chooses %f with P - 1 - X
        // places, or %e with P - 1.
        const int significant = precision < 0 ? 6 : std::max(precision, 1);
        digits = toChars(value, std::chars_format::scientific, significant - 1);
        const int exponent = digits.mid(digits.indexOf('e') + 1).toInt();
        if (exponent < significant && exponent >= -4)
            digits = toChars(value, std::chars_format::fixed, significant - 1 - exponent);
        keepPoint(digits, 'e');
    } else {
        std::chars_format style = std::chars_format::fixed;
        if (lower == 'e')
            style = std::chars_format::scientific;
        else if (lower == 'g')
            style = std::chars_format::general;
        digits = toChars(value, style, precision < 0 ? 6 : precision);
        if (alternative && lower != 'g')
            keepPoint(digits, lower == 'e' ? 'e' : 0);
    }
    if (digits.isEmpty())
        return QString::asprintf(conversion.text.constData(), value);
    if (upper)
        digits = digits.toUpper();
    // Everything the zeros of the "0" flag go after: the sign, and the
    // hexadecimal conversion's "0x".
    QByteArray prefix;
    if (digits.startsWith('-')) {
        prefix = "-";
        digits.remove(0, 1);
    } else if (conversion.flags.contains('+')) {
        prefix = "+";
    } else if (conversion.flags.contains(' ')) {
        prefix = " ";
    }
    if (lower == 'a')
        prefix += upper ? "0X" : "0x";
    const int padding = conversion.width - int(prefix.size() + digits.size());
    QByteArray out;
    if (padding <= 0)
        out = prefix + digits;
    else if (conversion.flags.contains('-'))
        out = prefix + digits + QByteArray(padding, ' ');
    else if (conversion.flags.contains('0'))
        out = prefix + QByteArray(padding, '0') + digits;
    else
        out = QByteArray(padding, ' ') + prefix + digits;
    return QString::fromLatin1(out);
}
} // namespace

QString CFormat::fixed(double value, int decimals)
{
    Conversion conversion;
    conversion.letter = 'f';
    conversion.precision = std::max(0, decimals);
    conversion.text = "%." + QByteArray::number(conversion.precision) + 'f';
    return floating(conversion, value);
}

QString CFormat::formatList(const char* format, std::initializer_list<Arg> args)
{
    QString out;
    if (!format)
        return out;
    const Arg* next = args.begin();
    size_t i = 0;
    size_t literal = 0;
    const auto flushLiteral = [&](size_t end) {
        if (end > literal)
            out += QString::fromUtf8(format + literal, qsizetype(end - literal));
    };
    while (format[i]) {
        if (format[i] != '%') {
            ++i;
            continue;
        }
        Conversion conversion;
        const size_t at = i;
        if (!readConversion(format, i, conversion)) {
            ++i;
            continue;
        }
        flushLiteral(at);
        literal = i;
        if (conversion.letter == '%') {
            out += QLatin1Char('%');
            continue;
        }
        if (next == args.end()) {
            out += QString::fromLatin1(conversion.text);
            continue;
        }
        const Arg& arg = *next++;
        switch (conversion.letter) {
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
            out += floating(conversion, arg.isText() ? QString::fromUtf8(arg.text()).toDouble() : arg.real());
            break;
        case 'd': case 'i':
            out += QString::asprintf(wideInteger(conversion).constData(), arg.integer());
            break;
        case 'u': case 'o': case 'x': case 'X':
            out += QString::asprintf(wideInteger(conversion).constData(), arg.unsignedInteger());
            break;
        case 'c':
            out += QString::asprintf(conversion.text.constData(), int(arg.integer()));
            break;
        case 's':
            out += QString::asprintf(conversion.text.constData(), arg.isText() ? arg.text().constData() : "");
            break;
        default:
            break;
        }
    }
    flushLiteral(i);
    return out;
}
