#include "TYChatBubbleCell.h"

#include "ActionSheet.h"
#include "ActivityIndicator.h"
#include "Button.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationItem.h"
#include "TYChatMessageSender.h"
#include "TYChatViewController.h"
#include "TYStaticTextView.h"
#include "TableView.h"

namespace {
constexpr double kAvatarSize = 40;
constexpr double kTextWidth = 200;
constexpr double kTextHeight = 30;
const QString kResendTitle = QStringLiteral("重新发送");

// Every cell of the table that shows the message, and the cell that sent it
// when it lies outside any table.
void forEachCellShowing(TableView* table, TYChatBubbleCell* origin, const TYChatBubbleCell::Message& message,
                        const std::function<void(TYChatBubbleCell*)>& fn)
{
    QList<TYChatBubbleCell*> cells;
    if (table) {
        for (TableViewCell* cell : table->visibleCells()) {
            auto* bubble = qobject_cast<TYChatBubbleCell*>(cell);
            if (bubble && bubble->message() == message)
                cells.append(bubble);
        }
    }
    if (origin && origin->message() == message && !cells.contains(origin))
        cells.append(origin);
    for (TYChatBubbleCell* cell : cells)
        fn(cell);
}
} // namespace

TYChatBubbleCell::TYChatBubbleCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    m_avtar = new Button(QRectF(10, 0, kAvatarSize, kAvatarSize));

    m_timeLabel = new Label(QRectF());
    m_timeLabel->setBackgroundColor(Color::clear());
    m_timeLabel->setAdjustsFontSizeToFitWidth(true);
    m_timeLabel->setTextColor(Qt::white);
    m_timeLabel->setTextAlignment(Qt::AlignHCenter);

    m_msgContainer = new ImageView(QRectF());
    // The links in the text are tapped through the bubble.
    m_msgContainer->setUserInteractionEnabled(true);

    m_msgView = new TYStaticTextView(QRectF());
    m_msgView->setScrollEnabled(false);
    m_msgView->setEditable(false);
    m_msgView->setDataDetectorTypes(TextView::DetectPhoneNumbers | TextView::DetectLinks);
    m_msgView->setBackgroundColor(Color::clear());
    m_msgView->setFont(Label::systemFont(16));
    m_msgView->setTextColor(Qt::black);
    m_msgContainer->addSubview(m_msgView);

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::White);

    const Image sign = Images::named(QStringLiteral("sign.png"));
    m_reSendButton = new Button(QRectF(QPointF(0, 0), sign.size()));
    m_reSendButton->setBackgroundImage(sign, Control::Normal);
    m_reSendButton->addTarget(this, [this] { handleReSendButtonTapped(); }, Control::TouchUpInside);
    m_reSendButton->setEnabled(false);
    m_reSendButton->setAlpha(0);

    View* content = contentView();
    content->addSubview(m_avtar);
    content->addSubview(m_activityIndicator);
    content->addSubview(m_reSendButton);
    content->addSubview(m_msgContainer);
    content->addSubview(m_timeLabel);
}

void TYChatBubbleCell::setMessage(const Message& message)
{
    m_message = message;
    if (!message) {
        setNeedsDisplay();
        return;
    }
    m_activityIndicator->stopAnimating();
    // A message whose send is already under way is not sent again when its
    // row comes back into view.
    if (message->isSending() && !TYChatMessageSender::isInFlight(message.data()))
        sendMessage(message);
    showSendState();
    m_timeLabel->setText(message->displayString());
    m_msgView->setText(message->content());
    layoutSubviews();
}

void TYChatBubbleCell::showSendState()
{
    const bool sending = m_message && TYChatMessageSender::isInFlight(m_message.data());
    const bool failed = m_message && !sending && m_message->isReSending();
    if (sending)
        m_activityIndicator->startAnimating();
    else
        m_activityIndicator->stopAnimating();
    m_reSendButton->setEnabled(failed);
    m_reSendButton->setAlpha(failed ? 1 : 0);
}

TableView* TYChatBubbleCell::enclosingTableView() const
{
    for (View* v = superview(); v; v = v->superview()) {
        if (auto* table = qobject_cast<TableView*>(v))
            return table;
    }
    return nullptr;
}

void TYChatBubbleCell::sendMessage(const Message& message)
{
    TableView* table = enclosingTableView();
    QObject* owner = m_sendOwner ? m_sendOwner.data() : (table ? table->dataSource() : nullptr);
    QPointer<QObject> ownerGuard(owner);
    QPointer<TYChatBubbleCell> self(this);
    TYChatMessageSender::send(message, owner, [ownerGuard, self](const Message& sent) {
        // The rows may have moved to other cells since the send went out.
        TableView* rows = nullptr;
        if (auto* chat = qobject_cast<TYChatViewController*>(ownerGuard.data()))
            rows = chat->tableView();
        else if (self)
            rows = self->enclosingTableView();
        forEachCellShowing(rows, self, sent, [](TYChatBubbleCell* cell) { cell->showSendState(); });
    });
}

void TYChatBubbleCell::showSendStateInTable(TableView* table, const Message& message)
{
    forEachCellShowing(table, nullptr, message, [](TYChatBubbleCell* cell) { cell->showSendState(); });
}

void TYChatBubbleCell::handleReSendButtonTapped()
{
    if (!m_message)
        return;
    m_resendMessage = m_message;
    auto* sheet = new ActionSheet(QStringLiteral(""), this, QStringLiteral("取消"), QString(), {kResendTitle});
    TableView* table = enclosingTableView();
    auto* chat = table ? qobject_cast<TYChatViewController*>(table->dataSource()) : nullptr;
    if (!chat) {
        sheet->showInView(this);
        return;
    }
    chat->resignInput();
    sheet->showFromBarButtonItem(chat->navigationItem()->leftBarButtonItem(), true);
}

void TYChatBubbleCell::clickedButtonAtIndex(ActionSheet*, int buttonIndex)
{
    const Message message = m_resendMessage;
    m_resendMessage.clear();
    if (buttonIndex != 0 || !message || TYChatMessageSender::isInFlight(message.data()))
        return;
    sendMessage(message);
    forEachCellShowing(enclosingTableView(), this, message, [](TYChatBubbleCell* cell) { cell->showSendState(); });
}

void TYChatBubbleCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    if (!m_message)
        return;
    const double W = contentView()->frame().width();
    const bool own = m_message->isOwner();

    const double avatarX = own ? W - 50 : 10;
    const double avatarY = m_timeLabel->text().isEmpty() ? 15 : 40;
    m_avtar->setBackgroundImage(Images::named(own ? QStringLiteral("avtar_user.png") : QStringLiteral("avtar_tessaly.png")),
                                Control::Normal);
    m_avtar->setFrame(QRectF(avatarX, avatarY, kAvatarSize, kAvatarSize));

    m_timeLabel->setFrame(QRectF((W - 150) / 2, 10, 150, 15));

    m_msgView->setFrame(QRectF(0, 0, kTextWidth, kTextHeight));
    const QSizeF text = m_msgView->sizeThatFits(QSizeF(kTextWidth, kTextHeight));
    m_msgView->setFrame(QRectF(QPointF(own ? 7 : 17, 0), text));
    m_msgView->setTextColor(Qt::black);

    const double bubbleW = text.width() + 20;
    const double bubbleX = own ? avatarX - bubbleW - 10 : avatarX + kAvatarSize + 10;
    m_msgContainer->setFrame(QRectF(bubbleX, avatarY, bubbleW, text.height()));
    if (own)
        m_msgContainer->setImage(Images::named(QStringLiteral("chat_msg_box_right.png"))
                                     .resizableImageWithCapInsets(EdgeInsets{30, 20, 8, 20}));
    else
        m_msgContainer->setImage(Images::named(QStringLiteral("chat_msg_box_left.png"))
                                     .resizableImageWithCapInsets(EdgeInsets{26, 17, 11, 17}));

    const QRectF bubble = m_msgContainer->frame();
    QRectF spinner = m_activityIndicator->frame();
    spinner.moveCenter(bubble.center());
    spinner.moveLeft(own ? bubble.x() - 25 : bubble.right() + 20);
    m_activityIndicator->setFrame(spinner);

    QRectF mark = m_reSendButton->frame();
    mark.moveCenter(spinner.center());
    m_reSendButton->setFrame(mark);
}
