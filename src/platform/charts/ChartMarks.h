#pragma once
#include <QBrush>
#include <QGraphicsItem>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The drawing of a column or scatter series: every mark of the series in one
// scene item, with no object per column or point. Qt's bar and scatter items
// keep an item per mark for the whole series, which made a book of a
// thousand holdings cost tens of milliseconds at every render although the
// home chart shows half a dozen. Here a render places only the marks that the
// axes' current ranges show; a mark is placed, sized and painted as Qt placed
// it, so that the pixels stay the same.
//
// Values are in the units of the chart's Qt axes (a category's number,
// milliseconds on a date axis); rectangles are in the chart's scene, which is
// the drawing surface's pixels.
class ChartMarks : public QGraphicsItem
{
public:
    enum Kind { Columns, Circles };

    struct Style
    {
        QBrush brush;
        QPen pen;
    };

    // A mark the current geometry draws.
    struct Mark
    {
        int index = -1; // the column's slot, or the point's place in setCircles()
        bool belowBaseline = false; // a column drawn in the below-baseline style
        QRectF rect; // where it is drawn: the column, or the circle's box
    };

    explicit ChartMarks(Kind kind, QGraphicsItem* parent = nullptr);

    Kind kind() const { return m_kind; }

    // One value per slot; the column of slot k stands at x = k + offset and
    // is width wide. Values at or above 0 take the above style, values below it the below style.
    void setColumns(QList<double> values, double width, double offset, const Style& above, const Style& below);
    // One point per circle, diameter pixels across.
    void setCircles(QList<QPointF> points, double diameter, const Style& style);
    // A hidden series draws nothing.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    // Where the plot lies and the ranges its axes show. Marks are placed
    // again only when one of them changes.
    void setGeometry(const QRectF& plot, double minX, double maxX, double minY, double maxY);

    // The series' slots or points, drawn or not.
    int count() const { return int(m_kind == Columns ? m_values.size() : m_points.size()); }
    // The marks the current geometry draws, in the order they are painted.
    QList<Mark> drawnMarks() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void layout();
    void layoutColumns();
    void layoutCircles();
    QPointF toPlot(double x, double y) const;

    Kind m_kind;
    bool m_shown = true;
    QList<double> m_values;
    double m_width = 0;
    double m_offset = 0;
    QList<QPointF> m_points;
    // Points that can be drawn, by x, for finding those in view.
    QList<int> m_byX;
    double m_diameter = 0;
    QSizeF m_markerBox;
    Style m_above;
    Style m_below;
    QSizeF m_size;
    double m_minX = 0;
    double m_maxX = 0;
    double m_minY = 0;
    double m_maxY = 0;
    QList<Mark> m_drawn; // in the item's own coordinates
};
