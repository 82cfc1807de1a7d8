#pragma once
#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>

class View;

// Checks of what a user sees, shared by the screen tests.
class ScreenChecks
{
public:
    // Labels and button titles under root, shown on screen, whose text does
    // not fit their bounds (a line too wide, or too many lines for the
    // height); one description each. Empty when everything fits.
    static QStringList textsThatDoNotFit(View* root);
    // WCAG contrast ratio of two opaque colours (1 to 21).
    static double contrastRatio(const QColor& a, const QColor& b);
    // The colour most pixels of the rectangle have.
    static QColor dominantColor(const QImage& image, const QRect& rect);
};
