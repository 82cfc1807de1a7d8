/*
 * Carries a user from an accepted sign-in to the side menu and supplies the overlays and view
 * pieces used on the way. processLogin prepares the menu and sends the synchronisation request;
 * the answer comes back later through handleDataSyncReply, which presents the menu or shows a
 * failure. Subclasses follow along through the hooks completionSyncing, requestFailed and
 * timedHideRemovesAll. Overlays are stacked on the screen's view, and timed hides act on whatever
 * is there when they fire, not on one given overlay.
 */
#include "TYAccountScreen.h"

#include "Analytics.h"
#include "TYAppServices.h"
#include "Clock.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "Log.h"
#include "LocalizedStrings.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "RevealController.h"
#include "Screen.h"
#include "TYConfiguration.h"
#include "TYJsonValue.h"
#include "TYSyncService.h"
#include "TapGestureRecognizer.h"
#include "TessalyWidget.h"
#include "TextField.h"
#include "View.h"

const QString TYAccountScreen::kServiceAccountName = QStringLiteral("tessaly_kefu");
const QString TYAccountScreen::kDataSyncOperation = QStringLiteral("DataSync");
const QString TYAccountScreen::kLoginFailedKey = QStringLiteral("LOGIN_FAILED");
// Looked up by showFailure, so the words the user reads come from the localized strings.
const QString TYAccountScreen::kDataSyncFailedKey = QStringLiteral("DATA_SYNC_FAILED");

TYAccountScreen::TYAccountScreen(const QString& nibName, const QString& pageName, QObject* parent)
    : ViewController(nibName, parent)
    , m_pageName(pageName)
{
}

// The network observer's block holds a bare pointer to this screen; left registered, it would be
// called on a destroyed object.
TYAccountScreen::~TYAccountScreen()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
}

void TYAccountScreen::viewWillAppear(bool)
{
    Analytics::beginLogPageView(m_pageName);
}

void TYAccountScreen::viewWillDisappear(bool)
{
    Analytics::endLogPageView(m_pageName);
}

bool TYAccountScreen::shouldAutorotate() const
{
    return false;
}

int TYAccountScreen::supportedInterfaceOrientations() const
{
    return InterfaceOrientation::MaskPortrait;
}

bool TYAccountScreen::shouldAutorotateToInterfaceOrientation(int) const
{
    return false;
}

// The menu is configured first because handleDataSyncReply presents it when the answer comes.
// Offline, nothing is sent or presented: the user stays on this screen and sees the notice for 2
// s.
void TYAccountScreen::processLogin()
{
    configRevealController();
    if (TessalyWidget::isNetworkStatusNormal()) {
        // The hook runs before the request goes out, so a subclass has changed its state before
        // any reply can arrive.
        completionSyncing(true);
        TYSyncService::sendDataSyncRequestWithDelegate(this);
        return;
    }
    completionSyncing(false);
    showHud();
}

void TYAccountScreen::handleDataSyncReply(const TYHttpService* service, const QString& returnCode)
{
    // The reply is applied together with the request it answers, which is recovered from the
    // service object.
    if (!TYSyncService::applyDataSyncResponse(returnCode, TYSyncService::dataSyncRequestOf(service))) {
        // The token stays stored, so the next start opens the side menu.
        showFailure(kDataSyncFailedKey);
        return;
    }
    NavigationController* nav = navigationController();
    if (nav && revealController())
        nav->presentViewController(revealController(), true);
}

// The old overlay, usually a spinner, has to go before the message is added; the other way round,
// the hide would take away the message itself.
void TYAccountScreen::showFailure(const QString& key)
{
    requestFailed();
    ProgressHUD::hideHUDForView(view(), true);
    addOverlay(ProgressHUD::Text, LocalizedStrings::localizedString(key), true);
    hideOverlaysAfter(1.0, true);
}

void TYAccountScreen::storeProfile(const QJsonValue& reply)
{
    QString nickName = TYJsonValue::member<QString>(reply, u"displayName");
    // The fallback depends on null, not on empty: a displayName that reads as an empty but
    // non-null text is kept.
    if (nickName.isNull())
        nickName = TYJsonValue::member<QString>(reply, u"userName");
    TYConfiguration::setUserNickName(nickName);
    // An id that cannot be read exactly is not stored: a rounded one would
    // be another user's, and the chat would take their messages for ours.
    const std::optional<qint64> userId = TYJsonValue::wholeMember(reply, u"userId");
    if (!userId)
        tyLog(QStringLiteral("sign-in: the user id is not a whole number in range; none stored"));
    // Zero stands for no id, and writing it also replaces the id of an earlier sign-in. A userId
    // of 1001 is stored as 1001, while 12.5 is logged and stored as 0.
    TYConfiguration::setUserId(userId.value_or(0));
}

QString TYAccountScreen::signInToken(const QJsonValue& reply)
{
    // The token is a credential and only ever issued as a text: a number in
    // its place is not read as one.
    const QJsonValue token = reply[QStringLiteral("tessalytoken")];
    // Indexing a value that is not an object gives an undefined one, so a malformed reply ends in
    // the empty string just as a numeric token does.
    return token.isString() ? token.toString() : QString();
}

ProgressHUD* TYAccountScreen::addOverlay(int mode, const QString& text, bool dimmed)
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(mode);
    hud->setLabelText(text);
    hud->setDimBackground(dimmed);
    return hud;
}

// Reuses the overlay already showing, so successive steps of a request change one spinner's text
// instead of stacking spinners that would each need a hide.
void TYAccountScreen::showSpinner(const QString& text, bool dimmed)
{
    ProgressHUD* hud = ProgressHUD::HUDForView(view());
    if (!hud)
        hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Indeterminate);
    hud->setLabelText(text);
    hud->setDimBackground(dimmed);
}

void TYAccountScreen::showToast(const QString& text, int mode, bool alwaysShow)
{
    addOverlay(mode, text, true);
    // With alwaysShow no timer is started, and the overlay stays until some other call hides it.
    if (!alwaysShow)
        hideOverlaysAfter(1.0, timedHideRemovesAll());
}

void TYAccountScreen::showHud()
{
    addOverlay(ProgressHUD::Text, QStringLiteral("网络连接已断开"), false);
    hideOverlaysAfter(2.0, true);
}

void TYAccountScreen::hideOverlaysAfter(double seconds, bool all)
{
    QPointer<TYAccountScreen> self(this);
    Clock::callAfter(seconds, this, [self, all] {
        if (!self)
            return;
        if (all)
            ProgressHUD::hideAllHUDsForView(self->view(), true);
        else
            ProgressHUD::hideHUDForView(self->view(), true);
    });
}

// Works on overlays only and does not call requestFailed(); a subclass that must also reset its
// request state overrides it.
void TYAccountScreen::handleNetWorkStatusNotification(const Notification&)
{
    ProgressHUD::hideAllHUDsForView(view(), true);
    showHud();
}

void TYAccountScreen::resignFields()
{
    // A subclass may list fields that do not exist yet; null entries are skipped.
    for (TextField* field : inputFields())
        if (field)
            field->resignFirstResponder();
}

void TYAccountScreen::handleSingleFingerEvent()
{
    resignFields();
}

Label* TYAccountScreen::fieldCaption(const QString& text, double width)
{
    auto* label = new Label(QRectF(0, 0, width, 35));
    label->setText(text);
    label->setFont(Label::systemFont(19));
    label->setTextColor(Color::rgb(128, 128, 128));
    label->setTextAlignment(Qt::AlignHCenter);
    label->setBackgroundColor(Color::clear());
    return label;
}

// The box is drawn by the background image, hence no border style. The left view is always shown
// but not set here: the caller supplies it, for instance a fieldCaption.
TextField* TYAccountScreen::inputField(const QRectF& frame, const QString& placeholder)
{
    auto* field = new TextField(frame);
    field->setBackground(Images::named(QStringLiteral("input_box.png")));
    field->setBorderStyle(TextField::BorderStyleNone);
    field->setTextColor(Qt::black);
    field->setFont(Label::systemFont(18));
    field->setAdjustsFontSizeToFitWidth(true);
    field->setTextAlignment(Qt::AlignLeft);
    field->setClearButtonMode(TextField::ViewModeWhileEditing);
    field->setPlaceholder(placeholder);
    field->setLeftViewMode(TextField::ViewModeAlways);
    return field;
}

double TYAccountScreen::bottom(const View* v)
{
    return v->frame().y() + v->frame().height();
}

ImageView* TYAccountScreen::addInfoBoard(View* root, double x0, double y)
{
    const double W = Screen::bounds().width();
    const Image background = Images::named(QStringLiteral("background.png"));
    // The board is half the image's size, so a 600 by 200 image gives a board of 300 by 100.
    auto* board = new ImageView(QRectF(QPointF(x0, y), background.size() / 2));
    board->setObjectName(QStringLiteral("infoBoard"));
    board->setImage(background);
    root->addSubview(board);

    // This frame is in the board's coordinates, since the label is its child. The width comes from
    // the screen: 320 with x0 = 10 gives 300.
    auto* info = new Label(QRectF(10, -5, W - 2 * x0, 100));
    info->setObjectName(QStringLiteral("infoLabel"));
    // The text has five lines of its own, which leaves two for wrapping on a narrow screen.
    info->setNumberOfLines(7);
    info->setTextAlignment(Qt::AlignLeft);
    info->setFont(Label::systemFont(14));
    info->setTextColor(Color::lightText());
    info->setShadowColor(Color::lightTextShadow());
    info->setShadowOffset(QPointF(0, 1));
    info->setBackgroundColor(Color::clear());
    info->setText(QStringLiteral("注册登陆后您可以：\n免费接收30条策略组合挂单信息;\n享受持仓和自选股同步功能;\n"
                                 "已有Velto账号的用户，可以直接登陆;\n没有的用户可以立即注册。"));
    board->addSubview(info);
    return board;
}

Label* TYAccountScreen::addServiceLabel(View* root, double y)
{
    const double W = Screen::bounds().width();
    const QRectF frame(30, y, W - 60, 20);
    const Image plateImage = Images::named(QStringLiteral("bg_service_line.png"));
    // Centres the plate on the label's frame whatever the image's size: W = 320 and y = 400 put
    // the centre at (160, 410), so a 280 by 30 plate starts at (20, 395). It is added before the
    // label so that the text lies on top.
    auto* plate = new ImageView(QRectF(QPointF(frame.center().x() - plateImage.size().width() / 2,
                                               frame.center().y() - plateImage.size().height() / 2),
                                       plateImage.size()));
    plate->setObjectName(QStringLiteral("servicePlate"));
    plate->setImage(plateImage);
    plate->setUserInteractionEnabled(false);
    root->addSubview(plate);

    auto* service = new Label(frame);
    service->setObjectName(QStringLiteral("serviceLabel"));
    service->setTextAlignment(Qt::AlignHCenter);
    service->setFont(Label::systemFont(16));
    service->setTextColor(Color::rgb(29, 29, 27));
    service->setShadowColor(Color::rgb(103, 103, 103));
    service->setShadowOffset(QPointF(0, 1));
    service->setBackgroundColor(Color::clear());
    service->setText(QStringLiteral("客服微信号：") + kServiceAccountName);
    root->addSubview(service);
    return service;
}

// To be called once per screen: a second call would register a second observer, and each loss of
// the network would then show the notice twice.
void TYAccountScreen::installTapAndNetworkObserver(View* root)
{
    m_gesture = new TapGestureRecognizer();
    m_gesture->setNumberOfTapsRequired(1);
    m_gesture->addTarget(this, [this](GestureRecognizer* g) {
        if (g->state() == GestureRecognizer::Recognized)
            handleSingleFingerEvent();
    });
    root->addGestureRecognizer(m_gesture);

    NotificationCenter::defaultCenter()->addObserver(this, TYAppServices::kNetworkConnectivityWasLostNotification, nullptr,
                                                     [this](const Notification& n) { handleNetWorkStatusNotification(n); });
}
