/*
 * Turns numbers into label text: FigureRule supplies the digits, and a null string from it becomes
 * the dash here. The tone is read from the finished text rather than the raw value, so a colour
 * follows the digits on screen.
 */
#include "TYFigureText.h"

#include "FigureRule.h"

#include <QRegularExpression>
#include <cmath>

QString TYFigureText::dash()
{
    return FigureRule::dash();
}

bool TYFigureText::shown(double value)
{
    return FigureRule::shown(value);
}

QString TYFigureText::fixed(double value, int decimals)
{
    const QString text = FigureRule::written(value, decimals);
    return text.isNull() ? dash() : text;
}

QString TYFigureText::percent(double value, int decimals)
{
    return withUnit(value, decimals, QStringLiteral("%"));
}

QString TYFigureText::withUnit(double value, int decimals, const QString& unit)
{
    const QString text = FigureRule::written(value, decimals);
    return text.isNull() ? dash() : text + unit;
}

QString TYFigureText::count(double value)
{
    // A fraction is refused, not rounded: 2.5 gives the dash and 3.0 gives "3".
    if (!shown(value) || value < 0 || value != std::trunc(value))
        return dash();
    // A count of -0.0 is none, not "-0".
    return fixed(value, 0);
}

QString TYFigureText::count(double value, const QString& unit)
{
    const QString text = count(value);
    return text == dash() ? text : text + unit;
}

TYFigureText::Tone TYFigureText::tone(double value, int decimals)
{
    return toneOf(fixed(value, decimals));
}

TYFigureText::Tone TYFigureText::toneOf(const QString& shown)
{
    // The figure must open the text, so "-0.40%" yields "-0.40" and "--" yields no match.
    static const QRegularExpression figure(QStringLiteral("^-?[0-9][0-9.]*"));
    const QRegularExpressionMatch m = figure.match(shown);
    if (!m.hasMatch())
        return Tone::Missing;
    const QStringView number = m.capturedView();
    // Zero is tested before the sign, so a minus in front of zeros does not count as a loss.
    if (FigureRule::readsAsZero(number))
        return Tone::Zero;
    return number.startsWith(QLatin1Char('-')) ? Tone::Loss : Tone::Gain;
}
