#include "RGRadialProgressView.h"

#include "CFormat.h"
#include "LocalizedStrings.h"
#include "RGRadialProgressLabel.h"
#include "RGRadialProgressTheme.h"
#include "TYCellStyle.h"
#include "TYFigureText.h"
#include "TYPFPageStyle.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kTurn = 2 * kPi;

// Angles in radians as the screen shows them: 0 at three o'clock, growing
// clockwise (y runs downwards), so -pi/2 is the top.
double qtDegrees(double radians)
{
    return -radians * 180.0 / kPi;
}

QRectF circle(const QPointF& center, double radius)
{
    return QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
}

// A sector from start, sweeping by sweep (positive: clockwise on screen).
QPainterPath sector(const QPointF& center, double radius, double start, double sweep)
{
    QPainterPath path;
    path.moveTo(center);
    path.arcTo(circle(center, radius), qtDegrees(start), qtDegrees(sweep));
    path.closeSubpath();
    return path;
}

// Slices are drawn one at a time: a count is whole, at least 0 and at most
// kMaxSlices, whatever float it comes from (NaN reads as 0, inf as the most).
constexpr float kMaxSlices = 1000;
unsigned sliceCount(float value)
{
    if (!(value > 0))
        return 0;
    return unsigned(std::min(value, kMaxSlices));
}
} // namespace

RGRadialProgressView::RGRadialProgressView(const QRectF& frame, QWidget* parent)
    : View(frame, parent)
{
    internalInitWithTheme(RGRadialProgressTheme::standardTheme());
}

RGRadialProgressView::RGRadialProgressView(const QRectF& frame, const QSharedPointer<RGRadialProgressTheme>& theme,
                                           QWidget* parent)
    : View(frame, parent)
{
    internalInitWithTheme(theme ? theme : RGRadialProgressTheme::standardTheme());
}

void RGRadialProgressView::internalInitWithTheme(const QSharedPointer<RGRadialProgressTheme>& theme)
{
    m_theme = theme;
    connect(m_theme.data(), &RGRadialProgressTheme::thicknessChanged, this, &RGRadialProgressView::themeThicknessChanged);
    m_label = new RGRadialProgressLabel(bounds(), *m_theme);
    m_label->setObjectName(QStringLiteral("radialLabel"));
    m_label->setAdjustsFontSizeToFitWidth(true);
    m_label->setAdjustFontSizeToFitBounds(true);
    m_label->setNumberOfLines(1);
    addSubview(m_label);
    setProgressTotal(1);
    setProgressCounter(0);
    m_startingSlice = 1;
    m_clockwise = true;
    m_internalPadding = 2;
    m_accessibilityLabel = LocalizedStrings::localizedString(QStringLiteral("Progress"), QStringLiteral("Progress"));
    setBackgroundColor(QColor(0, 0, 0, 0));
    QPointer<RGRadialProgressLabel> label(m_label);
    connect(this, &RGRadialProgressView::themeThicknessChanged, this, [this, label] {
        if (label)
            label->observeValueForKeyPath(QStringLiteral("theme.thickness"), this);
    });
}

void RGRadialProgressView::setTheme(const QSharedPointer<RGRadialProgressTheme>& theme)
{
    if (!theme || theme == m_theme)
        return;
    disconnect(m_theme.data(), nullptr, this, nullptr);
    m_theme = theme;
    connect(m_theme.data(), &RGRadialProgressTheme::thicknessChanged, this, &RGRadialProgressView::themeThicknessChanged);
    emit themeThicknessChanged();
    update();
}

void RGRadialProgressView::setProgressTotal(float total)
{
    m_progressTotal = total;
    notifyProgressChange();
    update();
}

void RGRadialProgressView::setProgressCounter(float counter)
{
    m_progressCounter = counter;
    notifyProgressChange();
    update();
}

void RGRadialProgressView::setClockwise(bool clockwise)
{
    m_clockwise = clockwise;
    update();
}

void RGRadialProgressView::setStartingSlice(unsigned slice)
{
    m_startingSlice = slice;
    update();
}

void RGRadialProgressView::setInternalPadding(unsigned padding)
{
    m_internalPadding = padding;
    update();
}

void RGRadialProgressView::notifyProgressChange()
{
    // A total of 0 has no share to show; the label says 0%, not inf% or nan%.
    float percent = m_progressTotal != 0 ? (100.0f / m_progressTotal) * m_progressCounter : 0.0f;
    if (!std::isfinite(percent))
        percent = 0;
    m_accessibilityValue = CFormat::asprintf("%.2f", double(percent));
    if (m_label)
        m_label->setText(CFormat::asprintf("%s%.0f%%", m_isNagitive ? "-" : "", double(percent)));
}

void RGRadialProgressView::setPfRate(float rate)
{
    m_pfRate = rate;
    if (!m_label)
        return;
    TYCellStyle::showFigure(m_label, rate, 2, QStringLiteral("%"));
    // Red or green the way the rate reads as drawn: a loss drawn "0%" for
    // want of room is none.
    m_label->setTextColor(TYPFPageStyle::toneColor(TYFigureText::toneOf(m_label->displayedText())));
}

void RGRadialProgressView::draw(QPainter& painter)
{
    View::draw(painter);
    if (!(m_progressTotal > 0) || !m_theme)
        return;
    const QSizeF size = frame().size();
    if (size.isEmpty())
        return;
    // The ring is drawn on a layer of its own, so that the hole in the middle
    // is cut out of the ring only and shows whatever lies below the view.
    QImage layer(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF center(size.width() / 2, size.height() / 2);
        if (m_progressCounter >= 0) {
            // Counted in whole slices, the done ones no more than all of them:
            // a counter of inf or of billions (a hostile rate) fills the ring.
            const unsigned slices = sliceCount(m_progressTotal);
            const unsigned done = std::min(sliceCount(m_progressCounter), slices);
            drawSlices(p, slices, done, size.width() / 2 - m_internalPadding, center);
            drawSlicesSeparators(p, size, center);
        }
        drawCenter(p, size, center);
    }
    painter.drawImage(bounds().topLeft(), layer);
}

void RGRadialProgressView::drawSlices(QPainter& p, unsigned slicesCount, unsigned completed, double radius,
                                      const QPointF& center)
{
    const RGRadialProgressTheme& t = *m_theme;
    p.setPen(Qt::NoPen);
    const double direction = m_clockwise ? 1 : -1;
    if (!t.sliceDividerHidden && t.sliceDividerThickness != 0) {
        if (slicesCount == 0)
            return;
        const double a = kTurn / slicesCount;
        const double b = (double(m_startingSlice) - 1) * a;
        for (unsigned i = 0; i < slicesCount; ++i) {
            const double theta = b + i * a;
            const double start = m_clockwise ? theta - kPi / 2 : -kPi / 2 - theta;
            p.setBrush(i < completed ? t.completedColor : t.incompletedColor);
            p.drawPath(sector(center, radius, start, direction * a));
        }
        return;
    }

    const double a = kTurn / m_progressTotal;
    const double b = (double(m_startingSlice) - 1) * a;
    if (m_progressCounter == 0) {
        // Nothing done: the whole disc is still to do.
        p.setBrush(t.incompletedColor);
        p.drawPath(sector(center, radius, -kPi / 2, direction * kTurn));
        return;
    }
    // One turn at most: a counter above the total fills the disc once.
    const double done = std::min(a * m_progressCounter, kTurn);
    const double start = m_clockwise ? b - kPi / 2 : -kPi / 2 - b;
    const double end = start + direction * done;
    p.setBrush(t.completedColor);
    p.drawPath(sector(center, radius, start, direction * done));
    if (m_progressCounter < m_progressTotal) {
        p.setBrush(t.incompletedColor);
        p.drawPath(sector(center, radius, end, direction * (kTurn - done)));
    }
}

void RGRadialProgressView::drawSlicesSeparators(QPainter& p, const QSizeF& viewSize, const QPointF& center)
{
    const RGRadialProgressTheme& t = *m_theme;
    if (t.sliceDividerHidden)
        return;
    const int d = int(viewSize.width());
    const int outer = d / 2 - int(m_internalPadding);
    const int inner = (d - int(t.thickness())) / 2;
    const int n = int(sliceCount(m_progressTotal));
    if (n < 1)
        return;
    p.setPen(QPen(t.sliceDividerColor, t.sliceDividerThickness));
    p.setBrush(Qt::NoBrush);
    const double s = kTurn / n;
    for (int i = 0; i < n; ++i) {
        const double from = i * s - kPi / 2;
        const double to = (i + 1) * s - kPi / 2;
        QPainterPath outline;
        outline.moveTo(center);
        outline.arcTo(circle(center, outer), qtDegrees(from), qtDegrees(s));
        outline.arcTo(circle(center, inner), qtDegrees(to), qtDegrees(-s));
        outline.closeSubpath();
        p.drawPath(outline);
    }
}

void RGRadialProgressView::drawCenter(QPainter& p, const QSizeF& viewSize, const QPointF& center)
{
    const int d = int(viewSize.width() - m_theme->thickness());
    if (d <= 0)
        return;
    const QRectF square(center.x() - d / 2, center.y() - d / 2, d, d);
    QPainterPath hole;
    hole.addEllipse(square);
    p.save();
    p.setClipPath(hole);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(square, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(square, m_theme->centerColor);
    p.restore();
}
