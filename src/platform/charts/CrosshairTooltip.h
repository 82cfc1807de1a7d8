#pragma once
#include "ChartDataPoint.h"
#include "StyleNode.h"

#include <QPointer>
#include <QWidget>

class ChartSeries;
class ChartView;
class QLabel;

// The box the crosshair shows for the point under the finger. Screens
// subclass it and override showDataPoint() (the text) and placeAtPosition()
// (where it stands); style() is the crosshair style of the chart's theme.
class CrosshairTooltip : public QWidget
{
    Q_OBJECT
public:
    explicit CrosshairTooltip(QWidget* parent = nullptr);
    explicit CrosshairTooltip(const QRect& frame, QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    StyleNode* style() const { return m_style; }
    void setStyle(StyleNode* style);

    // Default: "x, y" of the point (date x as yyyy-MM-dd), sized to fit.
    virtual void showDataPoint(const ChartDataPoint& point, ChartSeries* series, ChartView* chart);
    // Default: beside the position, kept inside the canvas.
    virtual void placeAtPosition(const QPointF& position, QWidget* canvas);

    // The box's own look (its layer), first taken from the style.
    void setCornerRadius(double r) { m_radius = r; update(); }
    void setBorderWidth(double w) { m_borderWidth = w; update(); }
    void setBorderColor(const QColor& c) { m_borderColor = c; update(); }
    void setBackgroundColor(const QColor& c) { m_background = c; update(); }
    QColor backgroundColor() const { return m_background; }

protected:
    // Applies the style's default font, colours, border and corner radius.
    void applyDefaultStyle();
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    QPointer<StyleNode> m_style;
    double m_radius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor;
    QColor m_background;
};
