/*
 * Decides whether a number may be drawn and writes it as text. written() tests the value, formats
 * it, tests the text again because rounding can add a digit, and last drops a minus sign left on a
 * zero.
 */
#include "FigureRule.h"

#include "CFormat.h"

#include <cmath>

QString FigureRule::dash()
{
    return QStringLiteral("--");
}

bool FigureRule::shown(double value)
{
    return std::isfinite(value) && std::fabs(value) < kLimit;
}

bool FigureRule::readsAsZero(QStringView number)
{
    if (number.startsWith(QLatin1Char('-')))
        number = number.mid(1);
    for (const QChar c : number)
        if (c != QLatin1Char('0') && c != QLatin1Char('.'))
            return false;
    return true;
}

QString FigureRule::written(double value, int decimals)
{
    if (!shown(value))
        return QString();
    QString text = CFormat::fixed(value, decimals);
    // With two decimals 999999999999.996 passes shown() but is written 1000000000000.00, thirteen
    // digits.
    if (!withinBound(text))
        return QString();
    if (text.startsWith(QLatin1Char('-')) && readsAsZero(text))
        text.remove(0, 1);
    return text;
}

bool FigureRule::withinBound(QStringView text)
{
    if (text.contains(QLatin1String("inf"), Qt::CaseInsensitive) || text.contains(QLatin1String("nan"), Qt::CaseInsensitive))
        return false;
    qsizetype whole = 0;
    bool decimals = false;
    for (const QChar c : text) {
        if (c.isDigit()) {
            if (!decimals && ++whole > kWholeDigits)
                return false;
        } else if (c == QLatin1Char('.')) {
            decimals = true;
        } else {
            // Any other character ends the number, so "12.5/300" is counted as two numbers and not
            // one.
            whole = 0;
            decimals = false;
        }
    }
    return true;
}
