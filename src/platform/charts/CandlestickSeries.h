#pragma once
#include "ChartSeries.h"

// Candles from the "Open", "High", "Low" and "Close" values of each point; rising and falling candles take their own colours.
class CandlestickSeries : public ChartSeries
{
    Q_OBJECT
public:
    explicit CandlestickSeries(QObject* parent = nullptr)
        : ChartSeries(StyleNode::CandlestickSeries, parent)
    {
    }
};
