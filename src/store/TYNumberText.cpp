#include "TYNumberText.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace {
// A short decimal number already checked to be one ([sign] digits [. digits]
// [e [sign] digits]), read by the standard library's correctly rounded
// reader, as Qt's reader reads it; nullopt for what only Qt's reader answers
// the way this class always has (overflow, underflow to zero or below the
// normal range, long texts). Qt's reader costs several times as much, which
// two thousand quotes of four figures each felt.
std::optional<double> shortNumber(QStringView number)
{
    constexpr qsizetype kShort = 40;
    if (number.size() > kShort)
        return std::nullopt;
    char latin[kShort];
    qsizetype n = 0;
    bool nonZeroDigit = false;
    bool exponent = false;
    for (qsizetype k = 0; k < number.size(); ++k) {
        const char c = char(number.at(k).unicode());
        if (c == 'e' || c == 'E')
            exponent = true;
        else if (!exponent && c >= '1' && c <= '9')
            nonZeroDigit = true;
        // The standard reader takes no "+" before the number.
        if (k == 0 && c == '+')
            continue;
        latin[n++] = c;
    }
    double value = 0;
    const std::from_chars_result read = std::from_chars(latin, latin + n, value);
    if (read.ec != std::errc() || read.ptr != latin + n)
        return std::nullopt;
    if (std::isnormal(value) || (value == 0 && !nonZeroDigit))
        return value;
    return std::nullopt;
}
} // namespace

double TYNumberText::doubleValue(const QString& text)
{
    return doubleValue(QStringView(text));
}

double TYNumberText::doubleValue(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        const qsizetype expStart = j;
        while (j < n && text.at(j) >= QLatin1Char('0') && text.at(j) <= QLatin1Char('9'))
            ++j;
        if (j > expStart)
            i = j;
    }
    const QStringView number = text.mid(start, i - start);
    if (const std::optional<double> value = shortNumber(number))
        return *value;
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

float TYNumberText::floatValue(const QString& text)
{
    const double value = doubleValue(text);
    const float narrowed = float(value);
    return std::isfinite(narrowed) ? narrowed : 0.0f;
}
