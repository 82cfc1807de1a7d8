#pragma once
#include "ChartRange.h"
#include "StyleNode.h"

#include <QObject>
#include <QPointer>

class ChartView;
class QVariantAnimation;

// An axis of a chart. Three ranges are kept apart: the default range (set by
// the screen, re-applied after every data load and by a reset), the data
// extent (with the axis's padding) and the visible range that pans and zooms
// move, always inside the union of the other two.
class ChartAxis : public QObject
{
    Q_OBJECT
public:
    enum Kind { Category, Number, DateTime };

    Kind kind() const { return m_kind; }
    StyleNode* style();
    QString title() const { return m_title; }
    void setTitle(const QString& t);

    ChartRange defaultRange() const { return m_default; }
    void setDefaultRange(const ChartRange& r) { m_default = r; }
    ChartRange dataRange() const { return m_data; }
    // The visible range.
    ChartRange range() const;
    // Moves the visible range (clamped to the pan limits), animated through the clock when asked.
    void setRange(const ChartRange& r, bool animated = false);
    // Back to the default range, or the data extent when there is none.
    void resetZoom();
    // Pans so that the end of the visible range meets the end of the data.
    void panToEnd(bool animated);
    // The union of the default range and the data extent.
    ChartRange limits() const;

    // Extra room added to the data extent at either end, in axis units.
    double rangePaddingLow() const { return m_padLow; }
    void setRangePaddingLow(double v) { m_padLow = v; }
    double rangePaddingHigh() const { return m_padHigh; }
    void setRangePaddingHigh(double v) { m_padHigh = v; }

    bool enableGesturePanning() const { return m_panGesture; }
    void setEnableGesturePanning(bool on) { m_panGesture = on; }
    bool enableMomentumPanning() const { return m_panMomentum; }
    void setEnableMomentumPanning(bool on) { m_panMomentum = on; }
    bool enableGestureZooming() const { return m_zoomGesture; }
    void setEnableGestureZooming(bool on) { m_zoomGesture = on; }
    bool enableMomentumZooming() const { return m_zoomMomentum; }
    void setEnableMomentumZooming(bool on) { m_zoomMomentum = on; }

    // printf-style format of the tick labels (numbers), or a date pattern (date-time axis).
    QString labelFormat() const { return m_labelFormat; }
    void setLabelFormat(const QString& f) { m_labelFormat = f; }

    // Gesture entry points, in axis units; they respect the switches above.
    void panBy(double delta);
    void zoomBy(double factor, double anchor);

    ChartView* chart() const { return m_chart; }

signals:
    void rangeChanged();

protected:
    ChartAxis(Kind kind, QObject* parent);

private:
    friend class ChartView;
    void setDataRange(const ChartRange& r) { m_data = r; }
    ChartRange clamp(const ChartRange& r) const;
    void applyRange(const ChartRange& r);
    Kind m_kind;
    StyleNode* m_style = nullptr;
    QString m_title;
    ChartRange m_default;
    ChartRange m_data;
    ChartRange m_visible;
    double m_padLow = 0;
    double m_padHigh = 0;
    bool m_panGesture = false;
    bool m_panMomentum = false;
    bool m_zoomGesture = false;
    bool m_zoomMomentum = false;
    QString m_labelFormat;
    ChartView* m_chart = nullptr; // the chart owns its axes
    QPointer<QVariantAnimation> m_animation;
};
