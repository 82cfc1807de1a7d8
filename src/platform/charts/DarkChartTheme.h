#pragma once
#include "ChartTheme.h"

// The component's dark theme: near-black chart, light grey text and axes.
class DarkChartTheme : public ChartTheme
{
    Q_OBJECT
public:
    explicit DarkChartTheme(QObject* parent = nullptr);

protected:
    void setStyles() override;
};
