#include "TYFigureText.h"

#include "CFormat.h"

#include <cmath>

namespace {
// Whether a written figure reads as zero: only zeros and the point after
// an optional sign.
bool readsAsZero(QStringView text)
{
    if (text.startsWith(QLatin1Char('-')))
        text = text.mid(1);
    for (const QChar c : text)
        if (c != QLatin1Char('0') && c != QLatin1Char('.'))
            return false;
    return true;
}

// Digits before the point that a figure label holds: those of the largest
// value below the limit.
constexpr qsizetype kWholeDigits = 12;

// The value written with the decimals, or a null text where it cannot be
// shown. The limit holds for what is written, not only for the value:
// 999999999999.5 rounds to thirteen digits.
QString written(double value, int decimals)
{
    if (!TYFigureText::shown(value))
        return QString();
    QString text = CFormat::fixed(value, decimals);
    const qsizetype sign = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = text.size();
    if (point - sign > kWholeDigits)
        return QString();
    // "-0.00": a tiny loss rounded away is no loss.
    if (sign && readsAsZero(text))
        text.remove(0, 1);
    return text;
}
} // namespace

QString TYFigureText::dash()
{
    return QStringLiteral("--");
}

bool TYFigureText::shown(double value)
{
    return std::isfinite(value) && std::fabs(value) < kLimit;
}

QString TYFigureText::fixed(double value, int decimals)
{
    const QString text = written(value, decimals);
    return text.isNull() ? dash() : text;
}

QString TYFigureText::percent(double value, int decimals)
{
    return withUnit(value, decimals, QStringLiteral("%"));
}

QString TYFigureText::withUnit(double value, int decimals, const QString& unit)
{
    const QString text = written(value, decimals);
    return text.isNull() ? dash() : text + unit;
}

QString TYFigureText::count(double value)
{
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
    const QString text = written(value, decimals);
    if (text.isNull())
        return Tone::Missing;
    if (readsAsZero(text))
        return Tone::Zero;
    return value < 0 ? Tone::Loss : Tone::Gain;
}
