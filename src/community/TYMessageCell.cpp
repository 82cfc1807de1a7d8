/*
 * Builds the two views of a notice row once, in the constructor, a body text and a date label
 * under it, and leaves their text to the owner, which sets it through the getters each time the
 * cell is used.
 */
#include "TYMessageCell.h"

#include "Color.h"
#include "Label.h"
#include "TYStaticTextView.h"

TYMessageCell::TYMessageCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(Color::clear());
    const double width = frame().width();
    const int margins = View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin;

    m_msgDateLabel = new Label(QRectF(10, 90, 100, 15));
    m_msgDateLabel->setFont(Label::systemFont(15));
    m_msgDateLabel->setAdjustsFontSizeToFitWidth(true);
    m_msgDateLabel->setTextColor(Qt::gray);
    m_msgDateLabel->setTextAlignment(Qt::AlignHCenter);
    m_msgDateLabel->setShadowColor(Color::lightTextShadow());
    m_msgDateLabel->setShadowOffset(QPointF(0, 1));
    m_msgDateLabel->setBackgroundColor(Color::clear());
    m_msgDateLabel->setAutoresizingMask(margins);

    // Leaves 10 points free at each side: a cell 320 wide gets a body 300 wide. The body ends at y
    // 95 and the date starts at 90, so their frames share 5 points.
    m_msgBody = new TYStaticTextView(QRectF(10, 0, width - 20, 95));
    m_msgBody->setFont(Label::systemFont(16));
    m_msgBody->setTextColor(Color::lightText());
    m_msgBody->setBackgroundColor(Color::clear());
    m_msgBody->setEditable(false);
    m_msgBody->setScrollEnabled(false);
    m_msgBody->setDataDetectorTypes(TextView::DetectLinks);
    m_msgBody->setAutoresizingMask(margins);

    // In the content view, so that the edit mode's delete control moves the
    // text aside instead of lying over it.
    contentView()->addSubview(m_msgDateLabel);
    contentView()->addSubview(m_msgBody);
}
