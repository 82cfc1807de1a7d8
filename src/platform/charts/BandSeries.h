#pragma once
#include "ChartSeries.h"

// The band between two values of each point ("High" and "Low").
class BandSeries : public ChartSeries
{
    Q_OBJECT
public:
    explicit BandSeries(QObject* parent = nullptr)
        : ChartSeries(StyleNode::BandSeries, parent)
    {
    }
};
