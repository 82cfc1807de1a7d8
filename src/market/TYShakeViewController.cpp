/*
 * Polls the accelerometer on a repeating timer while the screen is shown and turns a strong
 * reading into one run of a fixed sequence: shakeStart, a pause, stopShakingAnim, getRandomStock,
 * shakeEnd. The m_isShaking flag locks out further shakes until the run ends in a pick, a failure
 * or the offline message. setShakeState decides what the prompt and the spinner show, while
 * initStockView brings in the card. The sensor, its timer and the sound player are made on demand
 * and deleted when the screen disappears.
 */
#include "TYShakeViewController.h"

#include "ActivityIndicator.h"
#include "Analytics.h"
#include "AudioPlayer.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "HttpRequestOperation.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "MotionManager.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYStockDetailViewController.h"
#include "TYShareRoutine.h"
#include "TYCellStyle.h"
#include "TYStockQuoteService.h"
#include "TYWatchlistService.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"

#include <QUrl>

const QString TYShakeViewController::kPageName = QStringLiteral("摇一摇界面");
const QString TYShakeViewController::kShareText = QStringLiteral("#Kestova#一不小心就摇出了一支大牛股哟!@Kestova");

namespace {
const QString kPrompt = QStringLiteral("摇一摇，摇出大牛股");
const QString kSearching = QStringLiteral("正在为您筛选大牛股");
const QString kOfflineText = QStringLiteral("网络连接已断开");
// The order is that of playSound's argument, whose range check of 0 to 2 has to grow along with
// this table.
const char* const kSounds[] = {"shake_sound_male", "shake_match", "shake_nomatch"};

// The label comes back without a parent; the caller places it on the card with addSubview.
Label* cardLabel(const QRectF& frame, double fontSize, const QColor& colour, Qt::Alignment alignment)
{
    auto* label = new Label(frame);
    label->setFont(Label::systemFont(fontSize));
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setShadowColor(Color::lightTextShadow());
    label->setShadowOffset(QPointF(0, 1));
    label->setBackgroundColor(Color::clear());
    return label;
}
} // namespace

TYShakeViewController::TYShakeViewController(const QString& nibName, QObject* parent)
    : TYSideMenuScreen(nibName, parent)
{
    TessalyWidget::configLeftBarButtonItem(this);
    setTitle(LocalizedStrings::localizedString(QStringLiteral("shake title")));
}

// Both calls do nothing if viewDidDisappear has already run, since the pointers are null by then.
TYShakeViewController::~TYShakeViewController()
{
    releaseSound();
    stopSensor();
}

// ---- views ---------------------------------------------------------------------------------

void TYShakeViewController::viewDidLoad()
{
    m_isShaking = false;
    TessalyWidget::configBaseViewBackgroundColor(this);
    initView();
}

void TYShakeViewController::initView()
{
    View* root = view();
    const Image step1 = Images::named(QStringLiteral("shake_step1.png"));
    const QSizeF size = step1.size();
    // Centred on x 160: a picture 100 wide would start at 160 - 50 = 110.
    m_imgShake = new ImageView(QRectF(kCenterX - size.width() / 2, 82, size.width(), size.height()));
    m_imgShake->setImage(step1);
    m_imgShake->setContentMode(ImageView::Center);
    m_imgShake->setAnimationImages({step1, Images::named(QStringLiteral("shake_step2.png"))});
    m_imgShake->setAnimationDuration(0.3);
    m_imgShake->setAnimationRepeatCount(0);
    root->addSubview(m_imgShake);

    m_activityLoading = new ActivityIndicator(ActivityIndicator::White);
    m_activityLoading->setHidesWhenStopped(true);
    m_activityLoading->setCenter(QPointF(30, 305));
    root->addSubview(m_activityLoading);

    m_labelSummary = new Label(QRectF(0, kPromptY, 320, 30));
    m_labelSummary->setText(kPrompt);
    m_labelSummary->setFont(Label::systemFont(24));
    m_labelSummary->setTextColor(QColor(Qt::white));
    m_labelSummary->setTextAlignment(Qt::AlignHCenter);
    m_labelSummary->setShadowColor(Color::lightTextShadow());
    m_labelSummary->setShadowOffset(QPointF(0, 1));
    m_labelSummary->setBackgroundColor(Color::clear());
    root->addSubview(m_labelSummary);

    configShareButton();
}

void TYShakeViewController::configShareButton()
{
    const Image icon = Images::named(QStringLiteral("icon_share.png"));
    const QSizeF size = icon.size();
    // Keeps 20 free at the right edge: in a view 320 wide, an icon 30 wide starts at 320 - 20 - 30
    // = 270.
    auto* button = new Button(QRectF(view()->frame().width() - 20 - size.width(), 20, size.width(), size.height()));
    button->setImage(icon, Control::Normal);
    button->setShowsTouchWhenHighlighted(true);
    button->addTarget(this, [this] { handleShareButtonTapped(); }, Control::TouchUpInside);
    view()->addSubview(button);
    m_shareButton = button;
}

// The size is taken from the card itself, so without a card the rectangle is empty. The callers
// therefore test m_btnShakeBg first.
QRectF TYShakeViewController::parkedCardFrame() const
{
    const QSizeF size = m_btnShakeBg ? m_btnShakeBg->frame().size() : QSizeF();
    return QRectF(kCenterX - size.width() / 2, Screen::kHeight, size.width(), size.height());
}

// The first pick builds the card; later picks reuse it and change only its texts before it slides
// in again.
void TYShakeViewController::initStockView(const QString& name, const QString& code, double rate)
{
    // Drops the two leading characters, so "sh600000" is shown as "600000". A code of two
    // characters or fewer gives an empty text.
    const QString shortCode = code.mid(2);
    if (!m_btnShakeBg) {
        const Image card = Images::named(QStringLiteral("btn_shake.png"));
        const QSizeF size = card.size();
        // Starts at the same place that parkedCardFrame returns, so the first slide looks like the
        // later ones.
        auto* button = new Button(QRectF(QPointF(kCenterX - size.width() / 2, Screen::kHeight), size));
        button->setBackgroundImage(card, Control::Normal);
        button->setBackgroundImage(Images::named(QStringLiteral("btn_shake_press.png")), Control::Highlighted);
        button->addTarget(this, [this] { goStockDetialView(); }, Control::TouchUpInside);
        const double h = size.height();
        m_lableStockName = cardLabel(QRectF(10, 3, 80, 30), 20, Color::lightText(), Qt::AlignLeft);
        button->addSubview(m_lableStockName);
        m_lableStockCode = cardLabel(QRectF(10, 24, 80, 30), 14, QColor(128, 128, 128), Qt::AlignLeft);
        button->addSubview(m_lableStockCode);
        const double arrowWidth = Images::named(QStringLiteral("icon_up_big.png")).size().width();
        m_imgArrow = new ImageView(QRectF(110, 0, arrowWidth, h));
        m_imgArrow->setContentMode(ImageView::Center);
        button->addSubview(m_imgArrow);
        m_lableStockRate = cardLabel(QRectF(128, -2, 80, h), 27, Color::lightText(), Qt::AlignHCenter);
        m_lableStockRate->setShowsFigure(true);
        // The arrow points the way the rate reads as drawn: none beside a
        // dash, up beside a rate drawn 0.00% or "0%".
        TYCellStyle::bigArrowFollows(m_imgArrow, m_lableStockRate);
        button->addSubview(m_lableStockRate);
        view()->addSubview(button);
        m_btnShakeBg = button;
    }
    m_lableStockName->setText(name);
    m_lableStockCode->setText(shortCode);
    // The rate comes from the market list: written by the figure rule.
    TYCellStyle::showFigure(m_lableStockRate, rate, 2, QStringLiteral("%"));

    // The animation block holds a guarded pointer and does nothing if the card has been destroyed
    // by the time it runs.
    QPointer<Button> card = m_btnShakeBg;
    // viewWillAppear hides the card, so it has to be made visible again before it slides.
    card->setHidden(false);
    const QSizeF size = card->frame().size();
    View::animate(kCardSlideSeconds, [card, size] {
        if (card)
            card->setFrame(QRectF(QPointF(kCenterX - size.width() / 2, kPromptY), size));
    });
}

// ---- appearance ----------------------------------------------------------------------------

void TYShakeViewController::viewWillAppear(bool)
{
    // Sampling is tied to the screen being shown: it starts here and ends in viewDidDisappear.
    initSensor();
    setShakeState(0);
    // Cleared here too, because setShakeState returns before its own reset as long as the label or
    // the spinner is missing.
    m_isShaking = false;
    if (m_btnShakeBg) {
        // A pick from an earlier visit is not shown again; its card goes back below the screen
        // until the next shake brings it up.
        m_btnShakeBg->setFrame(parkedCardFrame());
        m_btnShakeBg->setHidden(true);
        m_labelSummary->setHidden(false);
    }
    Analytics::beginLogPageView(kPageName);
}

void TYShakeViewController::viewWillDisappear(bool)
{
    Analytics::endLogPageView(kPageName);
}

void TYShakeViewController::viewDidDisappear(bool)
{
    releaseSound();
    stopSensor();
}

// ---- sampling ------------------------------------------------------------------------------

void TYShakeViewController::initSensor()
{
    // A second call is harmless: the manager and the timer are made only when their pointers are
    // null, and a running timer is not restarted.
    if (!m_motionManager)
        m_motionManager = new MotionManager(this);
    if (m_motionManager->isAccelerometerAvailable()) {
        m_motionManager->setAccelerometerUpdateInterval(kSampleSeconds);
        m_motionManager->startAccelerometerUpdates();
    }
    // The timer runs even without an accelerometer; updateDisplay then works on zeros, which never
    // count as a shake.
    if (!m_updateTimer) {
        m_updateTimer = new ClockTimer(this);
        connect(m_updateTimer, &ClockTimer::timeout, this, &TYShakeViewController::updateDisplay);
        m_updateTimer->start(kSampleSeconds, true);
    }
}

void TYShakeViewController::stopSensor()
{
    if (m_updateTimer) {
        m_updateTimer->stop();
        // Deleting the object sets the QPointer to null, which is what initSensor tests before it
        // makes a new timer. The same holds for the manager below.
        delete m_updateTimer.data();
    }
    if (m_motionManager) {
        m_motionManager->stopAccelerometerUpdates();
        delete m_motionManager.data();
    }
}

void TYShakeViewController::updateDisplay()
{
    // Zeros stand for a missing sample and lie inside all the limits below, so no reading means no
    // shake.
    float x = 0;
    float y = 0;
    float z = 0;
    if (m_motionManager && m_motionManager->isAccelerometerAvailable()) {
        if (const std::optional<Acceleration> a = m_motionManager->accelerometerData()) {
            x = float(a->x);
            y = float(a->y);
            z = float(a->z);
        }
        tyLog(QString::asprintf("Accelerometer\n-------\nx:%+.2f\ny: %+.2f\nz: %+.2f", double(x), double(y), double(z)));
    }
    // Phones held upright swing harder sideways than forwards; a drop onto
    // the back (z up) is no shake.
    const bool shaken = x > 2.0f || x < -2.0f || y > 1.3f || y < -1.3f || z < -2.6f;
    // One axis is enough: x 0.4, y -1.5, z -1.0 counts because y is below -1.3. With ten samples a
    // second a single swing can pass the limits several times, and the flag lets only the first
    // one through.
    if (shaken && !m_isShaking)
        shakeStart();
}

// ---- the shake sequence ------------------------------------------------------------------

void TYShakeViewController::shakeStart()
{
    // Tested again although updateDisplay has done so, because the method is public and can be
    // called directly.
    if (m_isShaking)
        return;
    playSound(0);
    setShakeState(1);
    // State 1 leaves this flag alone, so it has to be raised here; state 0 is the one that lowers
    // it.
    m_isShaking = true;
    // The card of the last pick lies at the height of the prompt, which now shows the searching
    // text, so it is moved away at once and without animation.
    if (m_btnShakeBg)
        m_btnShakeBg->setFrame(parkedCardFrame());
    Analytics::event(QStringLiteral("shakeTriggerd"));
    if (m_imgShake)
        m_imgShake->startAnimating();
    // Made and connected once, then reused; connecting again on each shake would run
    // stopShakingAnim several times.
    if (!m_shakeTimer) {
        m_shakeTimer = new ClockTimer(this);
        connect(m_shakeTimer, &ClockTimer::timeout, this, &TYShakeViewController::stopShakingAnim);
    }
    m_shakeTimer->start(kShakeSeconds, false);
}

void TYShakeViewController::stopShakingAnim()
{
    if (m_imgShake)
        m_imgShake->stopAnimating();
    if (m_shakeTimer)
        m_shakeTimer->stop();
    // Offline, m_isShaking stays true while the message is up. hideHudForView clears it a second
    // later through state 0, so shakes in between are ignored.
    if (!checkNet()) {
        showHud();
        playSound(2);
        return;
    }
    getRandomStock();
}

void TYShakeViewController::getRandomStock()
{
    // The reply may come after the screen is gone, so both callbacks test this guarded pointer
    // before they touch anything.
    QPointer<TYShakeViewController> self(this);
    TYStockQuoteService::requestRedStocks(
        this,
        [self](const QList<TYSecurity>& list) {
            if (!self)
                return;
            // Nothing may come back from the list. shakeEnd then treats the reply like a failed
            // request, and m_redSecrurity keeps the earlier pick.
            const std::optional<TYSecurity> pick = TYStockQuoteService::randomSecurityForShake(list);
            if (pick)
                self->m_redSecrurity = pick;
            self->shakeEnd(pick);
        },
        [self](const QString&) {
            if (self)
                self->shakeEnd(std::nullopt);
        });
}

// The single end of an online run, for a pick as well as for none.
void TYShakeViewController::shakeEnd(const std::optional<TYSecurity>& security)
{
    if (security) {
        // State 2 hides the prompt before the card slides up to the same height, otherwise the two
        // would overlap.
        setShakeState(2);
        initStockView(security->name(), security->symbol(), security->floatRate());
        playSound(1);
    } else {
        playSound(2);
        setShakeState(0);
    }
    // Needed after a pick, since state 2 does not lower the flag; without it no second shake would
    // be accepted.
    m_isShaking = false;
}

void TYShakeViewController::setShakeState(int state)
{
    if (state < 0 || state > 2)
        return;
    // Recorded before the views are tested, so shakeState() is right even while there is nothing
    // to update.
    m_shakeState = state;
    if (!m_labelSummary || !m_activityLoading)
        return;
    switch (state) {
    case 0:
        m_labelSummary->setHidden(false);
        m_labelSummary->setText(kPrompt);
        m_activityLoading->stopAnimating();
        // Going idle also opens the way for the next shake; the offline path relies on this.
        m_isShaking = false;
        break;
    case 1:
        m_labelSummary->setHidden(false);
        m_labelSummary->setText(kSearching);
        m_activityLoading->startAnimating();
        break;
    case 2:
        m_labelSummary->setHidden(true);
        m_activityLoading->stopAnimating();
        break;
    }
}

// ---- sounds --------------------------------------------------------------------------------

void TYShakeViewController::playSound(int which)
{
    // The running sound is cut off first, so two never overlap. An index outside 0 to 2 therefore
    // just silences the player.
    releaseSound();
    if (which < 0 || which > 2)
        return;
    m_player = AudioPlayer::playerForBundledSound(QString::fromLatin1(kSounds[which]), QStringLiteral("mp3"), this);
    m_player->prepareToPlay();
    m_player->play();
}

void TYShakeViewController::releaseSound()
{
    if (!m_player)
        return;
    m_player->stop();
    // The delete leaves m_player null, which makes a second release return at the test above.
    delete m_player.data();
}

// ---- network -------------------------------------------------------------------------------

bool TYShakeViewController::checkNet() const
{
    // Reads a stored status and opens no connection itself: 0 is taken as offline, any other
    // number as online.
    return UserDefaults::integerValue(TessalyWidget::kNetworkStatusKey) != 0;
}

void TYShakeViewController::showHud()
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(kOfflineText);
    QPointer<TYShakeViewController> self(this);
    // The screen may be closed within that second, hence the guarded pointer in the block.
    Clock::callAfter(1.0, this, [self] {
        if (self)
            self->hideHudForView(self->view());
    });
}

void TYShakeViewController::hideHudForView(View* view)
{
    ProgressHUD::hideHUDForView(view, true);
    // More than clean-up of the display: this ends the offline run and lets the next shake in.
    setShakeState(0);
}

// ---- the pick's detail ---------------------------------------------------------------------

void TYShakeViewController::goStockDetialView()
{
    // Empty until the first successful pick. getRandomStock stores the pick before the card
    // appears, so a tap on the card finds it set.
    if (!m_redSecrurity)
        return;
    Analytics::event(QStringLiteral("addWatchlistFromShakeView"));
    auto* detail = new TYStockDetailViewController(QStringLiteral("TYStockDetailViewController"));
    detail->setStockSymbol(m_redSecrurity->symbol());
    detail->setStockName(m_redSecrurity->name());
    detail->setSecurityType(1);
    // The detail screen builds its remove button for status 2 and its add button for status 3, so
    // the choice depends on whether the pick is already in the watchlist.
    detail->setStockStatus(TYWatchlistService::isSecurityAlreadyInWatchlist(m_redSecrurity->symbol(), 1) ? 2 : 3);
    // Without a navigation controller nobody takes over the new screen, so it is deleted here
    // rather than leaked.
    if (NavigationController* nav = navigationController())
        nav->pushViewController(detail, true);
    else
        delete detail;
}

// ---- sharing -------------------------------------------------------------------------------

void TYShakeViewController::handleShareButtonTapped()
{
    Analytics::event(QStringLiteral("shareFromShakeView"));
    // The screenshot is an argument, so it is taken before the share widget opens and does not
    // show it.
    showShareWidgetWithImage(TessalyWidget::uikitScreenshot(), kShareText, view());
}

void TYShakeViewController::showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase)
{
    TYShareRoutine::showShareWidgetWithImage(this, image, title, hudBase);
}

void TYShakeViewController::showSuccess()
{
    TYShareRoutine::showSuccess(view());
}

void TYShakeViewController::showFail()
{
    TYShareRoutine::showFail(view());
}

void TYShakeViewController::hideHud(View* view)
{
    TYShareRoutine::hideHud(view);
}

// ---- kept for later ------------------------------------------------------------------------

void TYShakeViewController::handleShakeTriggered()
{
    Analytics::event(QStringLiteral("shakeTriggerd"));
    auto* operation = new HttpRequestOperation(QUrl(TYStockQuoteService::marketListUrlString()), this);
    // Neither block captures the screen, and the logged reply is cut to its first 200 characters.
    operation->setCompletionBlock(
        [](HttpRequestOperation*, const QString& text) { tyLog(QStringLiteral("market list: %1").arg(text.left(200))); },
        [](HttpRequestOperation*, const QString& error) { tyLog(QStringLiteral("error msg: %1").arg(error)); });
    operation->start();
}

double TYShakeViewController::getCurrentTime() const
{
    // The division keeps the milliseconds as a fraction: 1500 gives 1.5.
    return double(Clock::now().toMSecsSinceEpoch()) / 1000.0;
}
