#pragma once
#include <QRectF>
#include <QString>

class Label;
class View;

// The dark column-title bar over the holdings lists: "bg_titlebar.png"
// stretched over a strip that follows the list's width, with small grey
// titles that shrink rather than cut off.
namespace TYTitleBar {
// A strip (0, 0, width, height), flexible width, with the stretched image.
View* bar(double width, double height);
// A title on such a bar: system font 12, RGB (139, 138, 138) with a dark
// shadow, clear background, shrinking to fit.
Label* title(View* bar, const QRectF& frame, const QString& text, Qt::Alignment alignment, int autoresizing);
// The bar with four titles a quarter of the width each, as the holdings
// tables lay out their columns.
View* quarterBar(double width, const QStringList& titles);
} // namespace TYTitleBar
