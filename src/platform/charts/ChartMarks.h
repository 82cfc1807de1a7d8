#pragma once
#include <QBrush>
#include <QGraphicsItem>
#include <QLineF>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The drawing of a column, scatter or candlestick series: every mark of the
// series in one scene item, with no object per column, point or candle. Qt's
// bar, scatter and candlestick items keep an item per mark for the whole
// series, which made a book of a thousand holdings cost tens of milliseconds
// at every render although the home chart shows half a dozen, and gave a
// K-line zoomed out to a year a few hundred items to paint one by one.
// Here a render places only the marks that the axes' current ranges show; a
// mark is placed, sized and painted as Qt placed it, so that the pixels stay
// the same.
//
// Values are in the units of the chart's Qt axes (a category's number,
// milliseconds on a date axis); rectangles are in the chart's scene, which is
// the drawing surface's pixels.
class ChartMarks : public QGraphicsItem
{
public:
    enum Kind { Columns, Circles, Candles };

    struct Style
    {
        QBrush brush;
        QPen pen;
    };

    // A mark the current geometry draws.
    struct Mark
    {
        int index = -1; // the column's slot, or the point's or candle's place in setCircles() or setCandles()
        bool belowBaseline = false; // a column drawn in the below-baseline style, or a falling candle
        QRectF rect; // where it is drawn: the column, the circle's box or the candle's body
        // A candle's wick above and below its body; null where the high or
        // low is the body's own edge.
        QLineF upperWick;
        QLineF lowerWick;
    };

    struct Candle
    {
        double x = 0;
        double open = 0;
        double high = 0;
        double low = 0;
        double close = 0;
        bool rising = true; // drawn in the rising style, else the falling one
    };

    struct CandleLook
    {
        double bodyShare = 0.7; // of the shortest time between two candles
        double minimumWidth = 1; // of a body, in pixels
        double maximumWidth = 30;
        bool bodyOutline = false; // the body is outlined with the candle's pen
        Style rising; // the brush fills the body, the pen draws the wick
        Style falling;
    };

    explicit ChartMarks(Kind kind, QGraphicsItem* parent = nullptr);

    Kind kind() const { return m_kind; }

    // One value per slot; the column of slot k stands at x = k + offset and
    // is width wide. Values at or above 0 take the above style, values below it the below style.
    void setColumns(QList<double> values, double width, double offset, const Style& above, const Style& below);
    // One point per circle, diameter pixels across.
    void setCircles(QList<QPointF> points, double diameter, const Style& style);
    // Candles in time order, at most one per x.
    void setCandles(QList<Candle> candles, const CandleLook& look);
    // A hidden series draws nothing.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    // Where the plot lies and the ranges its axes show. Marks are placed
    // again only when one of them changes.
    void setGeometry(const QRectF& plot, double minX, double maxX, double minY, double maxY);

    // The series' slots or points, drawn or not.
    int count() const;
    // The marks the current geometry draws, in the order they are painted.
    QList<Mark> drawnMarks() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void layout();
    void layoutColumns();
    void layoutCircles();
    void layoutCandles();
    void paintCandles(QPainter* painter) const;
    // The wider of the rising and falling pens: how far a candle reaches past its body.
    double candlePenWidth() const;
    // The plot grown by the candles' pen, as Qt clipped its candles.
    QRectF candlePlotClip() const;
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
    QList<Candle> m_candles;
    CandleLook m_candleLook;
    // The shortest time between two neighbouring candles.
    double m_candlePeriod = 0;
    QList<Mark> m_drawn; // in the item's own coordinates
};
