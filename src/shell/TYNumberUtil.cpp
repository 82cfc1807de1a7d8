/*
 * Turns numbers into display texts in two independent ways. One fixes the count of decimals and
 * inserts the commas by hand; the other rounds to two decimals and lets a US English locale lay
 * out the digits, so its texts don't follow the user's own locale. Neither keeps any state between
 * calls.
 */
#include "TYNumberUtil.h"

#include "CFormat.h"
#include "Log.h"

#include <QLocale>
#include <cmath>

namespace {
// "1234567" -> "1,234,567"; a leading sign stays in front.
QString grouped(const QString& whole)
{
    const bool negative = whole.startsWith(QLatin1Char('-'));
    const QString digits = negative ? whole.mid(1) : whole;
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1234567 at i = 1 (6 left) and i = 4 (3 left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return negative ? QLatin1Char('-') + out : out;
}

// "12.50" -> "12.5", "12.00" -> "12"; whole numbers keep their zeros.
QString withoutTrailingZeros(QString text)
{
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Away from zero at two decimals; a remainder below a millionth of a cent is
// the binary form's noise, not a value.
double roundUpTwoDecimals(double number)
{
    // 1.1 * 100.0 lands a hair above 110, and ceil alone would make 1.11 of it; rounding to six
    // places first gives 110 again, while 1.231 still becomes 1.24.
    const double cents = std::round(std::fabs(number) * 100.0 * 1e6) / 1e6;
    return std::copysign(std::ceil(cents) / 100.0, number);
}
} // namespace

QString TYNumberUtil::formatNumberToString(double number, int digit)
{
    if (digit < 0 || digit > 6 || !std::isfinite(number))
        return QString();
    const QString text = CFormat::fixed(number, digit);
    tyLog(text);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    QString out = grouped(whole);
    tyLog(QStringLiteral("------%1").arg(out));
    if (point >= 0)
        out += text.mid(point);
    tyLog(QStringLiteral("------%1").arg(digit));
    return out;
}

QString TYNumberUtil::stringFromNumber(double number, int style)
{
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    const double rounded = roundUpTwoDecimals(style == PercentStyle ? number * 100.0 : number);
    switch (style) {
    case NoStyle:
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return withoutTrailingZeros(locale.toString(rounded, 'f', 2));
    case CurrencyStyle:
        return locale.toString(rounded, 'f', 2);
    case PercentStyle:
        return withoutTrailingZeros(locale.toString(rounded, 'f', 2)) +
               QLatin1Char('%');
    case ScientificStyle:
        // Takes the number unrounded, since rounding up to two decimals would turn 0.00012 into
        // 0.01.
        return QString::number(number, 'E', 2);
    default:
        return withoutTrailingZeros(locale.toString(rounded, 'f', 2));
    }
}
