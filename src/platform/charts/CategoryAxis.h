#pragma once
#include "ChartAxis.h"

// Categories stand at positions 0, 1, 2 ... in point order; labels may repeat.
class CategoryAxis : public ChartAxis
{
    Q_OBJECT
public:
    explicit CategoryAxis(QObject* parent = nullptr)
        : ChartAxis(Category, parent)
    {
    }
};
