#pragma once
#include "ActionSheetDelegate.h"
#include "TYChatMessage.h"
#include "TableViewCell.h"

#include <QPointer>
#include <QSharedPointer>

class ActivityIndicator;
class Button;
class ImageView;
class Label;
class TYStaticTextView;
class TableView;

// One chat message as a speech bubble: the user's own on the right under
// the user's avatar, the partner's on the left, an optional time stamp
// above. A message handed over while it waits to be sent is sent from here;
// a failed one offers "重新发送".
class TYChatBubbleCell : public TableViewCell, public ActionSheetDelegate
{
    Q_OBJECT
public:
    using Message = QSharedPointer<TYChatMessage>;

    explicit TYChatBubbleCell(Style style = StyleDefault, const QString& reuseIdentifier = QString(),
                              QWidget* parent = nullptr);

    Message message() const { return m_message; }
    // Shows the message; sends it when it waits to be sent and no send of it
    // is under way.
    void setMessage(const Message& message);

    Button* avtar() const { return m_avtar; }
    Label* timeLabel() const { return m_timeLabel; }
    ImageView* msgContainer() const { return m_msgContainer; }
    TYStaticTextView* msgView() const { return m_msgView; }
    ActivityIndicator* activityIndicator() const { return m_activityIndicator; }
    Button* reSendButton() const { return m_reSendButton; }

    // The screen the cell's sends belong to: it shows their replies while it
    // is open, and leaves them to the next opening when it closes. Without
    // one, the table's data source is taken, when the cell is in a table.
    void setSendOwner(QObject* owner) { m_sendOwner = owner; }
    void sendMessage(const Message& message);
    // Brings every cell of the table that shows the message up to its send's
    // state (spinner, resend mark), after a reply.
    static void showSendStateInTable(TableView* table, const Message& message);
    void handleReSendButtonTapped();
    void clickedButtonAtIndex(ActionSheet* actionSheet, int buttonIndex) override;

    void layoutSubviews() override;

private:
    TableView* enclosingTableView() const;
    // Spinner while the message's send is under way, the resend mark after
    // a failed one, neither otherwise.
    void showSendState();

    Message m_message;
    QPointer<QObject> m_sendOwner;
    // The message a shown "重新发送" sheet was opened for: the cell may show
    // another one by the time the user chooses.
    Message m_resendMessage;
    Button* m_avtar;
    Label* m_timeLabel;
    ImageView* m_msgContainer;
    TYStaticTextView* m_msgView;
    ActivityIndicator* m_activityIndicator;
    Button* m_reSendButton;
};
