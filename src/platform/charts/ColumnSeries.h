#pragma once
#include "ChartSeries.h"

// Columns; values at or above the baseline take the style's normal colours, values below it the below-baseline colours.
class ColumnSeries : public ChartSeries
{
    Q_OBJECT
public:
    explicit ColumnSeries(QObject* parent = nullptr)
        : ChartSeries(StyleNode::ColumnSeries, parent)
    {
    }
};
