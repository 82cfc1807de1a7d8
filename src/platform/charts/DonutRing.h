#pragma once
#include <QBrush>
#include <QFont>
#include <QGraphicsItem>
#include <QList>
#include <QPen>
#include <QRectF>
#include <QString>

// The drawing of a donut series: every slice and its label in one scene item.
// A ring of a thousand holdings stays one item, with no legend entry and no
// object per slice. Angles are degrees clockwise from 12 o'clock; points and
// rectangles are in the chart's scene, which is the drawing surface's pixels.
class DonutRing : public QGraphicsItem
{
public:
    struct Slice
    {
        double value = 0;
        QBrush brush;
        QPen pen;
        QString label;
        QFont labelFont;
        QColor labelColor;
        // Whether the series shows this label at all (it has a text and labels are on).
        bool labelVisible = false;
        // How far the slice stands out of the ring, in points.
        double protrusion = 0;
    };

    explicit DonutRing(QGraphicsItem* parent = nullptr);

    void setSlices(QList<Slice> slices);
    // The ring sits in the middle of the plot, its radius no more than half
    // the plot's shorter side; the hole keeps its share of the radius.
    // startDegrees is where the first slice begins.
    void setGeometry(const QRectF& plot, double outerRadius, double innerRadius, double startDegrees);
    // Protrusions are given in the series' points; a ring squeezed below its
    // outer radius pushes its slices out by the same share. They take effect
    // at the next setGeometry(), which every change of the ring ends with.
    void setProtrusion(int index, double points);

    int count() const { return int(m_slices.size()); }
    const Slice& slice(int index) const { return m_slices[index]; }
    double total() const { return m_total; }
    QPointF centre() const { return m_plot.center(); }
    double radius() const { return m_radius; }
    double holeRadius() const { return m_hole; }
    double startAngle(int index) const;
    double angleSpan(int index) const;
    // The middle of a slice: on its centre line, halfway through the ring.
    QPointF sliceMiddle(int index) const;
    // The slice under a point, or -1 (the hole, outside the ring, an empty ring).
    int sliceAt(const QPointF& point) const;
    // Whether the label is drawn: a label is drawn only where its text fits
    // wholly inside its own slice, so that a thin slice never spills its
    // text over its neighbours'.
    bool labelDrawn(int index) const;
    // The box of a label's glyphs where it is placed (drawn or not).
    QRectF labelRect(int index) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    struct Text
    {
        QPointF origin; // left end of the baseline, from the text's centre
        QRectF ink; // the glyphs' box, from the text's centre
    };
    struct Place
    {
        QPointF baseline; // left end of the text's baseline
        QRectF ink;
        bool drawn = false;
    };
    void layout();
    QPointF sliceCentre(int index) const;
    QPainterPath slicePath(int index) const;
    bool textFits(const QRectF& ink, int index) const;

    QList<Slice> m_slices;
    QList<double> m_starts; // degrees from the ring's start, one per slice and one past the last
    QList<Text> m_texts;
    QList<Place> m_places;
    QRectF m_plot;
    double m_total = 0;
    double m_outer = 0;
    double m_radius = 0;
    double m_hole = 0;
    double m_start = 0;
};
