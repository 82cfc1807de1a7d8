#pragma once
#include <QColor>
#include <QRectF>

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
} // namespace TYCellStyle
