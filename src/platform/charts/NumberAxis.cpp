#include "NumberAxis.h"
#include "CFormat.h"

#include <QLocale>
#include <QRegularExpression>

QString NumberAxis::formatLabel(double value) const
{
    const QString f = labelFormat();
    // Only one floating conversion is accepted, so a screen's format can never
    // read arguments that are not there.
    static const QRegularExpression one(QStringLiteral("^[^%]*(%%[^%]*)*%[-+ 0#]*\\d*(\\.\\d+)?[fFeEgG]([^%]|%%)*$"));
    if (!f.isEmpty() && one.match(f).hasMatch())
        return CFormat::asprintf(f.toUtf8().constData(), value);
    switch (m_style) {
    case DecimalStyle:
        return QLocale::c().toString(value, 'f', 2);
    case CurrencyStyle:
        return m_currency + QString::number(value, 'f', 2);
    case PercentStyle:
        return QString::number(value * 100, 'f', 0) + QLatin1Char('%');
    case NoStyle:
        break;
    }
    return QString::number(value, 'g', 6);
}
