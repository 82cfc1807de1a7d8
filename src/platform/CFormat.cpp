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
struct Spec
{
    QByteArray flags;
    int width = -1;
    int precision = -1;
    char conversion = 0;
    QByteArray text; // the whole specification as written, "%" included
};

bool isFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool isLength(char c)
{
    return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}

// Reads the specification at format[i] == '%'; false when it is not one
// this helper knows (then the text is copied as it stands).
bool readSpec(const char* format, size_t& i, Spec& spec)
{
    const size_t start = i;
    size_t j = i + 1;
    while (format[j] && isFlag(format[j]))
        spec.flags += format[j++];
    if (format[j] >= '0' && format[j] <= '9') {
        spec.width = 0;
        while (format[j] >= '0' && format[j] <= '9' && spec.width < 10000)
            spec.width = spec.width * 10 + (format[j++] - '0');
    }
    if (format[j] == '.') {
        ++j;
        spec.precision = 0;
        while (format[j] >= '0' && format[j] <= '9' && spec.precision < 10000)
            spec.precision = spec.precision * 10 + (format[j++] - '0');
    }
    while (format[j] && isLength(format[j]))
        ++j;
    if (!format[j] || !std::strchr("diuoxXcsfFeEgGaA%", format[j]))
        return false;
    spec.conversion = format[j];
    spec.text = QByteArray(format + start, int(j + 1 - start));
    i = j + 1;
    return true;
}

// The same specification for a long long or an unsigned long long.
QByteArray wideInteger(const Spec& spec)
{
    QByteArray out("%");
    out += spec.flags;
    if (spec.width >= 0)
        out += QByteArray::number(spec.width);
    if (spec.precision >= 0)
        out += '.' + QByteArray::number(spec.precision);
    out += "ll";
    out += spec.conversion;
    return out;
}

QString floating(const Spec& spec, double value)
{
    // Written as before: infinities and NaN, the alternative form and the
    // hexadecimal conversion, which have no halves to round differently.
    if (!std::isfinite(value) || spec.flags.contains('#') || spec.conversion == 'a' || spec.conversion == 'A')
        return QString::asprintf(spec.text.constData(), value);
    const char c = spec.conversion;
    const bool upper = c == 'F' || c == 'E' || c == 'G' || c == 'A';
    const char lower = upper ? char(c + ('a' - 'A')) : c;
    std::chars_format style = std::chars_format::fixed;
    if (lower == 'e')
        style = std::chars_format::scientific;
    else if (lower == 'g')
        style = std::chars_format::general;
    const int precision = spec.precision >= 0 ? std::min(spec.precision, 1000) : 6;
    // Room for every digit of the largest double in fixed notation.
    QByteArray digits(precision + 400, '\0');
    const std::to_chars_result r =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, style, precision);
    if (r.ec != std::errc())
        return QString::asprintf(spec.text.constData(), value);
    digits.truncate(int(r.ptr - digits.data()));
    if (upper)
        digits = digits.toUpper();
    QByteArray sign;
    if (digits.startsWith('-')) {
        sign = "-";
        digits.remove(0, 1);
    } else if (spec.flags.contains('+')) {
        sign = "+";
    } else if (spec.flags.contains(' ')) {
        sign = " ";
    }
    const int padding = spec.width - int(sign.size() + digits.size());
    QByteArray out;
    if (padding <= 0)
        out = sign + digits;
    else if (spec.flags.contains('-'))
        out = sign + digits + QByteArray(padding, ' ');
    else if (spec.flags.contains('0'))
        out = sign + QByteArray(padding, '0') + digits;
    else
        out = QByteArray(padding, ' ') + sign + digits;
    return QString::fromLatin1(out);
}
} // namespace

QString CFormat::fixed(double value, int decimals)
{
    Spec spec;
    spec.conversion = 'f';
    spec.precision = std::max(0, decimals);
    spec.text = "%." + QByteArray::number(spec.precision) + 'f';
    return floating(spec, value);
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
        Spec spec;
        const size_t at = i;
        if (!readSpec(format, i, spec)) {
            ++i;
            continue;
        }
        flushLiteral(at);
        literal = i;
        if (spec.conversion == '%') {
            out += QLatin1Char('%');
            continue;
        }
        if (next == args.end()) {
            out += QString::fromLatin1(spec.text);
            continue;
        }
        const Arg& arg = *next++;
        switch (spec.conversion) {
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
            out += floating(spec, arg.isText() ? QString::fromUtf8(arg.text()).toDouble() : arg.real());
            break;
        case 'd': case 'i':
            out += QString::asprintf(wideInteger(spec).constData(), arg.integer());
            break;
        case 'u': case 'o': case 'x': case 'X':
            out += QString::asprintf(wideInteger(spec).constData(), arg.unsignedInteger());
            break;
        case 'c':
            out += QString::asprintf(spec.text.constData(), int(arg.integer()));
            break;
        case 's':
            out += QString::asprintf(spec.text.constData(), arg.isText() ? arg.text().constData() : "");
            break;
        default:
            break;
        }
    }
    flushLiteral(i);
    return out;
}
