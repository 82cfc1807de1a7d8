#pragma once
#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>

#include "Image.h"
#include "TYFigureText.h"

class ImageView;
class Label;
class View;

// The look the holdings cells share: light labels on the patterned
// background that shrink their font rather than cut a long name off.
namespace TYCellStyle {
// A clear label at frame with the system font of the size, the light text
// colour, alignment and autoresizing mask; with the light-text shadow
// unless shadow is false.
Label* makeLabel(const QRectF& frame, double fontSize, Qt::Alignment alignment, int autoresizing,
                 bool shadow = true);
// The dark grey shown behind a selected row.
View* selectedBackground(const QRectF& frame);
// A label that shrinks its font to fit stops at three quarters of its size
// (10 px for 13): smaller, a name is no longer read at a glance, and the
// label cuts it with "…" instead. On a figure label it is the size the figure
// keeps its decimals down to, as without it; the figure without them goes on
// shrinking to the legible floor (Label::kLegibleFontSize).
double minimumFontSize(double fontSize);
void keepReadable(Label* label, double fontSize);
// The arrow beside a figure of the tone: up for a gain, or for a figure that
// rounds to zero (no fall); down for a loss; none beside a dash, which points
// no way.
Image arrowFor(TYFigureText::Tone tone);
// The same in the large size, beside a quote's price or the shake card's rate.
Image bigArrowFor(TYFigureText::Tone tone);

// The figure label shows value with its decimals and unit by the figure
// rule; where that is too wide, the value written again without decimals.
void showFigure(Label* figure, double value, int decimals, const QString& unit = QString());
// Hands apply the tone of what the figure label draws, now and each time that
// changes, so that a colour or an arrow goes the way the figure reads: a loss
// of -0.40% that the label draws "0%" for want of room points no way down.
void followTone(Label* figure, std::function<void(TYFigureText::Tone)> apply);
// The arrow beside the figure label follows it (arrowFor, bigArrowFor).
void arrowFollows(ImageView* arrow, Label* figure);
void bigArrowFollows(ImageView* arrow, Label* figure);
} // namespace TYCellStyle
