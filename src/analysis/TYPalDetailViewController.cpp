/*
 * Shows one stored row of trading statistics as a card of seven title and value lines, with a
 * share button below. configSubView builds the card once when the view loads; updateDisplay then
 * reads the row again, fills the labels and lets configMask choose between card and mask. The
 * optional entity is the state they share: empty means that the mask is shown and the card hidden.
 * Sharing takes a screenshot and leaves the rest to TYShareRoutine.
 */
#include "TYPalDetailViewController.h"

#include "Analytics.h"
#include "Button.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "Screen.h"
#include "TYCellStyle.h"
#include "TYFigureText.h"
#include "TYPFAnalyzeService.h"
#include "TYShareRoutine.h"
#include "TessalyWidget.h"

const QString TYPalDetailViewController::kShareText = QStringLiteral("#Kestova#看看我的战绩如何？@Kestova");
const QString TYPalDetailViewController::kShareEvent = QStringLiteral("shareFromPALView3rd");

namespace {
// The user's own book.
constexpr qint32 kOwnPortfolio = 1;

// Trades per week, rounded to whole trades: a count, which cannot fall
// below zero; a negative one that rounds to nothing is none.
QString frequencyText(double perWeek)
{
    if (TYFigureText::tone(perWeek, 0) == TYFigureText::Tone::Loss)
        return TYFigureText::dash();
    return TYFigureText::withUnit(perWeek, 0, QStringLiteral(" 次／周"));
}
} // namespace

TYPalDetailViewController::TYPalDetailViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
}

TYPalDetailViewController::~TYPalDetailViewController()
{
    // configMask takes the mask out of the page once there is a row, and a mask without a parent
    // has no one else to delete it. While it sits in the page its parent widget owns it, and
    // deleting it here as well is not needed.
    if (m_emptyMask && !m_emptyMask->parentWidget())
        delete m_emptyMask.data();
}

void TYPalDetailViewController::loadView()
{
    // The page as the pager lays it out: the area below the bars.
    auto* root = new View(QRectF(0, 0, Screen::kWidth, Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight));
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setView(root);
}

void TYPalDetailViewController::viewDidLoad()
{
    configSubView();
}

void TYPalDetailViewController::viewWillAppear(bool)
{
    loadData();
    updateDisplay();
    configMask();
}

void TYPalDetailViewController::loadData()
{
    // The result stays optional, so a missing row can be told from a row whose figures are all
    // zero.
    m_portfolioAnalysisEntity = TYPFAnalyzeService::pfAnalysisEntityForPFId(kOwnPortfolio);
}

void TYPalDetailViewController::configSubView()
{
    TessalyWidget::configBaseViewBackgroundColor(this);
    const double width = view()->frame().width();
    const Image picture = Images::named(QStringLiteral("palBackground.png"));
    m_backgroundView = new ImageView(QRectF(QPointF((width - picture.size().width()) / 2, 20), picture.size()));
    m_backgroundView->setObjectName(QStringLiteral("palBackground"));
    m_backgroundView->setImage(picture);
    view()->addSubview(m_backgroundView);

    const QStringList titles{QStringLiteral("交易频率："),     QStringLiteral("胜率："),
                             QStringLiteral("最大回撤："),     QStringLiteral("收益波动率："),
                             QStringLiteral("夏普值："),       QStringLiteral("开放基金夏普值："),
                             QStringLiteral("私募基金夏普值：")};
    // Titles, label pointers and object names are parallel lists: entry k of each belongs to the
    // same line of the card. A line added, removed or moved must change in all three, and in the
    // loop's count of 7.
    QPointer<Label>* values[] = {&m_pfFrequencyLabel, &m_pfWinRateLabel,     &m_pfMaxBackLabel,
                                 &m_pfProfitWaveLabel, &m_pfSharpLabel,      &m_openFundSharpLabel,
                                 &m_privateFundSharpLabel};
    const char* names[] = {"pfFrequencyLabel", "pfWinRateLabel", "pfMaxBackLabel", "pfProfitWaveLabel",
                           "pfSharpLabel", "openFundSharpLabel", "privateFundSharpLabel"};
    auto makeLabel = [](const QRectF& frame, Qt::Alignment alignment) {
        auto* label = new Label(frame);
        label->setBackgroundColor(Color::clear());
        label->setFont(Label::systemFont(18, true));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setTextColor(QColor(125, 124, 124));
        label->setTextAlignment(alignment);
        return label;
    };
    for (int k = 0; k < 7; ++k) {
        // Lines are 35 apart and 30 high: the first starts at 20, the last at 20 + 35 * 6 = 230
        // and ends at 260, measured inside the card.
        const double top = 20 + 35 * k;
        Label* title = makeLabel(QRectF(20, top, 150, 30), Qt::AlignLeft);
        title->setText(titles[k]);
        m_backgroundView->addSubview(title);
        // The title spans 20 to 170, so the value starts at 165 and ends at 265. The 5 points of
        // overlap do not hide the title, as both labels have a clear background.
        Label* value = makeLabel(QRectF(title->frame().right() - 5, top, 100, 30), Qt::AlignRight);
        value->setObjectName(QString::fromLatin1(names[k]));
        // The server's figures are never cut; the two reference ranges are
        // fixed texts.
        value->setShowsFigure(k < 5);
        m_backgroundView->addSubview(value);
        *values[k] = value;
    }
    // Placed from the card's bottom edge, so the card must have its frame by now.
    m_shareButton = makeShareButton(m_backgroundView->frame().bottom() + 20);
    view()->addSubview(m_shareButton);
}

Button* TYPalDetailViewController::makeShareButton(double y)
{
    const Image normal = Images::named(QStringLiteral("share_icon.png"));
    // Only y differs between callers; x is fixed 40 in from the right edge, which is 280 on a
    // 320-point page.
    auto* button = new Button(QRectF(QPointF(view()->frame().width() - 40, y), normal.size()));
    button->setObjectName(QStringLiteral("shareButton"));
    button->setImage(normal, Control::Normal);
    button->setImage(Images::named(QStringLiteral("share_press.png")), Control::Highlighted);
    button->setShowsTouchWhenHighlighted(true);
    button->addTarget(this, [this] { handleShareTapped(); }, Control::TouchUpInside);
    return button;
}

void TYPalDetailViewController::configShareButton()
{
    // Must come first: it creates the mask whose frame gives the button its height on the page.
    // The frame is still readable when the mask has just been taken out of the page.
    configMask();
    view()->addSubview(makeShareButton(m_emptyMask->frame().bottom() + 20));
}

void TYPalDetailViewController::updateDisplay()
{
    // The call is made for its effect: the labels written below are created only when the view
    // loads, and an update after a synchronisation can come before the page was ever shown.
    view();
    loadData();
    // With no row every figure reads as 0, under the mask.
    const TYPortfolioAnalysisEntity row = m_portfolioAnalysisEntity.value_or(TYPortfolioAnalysisEntity());
    m_pfFrequencyLabel->setText(frequencyText(row.trans_frequency()));
    TYCellStyle::showFigure(m_pfWinRateLabel, row.win_rate(), 2, QStringLiteral("%"));
    TYCellStyle::showFigure(m_pfMaxBackLabel, row.drawdown_rate(), 2);
    TYCellStyle::showFigure(m_pfProfitWaveLabel, row.standard_dev(), 2, QStringLiteral("%"));
    TYCellStyle::showFigure(m_pfSharpLabel, row.sharp_rate(), 2);
    m_openFundSharpLabel->setText(QStringLiteral("0.01~0.45"));
    m_privateFundSharpLabel->setText(QStringLiteral("0.71~3.61"));
    // Comes after loadData, since the mask follows the row just read; the signal goes out last,
    // when labels and mask already agree.
    configMask();
    emit displayUpdated();
}

void TYPalDetailViewController::configMask()
{
    // Built on first need and then kept, so later calls only put the same mask in or take it out.
    if (!m_emptyMask) {
        const double width = view()->frame().width();
        // On a 480-point screen this gives 480 - 214 = 266. The card starts at 20 on the page, so
        // its last line runs from 250 to 280, across the mask's lower edge.
        m_emptyMask = new View(QRectF(0, 0, width, Screen::kHeight - 20 - 44 - 150));
        m_emptyMask->setObjectName(QStringLiteral("emptyMask"));
        m_emptyMask->setBackgroundColor(QColor(36, 36, 36));
        const Image picture = Images::named(QStringLiteral("emptysy.png"));
        auto* image = new ImageView(QRectF(QPointF((width - picture.size().width()) / 2, 70), picture.size()));
        image->setImage(picture);
        m_emptyMask->addSubview(image);
    }
    // On a 480-point screen the mask ends above the card's last row: the card
    // waits hidden under it, so that no row shows cut in half below it.
    if (m_portfolioAnalysisEntity)
        m_emptyMask->removeFromSuperview();
    else
        view()->addSubview(m_emptyMask);
    // The card may not be built yet when this is called from elsewhere, hence the check.
    if (m_backgroundView)
        m_backgroundView->setHidden(!m_portfolioAnalysisEntity);
}

void TYPalDetailViewController::handleShareTapped()
{
    Analytics::event(kShareEvent);
    // The screenshot is an argument, so it is taken before the share widget is opened and cannot
    // contain it.
    showShareWidgetWithImage(TessalyWidget::uikitScreenshot(), kShareText, view());
}

void TYPalDetailViewController::showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase)
{
    TYShareRoutine::showShareWidgetWithImage(this, image, title, hudBase);
}

void TYPalDetailViewController::showSuccess()
{
    TYShareRoutine::showSuccess(view());
}

void TYPalDetailViewController::showFail()
{
    TYShareRoutine::showFail(view());
}

// The parameter hides the method of the same name: the HUD is removed from the view passed in,
// which need not be this page's own.
void TYPalDetailViewController::hideHud(View* view)
{
    TYShareRoutine::hideHud(view);
}
