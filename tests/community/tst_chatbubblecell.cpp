/*
 * Drives a chat bubble cell against a local fake server and checks its layout, the request it
 * sends, the row kept in the database and the state of its spinner and resend button. Giving a
 * cell an own message marked as sending starts a sender object, whose reply then updates the
 * message, the table and whichever cell still shows that message. Tests that need the network
 * build a Host, script the replies first and set the message afterwards. One test starts this same
 * binary again as a child process, selected by an environment variable, to watch a send die with
 * its application.
 */
#include "TestEnv.h"

#include "ActionSheet.h"
#include "ActivityIndicator.h"
#include "Button.h"
#include "FakeServer.h"
#include "ImageView.h"
#include "Label.h"
#include "LogCapture.h"
#include "ProgressHUD.h"
#include "ScreenTest.h"
#include "SqliteFile.h"
#include "TYChatBubbleCell.h"
#include "TYChatMessageSender.h"
#include "TYChatService.h"
#include "TYConfiguration.h"
#include "TYStaticTextView.h"
#include "TestDatabase.h"
#include "ViewController.h"
#include "Window.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <memory>

// QTest columns hold their values in QVariant, so FakeReply must be a known metatype before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(FakeReply)

namespace {
// A reply that never comes, which leaves the outcome to the client's own time limit.
FakeReply hanging()
{
    FakeReply r;
    r.hang = true;
    return r;
}

using Message = TYChatBubbleCell::Message;
const QString kSend = QStringLiteral("MobileSendMessage");
// The parent test sets this variable and main() looks for it. Its presence alone selects the child
// branch; the value is not read.
const char* const kExitChildVariable = "TESSALY_CHAT_EXIT_WITH_SEND";

// A message as the chat screen makes it when the user types one.
Message typed(const QString& content, bool sending = true)
{
    auto m = Message::create();
    m->setIsOwner(true);
    // The three times share one value, so the stored row can be checked against a single literal
    // in sendReply.
    m->setSendTimeString(QStringLiteral("2014-03-06 10:00:00"));
    m->setCreateTimeString(m->sendTimeString());
    m->setModifiedTimeString(m->sendTimeString());
    m->setContent(content);
    m->setSenderId(57);
    m->setSenderName(QStringLiteral("小明"));
    m->setUserId(57);
    // Together with user 57 this names the conversation. The same pair is passed to
    // adoptLeftMessages further down.
    m->setTargetId(3);
    m->setType(1);
    m->setReadStatus(true);
    // This flag decides whether showing the message sends it: with true, setMessage() on a cell
    // starts a request and the spinner, with false the bubble is simply drawn.
    m->setIsSending(sending);
    return m;
}

// User and target are the same pair as in typed(), because they name the conversation and not the
// direction. The sender id and the owner flag tell the two sides apart. The sending flag is not
// set, so showing this message starts no request.
Message fromPartner(const QString& content)
{
    auto m = Message::create();
    m->setIsOwner(false);
    m->setSendTimeString(QStringLiteral("2014-03-06 09:59:00"));
    m->setContent(content);
    m->setSenderId(3);
    m->setUserId(57);
    m->setTargetId(3);
    m->setType(1);
    return m;
}

// Reads the table straight from the database file, with the columns in the order of the list that
// sendReply compares. The query has no ORDER BY, so a test that expects several rows must not rely
// on their order.
QList<QVariantList> storedRows()
{
    return SqliteFile::rows(TestDatabase::path(),
                            "select msg_id, type, user_id, target_id, sender_id, sender_name, content, send_time, "
                            "read_status, created_time, modified_time from t_message");
}

// Both properties must agree. A button that is enabled but transparent, or visible but disabled,
// fails this check and resendHidden() as well, so neither helper is the plain negation of the
// other.
bool resendShown(TYChatBubbleCell* cell)
{
    return cell->reSendButton()->isEnabled() && cell->reSendButton()->alpha() == 1;
}

bool resendHidden(TYChatBubbleCell* cell)
{
    return !cell->reSendButton()->isEnabled() && cell->reSendButton()->alpha() == 0;
}

// The child of releasedSendEndsWithTheApplication: a chat's send, released
// when its screen goes, still waiting for its reply when the application
// ends. Its own server takes the request and never answers. Exits 0 when the
// send was destroyed with the application, 5 when it outlived it.
int exitWithReleasedSend(int argc, char** argv)
{
    TestEnv::prepareProcess();
    // Lives outside the block below because the sender may set it while the application is being
    // torn down, after the block's other locals are gone.
    bool senderDestroyed = false;
    {
        QApplication app(argc, argv);
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost))
            return 2;
        // The system picks the port in listen(), so the address can be built only after that call
        // and has to be in place before the send starts.
        qputenv("TESSALY_SERVER", QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()).toUtf8());
        TestEnv::prepareApp();
        QList<QTcpSocket*> held;
        auto* screen = new QObject();
        const Message m = typed(QStringLiteral("关了就退出"));
        TYChatMessageSender* sender = TYChatMessageSender::send(m, screen, {});
        if (!sender)
            return 3;
        // Connected without a context object, so the lambda still runs when the sender is
        // destroyed during the application's own destruction.
        QObject::connect(sender, &QObject::destroyed, [&senderDestroyed] { senderDestroyed = true; });
        // Once the request is in, the screen goes and the application ends.
        QObject::connect(&server, &QTcpServer::newConnection, &app, [&] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // drained until it returns null.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                held.append(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, &app, [&app, socket, screen] {
                    // peek() leaves the bytes in the socket. If fewer than five have arrived the
                    // test fails and the next readyRead looks again, so the screen goes only once
                    // a POST has really begun to arrive.
                    if (!socket->peek(5).startsWith("POST "))
                        return;
                    // The screen is the key by which its sends are found, so they must be released
                    // while it still exists. Deleting it first would leave nothing to release them
                    // from.
                    TYChatMessageSender::releaseAll(screen);
                    delete screen;
                    // This only ends the event loop. The application object itself goes at the end
                    // of the block, and that is the moment under test.
                    app.exit(0);
                });
            }
        });
        // Gives up with code 4 if no request arrives. The 60 s are shorter than the parent's wait
        // of 120 s, so the parent gets an exit code to report and not just its own time-out.
        QTimer::singleShot(60000, &app, [&app] { app.exit(4); });
        const int rc = app.exec();
        // A non-zero code is passed on at once, so that a time-out is not mistaken for a result
        // about the sender.
        if (rc != 0)
            return rc;
    }
    // Read after the block has closed, when the application and everything it took with it are
    // gone.
    return senderDestroyed ? 0 : 5;
}

// Cells on a plain screen of the test's window, as the action sheet needs one.
struct Host
{
    // Declared first, so it is constructed before the window and destroyed after it. Whatever the
    // screen still does while going down finds the server alive.
    FakeServer server;
    ScreenTest st;
    ViewController* screen = new ViewController();

    Host()
    {
        QVERIFY(server.start());
        // The server must be listening before the application is pointed at it, and both must
        // happen before a cell gets a message.
        server.useAsMakerServer();
        st.show(screen);
    }
    // The cell gets its frame and its place in the window but no message. Callers script the
    // server's replies between this call and setMessage(), which may send at once.
    TYChatBubbleCell* addCell(double y = 0)
    {
        auto* cell = new TYChatBubbleCell(TableViewCell::StyleDefault, QStringLiteral("msg cell"));
        cell->setFrame(QRectF(0, y, 320, 85));
        screen->view()->addSubview(cell);
        return cell;
    }
    // The count is the total since the server started, not the number of new requests: after one
    // failed send, a resend is awaited with 2. Held replies do not matter here, since requests are
    // counted and not answers.
    void waitForSends(int count)
    {
        QTRY_COMPARE(server.requestsFor(kSend).size(), count);
        st.settle();
    }
    // Lets a held reply arrive and be handled.
    void release()
    {
        // Exactly one reply must be held at this point. Waiting for it first keeps releaseHeld()
        // from running before the request has come in.
        QTRY_COMPARE(server.heldCount(), 1);
        server.releaseHeld();
    }
    // A dismissed sheet can still be a child of the window, so the search goes by visibility.
    // Returns null when no sheet is showing, which resendChoice uses to check that the sheet has
    // closed.
    ActionSheet* sheet() const
    {
        const QList<ActionSheet*> sheets = st.window()->findChildren<ActionSheet*>();
        for (ActionSheet* s : sheets)
            if (s->isVisible())
                return s;
        return nullptr;
    }
    // Finds the button by its title and taps it as a user would. It returns right after the tap
    // because the sheet may be closing by then; reaching the end of the loop means no title
    // matched.
    void choose(const QString& title)
    {
        ActionSheet* s = sheet();
        QVERIFY(s);
        for (int i = 0; i < s->numberOfButtons(); ++i) {
            if (s->buttonTitleAtIndex(i) == title) {
                QVERIFY(st.tap(s->buttonAtIndex(i)));
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button ") + title));
    }
};
} // namespace

class TestChatBubbleCell : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs this before each test function and each data row, so row counts start from an
    // empty table. The id, token and nickname match what typed() puts into a message and what
    // sendReply expects in the request.
    void init()
    {
        TestDatabase::installFresh();
        TYConfiguration::setUserId(57);
        TYConfiguration::setToken(QStringLiteral("tok-57"));
        TYConfiguration::setUserNickName(QStringLiteral("小明"));
    }

    // With a stamp the avatar starts at 40: the time label covers 10 to 25 and a gap of 15
    // follows. Without one it moves up by 25 to 15. The own avatar at 270 is 40 wide and ends at
    // 310, which leaves the same margin of 10 in a 320 wide cell as the partner's has on the left.
    void geometry_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QPointF>("avatar");
        QTest::newRow("own with stamp") << true << "2013-05-02 09:30" << QPointF(270, 40);
        QTest::newRow("own without stamp") << true << "" << QPointF(270, 15);
        QTest::newRow("partner with stamp") << false << "05-02 09:40" << QPointF(10, 40);
        QTest::newRow("partner without stamp") << false << "" << QPointF(10, 15);
    }
    void geometry()
    {
        QFETCH(bool, own);
        QFETCH(QString, stamp);
        QFETCH(QPointF, avatar);
        auto cell = std::make_unique<TYChatBubbleCell>(TableViewCell::StyleDefault, QStringLiteral("msg cell"));
        cell->setFrame(QRectF(0, 0, 320, 85));
        // The own message is created with sending off, so this test needs neither a server nor a
        // window.
        Message m = own ? typed(QStringLiteral("好的"), false) : fromPartner(QStringLiteral("您好"));
        m->setDisplayString(stamp);
        cell->setMessage(m);

        QCOMPARE(cell->avtar()->frame(), QRectF(avatar, QSizeF(40, 40)));
        QCOMPARE(cell->avtar()->backgroundImageForState(Control::Normal).name(),
                 own ? QString("avtar_user.png") : QString("avtar_tessaly.png"));
        QCOMPARE(cell->avtar()->backgroundImageForState(Control::Normal).size(), QSizeF(40, 40));
        // The label keeps its centred frame, (320 - 150) / 2 = 85, even when the stamp is empty;
        // only the rows below it move.
        QCOMPARE(cell->timeLabel()->frame(), QRectF(85, 10, 150, 15));
        QCOMPARE(cell->timeLabel()->text(), stamp);

        const QRectF bubble = cell->msgContainer()->frame();
        const QRectF text = cell->msgView()->frame();
        QCOMPARE(bubble.y(), avatar.y());
        QCOMPARE(bubble.width(), text.width() + 20);
        QCOMPARE(bubble.height(), text.height());
        // The bubble is 20 wider than its text and the split depends on the side of the tail: an
        // own text has 7 on the left and 13 on the right, a partner's 17 and 3.
        QCOMPARE(text.topLeft(), QPointF(own ? 7 : 17, 0));
        // A short text gets a narrow bubble, not the full measuring width.
        QVERIFY2(text.width() < 100, qPrintable(QString::number(text.width())));
        QVERIFY(text.height() >= 20);
        QVERIFY(!cell->msgContainer()->image().isNull());
        QCOMPARE(cell->msgContainer()->image().name(),
                 own ? QString("chat_msg_box_right.png") : QString("chat_msg_box_left.png"));

        const QRectF spinner = cell->activityIndicator()->frame();
        QCOMPARE(spinner.center().y(), bubble.center().y());
        if (own) {
            // The gap between bubble and avatar is 10 on both sides: 270 - 10 = 260 for an own
            // message, 10 + 40 + 10 = 60 for the partner's. An own bubble therefore grows to the
            // left, and its spinner moves with its left edge.
            QCOMPARE(bubble.right(), 260.0);
            QCOMPARE(spinner.x(), bubble.x() - 25);
        } else {
            QCOMPARE(bubble.x(), 60.0);
            QCOMPARE(spinner.x(), bubble.right() + 20);
        }
        // Spinner and resend button share one centre, so they must not be visible together. The
        // tests below check that one goes when the other comes.
        QCOMPARE(cell->reSendButton()->frame().center(), spinner.center());
        QVERIFY(!cell->reSendButton()->backgroundImageForState(Control::Normal).isNull());
        QVERIFY(resendHidden(cell.get()));
        QVERIFY(!cell->activityIndicator()->isAnimating());
    }

    void longTextWrapsWithinMeasuringWidth()
    {
        auto cell = std::make_unique<TYChatBubbleCell>(TableViewCell::StyleDefault, QStringLiteral("msg cell"));
        cell->setFrame(QRectF(0, 0, 320, 140));
        Message one = fromPartner(QStringLiteral("短"));
        cell->setMessage(one);
        // The height of a one-line bubble serves as the baseline. The same cell then takes the
        // long text, so this also checks that a reused cell measures again.
        const double oneLine = cell->msgView()->frame().height();
        cell->setMessage(fromPartner(QStringLiteral("您的问题已经记录，我们会在一个工作日内回复您，请留意消息中心的通知。")));
        QVERIFY(cell->msgView()->frame().width() <= 200);
        QVERIFY(cell->msgView()->frame().width() > 150);
        QVERIFY(cell->msgView()->frame().height() > oneLine * 1.5);
    }

    // Three different failures, a refusal, silence and an unreadable body, must all end in the
    // same state. Only the first row may store the message.
    void sendReply_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("SUCCESS") << FakeReply::success(QStringLiteral("ok")) << true;
        QTest::newRow("server error") << FakeReply::failure(QStringLiteral("SEND_FAILED")) << false;
        QTest::newRow("time-out") << hanging() << false;
        QTest::newRow("not JSON") << FakeReply::raw("<html>busy</html>") << false;
    }
    void sendReply()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, accepted);
        Host h;
        LogCapture log;
        // The reply has to be scripted before setMessage(), because that call starts the send.
        h.server.scriptOp(kSend, reply);
        TYChatBubbleCell* cell = h.addCell();
        Message m = typed(QStringLiteral("请问怎么添加持仓？"));
        cell->setMessage(m);
        // Checked before the event loop has run, so the spinner must start inside setMessage() and
        // not with the request.
        QVERIFY(cell->activityIndicator()->isAnimating());
        QVERIFY(resendHidden(cell));
        h.waitForSends(1);

        const RecordedRequest req = h.server.requestsFor(kSend).first();
        QCOMPARE(req.p2, QString("tok-57"));
        const QJsonObject p1 = QJsonDocument::fromJson(req.p1.toUtf8()).object();
        QCOMPARE(p1.value("type").toInt(), 1);
        QCOMPARE(p1.value("senderId").toInt(), 57);
        QCOMPARE(p1.value("receiverId").toInt(), 3);
        QCOMPARE(p1.value("senderName").toString(), QString("小明"));
        QCOMPARE(p1.value("content").toString(), QString("请问怎么添加持仓？"));
        // The field must be absent altogether; an empty name would fail here too.
        QVERIFY(!p1.contains("receiverName"));

        if (reply.hang) {
            // The gateway gives up after its 10 s.
            h.st.advance(9.9);
            // After 9.9 s the send must still be waiting, and the further 0.1 s reaches the limit
            // of 10 s. A shorter limit fails here, a longer one at the wait below.
            QVERIFY(m->isSending());
            QVERIFY(cell->activityIndicator()->isAnimating());
            h.st.advance(0.1);
        }
        QTRY_VERIFY(!m->isSending());
        // After a failure isReSending marks a message that waits for the user to send it again,
        // although no request is out. It stays set during the resend and is cleared when that
        // succeeds.
        QCOMPARE(m->isReSending(), !accepted);
        QVERIFY(!cell->activityIndicator()->isAnimating());
        QVERIFY(ProgressHUD::allHUDsForView(h.screen->view()).isEmpty());
        const QList<QVariantList> rows = storedRows();
        if (accepted) {
            QVERIFY(log.contains("SEND MSG DONE"));
            QVERIFY(resendHidden(cell));
            QCOMPARE(rows.size(), 1);
            // The message id is 0 because typed() sets none, and the read status true is stored as
            // 1.
            QCOMPARE(rows[0], (QVariantList{0, 1, 57, 3, 57, "小明", "请问怎么添加持仓？", "2014-03-06 10:00:00", 1,
                                            "2014-03-06 10:00:00", "2014-03-06 10:00:00"}));
        } else {
            QVERIFY(log.contains("SEND MSG FAIL"));
            QVERIFY(resendShown(cell));
            QCOMPARE(rows.size(), 0);
        }
        h.st.shot(accepted ? "bubble_sent" : "bubble_failed");
    }

    void resendChoice_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("重新发送") << "重新发送";
        QTest::newRow("取消") << "取消";
    }
    void resendChoice()
    {
        QFETCH(QString, choice);
        Host h;
        h.server.scriptOp(kSend, FakeReply::failure(QStringLiteral("SEND_FAILED")));
        FakeReply accepted = FakeReply::success(QStringLiteral("ok"));
        accepted.hold = true;
        // Replies are used in the order they are scripted: the first send fails, the second
        // succeeds. The second is held so that the state between tap and answer can be looked at.
        h.server.scriptOp(kSend, accepted);
        TYChatBubbleCell* cell = h.addCell();
        Message m = typed(QStringLiteral("在吗"));
        cell->setMessage(m);
        h.waitForSends(1);
        QTRY_VERIFY(resendShown(cell));

        QVERIFY(h.st.tap(cell->reSendButton()));
        ActionSheet* sheet = h.sheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->numberOfButtons(), 2);
        QCOMPARE(sheet->buttonTitleAtIndex(0), QString("重新发送"));
        QCOMPARE(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), QString("取消"));
        h.st.shot("bubble_resend_sheet");
        h.choose(choice);
        QVERIFY(!h.sheet());
        if (choice == "取消") {
            // The extra second gives an unwanted request time to show up before the count is
            // checked. The second scripted reply stays unused on this path.
            h.st.advance(1);
            QCOMPARE(h.server.requestsFor(kSend).size(), 1);
            QVERIFY(resendShown(cell));
            QVERIFY(m->isReSending());
            QCOMPARE(storedRows().size(), 0);
            return;
        }
        // At once: the mark goes and the spinner turns where it was.
        QVERIFY(resendHidden(cell));
        QVERIFY(cell->activityIndicator()->isAnimating());
        QVERIFY(m->isReSending());
        h.waitForSends(2);
        h.release();
        QTRY_COMPARE(storedRows().size(), 1);
        // Waiting for one row would also pass if a second one followed a little later, so the
        // count is taken again after a second.
        h.st.advance(1);
        QCOMPARE(storedRows().size(), 1);
        QVERIFY(!m->isReSending());
        QVERIFY(!m->isSending());
        QVERIFY(resendHidden(cell));
        QVERIFY(!cell->activityIndicator()->isAnimating());
    }

    // The reply of a send belongs to its message, whatever became of the cell.
    void replyFollowsItsMessage_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("cell shows another message, success") << "reuse" << true;
        QTest::newRow("cell shows another message, failure") << "reuse" << false;
        QTest::newRow("cell released, success") << "release" << true;
        QTest::newRow("cell released, failure") << "release" << false;
        QTest::newRow("row back into view") << "again" << true;
    }
    void replyFollowsItsMessage()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, accepted);
        Host h;
        FakeReply reply = accepted ? FakeReply::success(QStringLiteral("ok")) : FakeReply::failure(QStringLiteral("X"));
        reply.hold = true;
        h.server.scriptOp(kSend, reply);
        // A guarded pointer, since one of the cases deletes the cell while its send is out.
        QPointer<TYChatBubbleCell> cell = h.addCell();
        Message sent = typed(QStringLiteral("第一条"));
        Message other = fromPartner(QStringLiteral("另一条"));
        cell->setMessage(sent);
        h.waitForSends(1);

        if (meanwhile == "reuse")
            cell->setMessage(other);
        else if (meanwhile == "release")
            delete cell.data();
        else
            cell->setMessage(sent);
        h.st.settle();
        // Showing the message again while it is still marked as sending must join the send under
        // way and not start another.
        QCOMPARE(h.server.requestsFor(kSend).size(), 1);

        h.release();
        QTRY_VERIFY(!sent->isSending());
        h.st.advance(1);
        QCOMPARE(h.server.requestsFor(kSend).size(), 1);
        QCOMPARE(sent->isReSending(), !accepted);
        QCOMPARE(storedRows().size(), accepted ? 1 : 0);
        QVERIFY(!other->isSending());
        QVERIFY(!other->isReSending());
        if (meanwhile == "reuse") {
            // The late answer changes the message it was sent for, but the cell now shows another
            // one. Even a failure must not bring up the resend button there.
            QCOMPARE(cell->message(), other);
            QVERIFY(resendHidden(cell));
            QVERIFY(!cell->activityIndicator()->isAnimating());
        } else if (meanwhile == "again") {
            QVERIFY(resendHidden(cell));
            QVERIFY(!cell->activityIndicator()->isAnimating());
        }
    }

    // A send released by its closing chat still waits for its reply; an exit
    // meanwhile frees it with the application (under the sanitizers a leak
    // fails the child as well).
    void releasedSendEndsWithTheApplication()
    {
        // The end of an application can't be watched from inside the one that runs the tests, so
        // this binary is started a second time.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable is added to a copy of the current environment, so the child keeps the other
        // settings this run was started with.
        env.insert(QString::fromLatin1(kExitChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(120000));
        const QByteArray err = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, err.constData());
        // The exit code tells how far the child got: 2 no server, 3 no send, 4 no request in time,
        // 5 a sender that outlived the application.
        QVERIFY2(child.exitCode() == 0, (QByteArray::number(child.exitCode()) + "\n" + err).constData());
        QVERIFY2(!err.contains("Sanitizer") && !err.contains("runtime error"), err.constData());
    }

    // A chat can close after a send's reply has been handled but before the
    // loop has deleted that send. The finished call is the one moment where
    // that order is certain, so the chat goes from there.
    void answeredSendIsNotLeftByItsClosingChat_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("stored");
        QTest::newRow("accepted") << FakeReply::success(QStringLiteral("ok")) << 1;
        QTest::newRow("refused") << FakeReply::failure(QStringLiteral("SEND_FAILED")) << 0;
    }
    void answeredSendIsNotLeftByItsClosingChat()
    {
        QFETCH(FakeReply, reply);
        QFETCH(int, stored);
        Host h;
        h.server.scriptOp(kSend, reply);
        QPointer<QObject> chat = new QObject(h.screen);
        const Message m = typed(QStringLiteral("到了吗"));
        bool answered = false;
        QVERIFY(TYChatMessageSender::send(m, chat, [&answered, chat](const Message&) {
            answered = true;
            // Runs inside the sender's own finished call, so the sender still exists here although
            // its answer has been dealt with. releaseAll() must not keep it as a send that is
            // still waiting.
            TYChatMessageSender::releaseAll(chat);
        }));
        QTRY_VERIFY(answered);
        h.st.settle();
        QCOMPARE(storedRows().size(), stored);
        QVERIFY(!TYChatMessageSender::isInFlight(m.data()));
        // The next opening lists only what is stored.
        auto* next = new QObject(h.screen);
        // An answered message left behind would be handed to the next chat of the same pair, where
        // an accepted one would appear beside its stored row.
        QVERIFY(TYChatMessageSender::adoptLeftMessages(next, 57, 3, {}).isEmpty());
        QVERIFY(next->findChildren<TYChatMessageSender*>().isEmpty());
    }

    // A resend can start before the loop has deleted the failed send before
    // it; that send going must not take the message off the sends under way.
    // The finished call is the one moment where that order is certain.
    void resendOutlivesTheFailedSend()
    {
        Host h;
        h.server.scriptOp(kSend, FakeReply::failure(QStringLiteral("X")));
        FakeReply held = FakeReply::success(QStringLiteral("ok"));
        held.hold = true;
        h.server.scriptOp(kSend, held);
        const Message m = typed(QStringLiteral("再发一次"));
        QPointer<TYChatMessageSender> resend;
        QPointer<TYChatMessageSender> failed = TYChatMessageSender::send(m, h.screen, [&resend, &h](const Message& sent) {
            // Started from within the failed send's finished call, so for a moment two senders
            // exist for one message.
            resend = TYChatMessageSender::send(sent, h.screen, {});
        });
        QVERIFY(failed);
        // The pointer turns null when the failed sender is really deleted. The checks below mean
        // something only after that.
        QTRY_VERIFY(!failed);
        QVERIFY(resend);
        QTRY_COMPARE(h.server.heldCount(), 1);
        QVERIFY(TYChatMessageSender::isInFlight(m.data()));
        // send() returns null for a message that is already in flight. The total of 2 requests at
        // the end shows that this call sent nothing.
        QVERIFY(!TYChatMessageSender::send(m, h.screen, {}));
        h.server.releaseHeld();
        QTRY_COMPARE(storedRows().size(), 1);
        QVERIFY(!TYChatMessageSender::isInFlight(m.data()));
        QCOMPARE(h.server.requestsFor(kSend).size(), 2);
    }

    void messageInFlightIsNotResentTwice()
    {
        Host h;
        h.server.scriptOp(kSend, FakeReply::failure(QStringLiteral("X")));
        FakeReply held = FakeReply::success(QStringLiteral("ok"));
        held.hold = true;
        h.server.scriptOp(kSend, held);
        TYChatBubbleCell* cell = h.addCell();
        Message m = typed(QStringLiteral("重发"));
        cell->setMessage(m);
        h.waitForSends(1);
        QTRY_VERIFY(resendShown(cell));

        // Two sheets for the same failed message, both answered "重新发送".
        cell->handleReSendButtonTapped();
        ActionSheet* first = h.sheet();
        QVERIFY(first);
        cell->handleReSendButtonTapped();
        const QList<ActionSheet*> sheets = h.st.window()->findChildren<ActionSheet*>();
        QCOMPARE(sheets.size(), 2);
        // Index 0 is the resend button. The first dismissal starts the resend, so the second finds
        // the message in flight and must do nothing.
        for (ActionSheet* s : sheets)
            s->dismissWithClickedButtonIndex(0, false);
        h.waitForSends(2);
        // The row comes back into view while the resend is out.
        cell->setMessage(m);
        QVERIFY(resendHidden(cell));
        QVERIFY(cell->activityIndicator()->isAnimating());
        h.release();
        QTRY_COMPARE(storedRows().size(), 1);
        h.st.advance(1);
        // One failed send and one resend make 2. A third request would mean that the second sheet
        // or the returning row had sent again.
        QCOMPARE(h.server.requestsFor(kSend).size(), 2);
        QCOMPARE(storedRows().size(), 1);
        QVERIFY(resendHidden(cell));
    }
};

int main(int argc, char** argv)
{
    // Comes before any setup because the child creates its own QApplication, and a process can
    // have only one at a time.
    if (qEnvironmentVariableIsSet(kExitChildVariable))
        return exitWithReleasedSend(argc, argv);
    TestEnv::prepareProcess();
    QApplication app(argc, argv);
    TestEnv::prepareApp();
    TESSALY_TEST_COMPOSE();
    TestChatBubbleCell tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_chatbubblecell.moc"
