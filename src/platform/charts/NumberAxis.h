#pragma once
#include "ChartAxis.h"

// A value axis. Tick labels use labelFormat (printf style) when set; otherwise
// the number style: plain, decimal, currency (with currencySymbol) or percent.
// A tick past the figure bound (FigureRule) is labelled "--".
class NumberAxis : public ChartAxis
{
    Q_OBJECT
public:
    enum NumberStyle { NoStyle = 0, DecimalStyle = 1, CurrencyStyle = 2, PercentStyle = 3 };
    explicit NumberAxis(QObject* parent = nullptr)
        : ChartAxis(Number, parent)
    {
    }
    NumberStyle numberStyle() const { return m_style; }
    void setNumberStyle(NumberStyle s) { m_style = s; }
    QString currencySymbol() const { return m_currency; }
    void setCurrencySymbol(const QString& s) { m_currency = s; }
    QString formatLabel(double value) const;

private:
    NumberStyle m_style = NoStyle;
    QString m_currency;
};
