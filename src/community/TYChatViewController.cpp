#include "TYChatViewController.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "FirstResponder.h"
#include "GrowingTextInput.h"
#include "Images.h"
#include "InterfaceOrientation.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "NavigationItem.h"
#include "Notification.h"
#include "NotificationCenter.h"
#include "PlaceholderTextView.h"
#include "PrintObject.h"
#include "ProgressHUD.h"
#include "Screen.h"
#include "TYChatBubbleCell.h"
#include "TYChatMessageSender.h"
#include "TYChatService.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYStaticTextView.h"
#include "TYSyncService.h"
#include "TableView.h"
#include "TapGestureRecognizer.h"
#include "TessalyWidget.h"
#include "View.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {
const QString kQueryOperation = QStringLiteral("MobileQueryMessage");
const QString kPageName = QStringLiteral("客服聊天界面");
const QString kCellIdentifier = QStringLiteral("msg cell");
const QString kTimeStyle = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr double kMeasureWidth = 200;
constexpr double kMeasureHeight = 30;

// A text as it stands between the quotes of a JSON string: a stored time
// with a quote or a backslash must not break every later poll.
QString jsonStringContent(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // ["..."]
    return QString::fromUtf8(json.mid(2, json.size() - 4));
}
} // namespace

TYChatViewController::TYChatViewController(const QString& nibName, QObject* parent)
    : ViewController(nibName, parent)
{
    setTitle(QStringLiteral("客服"));
    const Image normal = Images::named(QStringLiteral("bg_btn_nav.png"));
    auto* close = new Button(QRectF(QPointF(0, 0), normal.size()));
    close->setTitle(QStringLiteral("关闭"), Control::Normal);
    close->setBackgroundImage(normal, Control::Normal);
    close->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    close->addTarget(this, [this] { handleLeftButtonTapped(); }, Control::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(close));
}

TYChatViewController::~TYChatViewController()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
    TYChatMessageSender::releaseAll(this);
}

int TYChatViewController::supportedInterfaceOrientations() const
{
    return InterfaceOrientation::MaskPortrait;
}

TableView* TYChatViewController::tableView() const
{
    return m_tableView;
}

View* TYChatViewController::footerView() const
{
    return m_footerView;
}

GrowingTextInput* TYChatViewController::msgTextView() const
{
    return m_msgTextView;
}

Button* TYChatViewController::sendButton() const
{
    return m_sendButton;
}

bool TYChatViewController::isPollOut() const
{
    return !m_service.isNull();
}

bool TYChatViewController::isPolling() const
{
    return m_timer && m_timer->isActive();
}

void TYChatViewController::viewDidLoad()
{
    configSubViews();
    loadDataSource();
}

void TYChatViewController::configSubViews()
{
    View* root = view();
    TessalyWidget::configBaseViewBackgroundColor(this);
    // Laid out as the screen below the navigation bar; the container resizes it.
    const double W = Screen::kWidth;
    const double H = Screen::kHeight - Screen::kStatusBarHeight - Screen::kNavigationBarHeight;
    root->setFrame(QRectF(root->frame().topLeft(), QSizeF(W, H)));

    const QSizeF box = Images::named(QStringLiteral("msg_input_box.png")).size();
    auto* input = new GrowingTextInput(QRectF(0, 5, box.width() + 45, box.height()));
    input->setTextAlignment(Qt::AlignLeft);
    input->setTextColor(Qt::white);
    input->setFont(Label::systemFont(16));
    input->setPlaceholder(QStringLiteral("输入信息"));
    input->setReturnKeyType(GrowingTextInput::ReturnSend);
    input->setMinNumberOfLines(1);
    input->setMaxNumberOfLines(4);
    input->setContentInset(5, 5);
    input->internalTextView()->setBackgroundColor(QColor(64, 64, 64));
    input->setDelegate(this);
    m_msgTextView = input;

    const double footerH = input->frame().height() + 10;
    auto* footer = new View(QRectF(0, H - footerH, W, footerH));
    footer->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("master_menu_background.png"))));
    footer->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
    footer->addSubview(input);
    m_footerView = footer;

    auto* send = new Button(QRectF(input->frame().x() + input->frame().width() + 5, 7, 60, 30));
    send->setTitle(QStringLiteral("发送"), Control::Normal);
    send->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav.png")), Control::Normal);
    send->setBackgroundImage(Images::named(QStringLiteral("bg_btn_nav_press.png")), Control::Highlighted);
    send->setAutoresizingMask(View::FlexibleTopMargin);
    send->addTarget(this, [this] { handleSendButtonTapped(); }, Control::TouchUpInside);
    footer->addSubview(send);
    m_sendButton = send;

    auto* table = new TableView(QRectF(0, 0, W, H - footerH));
    table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    table->setBackgroundColor(Color::clear());
    table->setSeparatorStyle(TableView::SeparatorStyleNone);
    table->setDataSource(this);
    table->setDelegate(this);
    m_tableView = table;

    root->addSubview(table);
    root->addSubview(footer);

    // Row heights are measured by one view that is never shown.
    m_tempTextView = new TYStaticTextView(QRectF(0, 0, kMeasureWidth, kMeasureHeight), root);
    m_tempTextView->setScrollEnabled(false);
    m_tempTextView->setEditable(false);
    m_tempTextView->setDataDetectorTypes(TextView::DetectPhoneNumbers | TextView::DetectLinks);
    m_tempTextView->setFont(Label::systemFont(16));
    m_tempTextView->setHidden(true);

    NotificationCenter::defaultCenter()->addObserver(
        this, FirstResponder::kWillChangeFrameNotification, nullptr,
        [this](const Notification& n) { handleKeyBoardFrameWillChangeNotification(n); });
    // A view torn down with the keyboard up takes the keyboard with it; the
    // view is half gone by then and must not follow.
    connect(root, &QObject::destroyed, this, [this] {
        NotificationCenter::defaultCenter()->removeObserver(this, FirstResponder::kWillChangeFrameNotification);
    });
}

void TYChatViewController::loadDataSource()
{
    m_userId = TYConfiguration::userId();
    m_userNickName = TYConfiguration::userNickName();
    TYChatService::userClearMsgReadStatus(m_userId, m_targetId);
    m_maxSendTimeString = TYChatService::userMaxMessageSendTime(m_userId);
    QList<Message> rows;
    for (const TYChatMessage& m : TYChatService::userMessages(m_userId, m_targetId))
        rows.append(Message::create(m));
    // What an earlier opening sent and the server has not taken yet is
    // listed too: still on its way, with its spinner, or refused after that
    // chat had closed, with its resend. This screen now hears their replies.
    QPointer<TYChatViewController> self(this);
    const QList<Message> left = TYChatMessageSender::adoptLeftMessages(this, m_userId, m_targetId, [self](const Message& m) {
        if (self)
            TYChatBubbleCell::showSendStateInTable(self->tableView(), m);
    });
    if (!left.isEmpty()) {
        rows += left;
        // In place by send time, as the stored rows are ordered.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Message& a, const Message& b) { return a->sendTimeString() < b->sendTimeString(); });
    }
    m_dataSourceArray = rows;
    if (m_tableView) {
        m_tableView->reloadData();
        scrollToBottomForTableView(m_tableView);
    }
}

void TYChatViewController::viewWillAppear(bool)
{
    Analytics::beginLogPageView(kPageName);
    TessalyWidget::setChatViewActiveStatus(true);
    scrollToBottomForTableView(m_tableView);
}

void TYChatViewController::viewDidAppear(bool)
{
    startTimer();
}

void TYChatViewController::viewWillDisappear(bool)
{
    stopTimer();
    // A poll still on its way is dropped with the screen; a send is not, so
    // that what the server accepts is stored, and what it refuses is offered
    // again at the next opening.
    if (m_service)
        m_service->setDelegate(nullptr);
    m_service = nullptr;
    TYChatMessageSender::releaseAll(this);
    Analytics::endLogPageView(kPageName);
    TessalyWidget::setChatViewActiveStatus(false);
}

void TYChatViewController::startTimer()
{
    tyLog(QStringLiteral("START QUERY MSG TIMER"));
    if (m_timer)
        return;
    auto* timer = new ClockTimer(this);
    connect(timer, &ClockTimer::timeout, this, [this] { queryMessages(); });
    timer->start(kPollInterval, true);
    m_timer = timer;
}

void TYChatViewController::stopTimer()
{
    tyLog(QStringLiteral("STOP QUERY MSG TIMER"));
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

void TYChatViewController::queryMessages()
{
    tyLog(QStringLiteral("QUERY MSG"));
    if (!TessalyWidget::isNetworkStatusNormal()) {
        showHud();
        return;
    }
    // Two polls from the same time would bring the same messages twice.
    if (m_service)
        return;
    const QString p1 = QStringLiteral(R"({"userId":"%1","clientType":"%2","maxTime":"%3"})")
                           .arg(QString::number(m_userId), QStringLiteral("0"), jsonStringContent(m_maxSendTimeString));
    auto* service = new TYHttpService(this);
    service->setDelegate(this);
    m_service = service;
    service->sendRequest(kTYServiceURL(), kQueryOperation, p1, TYConfiguration::getToken(), 10.0);
}

void TYChatViewController::serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                                               const QString& operation, bool success)
{
    if (operation != kQueryOperation)
        return;
    if (service == m_service)
        m_service = nullptr;
    if (success)
        handlePollReply(returnCode);
    else
        showFailure(returnCode);
}

void TYChatViewController::handlePollReply(const QString& returnCode)
{
    const QJsonValue payload = TYSyncService::parseResponseString(returnCode);
    const QJsonValue list = payload.isObject() ? payload.toObject().value(QStringLiteral("customerService")) : QJsonValue();
    if (!list.isArray() || list.toArray().isEmpty())
        return;
    QList<Message> fresh;
    QList<TYChatMessage> toStore;
    for (TYChatMessage m : TYSyncService::parseChatSyncResponse(list)) {
        // The user's own messages come back too, and so may other partners'.
        if (m.targetId() != m_targetId || m.senderId() == m_userId)
            continue;
        m.setType(m_chatType);
        m.setTargetId(m_userId);
        m_maxSendTimeString = m.sendTimeString().isNull() ? QStringLiteral("") : m.sendTimeString();
        toStore.append(m);
        fresh.append(Message::create(m));
    }
    TYChatService::addMessages(toStore);
    if (fresh.isEmpty())
        return;
    const int first = int(m_dataSourceArray.size());
    m_dataSourceArray = m_dataSourceArray + fresh;
    QList<IndexPath> paths;
    for (int i = 0; i < fresh.size(); ++i) {
        tyLog(QStringLiteral("NEW ITEM:%1").arg(QString::fromUtf8(PrintObject::getJSON(*fresh[i], 0))));
        paths.append(IndexPath::indexPathForRow(first + i, 0));
    }
    if (!m_tableView)
        return;
    m_tableView->beginUpdates();
    m_tableView->insertRowsAtIndexPaths(paths, TableView::RowAnimationMiddle);
    m_tableView->endUpdates();
    scrollToBottomForTableView(m_tableView);
}

void TYChatViewController::showFailure(const QString& returnCode)
{
    View* v = view();
    ProgressHUD::hideAllHUDsForView(v, true);
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(v, true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(!returnCode.isEmpty() && LocalizedStrings::contains(returnCode)
                          ? LocalizedStrings::localizedString(returnCode)
                          : QStringLiteral(""));
    QPointer<ProgressHUD> shown(hud);
    Clock::callAfter(1.0, this, [shown] {
        if (shown)
            shown->hide(true);
    });
}

void TYChatViewController::showHud()
{
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(QStringLiteral("网络连接已断开"));
    Clock::callAfter(1.0, this, [this] { hideHudForView(view()); });
}

void TYChatViewController::hideHudForView(View* v)
{
    ProgressHUD::hideAllHUDsForView(v, true);
}

void TYChatViewController::handleSendButtonTapped()
{
    tyLog(QStringLiteral("SEND BUTTON TAPPED"));
    Analytics::event(QStringLiteral("TY_EVENT_TAP_SEND"));
    if (!m_msgTextView || m_msgTextView->text().trimmed().isEmpty())
        return;
    sendMessage();
}

void TYChatViewController::sendMessage()
{
    if (!TessalyWidget::isNetworkStatusNormal()) {
        showHud();
        return;
    }
    auto m = Message::create();
    m->setIsOwner(true);
    m->setSendTimeString(TessalyWidget::stringFromDate(Clock::now(), kTimeStyle));
    m->setContent(m_msgTextView->text());
    m->setSenderId(m_userId);
    m->setSenderName(m_userNickName);
    m->setUserId(m_userId);
    m->setTargetId(m_targetId);
    m->setType(m_chatType);
    m->setReadStatus(true);
    m->setIsSending(true);
    m->setCreateTimeString(m->sendTimeString());
    m->setModifiedTimeString(m->sendTimeString());

    m_msgTextView->setText(QStringLiteral(""));

    m_dataSourceArray = m_dataSourceArray + QList<Message>{m};
    m_tableView->beginUpdates();
    m_tableView->insertRowsAtIndexPaths({IndexPath::indexPathForRow(int(m_dataSourceArray.size()) - 1, 0)},
                                        TableView::RowAnimationBottom);
    m_tableView->endUpdates();
    scrollToBottomForTableView(m_tableView);
}

void TYChatViewController::handleLeftButtonTapped()
{
    dismissViewController(true);
    if (m_msgTextView)
        m_msgTextView->setDelegate(nullptr);
    stopTimer();
}

void TYChatViewController::scrollToBottomForTableView(TableView* table)
{
    if (!table || m_dataSourceArray.isEmpty())
        return;
    table->layoutIfNeeded();
    if (table->contentSize().height() > table->frame().height())
        table->scrollToRowAtIndexPath(IndexPath::indexPathForRow(int(m_dataSourceArray.size()) - 1, 0),
                                      TableView::ScrollPositionBottom, true);
}

void TYChatViewController::handleKeyBoardFrameWillChangeNotification(const Notification& notification)
{
    const QVariantMap info = notification.userInfo();
    const double duration = info.value(FirstResponder::kAnimationDurationKey).toDouble();
    const QRectF end = info.value(FirstResponder::kFrameEndKey).toRectF();
    QPointer<View> v(view());
    const QRectF f = v->frame();
    const double height = end.y() - Screen::kStatusBarHeight - Screen::kNavigationBarHeight;
    View::animate(
        duration, [v, f, height] {
            if (v)
                v->setFrame(QRectF(f.topLeft(), QSizeF(f.width(), height)));
        },
        [this, v](bool) {
            if (v)
                scrollToBottomForTableView(m_tableView);
        });
}

void TYChatViewController::handleTap()
{
    resignInput();
}

void TYChatViewController::resignInput()
{
    if (m_msgTextView && m_msgTextView->isFirstResponder())
        m_msgTextView->resignFirstResponder();
}

QString TYChatViewController::displayStringForRow(const QString& sendTime, const QString& previousSendTime, int row,
                                                  const QString& current)
{
    if (row == 0)
        return sendTime.size() >= 17 ? sendTime.left(16) : current;
    const QDateTime previous = TessalyWidget::dateFromString(previousSendTime, kTimeStyle);
    const QDateTime now = TessalyWidget::dateFromString(sendTime, kTimeStyle);
    const qint64 d = previous.isValid() && now.isValid() ? previous.secsTo(now) : 0;
    if (d <= 600)
        return QStringLiteral("");
    if (sendTime.size() < 17)
        return current;
    return d <= 86400 ? sendTime.mid(5, 11) : sendTime.left(16);
}

void TYChatViewController::updateDisplayString(int row)
{
    if (row < 0 || row >= m_dataSourceArray.size())
        return;
    const Message& m = m_dataSourceArray[row];
    const QString previous = row > 0 ? m_dataSourceArray[row - 1]->sendTimeString() : QString();
    m->setDisplayString(displayStringForRow(m->sendTimeString(), previous, row, m->displayString()));
}

int TYChatViewController::numberOfRowsInSection(TableView*, int)
{
    return int(m_dataSourceArray.size());
}

TableViewCell* TYChatViewController::cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<TYChatBubbleCell*>(tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = new TYChatBubbleCell(TableViewCell::StyleDefault, kCellIdentifier);
        cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
        // A new cell is not in the table yet when it sends its first message.
        cell->setSendOwner(this);
        cell->setBackgroundColor(Color::clear());
    }
    updateDisplayString(indexPath.row);
    cell->setMessage(m_dataSourceArray.value(indexPath.row));
    return cell;
}

double TYChatViewController::heightForRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_dataSourceArray.size())
        return 70;
    updateDisplayString(indexPath.row);
    const Message& m = m_dataSourceArray[indexPath.row];
    m_tempTextView->setText(m->content());
    const double t = m_tempTextView->sizeThatFits(QSizeF(kMeasureWidth, kMeasureHeight)).height();
    double h = t + 15 + 40;
    if (m->displayString().isEmpty())
        h -= 25;
    return std::max(70.0, h);
}

void TYChatViewController::textInputDidBeginEditing(GrowingTextInput*)
{
    if (!m_tap) {
        auto* tap = new TapGestureRecognizer();
        tap->addTarget(this, [this](GestureRecognizer* r) {
            if (r->state() == GestureRecognizer::Recognized)
                handleTap();
        });
        m_tap = tap;
    }
    if (m_tableView)
        m_tableView->addGestureRecognizer(m_tap);
}

void TYChatViewController::textInputDidEndEditing(GrowingTextInput*)
{
    if (m_tableView && m_tap)
        m_tableView->removeGestureRecognizer(m_tap);
}

bool TYChatViewController::textInputShouldReturn(GrowingTextInput*)
{
    handleSendButtonTapped();
    return true;
}

void TYChatViewController::willChangeHeight(GrowingTextInput* input, double height)
{
    const double grow = height - input->frame().height();
    if (m_tableView) {
        QRectF t = m_tableView->frame();
        t.setHeight(t.height() - grow);
        m_tableView->setFrame(t);
    }
    if (m_footerView) {
        QRectF f = m_footerView->frame();
        f.setTop(f.top() - grow);
        m_footerView->setFrame(f);
    }
}

void TYChatViewController::didChangeHeight(GrowingTextInput* input, double)
{
    if (!input->text().isEmpty())
        scrollToBottomForTableView(m_tableView);
}
