/*
 * Fixes the series kind to ScatterSeries and adds nothing else to ChartSeries.
 */
#pragma once
#include "ChartSeries.h"

// Unconnected point markers.
class ScatterSeries : public ChartSeries
{
    Q_OBJECT
public:
    explicit ScatterSeries(QObject* parent = nullptr)
        : ChartSeries(StyleNode::ScatterSeries, parent)
    {
    }
};
