#pragma once
#include "GrowingTextInputDelegate.h"
#include "TYChatMessage.h"
#include "TYHttpServiceDelegate.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "ViewController.h"

#include <QList>
#include <QPointer>
#include <QSharedPointer>

class Button;
class ClockTimer;
class GrowingTextInput;
class Notification;
class TYHttpService;
class TYStaticTextView;
class TableView;
class TapGestureRecognizer;
class View;

// The customer-service chat: one conversation between the signed-in user and
// one partner, shown modally inside a portrait-only navigation container.
// While it is on screen the chat-open flag is set, so that a chat push is
// left to this screen's own poll, which asks for the partner's new messages
// every 3 seconds and stores them as read.
class TYChatViewController : public ViewController,
                             public TableViewDataSource,
                             public TableViewDelegate,
                             public GrowingTextInputDelegate,
                             public TYHttpServiceDelegate
{
    Q_OBJECT
public:
    using Message = QSharedPointer<TYChatMessage>;

    static constexpr double kPollInterval = 3.0;

    explicit TYChatViewController(const QString& nibName = QStringLiteral("TYChatViewController"),
                                  QObject* parent = nullptr);
    ~TYChatViewController() override;

    // The conversation partner (customer service is 3) and the conversation
    // type (1 for customer service); set before the screen is shown.
    qint64 targetId() const { return m_targetId; }
    void setTargetId(qint64 targetId) { m_targetId = targetId; }
    int chatType() const { return m_chatType; }
    void setChatType(int chatType) { m_chatType = chatType; }
    // Send time of the newest message received from others; empty before the first.
    QString maxSendTimeString() const { return m_maxSendTimeString; }
    QList<Message> dataSourceArray() const { return m_dataSourceArray; }
    qint64 userId() const { return m_userId; }
    QString userNickName() const { return m_userNickName; }

    TableView* tableView() const;
    View* footerView() const;
    GrowingTextInput* msgTextView() const;
    Button* sendButton() const;
    // True while the poll timer runs.
    bool isPolling() const;
    // True while a poll waits for its reply.
    bool isPollOut() const;

    void loadDataSource();
    void queryMessages();
    void handleSendButtonTapped();
    void sendMessage();
    // The action of "关闭".
    void handleLeftButtonTapped();
    void scrollToBottomForTableView(TableView* tableView);
    void handleKeyBoardFrameWillChangeNotification(const Notification& notification);
    void handleTap();
    // Closes the keyboard when the input has it.
    void resignInput();
    // "网络连接已断开" for 1 s.
    void showHud();
    void hideHudForView(View* view);

    // The stamp shown above a row, worked out against the row before it.
    static QString displayStringForRow(const QString& sendTime, const QString& previousSendTime, int row,
                                       const QString& current);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override { return false; }
    int supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(int) const override { return false; }

    // ---- table
    int numberOfRowsInSection(TableView*, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView*, const IndexPath& indexPath) override;

    // ---- input
    void textInputDidBeginEditing(GrowingTextInput*) override;
    void textInputDidEndEditing(GrowingTextInput*) override;
    bool textInputShouldReturn(GrowingTextInput*) override;
    void willChangeHeight(GrowingTextInput* input, double height) override;
    void didChangeHeight(GrowingTextInput* input, double height) override;

    // ---- poll reply
    void serviceDidReceiveResponseForService(TYHttpService* service, const QString& returnCode,
                                             const QString& operation, bool success) override;

private:
    void configSubViews();
    void startTimer();
    void stopTimer();
    void updateDisplayString(int row);
    void handlePollReply(const QString& returnCode);
    void showFailure(const QString& returnCode);

    qint64 m_targetId = 0;
    int m_chatType = 1;
    QString m_maxSendTimeString = QStringLiteral("");
    QList<Message> m_dataSourceArray;
    qint64 m_userId = 0;
    QString m_userNickName;
    QPointer<TableView> m_tableView;
    QPointer<View> m_footerView;
    QPointer<GrowingTextInput> m_msgTextView;
    QPointer<Button> m_sendButton;
    QPointer<ClockTimer> m_timer;
    QPointer<TapGestureRecognizer> m_tap;
    // The poll waiting for its reply; none goes out while one waits.
    QPointer<TYHttpService> m_service;
    QPointer<TYStaticTextView> m_tempTextView;
};
