#include "TYNumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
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

namespace {
// The leading decimal number of a text ([sign] digits [. digits] [e [sign]
// digits], after white space); empty when the text starts with none.
QStringView leadingNumber(QStringView text)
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
        return {};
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
    return text.mid(start, i - start);
}
} // namespace

double TYNumberText::doubleValue(QStringView text)
{
    const QStringView number = leadingNumber(text);
    if (number.isEmpty())
        return 0.0;
    if (const std::optional<double> value = shortNumber(number))
        return *value;
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

bool TYNumberText::readsNonFinite(QStringView text)
{
    const QStringView number = leadingNumber(text);
    if (number.isEmpty()) {
        QStringView word = text.trimmed();
        if (word.startsWith(QLatin1Char('+')) || word.startsWith(QLatin1Char('-')))
            word = word.mid(1);
        return word.startsWith(QLatin1String("nan"), Qt::CaseInsensitive)
            || word.startsWith(QLatin1String("inf"), Qt::CaseInsensitive);
    }
    if (shortNumber(number))
        return false;
    // Qt's reader gives an infinity for a number past the largest double,
    // and 0 for one that underflows, which is a number near 0.
    bool ok = false;
    return std::isinf(number.toDouble(&ok));
}

double TYNumberText::figureValue(QStringView text)
{
    return readsNonFinite(text) ? std::numeric_limits<double>::quiet_NaN() : doubleValue(text);
}

float TYNumberText::floatValue(const QString& text)
{
    const double value = doubleValue(text);
    const float narrowed = float(value);
    return std::isfinite(narrowed) ? narrowed : 0.0f;
}
