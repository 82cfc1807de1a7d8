#include "TYCellStyle.h"

#include "Color.h"
#include "Images.h"
#include "Label.h"

#include <cmath>

namespace TYCellStyle {

Label* makeLabel(const QRectF& frame, double fontSize, Qt::Alignment alignment, int autoresizing, bool shadow)
{
    auto* label = new Label(frame);
    label->setBackgroundColor(Color::clear());
    label->setFont(Label::systemFont(fontSize));
    label->setTextColor(Color::lightText());
    if (shadow) {
        label->setShadowColor(Color::lightTextShadow());
        label->setShadowOffset(QPointF(0, 1));
    }
    label->setTextAlignment(alignment);
    label->setAutoresizingMask(autoresizing);
    label->setAdjustsFontSizeToFitWidth(true);
    return label;
}

View* selectedBackground(const QRectF& frame)
{
    auto* view = new View(frame);
    view->setBackgroundColor(Color::rgb(57, 57, 57));
    view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    return view;
}

} // namespace TYCellStyle

double TYCellStyle::minimumFontSize(double fontSize)
{
    return std::round(fontSize * 0.75);
}

void TYCellStyle::keepReadable(Label* label, double fontSize)
{
    if (label)
        label->setMinimumFontSize(minimumFontSize(fontSize));
}

namespace {
Image arrowOf(TYFigureText::Tone tone, const QString& up, const QString& down)
{
    if (tone == TYFigureText::Tone::Missing)
        return Image();
    return Images::named(tone == TYFigureText::Tone::Loss ? down : up);
}
} // namespace

Image TYCellStyle::arrowFor(TYFigureText::Tone tone)
{
    return arrowOf(tone, QStringLiteral("icon_up.png"), QStringLiteral("icon_down.png"));
}

Image TYCellStyle::bigArrowFor(TYFigureText::Tone tone)
{
    return arrowOf(tone, QStringLiteral("icon_up_big.png"), QStringLiteral("icon_down_big.png"));
}
