/*
 * Builds the seven labels of an order row from one table of specs and splits a time text over two
 * of them. The constructor divides the cell's width into five columns and places the labels by
 * multiples of the column width W. The owner fills the labels through the getters, apart from date
 * and time, for which setTimeText does the cutting.
 */
#include "TYOrderCell.h"

#include "Color.h"
#include "Label.h"

namespace {
Label* cellLabel(const QRectF& frame, double fontSize, const QColor& color, Qt::Alignment alignment, int resizing)
{
    auto* label = new Label(frame);
    label->setBackgroundColor(Color::clear());
    label->setAdjustsFontSizeToFitWidth(true);
    label->setShadowColor(Color::lightTextShadow());
    label->setShadowOffset(QPointF(0, 1));
    label->setFont(Label::systemFont(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setAutoresizingMask(resizing);
    return label;
}
} // namespace

TYOrderCell::TYOrderCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(Color::clear());
    auto* selected = new View(bounds());
    selected->setBackgroundColor(Color::rgb(57, 57, 57));
    setSelectedBackgroundView(selected);

    // The width is cut to an int and divided as one, so W is a whole number: 320 gives 64, and 323
    // gives 64 too. With 64 the columns start at x 10, 74, 128, 192 and 256.
    const double W = int(frame().width()) / 5;
    const QColor light = Color::lightText();
    const QColor gray(128, 128, 128);
    const int left = View::FlexibleWidth | View::FlexibleRightMargin;
    const int middle = View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin;
    const int right = View::FlexibleLeftMargin | View::FlexibleWidth;
    struct Spec
    {
        // Points at the member, so that the loop below can store the new label in it.
        QPointer<Label>* label;
        QRectF frame;
        double fontSize;
        QColor color;
        Qt::Alignment alignment;
        int resizing;
        const char* name;
    };
    const Spec specs[] = {
        {&m_stockNameLabel, QRectF(10, 2, W - 10, 20), 15, light, Qt::AlignLeft, left, "stockNameLabel"},
        {&m_stockSymbolLabel, QRectF(10, 22, W - 10, 20), 12, gray, Qt::AlignLeft, left, "stockSymbolLabel"},
        {&m_stockPriceLabel, QRectF(W + 10, 12, W - 10, 20), 15, light, Qt::AlignHCenter, middle, "stockPriceLabel"},
        {&m_stockAmountLabel, QRectF(2 * W, 12, W, 20), 15, light, Qt::AlignHCenter, middle, "stockAmountLabel"},
        {&m_orderTypeLabel, QRectF(3 * W, 12, W - 10, 20), 15, light, Qt::AlignHCenter, right, "orderTypeLabel"},
        {&m_dateLabel, QRectF(4 * W, 2, W, 20), 15, light, Qt::AlignHCenter, left, "dateLabel"},
        {&m_timeLabel, QRectF(4 * W, 22, W, 20), 12, light, Qt::AlignHCenter, left, "timeLabel"},
    };
    for (const Spec& spec : specs) {
        if (*spec.label)
            continue;
        Label* label = cellLabel(spec.frame, spec.fontSize, spec.color, spec.alignment, spec.resizing);
        label->setObjectName(QString::fromLatin1(spec.name));
        *spec.label = label;
        addSubview(label);
    }
    // The price and the share count are figures: never cut like the name
    // ("1234…" reads as another number).
    m_stockPriceLabel->setShowsFigure(true);
    m_stockAmountLabel->setShowsFigure(true);
}

void TYOrderCell::setTimeText(const QString& time)
{
    // In a full text of 19 characters, left(10) is the yyyy-MM-dd part, and mid(11) skips the
    // space and takes HH:mm:ss. With 11 to 18 characters only the date is shown.
    m_dateLabel->setText(time.size() >= 11 ? time.left(10) : QString());
    m_timeLabel->setText(time.size() >= 19 ? time.mid(11) : QString());
}
