#pragma once
#include "Label.h"

class RGRadialProgressTheme;
class RGRadialProgressView;

// The text in the middle of a radial ring. Its font is kept small enough for
// the hole of the ring: before drawing, a font larger than the label's width
// times pointSizeToWidthFactor is made smaller point by point, for good.
class RGRadialProgressLabel : public Label
{
    Q_OBJECT
public:
    // frame is the ring's bounds; the label fills the ring less the theme's
    // thickness, centred on it.
    RGRadialProgressLabel(const QRectF& frame, const RGRadialProgressTheme& theme, QWidget* parent = nullptr);

    double pointSizeToWidthFactor() const { return m_pointSizeToWidthFactor; }
    void setPointSizeToWidthFactor(double factor);
    bool adjustFontSizeToFitBounds() const { return m_adjustFontSizeToFitBounds; }
    void setAdjustFontSizeToFitBounds(bool on);
    QRectF originalFrame() const { return m_originalFrame; }
    void setOriginalFrame(const QRectF& frame) { m_originalFrame = frame; }

    // The ring's "theme.thickness" changed: the label takes the ring's size
    // less the new thickness. Other key paths are ignored.
    void observeValueForKeyPath(const QString& keyPath, RGRadialProgressView* ring);

protected:
    void draw(QPainter& painter) override;

private:
    double m_pointSizeToWidthFactor = 0.5;
    bool m_adjustFontSizeToFitBounds = true;
    QRectF m_originalFrame;
};
