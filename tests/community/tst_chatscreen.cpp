/*
 * Drives the customer service chat screen from end to end: view controllers in a test window, a
 * scripted server behind them and a fresh SQLite database. A test stores messages, scripts
 * replies, opens the chat through the Chat fixture, moves the clock by hand and then compares the
 * list, the bubbles, the requests sent and the rows stored. Order matters: stored messages go in
 * before the chat opens, and a reply is scripted before the request that is to get it. Poll and
 * overlay timing follow the test clock, while waits on the server use the retrying QTRY macros.
 * The user is 57 and the partner 3; sender 5 stands for another conversation.
 */
#include "TestEnv.h"

#include "ActionSheet.h"
#include "ActivityIndicator.h"
#include "Analytics.h"
#include "Application.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "FakeServer.h"
#include "FirstResponder.h"
#include "GrowingTextInput.h"
#include "ImageView.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "PlaceholderTextView.h"
#include "ProgressHUD.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "SqliteFile.h"
#include "TYChatBubbleCell.h"
#include "TYChatMessageSender.h"
#include "TYChatService.h"
#include "TYChatViewController.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYNavViewController.h"
#include "TYStaticTextView.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "TestDatabase.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextEdit>
#include <QJsonObject>

// Lets a FakeReply be a column of a data table, through addColumn and QFETCH. The macro has to
// stand outside the unnamed namespace, because it specialises a Qt template at global scope.
Q_DECLARE_METATYPE(FakeReply)

namespace {
// Operation names under which replies are scripted and requests are counted: kQuery for the poll
// of each tick, kSend for a send or a resend.
const QString kQuery = QStringLiteral("MobileQueryMessage");
const QString kSend = QStringLiteral("MobileSendMessage");
// Logged as a send goes out, before it reaches any server.
const QString kSendStarted = QStringLiteral("START TO CALL REMOTE SERVICE[MobileSendMessage]");

// Builds a message as the table holds it. The target is the receiver: sender 57 gives target 3,
// while senders 3 and 5 both give target 57, so for received messages the sender alone tells the
// conversations apart. One time string fills the sent, created and modified times.
TYChatMessage stored(int sender, const QString& time, const QString& content, bool read = false)
{
    TYChatMessage m;
    m.setType(1);
    m.setUserId(57);
    m.setTargetId(sender == 57 ? 3 : 57);
    m.setSenderId(sender);
    m.setSenderName(sender == 57 ? QStringLiteral("小明") : QStringLiteral("客服"));
    m.setContent(content);
    m.setSendTimeString(time);
    m.setCreateTimeString(time);
    m.setModifiedTimeString(time);
    m.setReadStatus(read);
    return m;
}

// One message as it stands inside a poll reply. It carries no target; that comes from the
// customerService entry around it, so a test picks the conversation there and the author here.
QJsonObject backup(int sender, const QString& time, const QString& content)
{
    return QJsonObject{{"senderId", sender}, {"senderName", sender == 3 ? "客服" : "小明"}, {"content", content},
                       {"sendTime", time}};
}

// The poll reply as the server sends it: the JSON percent-encoded.
FakeReply pollReply(const QJsonObject& payload)
{
    // Percent-encoding leaves plain ASCII, so fromLatin1 loses nothing even when the JSON holds
    // Chinese text.
    return FakeReply::success(
        QString::fromLatin1(TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(payload).toJson()))));
}

// Wraps the messages in a single customerService entry. An empty array gives a valid reply that
// adds nothing, which lets a poll succeed quietly.
FakeReply conversation(int target, const QJsonArray& messages)
{
    return pollReply(QJsonObject{{"customerService", QJsonArray{QJsonObject{{"targetId", target}, {"backupMessages", messages}}}}});
}

// The exact p1 text expected of a poll. It is compared as a string, so the key order, the quoted
// numbers and the absence of spaces count too. With no partner message, maxTime is an empty string
// and not a missing key.
QString pollP1(const QString& maxTime)
{
    return QStringLiteral(R"({"userId":"57","clientType":"0","maxTime":"%1"})").arg(maxTime);
}

// Counts the whole table through the database file and not through TYChatService, so every user,
// target and read state is included.
int storedCount()
{
    return SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_message").toInt();
}

// The chat as the community screens open it: target 3, type 1, presented
// modally inside its portrait container.
struct Chat
{
    // Members are destroyed in reverse order, so the server, declared first, outlives the screen
    // that sends to it.
    FakeServer server;
    ScreenTest st;
    ViewController* root = new ViewController();
    // QPointer turns null when the controller is deleted. Tests use that to see that closing frees
    // the screen, and a later open() puts a new controller here.
    QPointer<TYChatViewController> chat;
    QPointer<TYNavViewController> nav;

    // Leaves the chat closed, so that a test can still script replies or start a log before
    // open(). QVERIFY returns only from the function it stands in: a failure here or in a helper
    // is recorded, but the test body goes on.
    Chat()
    {
        QVERIFY(server.start());
        server.useAsMakerServer();
        st.show(root);
    }
    // Can be called again after close(): each call builds a new controller over the same server
    // and database. Target and type are set before the controller is presented, so the screen has
    // them when it appears.
    void open()
    {
        chat = new TYChatViewController(QStringLiteral("TYChatViewController"));
        chat->setTargetId(3);
        chat->setChatType(1);
        nav = new TYNavViewController(chat);
        nav->setModalTransitionStyle(ViewController::CoverVertical);
        root->presentViewController(nav, true);
        // The poll starts once the screen has appeared; clock time then counts from there.
        for (int i = 0; i < 200 && !chat->isPolling(); ++i)
            st.advance(0.02);
        // The loop above stops at the first of up to 200 steps of 0.02 s, 4 s in all, that finds
        // polling on. Stopping right there matters, because the tests count 2.9 s and whole
        // intervals from this moment.
        QVERIFY(chat->isPolling());
    }
    // Moves clock time on by whole poll intervals, one tick at a time.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            st.advance(TYChatViewController::kPollInterval);
    }
    // The action sheet on screen, if any.
    ActionSheet* sheet() const
    {
        // A hidden sheet that is still among the window's children is passed over. The result is
        // null when no sheet is up.
        for (ActionSheet* s : st.window()->findChildren<ActionSheet*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    // The count is the running total for the operation, not the number of new requests, so a
    // second poll is awaited with 2. QTRY_COMPARE keeps the event loop running until the total
    // matches or its time is up; it does not move the test clock.
    void waitFor(const QString& op, int count)
    {
        QTRY_COMPARE(server.requestsFor(op).size(), count);
        st.settle();
    }
    // Types the text and taps send at 10:00 on 6 March 2014 (clock time stands
    // still until the tap is over), then waits for the first send to go out.
    void sendTyped(const QString& text)
    {
        chat->msgTextView()->setText(text);
        Clock::setNow(QDateTime(QDate(2014, 3, 6), QTime(10, 0, 0)));
        QVERIFY(st.tap(chat->sendButton()));
        // Waits for a total of one send, so this helper fits only the first send of a test; a
        // resend is awaited with waitFor(kSend, 2). Later checks read the time set above back as
        // 2014-03-06 10:00:00.
        waitFor(kSend, 1);
    }
    // Empty when no overlay is up, when one is up without text, and once the chat is gone. A test
    // that must tell these apart asks HUDForView itself, as failedPollShowsReturnCode does for the
    // unknown key.
    QString hudText() const
    {
        ProgressHUD* hud = chat ? ProgressHUD::HUDForView(chat->view()) : nullptr;
        return hud ? hud->labelText() : QString();
    }
    // Reads the controller's list and not the drawn cells, so rows out of view are included, in
    // list order.
    QStringList contents() const
    {
        QStringList out;
        for (const auto& m : chat->dataSourceArray())
            out << m->content();
        return out;
    }
    // The cast gives null when the table has no bubble cell for the row.
    TYChatBubbleCell* cell(int row) const
    {
        return qobject_cast<TYChatBubbleCell*>(chat->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)));
    }
    // A finger on the view without moving clock time afterwards, so that an
    // overlay's second is counted from the tap.
    void press(View* v)
    {
        // Stops a null or hidden view before the next line uses it; no mouse event is sent then.
        QVERIFY(v && v->isShownOnScreen());
        const QPoint p = v->convertToWindow(v->bounds().center()).toPoint();
        QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        st.settle();
    }
    void close()
    {
        // Needs an open chat, since the button is read from the controller. The second that
        // follows lets the dismissal run. Tests that need the controller gone still wait for chat
        // to turn null, as its deletion may come later.
        QVERIFY(st.tap(chat->navigationItem()->leftBarButtonItem()->customView()));
        st.advance(1);
    }
};
} // namespace

// Each test makes its own Chat, so its server and window end with the test. A function ending in
// _data fills the table for the test of the same name, which then runs once per row.
class TestChatScreen : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test and before each data row, so every row starts with its
    // own database, identity, analytics list and focus. The clock reset matters because
    // sendTyped() and sendFromInput() set it to a day in 2014; the empty opener replaces the one
    // of the link test, which refers to that test's local list.
    void init()
    {
        TestDatabase::installFresh();
        TYConfiguration::setUserId(57);
        TYConfiguration::setToken(QStringLiteral("tok-57"));
        TYConfiguration::setUserNickName(QStringLiteral("小明"));
        Analytics::clearRecords();
        Application::sharedApplication()->setURLOpener({});
        Clock::resetNow();
        FirstResponder::resign(FirstResponder::current());
    }

    // Messages go in out of time order to show that the list is sorted by send time: 18:30, 18:20,
    // 18:40 come out as 18:20, 18:30, 18:40. Sender 5 writes to the same user but must not be
    // listed, and its unread count stays 1 while opening the chat brings the partner's from 2 to
    // 0.
    void opensWithStoredConversation()
    {
        QVERIFY(TYChatService::addMessage(stored(3, "2014-03-05 18:30:00", "第二条", false)));
        QVERIFY(TYChatService::addMessage(stored(57, "2014-03-05 18:20:00", "第一条", true)));
        QVERIFY(TYChatService::addMessage(stored(3, "2014-03-05 18:40:00", "第三条", false)));
        QVERIFY(TYChatService::addMessage(stored(5, "2014-03-05 18:50:00", "别人的", false)));
        QCOMPARE(TYChatService::userUnreadMsgCount(57, 3), 2);
        Chat c;
        c.open();
        QVERIFY(c.chat->view()->isShownOnScreen());
        QCOMPARE(c.chat->title(), QString("客服"));
        QCOMPARE(c.contents(), (QStringList{"第一条", "第二条", "第三条"}));
        QCOMPARE(TYChatService::userUnreadMsgCount(57, 3), 0);
        QCOMPARE(TYChatService::userUnreadMsgCount(57, 5), 1);
        // Ownership follows the sender: row 0 was written by 57, row 1 by 3.
        QVERIFY(c.cell(0)->message()->isOwner());
        QVERIFY(!c.cell(1)->message()->isOwner());
        QVERIFY(TessalyWidget::chatViewActiveStatus());
        QVERIFY(!c.chat->shouldAutorotate());
        auto* close = qobject_cast<Button*>(c.chat->navigationItem()->leftBarButtonItem()->customView());
        QVERIFY(close);
        QCOMPARE(close->titleForState(Control::Normal), QString("关闭"));
        QVERIFY(!close->backgroundImageForState(Control::Normal).isNull());
        QCOMPARE(c.chat->sendButton()->titleForState(Control::Normal), QString("发送"));
        QCOMPARE(c.chat->msgTextView()->placeholder(), QString("输入信息"));
        // The input takes its width from "msg_input_box.png", the footer its pattern.
        QCOMPARE(c.chat->msgTextView()->frame().topLeft(), QPointF(0, 5));
        QCOMPARE(c.chat->msgTextView()->frame().width(), 245.0);
        QCOMPARE(c.chat->sendButton()->frame(), QRectF(250, 7, 60, 30));
        QVERIFY(!c.chat->footerView()->backgroundColor().textureImage().isNull());
        // 416 is the full height of the view with no keyboard up, the value keyboardResizesView
        // starts from.
        QCOMPARE(c.chat->footerView()->frame().bottom(), 416.0);
        // last() needs a list that is not empty, so the size is checked first.
        QVERIFY(Analytics::records().size() >= 1);
        QCOMPARE(Analytics::records().last().name, QString("客服聊天界面"));
    }

    void firstPollAfterThreeSeconds_data()
    {
        QTest::addColumn<bool>("partnerStored");
        QTest::addColumn<QString>("maxTime");
        QTest::newRow("no partner message") << false << "";
        QTest::newRow("partner message stored") << true << "2014-03-05 18:30:00";
    }
    // The user's message of 6 March is newer than the partner's of 5 March. A poll that took the
    // newest message of either side would carry 2014-03-06 08:00:00 and fail both rows.
    void firstPollAfterThreeSeconds()
    {
        QFETCH(bool, partnerStored);
        QFETCH(QString, maxTime);
        // The user's own newer message is not what the poll asks from.
        QVERIFY(TYChatService::addMessage(stored(57, "2014-03-06 08:00:00", "我的")));
        if (partnerStored)
            QVERIFY(TYChatService::addMessage(stored(3, "2014-03-05 18:30:00", "客服的")));
        Chat c;
        // The first reply is held back to keep a poll pending; the second is for the poll after
        // it, as replies to one operation are used in the order they were scripted.
        FakeReply held = conversation(3, {});
        held.hold = true;
        c.server.scriptOp(kQuery, held);
        c.server.scriptOp(kQuery, conversation(3, {}));
        LogCapture log;
        c.open();
        QCOMPARE(c.chat->maxSendTimeString(), maxTime);
        QVERIFY(c.chat->isPolling());
        // Just short of the interval nothing may have been sent, so opening does not poll at once.
        // The last 0.1 s completes 3 s and brings the first poll.
        c.st.advance(2.9);
        QCOMPARE(c.server.requestsFor(kQuery).size(), 0);
        c.st.advance(0.1);
        c.waitFor(kQuery, 1);
        const RecordedRequest poll = c.server.requestsFor(kQuery).first();
        QCOMPARE(poll.p1, pollP1(maxTime));
        QCOMPARE(poll.p2, QString("tok-57"));
        QVERIFY(log.contains("QUERY MSG"));
        // No tick sends while the reply is out.
        QTRY_COMPARE(c.server.heldCount(), 1);
        // Three more intervals pass with the poll unanswered, and the count must stay 1. The wait
        // for heldCount() comes first so that the server really has the request when these ticks
        // run.
        c.ticks(3);
        QCOMPARE(c.server.requestsFor(kQuery).size(), 1);
        c.server.releaseHeld();
        // The released reply reaches the controller through the event loop, so the test waits
        // until the poll is over; a tick before that would be skipped like the three above.
        QTRY_VERIFY(!c.chat->isPollOut());
        c.ticks(1);
        c.waitFor(kQuery, 2);
        QCOMPARE(c.server.requestsFor(kQuery).last().p1, pollP1(maxTime));
    }

    // The reply mixes four messages: two from the partner, one of the user's own and one in
    // another target's entry. Only the partner's two are added, which makes three rows with the
    // one already stored.
    void pollReplyAppendsPartnerMessages()
    {
        QVERIFY(TYChatService::addMessage(stored(3, "2014-03-05 18:30:00", "旧的", true)));
        Chat c;
        c.server.scriptOp(kQuery, pollReply(QJsonObject{
            {"customerService",
             QJsonArray{QJsonObject{{"targetId", 3},
                                    {"backupMessages",
                                     QJsonArray{backup(3, "2014-03-06 10:05:00", "稍等"), backup(57, "2014-03-06 10:01:00", "我自己的"),
                                                backup(3, "2014-03-06 10:00:00", "您好，请讲")}}},
                        QJsonObject{{"targetId", 5}, {"backupMessages", QJsonArray{backup(5, "2014-03-06 11:00:00", "别的会话")}}}}}}));
        c.server.scriptOp(kQuery, conversation(3, {}));
        LogCapture log;
        c.open();
        c.ticks(1);
        c.waitFor(kQuery, 1);
        QTRY_COMPARE(c.chat->dataSourceArray().size(), 3);
        // In reply order, as they came.
        QCOMPARE(c.contents(), (QStringList{"旧的", "稍等", "您好，请讲"}));
        QCOMPARE(log.count("NEW ITEM:"), 2);
        // The last partner message of the reply sets the time, whatever the others say: 10:05:00
        // comes first and 10:00:00 last, so the next poll asks from 10:00:00.
        QCOMPARE(c.chat->maxSendTimeString(), QString("2014-03-06 10:00:00"));
        // The times compare as text, and the bare date sorts before every time on that day, so the
        // message of 5 March drops out. Ordering by rowid shows the order of insertion.
        const QList<QVariantList> rows = SqliteFile::rows(
            TestDatabase::path(),
            "select content, user_id, target_id, sender_id, type, read_status from t_message where send_time > '2014-03-06' order by rowid");
        QCOMPARE(rows.size(), 2);
        // The final 1 is the read status: messages that arrive while the chat is open are stored
        // as read, hence the unread count of 0 below. The second 57 is the target, the user as
        // receiver.
        QCOMPARE(rows[0], (QVariantList{"稍等", 57, 57, 3, 1, 1}));
        QCOMPARE(rows[1], (QVariantList{"您好，请讲", 57, 57, 3, 1, 1}));
        // Shown as partner bubbles at the bottom.
        TYChatBubbleCell* last = c.cell(2);
        QVERIFY(last);
        QCOMPARE(last->message()->content(), QString("您好，请讲"));
        QVERIFY(!last->message()->isOwner());
        QCOMPARE(TYChatService::userUnreadMsgCount(57, 3), 0);
        c.ticks(1);
        c.waitFor(kQuery, 2);
        QCOMPARE(c.server.requestsFor(kQuery).last().p1, pollP1("2014-03-06 10:00:00"));
    }

    // The rows range from well-formed replies with nothing for this chat to text that cannot be
    // read: %7Bbroken decodes to {broken, which is no JSON, and %zz is no valid percent escape.
    void replyThatAddsNothing_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("customerService missing") << pollReply(QJsonObject{{"other", QJsonArray{}}});
        QTest::newRow("customerService not an array") << pollReply(QJsonObject{{"customerService", "none"}});
        QTest::newRow("customerService empty") << pollReply(QJsonObject{{"customerService", QJsonArray{}}});
        QTest::newRow("only the user's own messages") << conversation(3, {backup(57, "2014-03-06 10:00:00", "我的")});
        QTest::newRow("only another target's") << conversation(5, {backup(5, "2014-03-06 10:00:00", "别的")});
        QTest::newRow("not JSON") << FakeReply::success(QStringLiteral("%7Bbroken"));
        QTest::newRow("bad escape") << FakeReply::success(QStringLiteral("%zz"));
    }
    // Such a reply must still end the poll: the list, the table and the poll time stay as they
    // were, and the next tick asks again from 18:30:00. If it left the poll marked as out, that
    // tick would send nothing and the second waitFor would fail.
    void replyThatAddsNothing()
    {
        QFETCH(FakeReply, reply);
        QVERIFY(TYChatService::addMessage(stored(3, "2014-03-05 18:30:00", "旧的", true)));
        Chat c;
        c.server.scriptOp(kQuery, reply);
        c.open();
        c.ticks(1);
        c.waitFor(kQuery, 1);
        QTRY_VERIFY(!c.chat->isPollOut());
        c.st.settle();
        QCOMPARE(c.contents(), QStringList{"旧的"});
        QCOMPARE(storedCount(), 1);
        QCOMPARE(c.chat->maxSendTimeString(), QString("2014-03-05 18:30:00"));
        QCOMPARE(c.hudText(), QString());
        c.ticks(1);
        c.waitFor(kQuery, 2);
        QCOMPARE(c.server.requestsFor(kQuery).last().p1, pollP1("2014-03-05 18:30:00"));
    }

    // A known error key is turned into a text for the user; an unknown one still brings up the
    // overlay, with an empty label. The hanging reply is never answered, so the client's own time
    // limit ends that poll.
    void failedPollShowsReturnCode_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        FakeReply hang;
        hang.hang = true;
        QTest::newRow("known key") << FakeReply::failure(QStringLiteral("USER_NOT_FOUND")) << "用户不存在";
        QTest::newRow("time-out") << hang << "网络请求超时，请稍后再试";
        QTest::newRow("unknown key") << FakeReply::failure(QStringLiteral("NO_SUCH_KEY")) << "";
    }
    void failedPollShowsReturnCode()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        QVERIFY(TYChatService::addMessage(stored(3, "2014-03-05 18:30:00", "旧的", true)));
        Chat c;
        c.server.scriptOp(kQuery, reply);
        c.open();
        c.ticks(1);
        c.waitFor(kQuery, 1);
        if (reply.hang) {
            // The gateway gives up after its 10 s; no tick polls meanwhile.
            c.st.advance(9.9);
            QVERIFY(c.chat->isPollOut());
            QCOMPARE(c.hudText(), QString());
            c.st.advance(0.1);
        }
        QTRY_VERIFY(!c.chat->isPollOut());
        c.st.settle();
        QCOMPARE(c.server.requestsFor(kQuery).size(), 1);
        ProgressHUD* hud = ProgressHUD::HUDForView(c.chat->view());
        QVERIFY(hud);
        QCOMPARE(hud->mode(), int(ProgressHUD::Text));
        QCOMPARE(hud->labelText(), text);
        // The overlay is still up after 0.9 s and gone after 1.5 s. Both looks fit in before the
        // next tick: a plain failure comes at 3 s and is watched until 4.5 s, with a tick due at 6
        // s; the time-out comes at 13 s and is watched until 14.5 s, with a tick due at 15 s.
        c.st.advance(0.9);
        QVERIFY(ProgressHUD::HUDForView(c.chat->view()));
        if (!text.isEmpty())
            c.st.shot("chat_poll_failed");
        c.st.advance(0.6);
        QVERIFY(!ProgressHUD::HUDForView(c.chat->view()));
        QCOMPARE(c.contents(), QStringList{"旧的"});
        c.ticks(1);
        c.waitFor(kQuery, 2);
        QCOMPARE(c.server.requestsFor(kQuery).last().p1, pollP1("2014-03-05 18:30:00"));
    }

    // The stored time contains quotes and what looks like a second userId. Read as JSON, p1 must
    // still have three keys, user 57 and the odd time in one piece. Pasted in without escaping,
    // the first quote would end maxTime early and the rest would become a key of its own.
    void maxTimeIsEscapedInsideP1()
    {
        QVERIFY(TYChatService::addMessage(stored(3, "2014-03-05 18:30:00\",\"userId\":\"1", "怪时间", true)));
        Chat c;
        c.open();
        c.ticks(1);
        c.waitFor(kQuery, 1);
        const QJsonObject p1 = QJsonDocument::fromJson(c.server.requestsFor(kQuery).first().p1.toUtf8()).object();
        QCOMPARE(p1.value("userId").toString(), QString("57"));
        QCOMPARE(p1.value("maxTime").toString(), QString("2014-03-05 18:30:00\",\"userId\":\"1"));
        QCOMPARE(p1.size(), 3);
    }

    // Both limits are tried on either side: a stamp appears only when more than 600 s have passed
    // since the message before, and beyond 86400 s it shows the year too. An earlier message, or a
    // time without its clock part such as 2013-05-03, gets no stamp.
    void stamps_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("600 s later") << "2013-05-02 09:30:15" << "2013-05-02 09:40:15" << "";
        QTest::newRow("601 s later") << "2013-05-02 09:30:15" << "2013-05-02 09:40:16" << "05-02 09:40";
        QTest::newRow("86400 s later") << "2013-05-02 09:30:15" << "2013-05-03 09:30:15" << "05-03 09:30";
        QTest::newRow("86401 s later") << "2013-05-02 09:30:15" << "2013-05-03 09:30:16" << "2013-05-03 09:30";
        QTest::newRow("earlier") << "2013-05-02 09:30:15" << "2013-05-01 08:00:00" << "";
        QTest::newRow("short time") << "2013-05-02 09:30:15" << "2013-05-03" << "";
    }
    void stamps()
    {
        QFETCH(QString, previous);
        QFETCH(QString, time);
        QFETCH(QString, stamp);
        Chat c;
        // In reply order, so that an earlier message can follow a later one.
        c.server.scriptOp(kQuery, conversation(3, {backup(3, previous, "上一条"), backup(3, time, "这一条")}));
        c.open();
        c.ticks(1);
        QTRY_COMPARE(c.chat->dataSourceArray().size(), 2);
        c.st.settle();
        // The first row has no message before it and gets the full form with the year.
        QCOMPARE(c.cell(0)->timeLabel()->text(), QString("2013-05-02 09:30"));
        QCOMPARE(c.cell(1)->timeLabel()->text(), stamp);
        QCOMPARE(c.chat->dataSourceArray()[1]->displayString(), stamp);
        // The avatar sits at 15 without a stamp and at 40 with one, a shift by the same 25 that
        // rowHeights measures.
        QCOMPARE(c.cell(1)->avtar()->frame().y(), stamp.isEmpty() ? 15.0 : 40.0);
    }

    // The gaps decide the stamps: row 0 comes first and has one, rows 1 and 2 follow 60 s apart
    // and have none, and row 3 comes exactly 86400 s after row 2 and has one. Rows 0 and 1 hold
    // the same text, so they differ in height by the stamp alone.
    void rowHeights()
    {
        const QString longText = QStringLiteral("您好，关于资金流水的问题：转入和转出都要单独记一笔，系统会按日期计算年化收益率，"
                                                "如果日期填错了，收益率也会跟着出错，请在资金流水里修改那一笔的日期。");
        QVERIFY(TYChatService::addMessage(stored(3, "2014-03-05 08:00:00", longText, true)));
        QVERIFY(TYChatService::addMessage(stored(3, "2014-03-05 08:01:00", longText, true)));
        QVERIFY(TYChatService::addMessage(stored(57, "2014-03-05 08:02:00", "好", true)));
        QVERIFY(TYChatService::addMessage(stored(57, "2014-03-06 08:02:00", "好", true)));
        Chat c;
        c.open();
        TableView* table = c.chat->tableView();
        auto height = [&](int row) { return table->rectForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)).height(); };
        // Same long text, with and without a stamp.
        QCOMPARE(height(0) - height(1), 25.0);
        QVERIFY(height(1) > 70);
        // A one-line text never gives a row lower than 70.
        QCOMPARE(height(2), 70.0);
        QVERIFY(height(3) >= 70);
        // The bubble fits in its row: stamp space, bubble, 15 below.
        for (int row = 0; row < 2; ++row) {
            // Brings the row into view before its cell is asked for, as the long rows may not all
            // fit on screen.
            table->scrollToRowAtIndexPath(IndexPath::indexPathForRow(row, 0), TableView::ScrollPositionTop, false);
            c.st.settle();
            TYChatBubbleCell* cell = c.cell(row);
            QVERIFY(cell);
            QCOMPARE(cell->msgContainer()->frame().bottom() + 15, height(row));
        }
    }

    // Blanks around a text are kept and sent with it, while a text of nothing but blanks and line
    // breaks is not sent. The button and the Send key must agree on this.
    void sendFromInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("returnKey");
        QTest::addColumn<bool>("sent");
        QTest::newRow("spaces around, send button") << " hi " << false << true;
        QTest::newRow("spaces around, Send key") << " hi " << true << true;
        QTest::newRow("only blanks and line breaks") << "  \n \n  " << false << false;
        QTest::newRow("only blanks, Send key") << "   " << true << false;
    }
    void sendFromInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, returnKey);
        QFETCH(bool, sent);
        Chat c;
        c.server.scriptOp(kSend, FakeReply::success(QStringLiteral("ok")));
        LogCapture log;
        c.open();
        // The tap gives the input the focus. Without it, focusWidget() below would not lead the
        // Return key to the input.
        QVERIFY(c.st.tap(c.chat->msgTextView()));
        QVERIFY(c.chat->msgTextView()->isFirstResponder());
        c.chat->msgTextView()->setText(text);
        // Clock time stands still until the tap is over.
        Clock::setNow(QDateTime(QDate(2014, 3, 6), QTime(10, 0, 0)));
        if (returnKey) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            c.st.settle();
        } else {
            QVERIFY(c.st.tap(c.chat->sendButton()));
        }
        // The log line and the analytics record are due for the tap itself, so they are checked
        // before the rows with and without a send part ways.
        QVERIFY(log.contains("SEND BUTTON TAPPED"));
        QCOMPARE(Analytics::records().last().name, QString("TY_EVENT_TAP_SEND"));
        if (!sent) {
            // One second is allowed for a send that must not come. The refused text stays in the
            // input as it was typed.
            c.st.advance(1);
            QCOMPARE(c.server.requestsFor(kSend).size(), 0);
            QVERIFY(c.chat->dataSourceArray().isEmpty());
            QCOMPARE(c.chat->msgTextView()->text(), text);
            return;
        }
        // The input is emptied and the bubble listed without waiting for the server, while the
        // table gets its row only with the reply; sendAnsweredAfterClose shows the table still
        // empty while a reply is held.
        QCOMPARE(c.chat->msgTextView()->text(), QString());
        QCOMPARE(c.chat->dataSourceArray().size(), 1);
        const auto m = c.chat->dataSourceArray().first();
        QCOMPARE(m->content(), QString(" hi "));
        QVERIFY(m->isOwner());
        QCOMPARE(m->sendTimeString(), QString("2014-03-06 10:00:00"));
        c.waitFor(kSend, 1);
        const QJsonObject p1 = QJsonDocument::fromJson(c.server.requestsFor(kSend).first().p1.toUtf8()).object();
        QCOMPARE(p1.value("content").toString(), QString(" hi "));
        QTRY_COMPARE(storedCount(), 1);
        // Another second gives a repeated send or a second insert time to show up.
        c.st.advance(1);
        QCOMPARE(c.server.requestsFor(kSend).size(), 1);
        QCOMPARE(storedCount(), 1);
    }

    void offline_data()
    {
        QTest::addColumn<bool>("bySend");
        QTest::newRow("send") << true;
        QTest::newRow("poll tick") << false;
    }
    void offline()
    {
        QFETCH(bool, bySend);
        Chat c;
        c.open();
        // Set only after open(), so that polling has begun normally before the network goes down.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        c.chat->msgTextView()->setText(QStringLiteral("在吗"));
        if (bySend)
            c.press(c.chat->sendButton());
        else
            c.ticks(1);
        QCOMPARE(c.hudText(), QString("网络连接已断开"));
        c.st.advance(0.9);
        QCOMPARE(c.hudText(), QString("网络连接已断开"));
        c.st.advance(0.6);
        QCOMPARE(c.hudText(), QString());
        QCOMPARE(c.chat->msgTextView()->text(), QString("在吗"));
        QVERIFY(c.chat->dataSourceArray().isEmpty());
        // Every tick shows it again while the network is down.
        c.st.advance(1.5);
        // The steps 0.9 + 0.6 + 1.5 add up to one interval. After a send, whose overlay came at 0
        // s, this is the first tick at 3 s; after a poll tick at 3 s, it is the one at 6 s.
        QCOMPARE(c.hudText(), QString("网络连接已断开"));
        c.st.advance(1.5);
        QCOMPARE(c.hudText(), QString());
        QCOMPARE(c.server.requestCount(), 0);
    }

    // The held reply carries a partner message that would be stored if it were still handled. The
    // controller goes away with its poll out, so the late reply adds no row, and four intervals,
    // 12 s, bring no further request.
    void closeStopsPollAndDropsReplies()
    {
        Chat c;
        FakeReply poll = conversation(3, {backup(3, "2014-03-06 10:00:00", "迟到的")});
        poll.hold = true;
        c.server.scriptOp(kQuery, poll);
        c.open();
        QVERIFY(TessalyWidget::chatViewActiveStatus());
        c.ticks(1);
        c.waitFor(kQuery, 1);
        QTRY_COMPARE(c.server.heldCount(), 1);
        c.close();
        QVERIFY(!TessalyWidget::chatViewActiveStatus());
        QVERIFY(!c.root->presentedViewController());
        c.server.releaseHeld();
        c.ticks(4);
        QVERIFY(!c.chat);
        QCOMPARE(storedCount(), 0);
        QCOMPARE(c.server.requestsFor(kQuery).size(), 1);
    }

    // The send's reply comes after "关闭": what the server took is kept on
    // the phone all the same, and what it refused waits, failed, for the
    // next opening, whose bubble offers it again.
    void sendAnsweredAfterClose_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << FakeReply::success(QStringLiteral("ok")) << true;
        QTest::newRow("refused") << FakeReply::failure(QStringLiteral("SEND_FAILED")) << false;
        QTest::newRow("timed out") << FakeReply() << false;
    }
    // The message is in flight while the chat closes, the reply or the time-out settles it with no
    // chat on screen, and a new chat must then show the outcome. A refused or timed-out message
    // has no row in the table and must be listed all the same.
    void sendAnsweredAfterClose()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, accepted);
        const bool timesOut = QByteArray(QTest::currentDataTag()) == "timed out";
        Chat c;
        // With hold the test releases the reply itself; with hang no reply comes and the time
        // limit ends the send. That is why heldCount() is awaited only in the other two rows.
        if (timesOut)
            reply.hang = true;
        else
            reply.hold = true;
        c.server.scriptOp(kSend, reply);
        c.server.scriptOp(kSend, FakeReply::success(QStringLiteral("ok")));
        LogCapture log;
        c.open();
        c.sendTyped(QStringLiteral("马上关"));
        if (!timesOut)
            QTRY_COMPARE(c.server.heldCount(), 1);
        // This shared pointer keeps the message alive after the controller and its list are gone,
        // so its address stays valid for isInFlight().
        const QSharedPointer<TYChatMessage> typed = c.chat->dataSourceArray().last();
        QVERIFY(TYChatMessageSender::isInFlight(typed.data()));
        c.close();
        QVERIFY(!c.root->presentedViewController());
        QTRY_VERIFY(!c.chat);
        QCOMPARE(storedCount(), 0);

        if (timesOut)
            c.st.advance(TYHttpService::kFixedTimeoutSeconds);
        else
            c.server.releaseHeld();
        QTRY_VERIFY(!TYChatMessageSender::isInFlight(typed.data()));
        c.st.settle();
        QCOMPARE(storedCount(), accepted ? 1 : 0);
        QCOMPARE(c.server.requestsFor(kSend).size(), 1);

        // Opened again, the chat lists the message: sent, or failed with its resend.
        c.open();
        c.st.settle();
        QCOMPARE(c.contents(), QStringList{QStringLiteral("马上关")});
        const auto m = c.chat->dataSourceArray().first();
        QVERIFY(m->isOwner());
        QCOMPARE(m->sendTimeString(), QString("2014-03-06 10:00:00"));
        TYChatBubbleCell* cell = c.cell(0);
        QVERIFY(cell);
        QVERIFY(!cell->activityIndicator()->isAnimating());
        QCOMPARE(cell->reSendButton()->alpha(), accepted ? 0.0 : 1.0);
        QCOMPARE(cell->reSendButton()->isEnabled(), !accepted);
        ScreenChecks::verifyLabelsFit(c.chat->view());
        c.st.shot(accepted ? "chat_after_late_reply" : "chat_after_late_failure");
        // Listed again, it is not sent again until the user asks.
        QCOMPARE(log.count(kSendStarted), 1);
        if (accepted)
            return;

        // The resend the bubble offers goes out, and its success stores the message once.
        QVERIFY(c.st.tap(cell->reSendButton()));
        c.st.advance(0.5);
        ActionSheet* sheet = c.sheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->buttonTitleAtIndex(0), QString("重新发送"));
        c.st.shot("chat_late_failure_resend_sheet");
        QVERIFY(c.st.tap(sheet->buttonAtIndex(0)));
        c.waitFor(kSend, 2);
        QTRY_COMPARE(storedCount(), 1);
        c.st.settle();
        // isReSending() is true for a message whose send has failed, as screenshots() relies on,
        // so a successful resend has to clear it.
        QVERIFY(!m->isReSending());
        QCOMPARE(c.cell(0)->reSendButton()->alpha(), 0.0);
        // Sent, it is listed once from the table at the next opening.
        c.close();
        QTRY_VERIFY(!c.chat);
        c.open();
        c.st.settle();
        QCOMPARE(c.contents(), QStringList{QStringLiteral("马上关")});
        QCOMPARE(c.cell(0)->reSendButton()->alpha(), 0.0);
        QCOMPARE(log.count(kSendStarted), 2);
    }

    // The send's reply comes after the chat was closed and opened again: the
    // open chat lists the message while it waits and shows how it ended.
    void sendAnsweredAfterReopening_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << FakeReply::success(QStringLiteral("ok")) << true;
        QTest::newRow("refused") << FakeReply::failure(QStringLiteral("SEND_FAILED")) << false;
    }
    // The partner's greeting makes the row count start at 1, so acceptance gives 2 and refusal
    // leaves 1. It also fixes the order: the waiting message of 10:00 must be listed after the
    // greeting of 09:59, though it is not in the table yet.
    void sendAnsweredAfterReopening()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, accepted);
        QVERIFY(TYChatService::addMessage(stored(3, "2014-03-06 09:59:00", "您好", true)));
        Chat c;
        reply.hold = true;
        c.server.scriptOp(kSend, reply);
        c.server.scriptOp(kSend, FakeReply::success(QStringLiteral("ok")));
        LogCapture log;
        c.open();
        c.sendTyped(QStringLiteral("还在吗"));
        QTRY_COMPARE(c.server.heldCount(), 1);
        c.close();
        QTRY_VERIFY(!c.chat);

        c.open();
        c.st.settle();
        QCOMPARE(c.contents(), (QStringList{"您好", "还在吗"}));
        TYChatBubbleCell* cell = c.cell(1);
        QVERIFY(cell);
        QVERIFY(cell->activityIndicator()->isAnimating());
        QCOMPARE(cell->reSendButton()->alpha(), 0.0);
        // Shown again, it is not sent again.
        QCOMPARE(log.count(kSendStarted), 1);

        c.server.releaseHeld();
        QTRY_VERIFY(!TYChatMessageSender::isInFlight(c.chat->dataSourceArray().last().data()));
        c.st.settle();
        // Asked for again, because the row may have been given another cell since the reply came
        // in.
        cell = c.cell(1);
        QVERIFY(!cell->activityIndicator()->isAnimating());
        QCOMPARE(cell->reSendButton()->alpha(), accepted ? 0.0 : 1.0);
        QCOMPARE(storedCount(), accepted ? 2 : 1);
        QCOMPARE(c.contents(), (QStringList{"您好", "还在吗"}));
        if (!accepted) {
            // Refused while its chat is open: the bubble's resend, as for any failure.
            cell->handleReSendButtonTapped();
            c.st.advance(0.5);
            ActionSheet* sheet = c.sheet();
            QVERIFY(sheet);
            QVERIFY(c.st.tap(sheet->buttonAtIndex(0)));
            c.waitFor(kSend, 2);
            QTRY_COMPARE(storedCount(), 2);
        }
        c.close();
        QTRY_VERIFY(!c.chat);
        c.open();
        c.st.settle();
        QCOMPARE(c.contents(), (QStringList{"您好", "还在吗"}));
        QCOMPARE(c.cell(1)->reSendButton()->alpha(), 0.0);
        // One attempt when accepted, two with the resend; closing and opening the chat adds none.
        QCOMPARE(log.count(kSendStarted), accepted ? 1 : 2);
    }

    // The view ends where the keyboard begins. Keyboard frames are in window coordinates and the
    // view starts 64 below the window's top, hence the subtraction: a keyboard top at 300 gives
    // 300 - 64 = 236, and without a keyboard 480 - 64 = 416.
    void keyboardResizesView()
    {
        Chat c;
        c.open();
        View* v = c.chat->view();
        QCOMPARE(v->frame().height(), 416.0);
        const double footerH = c.chat->footerView()->frame().height();
        QVERIFY(c.st.tap(c.chat->msgTextView()));
        c.st.advance(0.5);
        QVERIFY(FirstResponder::isKeyboardVisible());
        QCOMPARE(v->frame().height(), FirstResponder::keyboardShownFrame().y() - 64);
        QCOMPARE(c.chat->footerView()->frame().bottom(), v->frame().height());
        // The table gets what the footer leaves, so the whole loss of height falls on the table
        // and the footer keeps its size.
        QCOMPARE(c.chat->tableView()->frame().height(), v->frame().height() - footerH);
        // Any end frame: the view ends at its top.
        NotificationCenter::defaultCenter()->postNotification(
            FirstResponder::kWillChangeFrameNotification, nullptr,
            {{FirstResponder::kFrameEndKey, QRectF(0, 300, 320, 180)}, {FirstResponder::kAnimationDurationKey, 0.25}});
        c.st.advance(0.3);
        QCOMPARE(v->frame().height(), 236.0);
        // A tap into the conversation closes the keyboard.
        QVERIFY(c.st.tap(c.chat->tableView()));
        c.st.advance(0.5);
        QVERIFY(!c.chat->msgTextView()->isFirstResponder());
        QCOMPARE(v->frame().height(), 416.0);
    }

    // The extra height H - h is taken from the table: the footer's top moves up by it while its
    // bottom stays. Only differences are compared, so the test does not depend on the height of a
    // line. The 37 further down is the send button's first bottom edge, 7 + 30.
    void inputGrowthMovesFooter()
    {
        Chat c;
        c.open();
        GrowingTextInput* input = c.chat->msgTextView();
        const double h = input->frame().height();
        const QRectF table = c.chat->tableView()->frame();
        const QRectF footer = c.chat->footerView()->frame();
        input->setText(QStringLiteral("第一行\n第二行\n第三行"));
        c.st.settle();
        const double H = input->frame().height();
        QVERIFY(H > h);
        QCOMPARE(c.chat->tableView()->frame().height(), table.height() - (H - h));
        QCOMPARE(c.chat->footerView()->frame().top(), footer.top() - (H - h));
        QCOMPARE(c.chat->footerView()->frame().bottom(), footer.bottom());
        // The send button stays at the bottom of the footer.
        QCOMPARE(c.chat->footerView()->frame().height() - c.chat->sendButton()->frame().bottom(),
                 footer.height() - 37);
        // Emptying the input must bring back both frames exactly, so that repeated growing and
        // shrinking cannot shift the layout bit by bit.
        input->setText(QString());
        c.st.settle();
        QCOMPARE(c.chat->tableView()->frame(), table);
        QCOMPARE(c.chat->footerView()->frame(), footer);
    }

    void linksInMessageOpenOutside_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QUrl>("opened");
        QTest::newRow("address") << "http://example.com" << QUrl("http://example.com");
        QTest::newRow("phone number") << "13800000000" << QUrl("tel:13800000000");
    }
    // The content is shown as plain text, so the b tags stay visible, while the address and the
    // phone number in it are still found as links. The phone number opens as a tel: URL.
    void linksInMessageOpenOutside()
    {
        QFETCH(QString, link);
        QFETCH(QUrl, opened);
        const QString content = QStringLiteral("<b>x</b> http://example.com 13800000000");
        QVERIFY(TYChatService::addMessage(stored(3, "2014-03-05 18:30:00", content, true)));
        QList<QUrl> urls;
        // Returning true reports the URL as opened. The opener refers to the local list, so it is
        // only good during this test; init() puts an empty one in its place before the next.
        Application::sharedApplication()->setURLOpener([&](const QUrl& u) {
            urls << u;
            return true;
        });
        Chat c;
        c.open();
        TYChatBubbleCell* cell = c.cell(0);
        TYStaticTextView* text = cell->msgView();
        QCOMPARE(text->text(), content);
        QVERIFY(text->editor()->toPlainText().contains("<b>x</b>"));
        // Where the link is drawn, found by asking the view, then tapped like a finger.
        QPointF at;
        // Scans the text in steps of 2 until linkAt() gives the wanted link. The point doubles as
        // the found flag: a null QPointF is (0, 0), and since the scan starts at 2, no hit can be
        // mistaken for it.
        for (double y = 2; y < text->bounds().height() && at.isNull(); y += 2)
            for (double x = 2; x < text->bounds().width() && at.isNull(); x += 2)
                if (text->linkAt(QPointF(x, y)) == opened)
                    at = QPointF(x, y);
        QVERIFY2(!at.isNull(), qPrintable(link));
        // linkAt() takes points of the text view and tap() points of the window, so the hit is
        // converted. The tap must open the link without starting to edit the text.
        c.st.tap(text->convertToWindow(at));
        QCOMPARE(urls, QList<QUrl>{opened});
        QVERIFY(!text->isFirstResponder());
        QVERIFY(!FirstResponder::isKeyboardVisible());
    }

    // Three messages are stored, so the one sent here is row 3. Its send is refused, which puts
    // the resend button into the pictures.
    void screenshots()
    {
        QVERIFY(TYChatService::addMessage(stored(57, "2014-03-05 18:20:00", "请问怎么添加持仓？", true)));
        QVERIFY(TYChatService::addMessage(stored(3, "2014-03-05 18:21:00", "点首页右上角的加号，搜索股票代码即可。详情见 http://example.com", true)));
        QVERIFY(TYChatService::addMessage(stored(57, "2014-03-05 18:22:00", "好的，谢谢", true)));
        Chat c;
        c.server.scriptOp(kSend, FakeReply::failure(QStringLiteral("SEND_FAILED")));
        c.open();
        c.sendTyped(QStringLiteral("还有一个问题"));
        // Waits until the refusal has been handled; before that the bubble would not show its
        // resend button yet.
        QTRY_VERIFY(c.chat->dataSourceArray().last()->isReSending());
        c.st.settle();
        TYChatBubbleCell* failed = c.cell(3);
        QVERIFY(failed);
        QCOMPARE(failed->reSendButton()->alpha(), 1.0);
        // The message before is from 18:22 on 5 March, 56280 s earlier. That is over 600 s and
        // under 86400 s, so the stamp has the date but no year.
        QCOMPARE(failed->timeLabel()->text(), QString("03-06 10:00"));
        ScreenChecks::verifyLabelsFit(c.chat->view());
        c.st.shot("chat_conversation");
        QVERIFY(c.st.tap(c.chat->msgTextView()));
        c.st.advance(0.5);
        c.st.type(QStringLiteral("hello"));
        ScreenChecks::verifyLabelsFit(c.chat->view());
        c.st.shot("chat_keyboard_up");
        // The resend sheet rises with the keyboard gone.
        failed = c.cell(3);
        QVERIFY(c.st.tap(failed->reSendButton()));
        QVERIFY(!c.chat->msgTextView()->isFirstResponder());
        c.st.advance(0.5);
        c.st.shot("chat_resend_sheet");
    }
};

TESSALY_TEST_MAIN(TestChatScreen)
#include "tst_chatscreen.moc"
