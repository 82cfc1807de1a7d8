/*
 * Turns the series and points a data source hands over into a drawn chart with axes, legend and
 * crosshair. Redraw requests are gathered into one queued render. A full render loads points and
 * ranges, builds the scene, then syncs the axes; a light one keeps the loaded series and goes over
 * theme, axes and geometry again. Lines and bands become Qt series, while columns, circles,
 * candles and donuts are scene items of the view's own, which must be told the plot's rectangle
 * and ranges when these change. Panning and zooming need no render: an axis's rangeChanged signal
 * leads straight to syncAxis.
 */
#include "ChartView.h"

#include "CategoryAxis.h"
#include "CFormat.h"
#include "ChartAxis.h"
#include "ChartDataSource.h"
#include "ChartDelegate.h"
#include "ChartMarks.h"
#include "ChartSeries.h"
#include "ChartSurface.h"
#include "ChartTheme.h"
#include "Clock.h"
#include "Crosshair.h"
#include "CrosshairTooltip.h"
#include "DarkChartTheme.h"
#include "DateTimeAxis.h"
#include "DonutRing.h"
#include "DonutSeries.h"
#include "NumberAxis.h"

#include <QAreaSeries>
#include <QBarSet>
#include <QCandlestickSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QDateTimeAxis>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include "Label.h"
#include "NumberCast.h"
#include "TextBound.h"
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QSet>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kTitleHeight = 30.0;
// Where the donut's ring stands among the chart's own items: above the grid
// and axes, under the legend, as Qt's pie stood.
constexpr double kRingZ = 5.0;
// Where Qt Charts stacks its bar and scatter items: above the grid and axes,
// under the legend; items of equal height are drawn in the order they were added.
constexpr double kMarksZ = 4.0;
// A column's share of its slot.
constexpr double kColumnWidth = 0.6;

// Goes by validity alone: a valid colour that is fully transparent is kept, not replaced.
QColor orNone(const QColor& c, const QColor& otherwise)
{
    return c.isValid() ? c : otherwise;
}

// Top colour to bottom colour, per item (bar, candle body, area).
QBrush verticalGradient(const QColor& top, const QColor& bottom)
{
    // A theme that names no second colour gets a flat brush; blending towards an invalid colour
    // would not give that.
    if (!bottom.isValid() || bottom == top)
        return QBrush(top);
    // In object mode 0 to 1 runs over the box of whatever is painted, so one brush fits columns
    // and candles of different heights.
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return QBrush(g);
}

// Whether a point of a single value has one to draw: a point handed
// without one (or with NaN or an infinity) is drawn nowhere.
bool valued(const ChartDataPoint& p)
{
    // The null test comes first because a null QVariant converts to 0, which would be drawn as a
    // real value.
    return !p.yValue().isNull() && std::isfinite(p.yValue().toDouble());
}

// A width of 0 has to become "no pen" here: Qt draws a pen of width 0 as a hairline, not as
// nothing. Cosmetic pens keep their width in pixels under any transform.
QPen penOf(const QColor& c, double width)
{
    if (!c.isValid() || c.alpha() == 0 || width <= 0)
        return QPen(Qt::NoPen);
    QPen p(c, width);
    p.setCosmetic(true);
    return p;
}

// Rounds span / count up to 1, 2, 5 or 10 times a power of ten. A span of 37 for 5 labels gives
// 7.4, so the step is 10; a span of 0.9 for 6 gives 0.15, so it is 0.2. Rounding up keeps the
// number of steps in the span from growing past count.
double niceStep(double span, int count)
{
    // Written as a negation so that a NaN span is turned away too, before it reaches the
    // logarithm.
    if (!(span > 0) || count < 1)
        return 1;
    const double raw = span / count;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / mag;
    const double nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
    return nice * mag;
}

// Ranges are held to this bound on both sides, so that padding a huge value cannot turn an end
// into infinity.
constexpr double kLargest = std::numeric_limits<double>::max();

// A range whose ends coincide, opened so that it has a span: a unit either
// side, or a twentieth of the value where a unit is lost in the rounding of
// so large a value (beyond 2^53 a value plus one is the value).
ChartRange opened(double value)
{
    // 5 opens to 4 and 6. At 1e17 adding 1 changes nothing, so the pad is 5e15 and the range
    // 9.5e16 to 1.05e17. Close to the largest double the sum overflows, and the bound below brings
    // it back.
    const double pad = (value + 1 != value && value - 1 != value) ? 1.0 : std::abs(value) / 20;
    return ChartRange(std::max(value - pad, -kLargest), std::min(value + pad, kLargest));
}

// The values a number axis labels: multiples of a round step across the
// range, about count of them and never more than count + 2, whatever the
// range. Counting the labels rather than adding the step until the end is
// passed: at 1e17 or 1e308 adding a small step changes nothing, and such a
// loop never ended.
QList<double> numberTicks(const ChartRange& r, int count)
{
    // For 3 to 27 and a count of 5 the raw step 4.8 becomes 5; the multiples run from ceil(0.6) =
    // 1 to floor(5.4) = 5, which gives 5, 10, 15, 20 and 25. The result rises strictly, as Qt's
    // category axis needs of the values appended to it.
    QList<double> ticks;
    const double lo = r.minimum(), hi = r.maximum();
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || count < 1)
        return ticks;
    const double span = hi - lo;
    // -1e308 to 1e308 spans more than a double holds; half of it does not.
    double step = std::isfinite(span) ? niceStep(span, count) : niceStep(hi / 2 - lo / 2, count) * 2;
    // Doubling the half-span's step can overflow: the full range of a double with a count of 2
    // gives 1e308 * 2. With the largest double as the step, the labels are the two ends and zero.
    if (!std::isfinite(step))
        step = kLargest;
    const double first = std::ceil(lo / step);
    // The small allowance keeps a label that sits right on the upper end: 0.3 / 0.1 comes out just
    // under 3, and floor alone would drop the label at 0.3.
    const double last = std::floor(hi / step + 1e-9);
    for (int i = 0; i < count + 2; ++i) {
        const double k = first + i;
        if (k > last)
            break;
        // Multiplied out afresh for each label, so that rounding errors do not add up along the
        // axis.
        const double v = k * step;
        // Snaps a value within a billionth of a step to plain zero. It also removes minus zero,
        // which std::ceil returns for a quotient such as -0.4.
        const double tick = std::abs(v) < step * 1e-9 ? 0.0 : v;
        // Where the step is below the values' precision, neighbours coincide.
        if (!ticks.isEmpty() && !(tick > ticks.last()))
            continue;
        ticks.append(tick);
    }
    return ticks;
}

// Qt's category axis keys its labels by text; repeated labels get invisible
// zero-width marks so that each category keeps its own label.
QString uniqueLabel(const QString& label, QHash<QString, int>& seen)
{
    // n is how often the label was seen before. "A" three times running becomes "A", then "A" with
    // one mark, then "A" with two. An empty label gets one mark more than its count, so that even
    // the first is not empty.
    const int n = seen[label]++;
    // An empty label is not taken at all, which shifts the labels after it.
    if (label.isEmpty())
        return QString(n + 1, QChar(0x200B));
    return n == 0 ? label : label + QString(n, QChar(0x200B));
}

// Qt Charts draws the texts of its axes and legend as rich text: a name from
// outside such as "<b>" or "a&lt;b" would be drawn as markup, not as written.
QString plain(const QString& text)
{
    return text.toHtmlEscaped();
}

// An object that was given as a QObject is only used while it lives.
template <typename T> T* live(const QPointer<QObject>& obj, bool wasQObject, T* raw)
{
    // A plain object cannot be watched, so its pointer is returned as it stands, and whoever set
    // it has to take it back before the object goes.
    return (wasQObject && obj.isNull()) ? nullptr : raw;
}
} // namespace

ChartView::ChartView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
    , m_titleLabel(new Label(QRectF(), this))
    , m_canvas(new View(QRectF(), this))
    , m_chart(new QChart())
    , m_crosshair(new Crosshair(this))
{
    // Made in the body and not in the list above, since it is handed the chart and the canvas,
    // which must exist by then.
    m_surface = new ChartSurface(this, m_chart, m_canvas);
    m_chart->setMargins(QMargins(4, 6, 8, 4));
    m_chart->setBackgroundRoundness(0);
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->legend()->setVisible(true);
    m_titleLabel->setTextAlignment(Qt::AlignHCenter);
    m_titleLabel->setHidden(true);
    // Shortening labels can itself move the plot area and fire this signal again. syncAxis records
    // the width it worked for, and the comparison ends the exchange as soon as the width settles.
    connect(m_chart, &QChart::plotAreaChanged, this, [this](const QRectF& plot) {
        // Category labels are shortened to the room the plot leaves them.
        if (m_xAxis && m_xAxis->kind() == ChartAxis::Category && plot.width() != m_categoriesLaidOutFor)
            syncAxis(m_xAxis);
        applyDonutGeometry();
        applyMarksGeometry();
    });
    // The tooltip becomes a child of the canvas, so that it can lie over the surface. It stays
    // hidden until showCrosshairAtPixel has filled and placed it.
    connect(m_crosshair, &Crosshair::tooltipChanged, this, [this] {
        if (CrosshairTooltip* t = m_crosshair->tooltip()) {
            m_canvas->addSubview(t);
            t->setHidden(true);
        }
    });
    // Has to follow the set-up above: setTheme at once dresses the crosshair, title, canvas and
    // surface.
    setTheme(new DarkChartTheme());
    layoutChildren();
}

ChartView::~ChartView()
{
    // The rings and marks are not Qt series, so removeAllSeries does not reach them. They are
    // deleted here while the chart they were made with still stands.
    qDeleteAll(m_rings);
    qDeleteAll(m_marks);
    // Qt series must go before the series objects they were made from.
    m_chart->removeAllSeries();
}

// Keeps the raw pointer, a watching pointer and whether the source was a QObject at all. Without
// the flag an empty watching pointer could mean either a dead QObject or a source that never was
// one. Nothing is loaded here; the source is asked at the next full render.
void ChartView::setDataSource(ChartDataSource* source)
{
    m_dataSource = source;
    m_dataSourceObject = dynamic_cast<QObject*>(source);
    m_dataSourceIsObject = m_dataSourceObject != nullptr;
}

// Turns null once a QObject source is destroyed. loadData therefore calls it again between
// callbacks instead of relying on its first answer.
ChartDataSource* ChartView::dataSource() const
{
    return live(m_dataSourceObject, m_dataSourceIsObject, m_dataSource);
}

// Remembers the delegate in the same three parts as setDataSource, so that delegate() returns null
// once a QObject delegate has gone.
void ChartView::setDelegate(ChartDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

ChartDelegate* ChartView::delegate() const
{
    return live(m_delegateObject, m_delegateIsObject, m_delegate);
}

// The view takes ownership of the theme. Null and the present theme are ignored, so once a theme
// is set there is always one; buildScene and the crosshair use m_theme without a check on the
// strength of this.
void ChartView::setTheme(ChartTheme* theme)
{
    if (!theme || theme == m_theme)
        return;
    // Deleted later and not at once, so the old theme still exists if this call came from one of
    // its own signals.
    if (m_theme)
        m_theme->deleteLater();
    m_theme = theme;
    theme->setParent(this);
    connect(theme, &ChartTheme::changed, this, &ChartView::redraw);
    m_crosshair->m_style = theme->crosshairStyle();
    applyTheme();
    redraw();
}

// Gives the view ownership of the axis and ties its range to the screen. A pan or zoom moves
// labels and marks through syncAxis alone, with no data loaded and no scene rebuilt.
void ChartView::adoptAxis(ChartAxis* axis)
{
    axis->setParent(this);
    axis->m_chart = this;
    connect(axis, &ChartAxis::rangeChanged, this, [this, axis] { syncAxis(axis); });
}

// Null is ignored, so an x axis can be replaced but not taken away.
void ChartView::setXAxis(ChartAxis* axis)
{
    if (!axis || axis == m_xAxis)
        return;
    if (m_xAxis) {
        // The Qt axis is looked up by the old axis's address, so it has to go before that axis
        // does. removeAxis hands ownership back to the caller, hence the delete.
        if (QAbstractAxis* q = m_qtAxes.take(m_xAxis)) {
            m_chart->removeAxis(q);
            delete q;
        }
        m_xAxis->deleteLater();
    }
    m_xAxis = axis;
    adoptAxis(axis);
    // A new axis needs a full load, not just a redraw: its kind decides what a point's x means and
    // which points are dropped for having no usable x.
    m_reloadPending = true;
    redraw();
}

// Replaces the first y axis only; axes added after it stay. Without any y axis it does the same as
// addYAxis.
void ChartView::setYAxis(ChartAxis* axis)
{
    if (!axis)
        return;
    if (m_yAxes.isEmpty()) {
        addYAxis(axis);
        return;
    }
    ChartAxis* old = m_yAxes.first();
    if (old == axis)
        return;
    if (QAbstractAxis* q = m_qtAxes.take(old)) {
        m_chart->removeAxis(q);
        delete q;
    }
    old->deleteLater();
    // Written into the old place, so the other axes keep their positions in the list, by which
    // qtAxis chooses the left or right side.
    m_yAxes[0] = axis;
    adoptAxis(axis);
    m_reloadPending = true;
    redraw();
}

// The view takes ownership, and an axis already in the list is ignored. The order of adding
// decides the side: first left, second right, third left again.
void ChartView::addYAxis(ChartAxis* axis)
{
    if (!axis || m_yAxes.contains(axis))
        return;
    m_yAxes.append(axis);
    adoptAxis(axis);
    m_reloadPending = true;
    redraw();
}

// Only sets the mark. The data source is asked at the next render, which redraw() queues and
// layoutIfNeeded() runs at once.
void ChartView::reloadData()
{
    m_reloadPending = true;
}

void ChartView::redraw()
{
    scheduleRender();
}

// Calls made before the event loop runs again share one render, so a caller may set axes, theme
// and data in a row at the cost of a single pass.
void ChartView::scheduleRender()
{
    if (m_renderPending)
        return;
    m_renderPending = true;
    // The queued call goes through layoutIfNeeded so that it does nothing if someone has rendered
    // in the meantime. With the view as its context, it is dropped when the view is destroyed
    // first.
    QMetaObject::invokeMethod(this, [this] { layoutIfNeeded(); }, Qt::QueuedConnection);
}

// Runs outstanding work at once, for a caller that needs positions such as pixelForPoint before
// the event loop gets its turn.
void ChartView::layoutIfNeeded()
{
    if (m_renderPending || m_reloadPending)
        render();
}

void ChartView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A view that has never been rendered asks for its first pass when shown; later showings keep
    // the scene they have.
    if (m_renderCount == 0)
        scheduleRender();
}

QString ChartView::title() const
{
    return m_titleLabel->text();
}

// An empty title gives its strip back to the canvas, so the children are laid out again on every
// change.
void ChartView::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
    layoutChildren();
}

void ChartView::setLegendHidden(bool hidden)
{
    // Kept in a member as well, because buildScene decides on the legend again and shows it only
    // if it is not hidden here and has an entry.
    m_legendHidden = hidden;
    m_chart->legend()->setVisible(!hidden);
}

void ChartView::setLegendPosition(LegendPosition p)
{
    m_legendPosition = p;
    static const Qt::Alignment align[] = {Qt::AlignTop, Qt::AlignBottom, Qt::AlignLeft, Qt::AlignRight};
    // The enum's number picks from the table: 0 top, 1 bottom, 2 left, 3 right. Numbers outside
    // are held to the nearest end.
    m_chart->legend()->setAlignment(align[qBound(0, int(p), 3)]);
}

void ChartView::setLegendPlacement(LegendPlacement p)
{
    m_legendPlacement = p;
}

// The theme is applied again because a solid brush of the view's own takes the place of the
// theme's background in the canvas and surface too.
void ChartView::setBackgroundColor(const QBrush& brush)
{
    View::setBackgroundColor(brush);
    applyTheme();
}

void ChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

// Places title, canvas and surface from the frame, border and title. A frame of 400 by 300 with a
// border of 1.5 and a title gets a 2 pixel inset and a canvas from y = 32, 396 wide and 266 high.
// Widths and heights stop at 0 in a frame too small for the border.
void ChartView::layoutChildren()
{
    StyleNode* chartStyle = m_theme ? m_theme->chartStyle() : nullptr;
    // Rounded up so that the canvas does not cover part of a border of fractional width. A width
    // without a valid colour draws nothing and takes no room.
    const int border = chartStyle && chartStyle->color("borderColor").isValid()
        ? int(std::ceil(chartStyle->real("borderWidth", 0)))
        : 0;
    const bool overlap = m_theme && m_theme->chartTitleStyle()->flag("overlapChartTitle", false);
    const bool hasTitle = !m_titleLabel->text().isEmpty();
    m_titleLabel->setHidden(!hasTitle);
    const double w = frame().width(), h = frame().height();
    const double titleHeight = hasTitle ? kTitleHeight : 0;
    m_titleLabel->setFrame(QRectF(border, border, qMax(0.0, w - 2 * border), titleHeight));
    // A title set to overlap takes no room from the canvas and lies over its top instead.
    const double top = border + (hasTitle && !overlap ? titleHeight : 0);
    m_canvas->setFrame(QRectF(border, top, qMax(0.0, w - 2 * border), qMax(0.0, h - top - border)));
    m_surface->setGeometry(0, 0, int(m_canvas->frame().width()), int(m_canvas->frame().height()));
    // Needed for the overlapping title, which the canvas would otherwise cover.
    bringSubviewToFront(m_titleLabel);
}

void ChartView::draw(QPainter& painter)
{
    StyleNode* chartStyle = m_theme ? m_theme->chartStyle() : nullptr;
    const QColor bg = chartStyle ? chartStyle->color("backgroundColor") : QColor();
    // The theme's background is painted only while the view has no brush of its own.
    if (backgroundColor().style() == Qt::NoBrush && bg.isValid())
        painter.fillRect(bounds(), bg);
    if (chartStyle) {
        const QColor borderColor = chartStyle->color("borderColor");
        const double w = chartStyle->real("borderWidth", 0);
        if (borderColor.isValid() && w > 0) {
            painter.setPen(QPen(borderColor, w));
            painter.setBrush(Qt::NoBrush);
            // A pen paints half its width on either side of its path. Moving the rectangle in by
            // half the width keeps the whole border inside the view.
            painter.drawRect(bounds().adjusted(w / 2, w / 2, -w / 2, -w / 2));
        }
    }
}

// Copies the theme's looks to the parts that outlive a load: canvas, plot area, title, legend and
// axis styles. It can run at any time and any number of times, since it sets values and creates
// nothing.
void ChartView::applyTheme()
{
    if (!m_theme)
        return;
    StyleNode* cs = m_theme->chartStyle();
    // Only a solid brush has one colour to pass on. With a gradient or pattern the theme's
    // background colour is used for the chart.
    const QColor chartBg = backgroundColor().style() == Qt::SolidPattern ? backgroundColor().color()
                                                                         : cs->color("backgroundColor", Qt::white);
    QColor canvasBg = cs->color("canvasBackgroundColor");
    // The surface paints an opaque background, so a missing or fully transparent canvas colour is
    // replaced by the chart's.
    if (!canvasBg.isValid() || canvasBg.alpha() == 0)
        canvasBg = chartBg;
    m_canvas->setBackgroundColor(canvasBg);
    // The surface paints its own opaque background, as a render surface does.
    m_chart->setBackgroundBrush(canvasBg);
    m_chart->setBackgroundPen(Qt::NoPen);
    m_surface->setBackgroundBrush(canvasBg);
    const QColor plotBg = cs->color("plotAreaBackgroundColor");
    const QColor plotBorder = cs->color("plotAreaBorderColor");
    const double plotBorderWidth = cs->real("plotAreaBorderWidth", 0);
    // One switch in Qt governs both the fill and the border of the plot area, so it goes on when
    // either is wanted, and the unwanted one gets an empty brush or pen.
    m_chart->setPlotAreaBackgroundVisible(plotBg.isValid() || (plotBorder.isValid() && plotBorderWidth > 0));
    m_chart->setPlotAreaBackgroundBrush(plotBg.isValid() ? QBrush(plotBg) : QBrush(Qt::NoBrush));
    m_chart->setPlotAreaBackgroundPen(penOf(plotBorder, plotBorderWidth));

    StyleNode* ts = m_theme->chartTitleStyle();
    m_titleLabel->setTextColor(ts->color("textColor", Qt::black));
    const QColor titleBg = ts->color("backgroundColor");
    m_titleLabel->setBackgroundColor(titleBg.isValid() && titleBg.alpha() > 0 ? QBrush(titleBg) : QBrush(Qt::NoBrush));
    m_titleLabel->setFont(ts->font("font", Label::systemFont(15)));
    const int align = ts->integer("textAlign", 1);
    // 0 is left and 2 is right; any other number is centred.
    m_titleLabel->setTextAlignment(align == 0 ? Qt::AlignLeft : align == 2 ? Qt::AlignRight : Qt::AlignHCenter);

    StyleNode* ls = m_theme->legendStyle();
    m_chart->legend()->setLabelColor(ls->color("fontColor", Qt::black));
    m_chart->legend()->setFont(ls->font("font", font()));

    // The theme goes in as the fallback, so what was set on the axis itself keeps precedence.
    // m_xAxis may be null here, hence the check.
    for (ChartAxis* axis : m_yAxes + QList<ChartAxis*>{m_xAxis})
        if (axis)
            axis->style()->setFallback(axis == m_xAxis ? m_theme->xAxisStyle() : m_theme->yAxisStyle());
    // The border's width and the title's overlap come from the theme, so a new theme can move the
    // children.
    layoutChildren();
}

// Returns the Qt axis that stands for this one and makes it on first use. The chart owns the
// result, and m_qtAxes keeps the pair until setXAxis or setYAxis replaces the axis.
QAbstractAxis* ChartView::qtAxis(ChartAxis* axis)
{
    if (!axis)
        return nullptr;
    if (QAbstractAxis* q = m_qtAxes.value(axis))
        return q;
    QAbstractAxis* q = nullptr;
    const bool isX = axis == m_xAxis;
    // Number axes use Qt's category axis as well: it takes a text at any value, which lets
    // syncAxis choose both the steps and the wording of the labels.
    if (axis->kind() == ChartAxis::DateTime)
        q = new QDateTimeAxis();
    else
        q = new QCategoryAxis();
    // Sets each label at its own value; otherwise Qt would centre it in the stretch between two
    // values.
    if (auto* cat = qobject_cast<QCategoryAxis*>(q))
        cat->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_chart->addAxis(q, isX ? Qt::AlignBottom : (m_yAxes.indexOf(axis) % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight));
    m_qtAxes.insert(axis, q);
    return q;
}

// Gives a point's place along x in the axis's units: the index passed in for a category axis or no
// axis, seconds since 1970 for dates, the plain number otherwise. With *ok false the returned
// number means nothing.
double ChartView::axisValueOfX(const ChartAxis* axis, const ChartDataPoint& p, int index, bool* ok) const
{
    *ok = true;
    if (!axis || axis->kind() == ChartAxis::Category)
        return index;
    const QVariant x = p.xValue();
    if (axis->kind() == ChartAxis::DateTime)
        return m_timeConverter.seconds(x, ok);
    const int id = x.metaType().id();
    // Both kinds refused here could be converted: a null would become 0 and the text "12" would
    // become 12, and the point would stand at an x nobody gave it.
    if (x.isNull() || id == QMetaType::QString || !x.canConvert<double>()) {
        *ok = false;
        return 0;
    }
    return x.toDouble(ok);
}

// A series the data source gave no axis of its own, or one that is not in the view's list, uses
// the default y axis.
ChartAxis* ChartView::yAxisOf(ChartSeries* s) const
{
    ChartAxis* a = m_seriesYAxis.value(s);
    return a ? a : yAxis();
}

// Finds the lowest and highest finite value of a series; a point of several values counts with
// each of them. Without a finite value the result is an empty range, which loadData tests for with
// isValid.
ChartRange ChartView::yExtent(ChartSeries* s) const
{
    double lo = 0, hi = 0;
    bool any = false;
    auto take = [&](double v) {
        // One infinity would stretch the range without end, and a NaN would upset the comparisons
        // below.
        if (!std::isfinite(v))
            return;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    };
    for (const ChartDataPoint& p : s->dataPoints()) {
        if (p.isMultiValue())
            for (double v : p.values())
                take(v);
        else if (!p.yValue().isNull())
            take(p.yValue().toDouble());
    }
    if (!any)
        return ChartRange();
    // Columns stand on zero, so zero belongs to their range: values from 90 to 100 give 0 to 100,
    // and the columns' feet stay in view.
    if (s->kind() == StyleNode::ColumnSeries || s->kind() == StyleNode::BarSeries) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    return ChartRange(lo, hi);
}

// Runs one pass in a fixed order: data, theme, scene, axes, layout, geometry. Each step uses what
// the one before it left, such as the categories for the axis labels and the plot area for the
// marks.
void ChartView::render()
{
    // Delegate and data source are called from inside a pass and may ask for a layout; such a call
    // returns here instead of rebuilding series that are in use.
    if (m_rendering)
        return;
    m_rendering = true;
    // Both marks are cleared before the work starts. A reload asked for by a callback during the
    // pass then stays marked for the next one instead of being wiped at the end.
    m_renderPending = false;
    const bool full = m_reloadPending;
    m_reloadPending = false;
    // The delegate hears of the pass before any data is loaded, so a default range it sets now is
    // the one loadData returns to.
    if (ChartDelegate* d = delegate())
        d->chartRenderStarted(this, full);
    if (full)
        loadData();
    applyTheme();
    if (full)
        buildScene();
    for (ChartAxis* axis : m_yAxes + QList<ChartAxis*>{m_xAxis})
        if (axis)
            syncAxis(axis);
    // Settles the layout now; left to the event loop, the plot area read by the two calls below
    // could still be the old one.
    if (QGraphicsLayout* l = m_chart->layout())
        l->activate();
    applyDonutGeometry();
    applyMarksGeometry();
    m_surface->viewport()->update();
    ++m_renderCount;
    // Released before the delegate hears of the end, so that it may start another render from that
    // callback. The delegate is fetched again because a callback may have destroyed it.
    m_rendering = false;
    if (ChartDelegate* d = delegate())
        d->chartRenderFinished(this);
    emit rendered();
}

// Replaces all series and points with what the data source gives now, then works out the axes'
// data ranges from them. Without a data source the chart ends up empty.
void ChartView::loadData()
{
    // The crosshair's lines were drawn for points that are about to go.
    hideCrosshair();
    // The order matters: Qt series first, then rings and marks, and last the series objects they
    // were made from.
    m_chart->removeAllSeries();
    m_qtSeries.clear();
    qDeleteAll(m_rings);
    m_rings.clear();
    qDeleteAll(m_marks);
    m_marks.clear();
    // The view owns the series it was given and deletes them at each load, so a data source has to
    // make new ones every time instead of handing out kept ones.
    qDeleteAll(m_series);
    m_series.clear();
    m_seriesYAxis.clear();
    m_categories.clear();
    ChartDataSource* ds = dataSource();
    const int seriesCount = ds ? ds->numberOfSeriesInChart(this) : 0;
    // The source is checked again in each round, since it may be destroyed during one of its own
    // callbacks.
    for (int i = 0; i < seriesCount && dataSource(); ++i) {
        ChartSeries* s = ds->seriesAtIndex(this, i);
        if (!dataSource())
            break;
        // A series handed over twice is taken once; a second entry would be deleted twice at the
        // next load.
        if (!s || m_series.contains(s))
            continue;
        s->setParent(this);
        // This is the source's own number. It does not shift when an earlier series is left out,
        // so the theme's style for it stays the same.
        s->m_index = i;
        s->m_points.clear();
        if (ChartAxis* y = ds->yAxisForSeriesAtIndex(this, i); y && m_yAxes.contains(y))
            m_seriesYAxis.insert(s, y);
        // A negative count is read as no points.
        const int n = std::max(0, ds->numberOfDataPointsForSeriesAtIndex(this, i));
        QStringList labels;
        for (int j = 0; j < n && dataSource(); ++j) {
            ChartDataPoint p = ds->dataPointAtIndex(this, j, i);
            if (p.isNull())
                continue;
            // The index is the place in the source, not in the list: if point 2 of 5 is missing,
            // the later ones keep 3 and 4, and buildScene can leave the gap open.
            p.setIndex(j);
            // A donut has no x to place, so its points are not tested against the axis.
            if (s->kind() != StyleNode::DonutSeries && m_xAxis && m_xAxis->kind() != ChartAxis::Category) {
                bool ok = false;
                axisValueOfX(m_xAxis, p, j, &ok);
                if (!ok)
                    continue; // no usable x: nothing to place it at
            }
            // A category's text labels the axis and the tooltips: Qt's axis
            // shortens a label by laying out each of its prefixes, so it gets
            // no more than a line can show.
            if (p.xValue().typeId() == QMetaType::QString)
                p.setXValue(TextBound::elided(p.xValue().toString(), TextBound::kLineLength));
            // Added only for points that were kept, so that label k belongs to point k of the
            // list.
            labels << p.xValue().toString();
            s->m_points.append(p);
        }
        // The series with the most kept points names the categories; of two equally long ones, the
        // first.
        if (labels.size() > m_categories.size())
            m_categories = labels;
        m_series.append(s);
    }

    // Data extents.
    if (m_xAxis) {
        ChartRange ext;
        if (m_xAxis->kind() == ChartAxis::Category) {
            int n = 0;
            for (ChartSeries* s : m_series)
                n = std::max<int>(n, s->dataPoints().size());
            // Each category takes one unit with its index in the middle: 5 categories run from
            // -0.5 to 4.5, so the outer columns are not cut in half.
            if (n > 0)
                ext = ChartRange(-0.5, n - 0.5);
        } else {
            for (ChartSeries* s : m_series) {
                if (s->kind() == StyleNode::DonutSeries)
                    continue;
                for (const ChartDataPoint& p : s->dataPoints()) {
                    bool ok = false;
                    const double v = axisValueOfX(m_xAxis, p, p.index(), &ok);
                    // Every x goes in, not just the first and last, because the points need not
                    // arrive in order.
                    if (ok)
                        ext = ext.united(ChartRange(v, v));
                }
            }
        }
        // The padding counts in the axis's own units: categories, seconds or plain numbers.
        if (ext.isValid())
            ext = ChartRange(ext.minimum() - m_xAxis->rangePaddingLow(), ext.maximum() + m_xAxis->rangePaddingHigh());
        // An empty range is passed on too; syncAxis shows 0 to 1 where an axis has no valid range.
        m_xAxis->setDataRange(ext);
    }
    // Each y axis spans only the series that belong to it. Values from 90 to 110 get a pad of 1 on
    // either side and show 89 to 111; a single value is opened by a unit either way. The axis's
    // own padding comes on top.
    for (ChartAxis* y : m_yAxes) {
        ChartRange ext;
        for (ChartSeries* s : m_series)
            if (s->kind() != StyleNode::DonutSeries && yAxisOf(s) == y)
                ext = ext.united(yExtent(s));
        if (ext.isValid()) {
            const double lo = ext.minimum(), hi = ext.maximum();
            // A twentieth of the span either side; the span of -1e308 to
            // 1e308 overflows, a twentieth of each end does not.
            const double pad = std::isfinite(hi - lo) ? (hi - lo) * 0.05 : hi * 0.05 - lo * 0.05;
            const ChartRange padded = hi > lo ? ChartRange(lo - pad, hi + pad) : opened(lo);
            ext = ChartRange(std::max(padded.minimum() - y->rangePaddingLow(), -kLargest),
                             std::min(padded.maximum() + y->rangePaddingHigh(), kLargest));
        }
        y->setDataRange(ext);
    }
    // The default range (possibly just set in render started) wins again after every load.
    for (ChartAxis* axis : m_yAxes + QList<ChartAxis*>{m_xAxis})
        if (axis)
            axis->resetZoom();
}

// Makes what is drawn for each loaded series: Qt series go into made and are added to the chart at
// the end of the loop, the view's own items go into m_marks or m_rings. It relies on loadData
// having emptied all three containers.
void ChartView::buildScene()
{
    bool anyAnimated = false;
    const auto inLegend = [](ChartSeries* s) { return s->showInLegend() && !s->title().isEmpty(); };
    int columnSeriesCount = 0, columnSeriesIndex = 0;
    // Counted ahead of the main loop, because the first column series already has to know how many
    // share a slot.
    for (ChartSeries* s : std::as_const(m_series))
        if (s->kind() == StyleNode::ColumnSeries || s->kind() == StyleNode::BarSeries)
            ++columnSeriesCount;
    for (ChartSeries* s : std::as_const(m_series)) {
        const int index = s->seriesIndex();
        StyleNode* themeStyle = m_theme->seriesStyle(s->kind(), index, false);
        StyleNode* st = s->style();
        // Sets up the chain by which looks are found: selected style, then the series' style, then
        // the theme's. A fallback already present is kept, and a node is never made its own
        // fallback.
        if (st->fallback() == nullptr && themeStyle != st)
            st->setFallback(themeStyle);
        StyleNode* sel = s->selectedStyle();
        if (sel->fallback() == nullptr)
            sel->setFallback(st);
        anyAnimated = anyAnimated || s->animationEnabled();
        QAbstractAxis* qx = qtAxis(m_xAxis);
        QAbstractAxis* qy = qtAxis(yAxisOf(s));
        QList<QAbstractSeries*> made;
        // The series made that carry a legend entry: the first listed ones.
        qsizetype listed = -1;
        const QList<ChartDataPoint>& pts = s->dataPoints();
        // The ok flag can be ignored here: loadData has already dropped points whose x the axis
        // cannot use.
        auto xOf = [&](const ChartDataPoint& p) {
            bool ok = false;
            double v = axisValueOfX(m_xAxis, p, p.index(), &ok);
            if (m_xAxis && m_xAxis->kind() == ChartAxis::DateTime)
                v *= 1000.0; // Qt's date axis counts milliseconds
            return v;
        };
        switch (s->kind()) {
        case StyleNode::ColumnSeries:
        case StyleNode::BarSeries: {
            // Drawn by our own item: Qt's bars keep an object per column of
            // the whole series, far too heavy for a book of a thousand holdings.
            int slotCount = pts.isEmpty() ? 0 : pts.last().index() + 1;
            // Slots go by position in the list on a category axis and by source index elsewhere.
            // With kept points 0, 1, 3 and 4 that makes 4 slots in the first case and 5 in the
            // second.
            if (m_xAxis && m_xAxis->kind() == ChartAxis::Category)
                slotCount = pts.size();
            // A slot no point fills stays at 0 and so keeps its place in the row.
            QList<double> values(slotCount, 0.0);
            for (int k = 0; k < pts.size(); ++k) {
                const double v = pts[k].yValue().toDouble();
                const int slot = (m_xAxis && m_xAxis->kind() == ChartAxis::Category) ? k : pts[k].index();
                if (!std::isfinite(v) || slot < 0 || slot >= slotCount)
                    continue;
                values[slot] = v;
            }
            const double lw = st->real("lineWidth", 0);
            const bool gradient = st->flag("showAreaWithGradient", true);
            const QColor a = st->color("areaColor", Qt::gray);
            const QColor ab = st->color("areaColorBelowBaseline", a);
            // Above the baseline the area colour is at the top and the gradient colour at the
            // foot. Below it the order is mirrored, so the area colour is again at the end away
            // from the baseline.
            ChartMarks::Style above{gradient ? verticalGradient(a, st->color("areaColorGradient")) : QBrush(a),
                                    penOf(st->color("lineColor"), lw)};
            ChartMarks::Style below{gradient ? verticalGradient(st->color("areaColorGradientBelowBaseline"), ab) : QBrush(ab),
                                    penOf(st->color("lineColorBelowBaseline", st->color("lineColor")), lw)};
            if (!st->flag("showArea", true)) {
                above.brush = Qt::NoBrush;
                below.brush = Qt::NoBrush;
            }
            // Column series share each slot side by side, as Qt's bar series did.
            double share = 1.0, offset = 0.0;
            if (columnSeriesCount > 1) {
                // Offsets count from the slot's middle. Two series get a share of 0.5 each and
                // offsets of -0.25 and 0.25, and each column is 0.6 * 0.5 = 0.3 of a slot wide.
                share = 1.0 / columnSeriesCount;
                offset = (share * columnSeriesIndex) + (share / 2.0) - 0.5;
            }
            // Counts column series only, so a line between two of them leaves no hole in the slot.
            ++columnSeriesIndex;
            auto* marks = new ChartMarks(ChartMarks::Columns, m_chart);
            marks->setZValue(kMarksZ);
            marks->setColumns(std::move(values), kColumnWidth * share, offset, above, below);
            m_marks.insert(s, marks);
            if (inLegend(s)) {
                // The legend entry alone: an empty series of the same looks.
                auto* entry = new QStackedBarSeries();
                auto* set = new QBarSet(plain(s->title()));
                set->setBrush(above.brush);
                set->setPen(above.pen);
                entry->append(set);
                made << entry;
            }
            break;
        }
        case StyleNode::LineSeries: {
            // A point without a value is a gap: the line stops at the point
            // before it and starts again after it, each stretch a line (and
            // fill) of its own. Drawn straight across, the gap would read
            // as a value on the line. A lone point between two gaps has no
            // line to show it and is drawn as a dot.
            QList<QList<QPointF>> runs(1);
            // The values 1, 2, none, 3, none, none, 5 give the stretches {1, 2}, {3} and {5}: one
            // line and two dots.
            for (const ChartDataPoint& p : pts) {
                if (!valued(p)) {
                    // Several gaps in a row open just one new stretch.
                    if (!runs.last().isEmpty())
                        runs.emplaceBack();
                    continue;
                }
                runs.last().append(QPointF(xOf(p), p.yValue().toDouble()));
            }
            // A gap at the end leaves an empty stretch to drop. A series with no values at all
            // keeps its single empty one and still gets a line, which can carry its legend entry.
            if (runs.size() > 1 && runs.last().isEmpty())
                runs.removeLast();
            StyleNode* ps = st->child("pointStyle");
            const QColor lineColour = st->color("lineColor", Qt::gray);
            const double lineWidth = st->real("lineWidth", 2);
            for (qsizetype r = 0; r < runs.size(); ++r) {
                const QList<QPointF>& run = runs[r];
                // One legend entry a series: the first stretch's.
                if (r == 1)
                    listed = made.size();
                if (run.size() == 1) {
                    auto* dot = new QScatterSeries();
                    dot->setMarkerShape(QScatterSeries::MarkerShapeCircle);
                    dot->setMarkerSize(std::max(4.0, lineWidth * 2.5));
                    dot->setColor(lineColour);
                    dot->setBorderColor(lineColour);
                    dot->setName(plain(s->title()));
                    dot->append(run.first());
                    made << dot;
                    continue;
                }
                auto* line = new QLineSeries();
                line->append(run);
                line->setPen(penOf(lineColour, lineWidth));
                line->setPointsVisible(ps->flag("showPoints", false));
                line->setMarkerSize(ps->real("radius", 6));
                line->setName(plain(s->title()));
                if (st->flag("showFill", false)) {
                    // The area gets a copy of the points as its edge, because the line itself is a
                    // series of its own. Parented to the area, the copy goes when the area does.
                    auto* upper = new QLineSeries();
                    upper->append(run);
                    auto* area = new QAreaSeries(upper);
                    upper->setParent(area);
                    const QColor ac = st->color("areaColor", lineColour);
                    QColor low = st->color("areaColorGradient");
                    // Without a second colour the fill fades out to the same colour at alpha 0.
                    if (!low.isValid()) {
                        low = ac;
                        low.setAlpha(0);
                    }
                    area->setBrush(st->flag("fillWithGradient", true) ? verticalGradient(ac, low) : QBrush(ac));
                    area->setPen(Qt::NoPen);
                    // The fill is added before the line, so the line is drawn over it.
                    made << area;
                }
                made << line;
            }
            break;
        }
        case StyleNode::BandSeries: {
            auto* high = new QLineSeries();
            auto* low = new QLineSeries();
            for (const ChartDataPoint& p : pts) {
                // A point with only one of the two values is left out of both edges, which keeps
                // them at the same x positions.
                if (!p.hasValue(QStringLiteral("High")) || !p.hasValue(QStringLiteral("Low")))
                    continue;
                high->append(xOf(p), p.value(QStringLiteral("High")));
                low->append(xOf(p), p.value(QStringLiteral("Low")));
            }
            auto* area = new QAreaSeries(high, low);
            high->setParent(area);
            low->setParent(area);
            area->setBrush(st->flag("showFill", true) ? QBrush(st->color("areaColorNormal", Qt::gray)) : QBrush(Qt::NoBrush));
            area->setPen(penOf(st->color("lineColorHigh", Qt::gray), st->real("lineWidth", 1)));
            made << area;
            break;
        }
        case StyleNode::ScatterSeries: {
            // Drawn by our own item, as the columns are.
            QList<QPointF> points;
            points.reserve(pts.size());
            for (const ChartDataPoint& p : pts)
                if (!p.yValue().isNull())
                    points.append(QPointF(xOf(p), p.yValue().toDouble()));
            StyleNode* ps = st->child("pointStyle");
            // The style's radius is scaled to a diameter here: 6 gives 9 pixels.
            const double diameter = ps->real("radius", 6) * 1.5;
            const QColor outer = ps->color("color", Qt::gray);
            const ChartMarks::Style look{QBrush(ps->color("innerColor", outer)), penOf(outer, 1.5)};
            const bool shown = ps->flag("showPoints", true);
            auto* marks = new ChartMarks(ChartMarks::Circles, m_chart);
            marks->setZValue(kMarksZ);
            marks->setCircles(std::move(points), diameter, look);
            // With points switched off the marks still exist, so marks() finds them; they are just
            // not shown.
            marks->setShown(shown);
            m_marks.insert(s, marks);
            if (inLegend(s)) {
                auto* entry = new QScatterSeries();
                entry->setMarkerShape(QScatterSeries::MarkerShapeCircle);
                entry->setMarkerSize(diameter);
                entry->setBrush(look.brush);
                entry->setPen(look.pen);
                entry->setVisible(shown);
                entry->setName(plain(s->title()));
                made << entry;
            }
            break;
        }
        case StyleNode::CandlestickSeries: {
            // Drawn by our own item, as the columns are: Qt's candles are a
            // scene item each, every one painted with its own clip and state
            // even where a year of them is zoomed out to a pixel apiece.
            const bool outline = st->real("outlineWidth", 0) > 0 && st->color("outlineColor").alpha() > 0;
            const QColor rise = st->color("risingColor", Qt::red);
            const QColor fall = st->color("fallingColor", Qt::green);
            const auto lookOf = [&](bool rising) {
                const QColor body = rising ? rise : fall;
                // The wick takes the body's colour where none is set, and is at least a pixel wide
                // so that it stays visible.
                QPen stick(orNone(st->color("stickColor"), body), std::max(1.0, st->real("stickWidth", 1)));
                stick.setCosmetic(true);
                return ChartMarks::Style{
                    verticalGradient(body, st->color(rising ? "risingColorGradient" : "fallingColorGradient")), stick};
            };
            ChartMarks::CandleLook look;
            look.bodyShare = 0.7;
            look.minimumWidth = 1;
            look.maximumWidth = 30;
            look.bodyOutline = outline;
            look.rising = lookOf(true);
            look.falling = lookOf(false);
            QList<ChartMarks::Candle> candles;
            candles.reserve(pts.size());
            QSet<qint64> stamps;
            for (const ChartDataPoint& p : pts) {
                const QStringList need = {"Open", "High", "Low", "Close"};
                // A candle needs all four values; a point lacking one is left out entirely.
                if (!std::all_of(need.begin(), need.end(), [&](const QString& k) { return p.hasValue(k); }))
                    continue;
                // On a date axis this is in milliseconds, the unit in which the Qt axis reports
                // its range. As a whole number it can be compared exactly to find duplicates.
                const qint64 t = NumberCast::clamped<qint64>(xOf(p));
                if (stamps.contains(t))
                    continue; // one candle per time slot
                stamps.insert(t);
                // The last field marks a rising candle; a close equal to the open counts as
                // rising.
                const double o = p.value("Open"), c = p.value("Close");
                candles.append(ChartMarks::Candle{double(t), o, p.value("High"), p.value("Low"), c, c >= o});
            }
            // Points may come in any order from the source; the candles are handed over by rising
            // x.
            std::stable_sort(candles.begin(), candles.end(),
                [](const ChartMarks::Candle& a, const ChartMarks::Candle& b) { return a.x < b.x; });
            auto* marks = new ChartMarks(ChartMarks::Candles, m_chart);
            marks->setZValue(kMarksZ);
            marks->setCandles(std::move(candles), look);
            m_marks.insert(s, marks);
            if (inLegend(s)) {
                // The legend entry alone: an empty series of the same looks.
                auto* entry = new QCandlestickSeries();
                entry->setBodyOutlineVisible(outline);
                entry->setBodyWidth(look.bodyShare);
                entry->setMinimumColumnWidth(look.minimumWidth);
                entry->setMaximumColumnWidth(look.maximumWidth);
                entry->setCapsVisible(false);
                entry->setIncreasingColor(rise);
                entry->setDecreasingColor(fall);
                made << entry;
            }
            break;
        }
        case StyleNode::DonutSeries: {
            // Drawn by our own item: Qt's pie makes objects and a legend
            // marker for every slice, far too heavy for a book of a thousand holdings.
            auto* ds = static_cast<DonutSeries*>(s);
            double total = 0;
            // Negative values count as 0, and so does NaN, since std::max(0.0, NaN) returns its
            // first argument.
            for (const ChartDataPoint& p : pts)
                total += std::max(0.0, p.yValue().toDouble());
            const QVariantList flavours = st->value("flavourColors").toList();
            const QVariantList crusts = st->value("crustColors").toList();
            const bool showFlavour = st->flag("showFlavour", true);
            const bool showCrust = st->flag("showCrust", true);
            const bool showLabels = st->flag("showLabels", true);
            const double crustThickness = st->real("crustThickness", 1);
            const QColor labelColour = st->color("labelFontColor", Qt::black);
            // Matches a format with exactly one floating-point conversion, such as "%.1f%%"; "%s"
            // or two conversions fail. The format is later given a single double, so any other
            // shape would make it read an argument that is not there or of the wrong type. A
            // format that fails gives an empty label.
            static const QRegularExpression oneNumber(QStringLiteral("^([^%]|%%)*%[-+ 0#]*\\d*(\\.\\d+)?[fFeEgG]([^%]|%%)*$"));
            const QByteArray format = ds->labelFormatString().toUtf8();
            const bool formatted = oneNumber.match(ds->labelFormatString()).hasMatch();
            // One label serves every slice: the delegate sees each afresh.
            Label label;
            QList<DonutRing::Slice> slices;
            slices.reserve(pts.size());
            // Each point gets a slice, even one of value 0, so a slice's number is also its
            // point's number. tapAtPixel and selectSlice depend on that.
            for (int k = 0; k < pts.size(); ++k) {
                DonutRing::Slice slice;
                slice.value = std::max(0.0, pts[k].yValue().toDouble());
                // Colours repeat from the start when there are more slices than colours: of three
                // colours, slice 3 takes the first. Without crust colours a slice's outline uses
                // its flavour.
                const QColor flavour = flavours.isEmpty() ? QColor(Qt::gray) : flavours[k % flavours.size()].value<QColor>();
                const QColor crust = crusts.isEmpty() ? flavour : crusts[k % crusts.size()].value<QColor>();
                slice.brush = showFlavour ? QBrush(flavour) : QBrush(Qt::NoBrush);
                slice.pen = showCrust ? penOf(crust, crustThickness) : QPen(Qt::NoPen);
                // The slice's percentage: 30 out of 120 gives 25. The test avoids dividing by zero
                // when no slice has a value.
                const double share = total > 0 ? slice.value / total * 100.0 : 0;
                // Text, font and colour are all set again for each slice, so a change the delegate
                // made to one label does not carry over to the next.
                label.setText(formatted ? CFormat::asprintf(format.constData(), share) : QString());
                label.setFont(ds->labelFont());
                label.setTextColor(labelColour);
                if (ChartDelegate* d = delegate())
                    d->alterLabel(this, &label, pts[k], k, ds);
                slice.label = label.text();
                slice.labelFont = label.font();
                slice.labelColor = label.textColor();
                // A delegate can hide a single label by emptying its text.
                slice.labelVisible = showLabels && !slice.label.isEmpty();
                slices << slice;
            }
            auto* ring = new DonutRing(m_chart);
            // Among the series, under the legend, as Qt's pie was.
            ring->setZValue(kRingZ);
            ring->setSlices(std::move(slices));
            m_rings.insert(s, ring);
            break;
        }
        default:
            break;
        }
        for (qsizetype i = 0; i < made.size(); ++i) {
            QAbstractSeries* q = made[i];
            // The series has to be in the chart before an axis can be attached to it, and its
            // legend markers exist only from then on.
            m_chart->addSeries(q);
            if (qx)
                q->attachAxis(qx);
            if (qy)
                q->attachAxis(qy);
            const auto markers = m_chart->legend()->markers(q);
            // Shows at most the first marker of each Qt series, and none for the later stretches
            // of a broken line, which would repeat the title.
            for (int k = 0; k < markers.size(); ++k)
                markers[k]->setVisible(inLegend(s) && k == 0 && (listed < 0 || i < listed));
        }
        m_qtSeries.insert(s, made);
    }
    // One series that asks for it animates the whole chart, as Qt has a single switch for all; the
    // clock's instant mode overrides it.
    const bool animate = anyAnimated && !Clock::instantAnimations();
    m_chart->setAnimationOptions(animate ? QChart::SeriesAnimations : QChart::NoAnimation);
    m_chart->setAnimationDuration(Clock::toRealMs(0.4));
    // A legend without entries would only take room from the plot.
    bool anyMarker = false;
    for (QLegendMarker* m : m_chart->legend()->markers())
        anyMarker = anyMarker || m->isVisible();
    m_chart->legend()->setVisible(!m_legendHidden && anyMarker);
}

// Carries the axis's style over to the Qt axis. syncAxis calls it before working out labels,
// because those are measured in the font set here.
void ChartView::applyAxisStyle(ChartAxis* axis, QAbstractAxis* q, bool isX)
{
    StyleNode* st = axis->style();
    st->setFallback(isX ? m_theme->xAxisStyle() : m_theme->yAxisStyle());
    q->setLinePen(penOf(st->color("lineColor", Qt::gray), st->real("lineWidth", 1)));
    StyleNode* major = st->child("majorTickStyle");
    q->setLabelsVisible(major->flag("showLabels", true));
    q->setLabelsColor(major->color("labelColor", Qt::black));
    if (major->value("labelFont").isValid())
        q->setLabelsFont(major->font("labelFont"));
    else {
        // Without a label font of its own, the axis takes the view's font at 7 points.
        QFont f = font();
        f.setPointSizeF(7);
        q->setLabelsFont(f);
    }
    q->setLabelsAngle(major->integer("tickLabelOrientation", 0) == 1 ? -90 : 0);
    StyleNode* grid = st->child("majorGridLineStyle");
    q->setGridLineVisible(grid->flag("showMajorGridLines", false));
    QPen gp = penOf(grid->color("lineColor", QColor(128, 128, 128, 80)), grid->real("lineWidth", 1));
    if (grid->flag("dashedMajorGridLines", false))
        gp.setStyle(Qt::DashLine);
    q->setGridLinePen(gp);
    q->setMinorGridLineVisible(false);
    StyleNode* stripes = st->child("gridStripeStyle");
    q->setShadesVisible(stripes->flag("showGridStripes", false));
    q->setShadesBrush(stripes->color("stripeColor", QColor(128, 128, 128, 26)));
    q->setShadesPen(Qt::NoPen);
    StyleNode* title = st->child("titleStyle");
    q->setTitleText(axis->title());
    q->setTitleVisible(!axis->title().isEmpty());
    q->setTitleBrush(title->color("textColor", Qt::black));
}

// Brings the Qt axis in line with range, style and labels. It runs at each render, at each change
// of range and when the plot's width changes, so the labels are built anew every time instead of
// being patched.
void ChartView::syncAxis(ChartAxis* axis)
{
    if (!axis || !m_theme)
        return;
    QAbstractAxis* q = qtAxis(axis);
    const bool isX = axis == m_xAxis;
    applyAxisStyle(axis, q, isX);
    // What reaches Qt is always finite and has a span. NaN is tested for separately because
    // std::clamp would let it through.
    ChartRange r = axis->range();
    if (r.isValid() && !std::isnan(r.minimum()) && !std::isnan(r.maximum()))
        r = ChartRange(std::clamp(r.minimum(), -kLargest, kLargest), std::clamp(r.maximum(), -kLargest, kLargest));
    else
        r = ChartRange(0, 1);
    if (!(r.span() > 0))
        r = opened(r.minimum());
    if (auto* dt = qobject_cast<QDateTimeAxis*>(q)) {
        // The axis counts in seconds while Qt wants date-times, hence the conversion of both ends.
        dt->setRange(DateTimeAxis::toDateTime(r.minimum()), DateTimeAxis::toDateTime(r.maximum()));
        dt->setFormat(axis->labelFormat().isEmpty() ? QStringLiteral("MM-dd") : axis->labelFormat());
        // About one label per 80 pixels, from 2 to 8: a surface 500 wide gets 6.
        dt->setTickCount(std::clamp(int(m_surface->width() / 80), 2, 8));
    } else if (auto* cat = qobject_cast<QCategoryAxis*>(q)) {
        cat->setRange(r.minimum(), r.maximum());
        // The old labels must go first, since Qt ignores a label that is already on the axis.
        for (const QString& l : cat->categoriesLabels())
            cat->remove(l);
        QHash<QString, int> seen;
        if (axis->kind() == ChartAxis::Category) {
            // A category outside the visible range would be drawn squeezed
            // against the plot's edge, over the one that is there.
            QList<int> inView;
            for (int i = 0; i < m_categories.size(); ++i)
                if (i >= r.minimum() && i <= r.maximum())
                    inView.append(i);
            const auto* categories = qobject_cast<const CategoryAxis*>(axis);
            const int stride = categories && categories->thinsLabelsToFit() ? labelStride(q, inView) : 1;
            // Labels are counted back from the last category. With 10 categories and a stride of
            // 3, those at 9, 6, 3 and 0 are labelled, and the same ones keep their labels while
            // the chart is panned.
            const int anchor = int(m_categories.size()) - 1;
            // Qt shortens a label only to its share of the whole axis, and
            // hides one that then reaches past the chart's left edge: a long
            // name on the first column was drawn nowhere. Each label is
            // shortened here to the room its slot and that edge leave it,
            // less the text item's margins. Before the first layout the plot
            // is a guess; the layout then asks again.
            const QRectF plot = labelledPlot();
            const double plotWidth = plot.width(), plotLeft = plot.left();
            // Stores the real plot width, not the guess from labelledPlot. The handler in the
            // constructor compares against it to tell whether the labels need another round.
            m_categoriesLaidOutFor = m_chart->plotArea().width();
            const double slot = plotWidth / r.span();
            const QFontMetricsF metrics(q->labelsFont());
            constexpr double kTextMargins = 2;
            // Qt's own share: the axis's width over the labels plus one, less
            // its padding and the text item's margins.
            qsizetype labelled = 0;
            for (int i : inView)
                labelled += (anchor - i) % stride == 0 ? 1 : 0;
            const double share = plotWidth / double(labelled + 1) - 10;
            for (int i : inView) {
                if ((anchor - i) % stride != 0)
                    continue;
                const double centre = plotLeft + (i - r.minimum()) * slot;
                const QString& name = m_categories[i];
                // The least of three widths: the slots up to the next label, twice the distance
                // from the label's middle to the chart's left edge, and Qt's own share. With a
                // plot 300 wide starting at 40, five categories and stride 1, the first label has
                // 58, 138 and 40, so it gets 40 pixels.
                double room = std::min({slot * stride - kTextMargins, 2 * centre - kTextMargins, share});
                // A slot cut in half by the plot's left edge leaves no room
                // for a name: it keeps its slot's, and Qt places it as it can.
                if (room < metrics.horizontalAdvance(name.left(1) + QChar(0x2026)))
                    room = std::min(slot * stride - kTextMargins, share);
                const QString shown =
                    metrics.horizontalAdvance(name) <= room ? name : metrics.elidedText(name, Qt::ElideRight, std::max(room, 0.0));
                // The order counts. Names are made unique after shortening, since two long names
                // can shorten to the same text, and escaped last, so that "&lt;" is not measured
                // or cut as four characters.
                cat->append(plain(uniqueLabel(shown, seen)), i);
            }
        } else {
            const double length = isX ? m_surface->width() : m_surface->height();
            // Axes of other classes write their values with six significant digits.
            auto* number = qobject_cast<NumberAxis*>(axis);
            const auto labelOf = [number](double tick) {
                return number ? number->formatLabel(tick) : QString::number(tick, 'g', 6);
            };
            // Fewer labels where the format writes two neighbours alike: "1.24"
            // twice, at two heights, would name two values one figure.
            QList<double> ticks;
            QStringList texts;
            // Starts at about one label per 32 pixels, from 2 to 8, and takes one fewer until all
            // texts differ. Two is the floor: that attempt is used even if its texts are alike,
            // and uniqueLabel then keeps them apart.
            for (int count = std::clamp(int(length / 32), 2, 8); count >= 2; --count) {
                ticks = numberTicks(r, count);
                texts.clear();
                for (double tick : std::as_const(ticks))
                    texts << labelOf(tick);
                if (QSet<QString>(texts.cbegin(), texts.cend()).size() == texts.size())
                    break;
            }
            for (qsizetype i = 0; i < ticks.size(); ++i)
                cat->append(plain(uniqueLabel(texts[i], seen)), ticks[i]);
        }
        // Moves the low end of the first category along with the range, so it does not stay where
        // an earlier range had it.
        cat->setStartValue(r.minimum());
    }
    // The marks are not attached to Qt's axes, so a change of range reaches them only through this
    // call.
    applyMarksGeometry();
    m_surface->viewport()->update();
}

// Finds the smallest stride at which the widest name fits. With 12 categories, a widest name of 60
// and a plot 600 wide, stride 1 leaves 600 / 13 = 46 pixels, too few for 60 + 20; stride 2 labels
// 6 and leaves 85, so the answer is 2.
int ChartView::labelStride(QAbstractAxis* q, const QList<int>& inView) const
{
    if (inView.size() < 2)
        return 1;
    const QFontMetricsF metrics(q->labelsFont());
    double widest = 0;
    for (int i : inView)
        widest = std::max(widest, metrics.horizontalAdvance(m_categories[i]));
    // Qt gives each label the axis's width over the labels plus one, less its
    // padding and the text item's margins.
    const double width = labelledPlot().width();
    constexpr double kRoom = 20;
    const int anchor = int(m_categories.size()) - 1;
    int stride = 1;
    // If no stride fits, the loop ends at the number of categories in view, which leaves one
    // label.
    for (; stride < inView.size(); ++stride) {
        int labels = 0;
        for (int i : inView)
            labels += (anchor - i) % stride == 0 ? 1 : 0;
        if (widest + kRoom <= width / (labels + 1))
            break;
    }
    return stride;
}

QRectF ChartView::labelledPlot() const
{
    const QRectF plot = m_chart->plotArea();
    if (plot.width() > 0)
        return plot;
    // Before the first layout: the surface less the y axis's usual room on
    // the left and the chart's margin on the right.
    const double width = m_surface->width() - 50;
    // A surface 500 wide is taken to have a plot of 450 starting at 42, which leaves 8 on the
    // right.
    return QRectF(m_surface->width() - width - 8, 0, width, m_surface->height());
}

QRectF ChartView::plotArea() const
{
    return m_chart->plotArea();
}

// Maps a point to pixels through the ranges its axes show now, so the answer changes with each
// pan, zoom or resize. A null point means it has no place; callers test for that with isNull.
QPointF ChartView::pixelForPoint(ChartSeries* series, int pointIndex) const
{
    if (!series || !m_xAxis || pointIndex < 0 || pointIndex >= series->dataPoints().size())
        return QPointF();
    ChartAxis* y = yAxisOf(series);
    if (!y)
        return QPointF();
    const ChartDataPoint& p = series->dataPoints()[pointIndex];
    // A point handed without a value is drawn nowhere (a line breaks off
    // there), so the crosshair cannot stop at it either.
    if (!p.isMultiValue() && !valued(p))
        return QPointF();
    bool ok = false;
    // Matches how the columns are placed: by position in the list on a category axis, by the
    // point's x elsewhere.
    const double xv = axisValueOfX(m_xAxis, p, m_xAxis->kind() == ChartAxis::Category ? pointIndex : p.index(), &ok);
    if (!ok)
        return QPointF();
    // A point of several values is placed at its close, or at its first value if it has none.
    const double yv = p.isMultiValue() ? p.value(QStringLiteral("Close"), p.values().first()) : p.yValue().toDouble();
    const QRectF plot = plotArea();
    const ChartRange rx = m_xAxis->range(), ry = y->range();
    // Both spans are divided by below, so an empty one has to be turned away.
    if (!rx.isValid() || !ry.isValid() || !(rx.span() > 0) || !(ry.span() > 0))
        return QPointF();
    // Pixels count downwards and values upwards, so y is taken from the bottom: 15 in a range of
    // 10 to 20, on a plot 100 high with its bottom at 200, lands at 150.
    return QPointF(plot.left() + (xv - rx.minimum()) / rx.span() * plot.width(),
        plot.bottom() - (yv - ry.minimum()) / ry.span() * plot.height());
}

// The content follows the pointer: with 20 units across 400 pixels, a drag of 40 to the right
// moves the range by -2. The y axes take no minus sign because pixels count downwards. All y axes
// move by the same share of their own spans.
void ChartView::panByPixels(const QPointF& delta)
{
    const QRectF plot = plotArea();
    if (m_xAxis && plot.width() > 0 && delta.x() != 0)
        m_xAxis->panBy(-delta.x() / plot.width() * m_xAxis->range().span());
    if (plot.height() > 0 && delta.y() != 0)
        for (ChartAxis* y : m_yAxes)
            y->panBy(delta.y() / plot.height() * y->range().span());
}

// Turns the pixel into a value on each axis and zooms about it. On a plot from 50 to 450 showing 0
// to 20, pixel 150 is the value 5.
void ChartView::zoomAtPixel(const QPointF& pixel, double factor)
{
    const QRectF plot = plotArea();
    if (m_xAxis && plot.width() > 0) {
        const ChartRange r = m_xAxis->range();
        m_xAxis->zoomBy(factor, r.minimum() + (pixel.x() - plot.left()) / plot.width() * r.span());
    }
    if (plot.height() > 0)
        for (ChartAxis* y : m_yAxes) {
            const ChartRange r = y->range();
            y->zoomBy(factor, r.minimum() + (plot.bottom() - pixel.y()) / plot.height() * r.span());
        }
}

void ChartView::resetZoom()
{
    for (ChartAxis* axis : m_yAxes + QList<ChartAxis*>{m_xAxis})
        if (axis)
            axis->resetZoom();
}

// Looks through the points of every series that allows the crosshair and takes the one nearest to
// the pixel. Returns false when there is none and then leaves the crosshair as it was.
bool ChartView::showCrosshairAtPixel(const QPointF& pixel)
{
    ChartSeries* best = nullptr;
    int bestIndex = -1;
    double bestDistance = 0;
    QPointF bestPixel;
    for (ChartSeries* s : std::as_const(m_series)) {
        if (!s->crosshairEnabled() || s->kind() == StyleNode::DonutSeries)
            continue;
        for (int k = 0; k < s->dataPoints().size(); ++k) {
            QPointF at = pixelForPoint(s, k);
            if (at.isNull())
                continue;
            const ChartDataPoint& p = s->dataPoints()[k];
            double dy = pixel.y() - at.y();
            if (p.isMultiValue() && p.hasValue(QStringLiteral("High")) && p.hasValue(QStringLiteral("Low"))) {
                // A candle is as near as its wick.
                const ChartRange ry = yAxisOf(s)->range();
                const QRectF plot = plotArea();
                const double yHigh = plot.bottom() - (p.value("High") - ry.minimum()) / ry.span() * plot.height();
                const double yLow = plot.bottom() - (p.value("Low") - ry.minimum()) / ry.span() * plot.height();
                // Between the high and the low the vertical distance is 0, so only the distance in
                // x decides there; beyond them it counts from the nearer end.
                dy = pixel.y() < yHigh ? pixel.y() - yHigh : pixel.y() > yLow ? pixel.y() - yLow : 0;
            }
            const double dx = pixel.x() - at.x();
            const double d = std::hypot(dx, dy);
            // Strictly less, so of two equally near points the earlier one stays.
            if (!best || d < bestDistance) {
                best = s;
                bestIndex = k;
                bestDistance = d;
                bestPixel = at;
            }
        }
    }
    if (!best)
        return false;
    m_crosshair->m_shown = true;
    m_crosshair->m_series = best;
    m_crosshair->m_point = best->dataPoints()[bestIndex];
    m_crosshair->m_pixel = bestPixel;
    m_crosshair->m_style = m_theme->crosshairStyle();
    // A tooltip is made only when none was set. The handler from the constructor puts it into the
    // canvas, where placeAtPosition expects it.
    if (!m_crosshair->tooltip())
        m_crosshair->setTooltip(new CrosshairTooltip());
    CrosshairTooltip* tip = m_crosshair->tooltip();
    tip->setStyle(m_theme->crosshairStyle());
    tip->showDataPoint(m_crosshair->m_point, best, this);
    // The point's pixel is in the surface's coordinates, but the tooltip lives in the canvas.
    tip->placeAtPosition(m_surface->mapTo(m_canvas, bestPixel.toPoint()), m_canvas);
    tip->setHidden(false);
    m_canvas->bringSubviewToFront(tip);
    // The crosshair lines are drawn in the scene, through the point.
    StyleNode* cs = m_theme->crosshairStyle();
    const QPen pen = penOf(cs->color("lineColor", Qt::white), cs->real("lineWidth", 1));
    const QRectF plot = plotArea();
    // Lines left from the last position are found by their tag and removed first, or each move
    // would leave another cross behind.
    QList<QGraphicsItem*> lines;
    for (QGraphicsItem* item : m_surface->scene()->items())
        if (item->data(0).toString() == QLatin1String("crosshair"))
            lines << item;
    qDeleteAll(lines);
    auto* v = m_surface->scene()->addLine(QLineF(bestPixel.x(), plot.top(), bestPixel.x(), plot.bottom()), pen);
    auto* h = m_surface->scene()->addLine(QLineF(plot.left(), bestPixel.y(), plot.right(), bestPixel.y()), pen);
    // The tag by which this method and hideCrosshair find the lines again; no pointer to them is
    // kept.
    v->setData(0, QStringLiteral("crosshair"));
    h->setData(0, QStringLiteral("crosshair"));
    v->setZValue(1000);
    h->setZValue(1000);
    return true;
}

// Hides the tooltip and deletes the lines. It may be called when nothing is shown, as loadData
// does at each load.
void ChartView::hideCrosshair()
{
    m_crosshair->m_shown = false;
    if (CrosshairTooltip* tip = m_crosshair->tooltip())
        tip->setHidden(true);
    if (!m_surface || !m_surface->scene())
        return;
    QList<QGraphicsItem*> lines;
    for (QGraphicsItem* item : m_surface->scene()->items())
        if (item->data(0).toString() == QLatin1String("crosshair"))
            lines << item;
    qDeleteAll(lines);
}

DonutRing* ChartView::donutRing(ChartSeries* series) const
{
    return m_rings.value(series);
}

ChartMarks* ChartView::marks(ChartSeries* series) const
{
    return m_marks.value(series);
}

namespace {
// The range a Qt axis shows, in the units its series' values are given in.
bool qtAxisRange(QAbstractAxis* axis, double* min, double* max)
{
    // Qt's category axis is a value axis too, so number and category axes are both answered here.
    if (auto* value = qobject_cast<QValueAxis*>(axis)) {
        *min = value->min();
        *max = value->max();
        return true;
    }
    // In milliseconds, to match the x values that buildScene multiplied by 1000.
    if (auto* dates = qobject_cast<QDateTimeAxis*>(axis)) {
        *min = double(dates->min().toMSecsSinceEpoch());
        *max = double(dates->max().toMSecsSinceEpoch());
        return true;
    }
    // A null axis ends up here as well, since qobject_cast passes null through.
    return false;
}
} // namespace

// Reads the ranges from the Qt axes and not from the view's own, so the marks keep in step with
// grid and labels even where syncAxis had to open or limit a range.
void ChartView::applyMarksGeometry()
{
    if (m_marks.isEmpty())
        return;
    const QRectF plot = plotArea();
    double minX = 0, maxX = 0;
    const bool hasX = qtAxisRange(m_qtAxes.value(m_xAxis), &minX, &maxX);
    for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it) {
        double minY = 0, maxY = 0;
        // Without both axes there is nothing to place a mark by.
        if (!hasX || !qtAxisRange(m_qtAxes.value(yAxisOf(it.key())), &minY, &maxY))
            it.value()->setGeometry(QRectF(), 0, 0, 0, 0);
        else
            it.value()->setGeometry(plot, minX, maxX, minY, maxY);
    }
}

// Selects the slice under a pixel and returns whether a tap took effect.
bool ChartView::tapAtPixel(const QPointF& pixel)
{
    // From the surface's pixels to the scene, where the rings are measured; done through the
    // transform so that fractions of a pixel survive.
    const QPointF at = m_surface->viewportTransform().inverted().map(pixel);
    // Goes from the last series to the first, so that of two overlapping rings the one added later
    // is asked first.
    for (auto it = m_series.crbegin(); it != m_series.crend(); ++it) {
        DonutRing* ring = m_rings.value(*it);
        const int k = ring ? ring->sliceAt(at) : -1;
        if (k < 0)
            continue;
        auto* ds = static_cast<DonutSeries*>(*it);
        // A ring that does not allow selection still stops the search: a ring beneath it is not
        // tried.
        if (ds->selectionMode() == ChartSeries::SelectionNone)
            return false;
        selectSlice(ds, k);
        return true;
    }
    return false;
}

// Gives every ring its rectangle, radii, turn and pushed-out slices. It is cheap enough to run for
// each step of a turn, because the slices themselves are not rebuilt.
void ChartView::applyDonutGeometry()
{
    const QRectF plot = plotArea();
    // Before the first layout the plot has no size; the call from render or from the plot area's
    // change signal follows once it has.
    if (!(std::min(plot.width(), plot.height()) > 0))
        return;
    for (ChartSeries* s : std::as_const(m_series)) {
        DonutRing* ring = m_rings.value(s);
        if (!ring)
            continue;
        auto* ds = static_cast<DonutSeries*>(s);
        const QList<ChartDataPoint>& pts = ds->dataPoints();
        const double normal = ds->style()->real("protrusion", 0);
        const double selected = ds->selectedStyle()->real("protrusion", 0);
        // Bounded by both counts, as a ring and its series' points are separate lists.
        for (int k = 0; k < ring->count() && k < pts.size(); ++k)
            ring->setProtrusion(k, pts[k].isSelected() ? selected : normal);
        // The turn is where the first slice starts, clockwise from 12 o'clock.
        ring->setGeometry(plot, ds->outerRadius(), ds->innerRadius(), ds->rotation() * 180.0 / M_PI);
    }
}

// Switches a slice on or off, turns the ring if the series asks for it, and tells the delegate. An
// index outside the points or the ring is ignored.
void ChartView::selectSlice(DonutSeries* series, int sliceIndex)
{
    DonutRing* ring = m_rings.value(series);
    if (!ring || sliceIndex < 0 || sliceIndex >= series->dataPoints().size() || sliceIndex >= ring->count())
        return;
    const bool nowSelected = !series->dataPoints()[sliceIndex].isSelected();
    // At most one slice stays selected: all others are cleared, and a second tap on the selected
    // one clears it too.
    for (int k = 0; k < series->m_points.size(); ++k)
        series->m_points[k].setSelected(k == sliceIndex && nowSelected);
    if (nowSelected && series->selectedPosition().isValid()) {
        // Turn the ring so that the slice's middle sits at the selected position.
        const double midFromStart = ring->startAngle(sliceIndex) - ring->startAngle(0) + ring->angleSpan(sliceIndex) / 2;
        // The position is in radians clockwise from 3 o'clock, the ring's turn in degrees from 12,
        // hence the 90. At position 0, a slice whose middle lies 45 degrees past the start needs a
        // turn of 45 degrees.
        const double targetDegrees = 90.0 + series->selectedPosition().toDouble() * 180.0 / M_PI;
        const double from = series->rotation();
        double to = (targetDegrees - midFromStart) * M_PI / 180.0;
        // Full turns are added or taken off until the way is at most half a circle: from 0, a
        // target of 270 degrees becomes -90.
        while (to - from > M_PI)
            to -= 2 * M_PI;
        while (to - from < -M_PI)
            to += 2 * M_PI;
        if (Clock::instantAnimations()) {
            series->setRotation(to);
        } else {
            auto* anim = new QVariantAnimation(this);
            anim->setStartValue(from);
            anim->setEndValue(to);
            anim->setDuration(Clock::toRealMs(0.4));
            // A reload can delete the series while the ring is still turning; the guard then makes
            // the remaining steps do nothing.
            QPointer<DonutSeries> guard(series);
            connect(anim, &QVariantAnimation::valueChanged, this, [this, guard](const QVariant& v) {
                if (!guard)
                    return;
                guard->setRotation(v.toDouble());
                applyDonutGeometry();
            });
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    // Shows the pushed-out slice at once, also while the turn has only just begun.
    applyDonutGeometry();
    if (ChartDelegate* d = delegate()) {
        // The delegate gets the middle of the plot in the surface's pixels, not the place that was
        // tapped.
        const QPointF pixel = m_surface->mapFromScene(plotArea().center());
        d->toggledSelectionForRadialPoint(this, series->dataPoints()[sliceIndex], series, pixel);
    }
}
