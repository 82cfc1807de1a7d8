#pragma once
#include "ChartDataPoint.h"
#include "StyleNode.h"
#include "View.h"

#include <QPointer>

class ChartSeries;
class ChartView;
class Label;

// The box the crosshair shows for the point under the finger. Screens
// subclass it and override showDataPoint() (the text) and placeAtPosition()
// (where it stands); style() is the crosshair style of the chart's theme.
// The box draws its own background, border and corner radius.
class CrosshairTooltip : public View
{
    Q_OBJECT
public:
    explicit CrosshairTooltip(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    Label* label() const { return m_label; }
    StyleNode* style() const { return m_style; }
    void setStyle(StyleNode* style);

    // Default: "x,\ny" of the point (date x as yyyy-MM-dd), sized to fit.
    virtual void showDataPoint(const ChartDataPoint& point, ChartSeries* series, ChartView* chart);
    // Default: beside the position, kept inside the canvas.
    virtual void placeAtPosition(const QPointF& position, View* canvas);

    void setCornerRadius(double r) { m_radius = r; update(); }
    void setBorderWidth(double w) { m_borderWidth = w; update(); }
    void setBorderColor(const QColor& c) { m_borderColor = c; update(); }
    void setBoxColor(const QColor& c) { m_box = c; update(); }
    QColor boxColor() const { return m_box; }

protected:
    // The style's default font, colours, border and corner radius.
    void applyDefaultStyle();
    void draw(QPainter& painter) override;

private:
    Label* m_label;
    QPointer<StyleNode> m_style;
    double m_radius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor;
    QColor m_box;
};
