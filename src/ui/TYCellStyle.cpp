/*
 * Makes the labels and row background the cells share, and ties colours and arrows to the figures
 * beside them. The tone is read from the text a figure label displays, not from the number behind
 * it, so the mark agrees with what is on screen. The arrow functions all go through followTone,
 * which applies the tone once and then again on each change the label signals.
 */
#include "TYCellStyle.h"

#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"

#include <QPointer>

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
    return Label::readableFontSize(fontSize);
}

void TYCellStyle::keepReadable(Label* label, double fontSize)
{
    if (label)
        label->setMinimumFontSize(minimumFontSize(fontSize));
}

namespace {
Image arrowOf(TYFigureText::Tone tone, const QString& up, const QString& down)
{
    // A missing figure is sorted out first, as the test below knows only loss and not loss and
    // would give it the up arrow.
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

void TYCellStyle::showFigure(Label* figure, double value, int decimals, const QString& unit)
{
    // Both texts are written from the same value, so the short form is rounded from the number
    // itself and not cut from the longer text.
    if (figure)
        figure->setFigure(TYFigureText::withUnit(value, decimals, unit), TYFigureText::withUnit(value, 0, unit));
}

void TYCellStyle::followTone(Label* figure, std::function<void(TYFigureText::Tone)> apply)
{
    // An empty function is turned away here, since calling one throws.
    if (!figure || !apply)
        return;
    // The signal tells only of later changes, so the present text is applied by hand first.
    apply(TYFigureText::toneOf(figure->displayedText()));
    // With the label as context the connection ends when the label is destroyed. Each call adds
    // another connection, so following the same label twice runs both functions.
    QObject::connect(figure, &Label::displayedFigureChanged, figure,
                     [apply](const QString& shown) { apply(TYFigureText::toneOf(shown)); });
}

namespace {
void arrowFollowsFigure(ImageView* arrow, Label* figure, Image (*arrowOfTone)(TYFigureText::Tone))
{
    // The connection lives as long as the figure label, which may outlast the arrow; the guarded
    // pointer turns null when the arrow goes, and the tone is then dropped.
    QPointer<ImageView> target(arrow);
    TYCellStyle::followTone(figure, [target, arrowOfTone](TYFigureText::Tone tone) {
        if (target)
            target->setImage(arrowOfTone(tone));
    });
}
} // namespace

void TYCellStyle::arrowFollows(ImageView* arrow, Label* figure)
{
    arrowFollowsFigure(arrow, figure, &arrowFor);
}

void TYCellStyle::bigArrowFollows(ImageView* arrow, Label* figure)
{
    arrowFollowsFigure(arrow, figure, &bigArrowFor);
}
