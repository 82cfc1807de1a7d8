/*
 * Builds a portfolio row: a card picture at the right with name, description and a disc for the
 * days, a ring at the left and a line along the bottom. The pictures' own sizes decide where card,
 * disc and line lie, so a picture of another size moves them. The frames of name and description
 * are fixed within the card. No portfolio's values are set here; the owner fills the labels and
 * the ring through the getters.
 */
#include "TYPFCell.h"

#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "RGRadialProgressTheme.h"
#include "RGRadialProgressView.h"
#include "Screen.h"
#include "TYCellStyle.h"
#include "TYPFPageStyle.h"

namespace {
// The ring's rate shrinks to 12 px, as the holdings legend's figures do: its
// 65-point hole holds "-12.34%" from about 16 px down, and three quarters of
// the ring's 32 px would take the decimals of nearly every rate.
constexpr double kRateMinimumFontSize = 12;

// A fontSize of 0 leaves the label's own font as it is and skips keepReadable, even with shrink
// on; the days label is made this way.
Label* cellLabel(const QRectF& frame, double fontSize, bool bold, const QColor& color, Qt::Alignment align, bool shrink)
{
    auto* label = new Label(frame);
    if (fontSize > 0)
        label->setFont(Label::systemFont(fontSize, bold));
    label->setTextColor(color);
    label->setTextAlignment(align);
    label->setAdjustsFontSizeToFitWidth(shrink);
    if (shrink && fontSize > 0)
        TYCellStyle::keepReadable(label, fontSize);
    label->setBackgroundColor(Color::clear());
    return label;
}
} // namespace

TYPFCell::TYPFCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(Color::clear());
    View* content = contentView();
    content->setBackgroundColor(Color::clear());

    const Image cardImage = Images::named(QStringLiteral("pfbackground.png"));
    const QSizeF card = cardImage.size();
    // Kept 10 points from the right edge of the screen and centred in the row: a card 80 high in
    // the 100-point row starts at y 10.
    auto* cardView = new ImageView(QRectF(Screen::kWidth - card.width() - 10, (kRowHeight - card.height()) / 2,
                                          card.width(), card.height()));
    cardView->setObjectName(QStringLiteral("card"));
    cardView->setImage(cardImage);
    content->addSubview(cardView);

    const Image discImage = Images::named(QStringLiteral("roundness.png"));
    const QSizeF disc = discImage.size();
    // Counted in the card's coordinates, since the disc is a subview of the card: its right edge
    // lies 20 points inside the card's.
    auto* discView = new ImageView(QRectF(card.width() - disc.width() - 20, (card.height() - disc.height()) / 2,
                                          disc.width(), disc.height()));
    discView->setObjectName(QStringLiteral("daysDisc"));
    discView->setImage(discImage);
    cardView->addSubview(discView);

    const QColor grey = TYPFPageStyle::grey();
    m_pfNameLabel = cellLabel(QRectF(25, 15, 140, 30), 21, true, Qt::white, Qt::AlignLeft, true);
    m_pfNameLabel->setObjectName(QStringLiteral("pfNameLabel"));
    cardView->addSubview(m_pfNameLabel);
    m_pfDescLabel = cellLabel(QRectF(25, 45, 140, 15), 13, true, grey, Qt::AlignLeft, false);
    m_pfDescLabel->setObjectName(QStringLiteral("pfDescLabel"));
    cardView->addSubview(m_pfDescLabel);
    m_pfDaysLabel = cellLabel(QRectF(0, (disc.height() - 20) / 2, disc.width(), 20), 0, false, grey, Qt::AlignHCenter, true);
    m_pfDaysLabel->setObjectName(QStringLiteral("pfDaysLabel"));
    // Figures are never cut like the name beside them ("1234…" reads as
    // another number).
    m_pfDaysLabel->setShowsFigure(true);
    discView->addSubview(m_pfDaysLabel);

    const Image lineImage = Images::named(QStringLiteral("pfline.png"));
    const QSizeF line = lineImage.size();
    auto* lineView = new ImageView(QRectF((Screen::kWidth - line.width()) / 2, kRowHeight - line.height(),
                                          line.width(), line.height()));
    lineView->setObjectName(QStringLiteral("bottomLine"));
    lineView->setImage(lineImage);
    content->addSubview(lineView);

    // The cell keeps the theme in a shared pointer beside the ring, so theme() hands out the same
    // object the ring was built with.
    m_theme = QSharedPointer<RGRadialProgressTheme>::create();
    m_theme->completedColor = RGRadialProgressTheme::red();
    m_theme->incompletedColor = Qt::black;
    m_theme->centerColor = Color::clear();
    m_theme->sliceDividerHidden = true;
    m_theme->labelColor = RGRadialProgressTheme::red();
    m_theme->labelShadowColor = Color::clear();
    // Takes 80 of the row's 100 points, which leaves 10 above and 10 below.
    m_radicalProgress = new RGRadialProgressView(QRectF(5, 10, 80, 80), m_theme);
    m_radicalProgress->setObjectName(QStringLiteral("radicalProgress"));
    // One step of four, a quarter of the ring, stands until the owner sets the real progress.
    m_radicalProgress->setProgressTotal(4);
    m_radicalProgress->setProgressCounter(1);
    if (Label* rate = m_radicalProgress->label()) {
        rate->setShowsFigure(true);
        rate->setMinimumFontSize(kRateMinimumFontSize);
    }
    content->addSubview(m_radicalProgress);
}
