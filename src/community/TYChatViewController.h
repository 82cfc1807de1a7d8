#pragma once
#include "ViewController.h"

// The customer-service chat screen, shown modally inside a portrait-only
// navigation container. While it is on screen the chat-open flag is set, so
// that a chat push arriving meanwhile is left to the open screen.
class TYChatViewController : public ViewController
{
    Q_OBJECT
public:
    explicit TYChatViewController(const QString& nibName = QStringLiteral("TYChatViewController"),
                                  QObject* parent = nullptr);

    // The conversation partner (customer service is 3) and the conversation
    // type (1 for customer service); set before the screen is shown.
    qint64 targetId() const { return m_targetId; }
    void setTargetId(qint64 targetId) { m_targetId = targetId; }
    int chatType() const { return m_chatType; }
    void setChatType(int chatType) { m_chatType = chatType; }
    // Send time of the newest message seen; empty before the first.
    QString maxSendTimeString() const { return m_maxSendTimeString; }

    // The action of the "关闭" button.
    void handleCloseTapped();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    qint64 m_targetId = 0;
    int m_chatType = 1;
    QString m_maxSendTimeString = QStringLiteral("");
};
