/*
 * Places the text within a ring and fits its font. Construction and a change of thickness share
 * one frame calculation, so both leave the same margin. Colours and shadow are read from the theme
 * during construction alone, while the font size is checked at each drawing against the width of
 * that moment.
 */
#include "RGRadialProgressLabel.h"

#include "RGRadialProgressTheme.h"
#include "RGRadialProgressView.h"

namespace {
// The label keeps its centre and loses the thickness from its size.
QRectF inset(const QPointF& centre, const QSizeF& ringSize, double thickness)
{
    // A 100 by 100 ring with thickness 15 gives 85 by 85. A ring smaller than its thickness gives
    // an empty frame, not a negative size.
    const QSizeF size(std::max(0.0, ringSize.width() - thickness), std::max(0.0, ringSize.height() - thickness));
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}
} // namespace

RGRadialProgressLabel::RGRadialProgressLabel(const QRectF& frame, const RGRadialProgressTheme& theme, QWidget* parent)
    : Label(frame, parent)
{
    setFrame(inset(frame.center(), frame.size(), theme.thickness()));
    setFont(theme.font);
    setTextAlignment(Qt::AlignHCenter);
    setTextColor(theme.labelColor);
    if (theme.dropLabelShadow) {
        setShadowColor(theme.labelShadowColor);
        setShadowOffset(theme.labelShadowOffset);
    }
    setNumberOfLines(0);
    setAdjustsFontSizeToFitWidth(true);
    setBackgroundColor(QColor(0, 0, 0, 0));
}

void RGRadialProgressLabel::setPointSizeToWidthFactor(double factor)
{
    m_pointSizeToWidthFactor = factor;
    update();
}

void RGRadialProgressLabel::setAdjustFontSizeToFitBounds(bool on)
{
    m_adjustFontSizeToFitBounds = on;
    update();
}

void RGRadialProgressLabel::observeValueForKeyPath(const QString& keyPath, RGRadialProgressView* ring)
{
    if (keyPath != QLatin1String("theme.thickness") || !ring)
        return;
    const double thickness = ring->theme() ? ring->theme()->thickness() : 0;
    setFrame(inset(frame().center(), ring->frame().size(), thickness));
    setNeedsLayout();
}

void RGRadialProgressLabel::draw(QPainter& painter)
{
    if (m_adjustFontSizeToFitBounds) {
        const double limit = bounds().width() * m_pointSizeToWidthFactor;
        QFont f = font();
        bool smaller = false;
        // With width 85 and factor 0.5 the limit is 42.5, so a 64 pixel font steps down to 42. The
        // floor of 1 keeps the size valid for QFont even when the width is 0.
        while (f.pixelSize() > 1 && f.pixelSize() > limit) {
            f.setPixelSize(f.pixelSize() - 1);
            smaller = true;
        }
        if (smaller)
            setFont(f);
    }
    Label::draw(painter);
}
