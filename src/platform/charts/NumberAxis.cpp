#include "NumberAxis.h"
#include "CFormat.h"
#include "FigureRule.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
// A label that reads as zero carries no sign: "-0.00" under a tick just
// below zero would read as a loss.
QString unsignedZero(QString text)
{
    static const QRegularExpression nonZeroDigit(QStringLiteral("[1-9]"));
    const qsizetype minus = text.indexOf(QLatin1Char('-'));
    if (minus >= 0 && !text.contains(nonZeroDigit))
        text.remove(minus, 1);
    return text;
}

QString styled(double value, const QString& format, NumberAxis::NumberStyle style, const QString& currency)
{
    // Only one floating conversion is accepted, so a screen's format can never
    // read arguments that are not there.
    static const QRegularExpression one(QStringLiteral("^[^%]*(%%[^%]*)*%[-+ 0#]*\\d*(\\.\\d+)?[fFeEgG]([^%]|%%)*$"));
    if (!format.isEmpty() && one.match(format).hasMatch())
        return CFormat::asprintf(format.toUtf8().constData(), value);
    switch (style) {
    case NumberAxis::DecimalStyle:
        return QLocale::c().toString(value, 'f', 2);
    case NumberAxis::CurrencyStyle:
        return currency + QString::number(value, 'f', 2);
    case NumberAxis::PercentStyle:
        return QString::number(value * 100, 'f', 0) + QLatin1Char('%');
    case NumberAxis::NoStyle:
        break;
    }
    return QString::number(value, 'g', 6);
}
} // namespace

QString NumberAxis::formatLabel(double value) const
{
    // A label is a figure like any other: a tick past the figure bound (a
    // range stretched by 1e308 or 1e17) reads as a dash, never as the three
    // hundred digits or the seventeen its format would write.
    const QString text = styled(value, labelFormat(), m_style, m_currency);
    if (!FigureRule::shown(value) || !FigureRule::withinBound(text))
        return FigureRule::dash();
    return unsignedZero(text);
}
