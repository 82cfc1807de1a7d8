#pragma once
#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <type_traits>

// printf's formatting, as the C library does it in the "C" locale, for the
// figures the screens show through printf-style formats ("%.2f", "%.0f次／周").
// QString::asprintf and QString::number round an exact half away from zero
// (2.5 gives "3", 12.125 at two places "12.13"); the C library rounds the
// binary value's exact decimal expansion to nearest, ties to even ("2",
// "12.12"). The floating conversions (f, e, g, a and their capitals, with
// every flag, "#" included) follow the C library whatever the process locale
// (always a "." as decimal point); an infinity or a NaN, and every other
// conversion (integers, %s, %c), reads as QString::asprintf writes it. Arguments are taken by type, never through
// varargs: a number given to %d or %f is converted, and a conversion without
// an argument is written as it stands in the format.
class CFormat
{
public:
    class Arg
    {
    public:
        template <class T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
        Arg(T value) // NOLINT: implicit by design, as a printf argument list
        {
            if constexpr (std::is_floating_point_v<T>) {
                m_kind = Real;
                m_real = double(value);
            } else if constexpr (std::is_signed_v<T>) {
                m_kind = Signed;
                m_signed = static_cast<long long>(value);
            } else {
                m_kind = Unsigned;
                m_unsigned = static_cast<unsigned long long>(value);
            }
        }
        Arg(const char* text) : m_kind(Text), m_text(text) {}
        Arg(const QString& text) : m_kind(Text), m_text(text.toUtf8()) {}
        Arg(const QByteArray& text) : m_kind(Text), m_text(text) {}

        double real() const;
        long long integer() const;
        unsigned long long unsignedInteger() const;
        const QByteArray& text() const { return m_text; }
        bool isText() const { return m_kind == Text; }

    private:
        enum Kind { Real, Signed, Unsigned, Text };
        Kind m_kind;
        double m_real = 0;
        long long m_signed = 0;
        unsigned long long m_unsigned = 0;
        QByteArray m_text;
    };

    // The format filled with the arguments, in order.
    template <class... Args>
    static QString asprintf(const char* format, const Args&... args)
    {
        return formatList(format, {Arg(args)...});
    }
    // One number as "%.<decimals>f" writes it.
    static QString fixed(double value, int decimals);

private:
    static QString formatList(const char* format, std::initializer_list<Arg> args);
};
