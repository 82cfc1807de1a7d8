#pragma once
#include "ChartSeries.h"

// A line, optionally with the area under it filled with a gradient.
class LineSeries : public ChartSeries
{
    Q_OBJECT
public:
    explicit LineSeries(QObject* parent = nullptr)
        : ChartSeries(StyleNode::LineSeries, parent)
    {
    }
};
