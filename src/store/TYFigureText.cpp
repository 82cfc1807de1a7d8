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
    if (!shown(value))
        return dash();
    QString text = CFormat::fixed(value, decimals);
    // "-0.00": a tiny loss rounded away is no loss.
    if (text.startsWith(QLatin1Char('-')) && readsAsZero(text))
        text.remove(0, 1);
    return text;
}

QString TYFigureText::percent(double value, int decimals)
{
    return withUnit(value, decimals, QStringLiteral("%"));
}

QString TYFigureText::withUnit(double value, int decimals, const QString& unit)
{
    return shown(value) ? fixed(value, decimals) + unit : dash();
}

QString TYFigureText::count(double value)
{
    if (!shown(value) || value < 0 || value != std::trunc(value))
        return dash();
    return CFormat::fixed(value, 0);
}

QString TYFigureText::count(double value, const QString& unit)
{
    const QString text = count(value);
    return text == dash() ? text : text + unit;
}

TYFigureText::Tone TYFigureText::tone(double value, int decimals)
{
    if (!shown(value))
        return Tone::Missing;
    if (readsAsZero(CFormat::fixed(value, decimals)))
        return Tone::Zero;
    return value < 0 ? Tone::Loss : Tone::Gain;
}
