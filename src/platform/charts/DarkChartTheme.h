#pragma once
#include "ChartTheme.h"

// The component's dark (midnight) theme: near-black chart, light grey text
// and axes.
class DarkChartTheme : public ChartTheme
{
    Q_OBJECT
public:
    // The theme's own colour set, named by hue, beside the palette every
    // theme has; a theme that takes its colours from this one maps it.
    struct MidnightColours
    {
        QColor grey;
        QColor blueDark, blueLight;
        QColor greenDark, greenLight;
        QColor orangeDark, orangeLight;
        QColor purpleDark, purpleLight;
        QColor brownDark, brownLight;
        QColor yellowDark, yellowLight;
    };

    explicit DarkChartTheme(QObject* parent = nullptr);

    const MidnightColours& midnightColours() const { return m_midnight; }

protected:
    void setStyles() override;

private:
    MidnightColours m_midnight;
};
