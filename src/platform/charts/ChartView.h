#pragma once
#include "ChartDataPoint.h"
#include "ChartRange.h"
#include "ChartTimeConverter.h"

#include "View.h"

#include <QHash>
#include <QPointer>

class ChartAxis;
class ChartDataSource;
class ChartDelegate;
class ChartMarks;
class ChartSeries;
class ChartSurface;
class ChartTheme;
class Crosshair;
class DonutRing;
class DonutSeries;
class QAbstractAxis;
class QAbstractSeries;
class QChart;
class Label;

// The chart view: pulls its series and points from a data source, tells a
// delegate when it renders, and draws them on Qt Charts inside its canvas.
// reloadData() asks the data source again at the next render; redraw()
// schedules a render (coalesced, on the event loop); layoutIfNeeded() runs a
// pending render at once.
class ChartView : public View
{
    Q_OBJECT
public:
    enum LegendPosition { LegendTop = 0, LegendBottom = 1, LegendLeft = 2, LegendRight = 3 };
    enum LegendPlacement { LegendOutsidePlotArea = 0, LegendInsidePlotArea = 1 };

    explicit ChartView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~ChartView() override;

    // Data source and delegate are not owned; when they are QObjects, one that
    // is destroyed reads as absent.
    void setDataSource(ChartDataSource* source);
    ChartDataSource* dataSource() const;
    void setDelegate(ChartDelegate* delegate);
    ChartDelegate* delegate() const;

    // The chart takes the theme; the previous one is deleted.
    void setTheme(ChartTheme* theme);
    ChartTheme* theme() const { return m_theme; }

    // Axes are owned by the chart.
    void setXAxis(ChartAxis* axis);
    ChartAxis* xAxis() const { return m_xAxis; }
    void setYAxis(ChartAxis* axis); // replaces the first y axis
    void addYAxis(ChartAxis* axis);
    ChartAxis* yAxis() const { return m_yAxes.value(0); }
    QList<ChartAxis*> allYAxes() const { return m_yAxes; }

    void reloadData();
    void redraw();
    void layoutIfNeeded();
    // Series of the last data load, by index.
    QList<ChartSeries*> series() const { return m_series; }

    QString title() const;
    void setTitle(const QString& title);
    Label* titleLabel() const { return m_titleLabel; }

    bool legendHidden() const { return m_legendHidden; }
    void setLegendHidden(bool hidden);
    LegendPosition legendPosition() const { return m_legendPosition; }
    void setLegendPosition(LegendPosition p);
    LegendPlacement legendPlacement() const { return m_legendPlacement; }
    void setLegendPlacement(LegendPlacement p);

    // Whether the chart turns by itself when the device turns; screens that
    // rotate themselves switch it off.
    bool autoRotates() const { return m_autoRotates; }
    void setAutoRotates(bool on) { m_autoRotates = on; }
    bool doubleTapResetsZoom() const { return m_doubleTapReset; }
    void setDoubleTapResetsZoom(bool on) { m_doubleTapReset = on; }

    // The chart's background is the view's; without one the theme's chart colour shows.
    void setBackgroundColor(const QBrush& brush);

    // Frames: the canvas in the chart, the drawing surface in the canvas.
    View* canvas() const { return m_canvas; }
    ChartSurface* drawingSurface() const { return m_surface; }
    Crosshair* crosshair() const { return m_crosshair; }

    // Gesture entry points (drawing-surface pixels).
    void panByPixels(const QPointF& delta);
    void zoomAtPixel(const QPointF& pixel, double factor);
    void resetZoom();
    // Finds the nearest point of a crosshair-enabled series; false when there is none.
    bool showCrosshairAtPixel(const QPointF& pixel);
    void hideCrosshair();
    // Where a point of a series is drawn on the drawing surface (invalid when it is not drawn).
    QPointF pixelForPoint(ChartSeries* series, int pointIndex) const;
    // The plot area on the drawing surface.
    QRectF plotArea() const;
    // The drawing of a donut series of the last data load (null for other series).
    DonutRing* donutRing(ChartSeries* series) const;
    // The drawing of a column, scatter or candlestick series of the last data load (null for other series).
    ChartMarks* marks(ChartSeries* series) const;
    // A tap on the drawing surface: a donut slice under it that can be
    // selected is toggled, its ring turned and the delegate told. False when
    // it hit no such slice.
    bool tapAtPixel(const QPointF& pixel);

    int renderCount() const { return m_renderCount; }
    QChart* qtChart() const { return m_chart; }

signals:
    void rendered();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void draw(QPainter& painter) override;

private:
    void scheduleRender();
    void render();
    void loadData();
    void buildScene();
    void applyTheme();
    void applyAxisStyle(ChartAxis* axis, QAbstractAxis* qaxis, bool isX);
    void syncAxis(ChartAxis* axis);
    void layoutChildren();
    void applyDonutGeometry();
    // Places the columns, points and candles by the plot and the Qt axes' ranges.
    void applyMarksGeometry();
    void selectSlice(DonutSeries* series, int sliceIndex);
    double axisValueOfX(const ChartAxis* axis, const ChartDataPoint& p, int index, bool* ok) const;
    ChartRange yExtent(ChartSeries* s) const;
    ChartAxis* yAxisOf(ChartSeries* s) const;
    QAbstractAxis* qtAxis(ChartAxis* axis);
    void adoptAxis(ChartAxis* axis);

    QPointer<QObject> m_dataSourceObject;
    ChartDataSource* m_dataSource = nullptr;
    bool m_dataSourceIsObject = false;
    bool m_delegateIsObject = false;
    QPointer<QObject> m_delegateObject;
    ChartDelegate* m_delegate = nullptr;
    ChartTheme* m_theme = nullptr;
    ChartAxis* m_xAxis = nullptr;
    QList<ChartAxis*> m_yAxes;
    QList<ChartSeries*> m_series;
    QHash<ChartSeries*, ChartAxis*> m_seriesYAxis;
    QHash<ChartSeries*, QList<QAbstractSeries*>> m_qtSeries;
    QHash<ChartSeries*, DonutRing*> m_rings;
    QHash<ChartSeries*, ChartMarks*> m_marks;
    QHash<ChartAxis*, QAbstractAxis*> m_qtAxes;
    QStringList m_categories;
    // The plot width the category labels were last shortened for.
    double m_categoriesLaidOutFor = -1;
    Label* m_titleLabel;
    View* m_canvas;
    ChartSurface* m_surface;
    // Every how many categories in view one is labelled, for an axis that thins its labels.
    int labelStride(QAbstractAxis* q, const QList<int>& inView) const;
    // The plot the x axis's labels are fitted to: the chart's plot area once
    // laid out, a guess from the surface before.
    QRectF labelledPlot() const;
    QChart* m_chart;
    Crosshair* m_crosshair;
    bool m_reloadPending = true;
    bool m_renderPending = false;
    bool m_rendering = false;
    bool m_legendHidden = false;
    LegendPosition m_legendPosition = LegendBottom;
    LegendPlacement m_legendPlacement = LegendOutsidePlotArea;
    bool m_autoRotates = true;
    bool m_doubleTapReset = false;
    int m_renderCount = 0;
    mutable ChartTimeConverter m_timeConverter;
};
