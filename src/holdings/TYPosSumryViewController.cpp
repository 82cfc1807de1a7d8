/*
 * Shows one position's figures on a scrolling page and renews them from a single quote. The view
 * is built once: both areas create their labels, then showBuildTimeValues fills them from the
 * stored record. Whether the holding is live decides, during that build, if a pull-down header
 * exists, which labels are hidden and which figure colours the rate, so setIsCurrentPosition and
 * setPosition belong before the view loads. A quote travels from loadDataSource into m_security,
 * and updateDisplay then redraws the labels from it and m_position.
 */
#include "TYPosSumryViewController.h"

#include "Analytics.h"
#include "Clock.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYCellStyle.h"
#include "TYFigureText.h"
#include "TYShareRoutine.h"
#include "TYStockQuoteService.h"
#include "TessalyWidget.h"

#include <cmath>

const QString TYPosSumryViewController::kShareText = QStringLiteral("#Kestova晒收益啦！@Kestova");
const QString TYPosSumryViewController::kOfflineText = QStringLiteral("网络连接已断开");

namespace {
// Red marks a gain and green a loss, the custom of mainland Chinese markets and the reverse of the
// Western one.
const QColor kGain = Color::rgb(255, 0, 0);
const QColor kLoss = Color::rgb(0, 255, 0);
const QColor kPanelText = Color::rgb(125, 124, 124);
constexpr double kRightMargin = 10;

// A figure that reads as zero, or shows as a dash, is neither gain nor loss.
QColor toneColour(TYFigureText::Tone tone)
{
    switch (tone) {
    case TYFigureText::Tone::Gain:
        return kGain;
    case TYFigureText::Tone::Loss:
        return kLoss;
    default:
        return kPanelText;
    }
}

// Turns a label invisible but leaves it in its parent with its frame, so views placed relative to
// it keep their position. Null is accepted because captionFor returns null for a label that has no
// caption on record.
void hide(Label* label)
{
    if (label)
        label->setAlpha(0);
}
} // namespace

TYPosSumryViewController::TYPosSumryViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
}

// Makes the root view and its scroll view without any content. Both must exist before viewDidLoad
// runs, since the configuration steps read view() and m_scrollView without testing them.
void TYPosSumryViewController::loadView()
{
    const double height = Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight;
    auto* root = new View(QRectF(0, 0, Screen::kWidth, height));
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_scrollView = new ScrollView(root->bounds());
    root->addSubview(m_scrollView);
    setView(root);
}

void TYPosSumryViewController::viewDidLoad()
{
    configSubViews();
}

void TYPosSumryViewController::configSubViews()
{
    // The base colour comes first because configScrollView copies the view's background colour.
    TessalyWidget::configBaseViewBackgroundColor(this);
    configScrollView();
    // Only a live holding gets the header. For a closed one m_refreshHeaderView stays null, which
    // is why the scroll and finish methods test it.
    if (m_isCurrentPosition)
        configPullRefresh();
    configUpperArea();
    configLowerPanel();
    // A figure that does not fit is never cut like a name ("1234…" reads as
    // another number); the dates are texts as stored.
    for (Label* figure : {m_palLabel.data(), m_profitLabel.data(), m_amountLabel.data(), m_markectValueLabel.data(),
                          m_positionLabel.data(), m_costLabel.data(), m_markectPriceLabel.data(), m_earnPointLabel.data(),
                          m_cutPointLabel.data(), m_holdDaysLabel.data()})
        figure->setShowsFigure(true);
    // The header's figures are drawn large: at three quarters of that size a
    // twelve-digit one would already lose its decimals. They keep them down
    // to the least size that reads, as a field's figure does.
    for (Label* figure : {m_palLabel.data(), m_profitLabel.data(), m_amountLabel.data(), m_markectValueLabel.data(),
                          m_positionLabel.data()})
        figure->setMinimumFontSize(Label::kLegibleFontSize);
    // Profit and rate are red or green the way the figure they go by reads as
    // drawn (a loss drawn "0" for want of room is no loss, nor a dash): a
    // live holding's both by its profit, a closed one's each by its own.
    const bool live = m_isCurrentPosition;
    // Held as a QPointer so that the colour callback of a live holding can tell when the rate
    // label has been deleted before the profit label changes again.
    QPointer<Label> rate = m_palLabel;
    TYCellStyle::followTone(m_profitLabel, [profit = m_profitLabel, rate, live](TYFigureText::Tone tone) {
        profit->setTextColor(toneColour(tone));
        if (live && rate)
            rate->setTextColor(toneColour(tone));
    });
    if (!live)
        TYCellStyle::followTone(m_palLabel, [rate](TYFigureText::Tone tone) { rate->setTextColor(toneColour(tone)); });
    // Comes last: it writes into labels that the two area builders create, and the tone followers
    // have to be in place before the first figures are shown.
    showBuildTimeValues();
}

void TYPosSumryViewController::configScrollView()
{
    m_scrollView->setBackgroundColor(view()->backgroundColor());
    m_scrollView->setAutoresizingMask(view()->autoresizingMask());
    // The application frame under the navigation bar: the page scrolls
    // only as far as a pull-down takes it.
    m_scrollView->setContentSize(QSizeF(view()->frame().width(), Screen::kHeight - Screen::kStatusBarHeight - 44));
    m_scrollView->setScrollEnabled(true);
    m_scrollView->setShowsVerticalScrollIndicator(true);
}

void TYPosSumryViewController::configPullRefresh()
{
    // The header is as tall as the visible area and lies directly above the content, out of sight
    // until the page is pulled down. With bounds 400 high it spans y from -400 to 0.
    const double h = m_scrollView->bounds().height();
    m_refreshHeaderView = new PullRefreshHeader(QRectF(0, -h, view()->frame().width(), h));
    m_refreshHeaderView->setDelegate(this);
    // The scroll events have to arrive here because this class passes them on to the header;
    // without this delegate the header would not learn of a drag.
    m_scrollView->setDelegate(this);
    m_scrollView->addSubview(m_refreshHeaderView);
}

// Makes a transparent label, adds it to parent and returns it so that the caller can set its text
// or keep it in a field. With fits true the font may shrink to the frame's width; the captions of
// the lower panel pass false and keep their size.
Label* TYPosSumryViewController::addLabel(View* parent, const QRectF& frame, const QFont& font, const QColor& colour,
                                          Qt::Alignment alignment, bool fits)
{
    auto* label = new Label(frame);
    label->setBackgroundColor(Color::clear());
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setAdjustsFontSizeToFitWidth(fits);
    parent->addSubview(label);
    return label;
}

// Lays out the header part. Most frames are derived from the sizes of the panel and divider
// images, so replacing either image moves the labels around it too.
void TYPosSumryViewController::configUpperArea()
{
    View* area = m_scrollView;
    const double width = view()->frame().width();
    const QColor white(Qt::white);

    const Image panelImage = Images::named(QStringLiteral("pdbackground.png"));
    auto* panel = new ImageView(QRectF(QPointF(15, 15), panelImage.size()));
    panel->setImage(panelImage);
    area->addSubview(panel);
    const QRectF p = panel->frame();
    // The rate sits slightly above the middle of the panel. For an image 100 high placed at y 15
    // the label starts at 15 + 50 - 12 = 53 and ends at 83.
    m_palLabel = addLabel(area, QRectF(p.x(), p.y() + p.height() / 2 - 12, p.width(), 30), Label::systemFont(23, true),
                          kGain, Qt::AlignHCenter, true);
    addLabel(area, QRectF(p.x(), p.y() + 10, p.width(), 25), Label::systemFont(18, true), Color::rgb(158, 158, 158),
             Qt::AlignHCenter, true)
        ->setText(QStringLiteral("收益"));

    const Image lineImage = Images::named(QStringLiteral("line1.png"));
    auto* divider = new ImageView(QRectF(QPointF(140, 50), lineImage.size()));
    divider->setImage(lineImage);
    area->addSubview(divider);
    const QRectF d = divider->frame();

    // The divider's width sets the caption column, and the value column starts where that ends. A
    // divider 170 wide at x 140 gives captions 60 wide and values from x 200; on a page 320 wide
    // the values then get 320 - 200 - 10 = 110.
    const QRectF profitCaption(d.x(), d.y() - 30, d.width() - 110, 30);
    addLabel(area, profitCaption, Label::systemFont(24, true), white, Qt::AlignLeft, true)->setText(QStringLiteral("盈亏："));
    const double valueX = profitCaption.right();
    // Clear of the window's right edge: a figure that fills its label is not
    // cut there.
    const double valueWidth = width - valueX - kRightMargin;
    m_profitLabel = addLabel(area, QRectF(valueX, profitCaption.y(), valueWidth, 30), Label::systemFont(24, true), kGain,
                             Qt::AlignLeft, true);

    const QFont rowFont = Label::systemFont(22);
    double y = d.y() + 5;
    // Adds a caption and its value on one line and moves y down by 25 for the next call, so the
    // order of the calls is the order on screen. With the divider at y 50 the three rows start at
    // 55, 80 and 105. The pair is recorded in m_captions so that hiding a value can hide its
    // caption as well.
    auto row = [&](const QString& caption, double valueW) {
        Label* c = addLabel(area, QRectF(profitCaption.x(), y, profitCaption.width(), 25), rowFont, white, Qt::AlignLeft, true);
        c->setText(caption);
        Label* v = addLabel(area, QRectF(valueX, y, valueW, 25), rowFont, white, Qt::AlignLeft, true);
        m_captions.insert(v, c);
        y += 25;
        return v;
    };
    m_amountLabel = row(QStringLiteral("数量："), valueWidth);
    m_markectValueLabel = row(QStringLiteral("市值："), valueWidth);
    // This row is 40 narrower to leave room for the share button, which starts 10 to the right of
    // it. On a page 320 wide the button's left edge is at 280. The button still relies on this
    // frame after the label has been hidden.
    m_positionLabel = row(QStringLiteral("仓位："), valueWidth - 40);

    const Image share = Images::named(QStringLiteral("share_icon.png"));
    m_shareButton = new Button(QRectF(QPointF(m_positionLabel->frame().right() + 10, m_positionLabel->frame().y()), share.size()));
    m_shareButton->setImage(share, Control::Normal);
    m_shareButton->setImage(Images::named(QStringLiteral("share_press.png")), Control::Highlighted);
    m_shareButton->setShowsTouchWhenHighlighted(true);
    m_shareButton->addTarget(this, [this] { handleShareTapped(); }, Control::TouchUpInside);
    area->addSubview(m_shareButton);
}

// Builds the lower panel at a fixed y of 140, as high as its background image but stretched to the
// page's width. The rows are children of the panel, so their coordinates count from its top left
// corner.
void TYPosSumryViewController::configLowerPanel()
{
    const Image panelImage = Images::named(QStringLiteral("pdbackground2.png"));
    const double width = view()->frame().width();
    const double h = panelImage.size().height();
    auto* panel = new View(QRectF(0, 140, width, h));
    panel->setBackgroundColor(Color::clear());
    auto* background = new ImageView(QRectF(0, 0, width, h));
    background->setImage(panelImage);
    background->setContentMode(ImageView::ScaleToFill);
    panel->addSubview(background);
    const Image lineImage = Images::named(QStringLiteral("line2.png"));
    auto* divider = new ImageView(QRectF(QPointF((width - lineImage.size().width()) / 2, h - 80), lineImage.size()));
    divider->setImage(lineImage);
    panel->addSubview(divider);
    m_scrollView->addSubview(panel);

    // Four price rows share the space above the divider, and the last three rows use the same unit
    // below it. For an image 210 high r is 30: the prices start at 5, 35, 65 and 95, the divider
    // lies at 130, and the remaining rows start at 130, 155 and 180, each 25 high.
    const double r = (h - 90) / 4;
    const QFont font = Label::systemFont(18);
    auto row = [&](const QString& caption, double y, double height) {
        Label* c = addLabel(panel, QRectF(30, y, 100, height), font, kPanelText, Qt::AlignLeft, false);
        c->setText(caption);
        Label* v = addLabel(panel, QRectF(130, y, 150, height), font, kPanelText, Qt::AlignLeft, true);
        m_captions.insert(v, c);
        return v;
    };
    m_costLabel = row(QStringLiteral("成本价格："), 5, r);
    m_markectPriceLabel = row(QStringLiteral("最新价格："), 5 + r, r);
    m_earnPointLabel = row(QStringLiteral("目标价格："), 5 + 2 * r, r);
    m_cutPointLabel = row(QStringLiteral("止损价格："), 5 + 3 * r, r);
    m_holdDaysLabel = row(QStringLiteral("持  仓："), 10 + 4 * r, r - 5);
    m_startDateLabel = row(QStringLiteral("建仓日期："), 5 + 5 * r, r - 5);
    m_endDateLabel = row(QStringLiteral("清仓日期："), 6 * r, r - 5);
}

// Finds the caption recorded when a row was built. The rate and profit labels are made outside the
// row helpers and have no entry, so the result for them is null.
Label* TYPosSumryViewController::captionFor(Label* value) const
{
    return m_captions.value(value);
}

// Counts from the start date to now for a live holding and to the stored end date for a closed
// one, rounded to whole days. A span of 3 days and 15 hours is 3.625 and gives 4, while 3 days and
// 10 hours gives 3. A purchase made today, or an end before the start, comes out below one and is
// raised to 1.
double TYPosSumryViewController::holdDays() const
{
    const TYPositionEntity p = m_position.value_or(TYPositionEntity());
    const QDateTime start = TessalyWidget::dateFromString(p.start_time(), QStringLiteral("yyyy-MM-dd"));
    const QDateTime end = m_isCurrentPosition ? Clock::now()
                                              : TessalyWidget::dateFromString(p.end_time(), QStringLiteral("yyyy-MM-dd"));
    // A date that does not read gives no span; the least shown is a day.
    if (!start.isValid() || !end.isValid())
        return 1;
    const double days = std::round(double(start.secsTo(end)) / 24 / 60 / 60);
    return days < 1 ? 1 : days;
}

// Fills the labels from the stored record alone, so the page has figures before a quote is there.
// The rate of a live holding is not written here; updateDisplay works it out.
void TYPosSumryViewController::showBuildTimeValues()
{
    const TYPositionEntity p = m_position.value_or(TYPositionEntity());
    m_amountLabel->setText(TYFigureText::count(double(m_isCurrentPosition ? p.amount() : p.total_amount())));
    TYCellStyle::showFigure(m_markectValueLabel, p.amount() * p.price(), 2);
    if (m_isCurrentPosition) {
        // The gain on the units still held plus the profit already on the record. With price 12,
        // cost 10, amount 500 and a recorded profit of 300 this is 2 * 500 + 300 = 1300.
        // updateDisplay uses the same formula, so the two must change together.
        const double pl = (p.price() - p.buy_cost()) * p.amount() + p.profit();
        TYCellStyle::showFigure(m_profitLabel, pl, 2);
    } else {
        TYCellStyle::showFigure(m_profitLabel, p.profit(), 2);
        TYCellStyle::showFigure(m_palLabel, p.rate(), 2, QStringLiteral("%"));
    }
    TYCellStyle::showFigure(m_markectPriceLabel, p.price(), 2);
    showStoredTerms();

    // The position row is hidden for both kinds of holding. A live one also loses the closing
    // date, and a closed one the market value.
    for (Label* value : {m_positionLabel.data(), m_isCurrentPosition ? m_endDateLabel.data() : m_markectValueLabel.data()}) {
        hide(value);
        hide(captionFor(value));
    }
    if (!m_isCurrentPosition) {
        loadDataSource();
        // The overlay is added after the load has started because the offline branch of
        // loadDataSource first clears the view's overlays and would take this one with them.
        // updateDisplay removes it once a quote has arrived; offline, the timer in showHud does.
        ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
        hud->setMode(ProgressHUD::Indeterminate);
        hud->setDimBackground(true);
    }
}

// Writes what a new quote does not change. Both the first fill and updateDisplay call it, and the
// day count is worked out afresh each time.
void TYPosSumryViewController::showStoredTerms()
{
    const TYPositionEntity p = m_position.value_or(TYPositionEntity());
    TYCellStyle::showFigure(m_costLabel, p.buy_cost(), 2);
    TYCellStyle::showFigure(m_earnPointLabel, p.earnpoint(), 2);
    TYCellStyle::showFigure(m_cutPointLabel, p.cutpoint(), 2);
    m_holdDaysLabel->setText(TYFigureText::count(holdDays(), QStringLiteral(" 天")));
    m_startDateLabel->setText(p.start_time());
    m_endDateLabel->setText(p.end_time());
}

void TYPosSumryViewController::updateDisplay()
{
    // Before the view is loaded there are no labels to write to. Nothing is lost by returning, as
    // the build reads m_position itself.
    if (!isViewLoaded())
        return;
    // A trade since the page was built changes cost, target and stop.
    showStoredTerms();
    // For a closed holding the quote touches only the latest price, which reads as zero while
    // m_security is empty. Profit and rate keep the values written at build time.
    if (!m_isCurrentPosition) {
        TYCellStyle::showFigure(m_markectPriceLabel, m_security ? m_security->markectPrice() : 0.0, 2);
        ProgressHUD::hideAllHUDsForView(view(), true);
        return;
    }
    TYPositionEntity p = m_position.value_or(TYPositionEntity());
    // A missing or zero quote leaves the record's price in force, so the holding is not suddenly
    // valued at nothing. A usable price goes into the local copy for the figures below and into
    // m_position, so that position() and later redraws agree with the screen.
    if (m_security && m_security->markectPrice() > 0) {
        p.setPrice(m_security->markectPrice());
        if (m_position)
            m_position->setPrice(p.price());
    }
    TYCellStyle::showFigure(m_markectPriceLabel, p.price(), 2);
    TYCellStyle::showFigure(m_markectValueLabel, p.price() * p.amount(), 2);
    m_amountLabel->setText(TYFigureText::count(double(p.amount())));
    const double pl = (p.price() - p.buy_cost()) * p.amount() + p.profit();
    TYCellStyle::showFigure(m_profitLabel, pl, 2);
    // Without a cost there is no rate to speak of (a vanished record reads as zeros).
    const double rate = p.total_cost() != 0 ? pl / p.total_cost() * 100 : 0;
    // The rate is a percentage of total_cost: a profit of 1300 on 5000 gives 26.
    TYCellStyle::showFigure(m_palLabel, rate, 2, QStringLiteral("%"));
}

// ---- quote ---------------------------------------------------------------------------------

void TYPosSumryViewController::loadDataSource()
{
    // Without a network no request is sent: old overlays are cleared so that messages do not pile
    // up, the offline text is shown and the pull is ended. This can run inside the header's own
    // trigger callback, so the pull ends 0.01 seconds later, when that callback has returned.
    if (!TessalyWidget::isNetworkStatusNormal()) {
        hideHudForView(view());
        QPointer<TYPosSumryViewController> self(this);
        Clock::callAfter(0.01, this, [self] {
            if (self)
                self->doneLoadingTableViewData();
        });
        showHud();
        return;
    }
    const TYPositionEntity p = m_position.value_or(TYPositionEntity());
    // The answer may come after the page has been closed, so the callbacks hold a QPointer and
    // test it before touching any member.
    QPointer<TYPosSumryViewController> self(this);
    const QString symbol = p.symbol();
    const QString name = p.name();
    TYStockQuoteService::requestQuoteForSymbol(
        symbol, p.security_type() == QLatin1String("FUND") ? 2 : 1, this,
        [self, symbol, name](const TYSecurity& quote) {
            if (!self)
                return;
            // The quote is copied and given the symbol and name the request was made with, so
            // m_security carries the holding's own identity even if the position is replaced
            // meanwhile.
            TYSecurity security = quote;
            security.setSymbol(symbol);
            security.setName(name);
            self->m_security = security;
            // Set before the pull is ended, so that a header asking for the last update at that
            // moment gets the new time. A failed request leaves the old time standing.
            self->m_lastUpdateTime = Clock::now();
            self->doneLoadingTableViewData();
            self->updateDisplay();
        },
        [self](const QString&) {
            // Logged by the service; the figures stay, but the pull is over
            // so that the next one is heard.
            if (self)
                self->doneLoadingTableViewData();
        });
}

void TYPosSumryViewController::reloadTableViewDataSourceAll()
{
    // Raised before the load starts because the answer lowers it again. For a live holding the
    // offline, success and failure paths all end in doneLoadingTableViewData.
    m_reloading = true;
    if (m_isCurrentPosition)
        loadDataSource();
}

void TYPosSumryViewController::doneLoadingTableViewData()
{
    m_reloading = false;
    if (m_refreshHeaderView)
        m_refreshHeaderView->dataSourceDidFinishLoading(m_scrollView);
}

void TYPosSumryViewController::refreshHeaderDidTriggerRefresh(PullRefreshHeader*)
{
    reloadTableViewDataSourceAll();
}

bool TYPosSumryViewController::refreshHeaderDataSourceIsLoading(PullRefreshHeader*)
{
    return m_reloading;
}

// An invalid QDateTime until the first quote has arrived.
QDateTime TYPosSumryViewController::refreshHeaderDataSourceLastUpdated(PullRefreshHeader*)
{
    return m_lastUpdateTime;
}

void TYPosSumryViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    if (scrollView == m_scrollView && m_refreshHeaderView)
        m_refreshHeaderView->scrollViewDidScroll(scrollView);
}

void TYPosSumryViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    if (scrollView == m_scrollView && m_refreshHeaderView)
        m_refreshHeaderView->scrollViewDidEndDragging(scrollView);
}

// ---- share and overlays --------------------------------------------------------------------

void TYPosSumryViewController::handleShareTapped()
{
    Analytics::event(QStringLiteral("shareFromSummaryView"));
    // The screenshot is an argument, so it is taken before the share widget is put up.
    showShareWidgetWithImage(TessalyWidget::uikitScreenshot(), kShareText, view());
}

void TYPosSumryViewController::showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase)
{
    TYShareRoutine::showShareWidgetWithImage(this, image, title, hudBase);
}

void TYPosSumryViewController::showSuccess()
{
    TYShareRoutine::showSuccess(view());
}

void TYPosSumryViewController::showFail()
{
    TYShareRoutine::showFail(view());
}

void TYPosSumryViewController::hideHud(View* v)
{
    TYShareRoutine::hideHud(v);
}

void TYPosSumryViewController::showHud()
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(kOfflineText);
    QPointer<TYPosSumryViewController> self(this);
    Clock::callAfter(2.0, this, [self] {
        if (self)
            self->hideHudForView(self->view());
    });
}

// Clears all the overlays of the given view, whoever added them, so a caller that wants its own
// overlay to stay must add it afterwards.
void TYPosSumryViewController::hideHudForView(View* v)
{
    ProgressHUD::hideAllHUDsForView(v, true);
}
