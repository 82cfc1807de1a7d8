/*
 * Builds the strip behind the column titles and puts labels on it. bar() makes the strip with its
 * stretched image, title() adds one styled label to a strip, and quarterBar() calls both to lay
 * out up to four titles.
 */
#include "TYTitleBar.h"

#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"

#include <QStringList>

namespace TYTitleBar {

View* bar(double width, double height)
{
    auto* strip = new View(QRectF(0, 0, width, height));
    strip->setAutoresizingMask(View::FlexibleWidth);
    strip->setBackgroundColor(Color::clear());
    auto* image = new ImageView(strip->bounds());
    image->setAutoresizingMask(View::FlexibleWidth);
    image->setImage(Images::named(QStringLiteral("bg_titlebar.png")));
    image->setContentMode(ImageView::ScaleToFill);
    strip->addSubview(image);
    return strip;
}

Label* title(View* bar, const QRectF& frame, const QString& text, Qt::Alignment alignment, int autoresizing)
{
    auto* label = new Label(frame);
    label->setTextAlignment(alignment);
    label->setFont(Label::systemFont(12));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setBackgroundColor(Color::clear());
    label->setTextColor(Color::rgb(139, 138, 138));
    label->setShadowColor(Color::rgb(37, 37, 39));
    label->setShadowOffset(QPointF(0, 1));
    label->setAutoresizingMask(autoresizing);
    label->setText(text);
    bar->addSubview(label);
    return label;
}

View* quarterBar(double width, const QStringList& titles)
{
    View* strip = bar(width, 21);
    // The quarter is cut to whole points: a width of 330 gives 82, so the fourth title ends at
    // 328.
    const int q = int(width * 0.25);
    const int middle = View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin;
    // The outer titles keep their outer margin fixed, while the middle two flex on both sides.
    const int masks[] = {View::FlexibleWidth | View::FlexibleRightMargin, middle, middle,
                         View::FlexibleLeftMargin | View::FlexibleWidth};
    // Titles after the fourth are dropped, and a shorter list leaves the remaining quarters bare.
    for (int i = 0; i < titles.size() && i < 4; ++i)
        title(strip, QRectF(i * q, 5, q, 11), titles[i], Qt::AlignHCenter, masks[i]);
    return strip;
}

} // namespace TYTitleBar
