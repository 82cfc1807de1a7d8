/*
 * Follows push messages and push registration through the running app. RunningApp launches the
 * delegate, signed in or not, and then undoes the registration made at start-up, so tests begin
 * with a device the server does not know. Tests hand payloads to the delegate, drop them as files
 * into the inbox folder or answer as the push channel, and check stored messages, saved defaults,
 * requests and overlays. A notice is complete in itself and is stored directly, while a chat push
 * only makes the app ask the server for messages. Overlay lifetimes are measured by moving clock
 * time with advance().
 */
#include "TestEnv.h"

#include "AppDelegate.h"
#include "Application.h"
#include "FakeServer.h"
#include "LogCapture.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "PushChannel.h"
#include "Reachability.h"
#include "RemoteNotifications.h"
#include "RevealController.h"
#include "ScreenTest.h"
#include "SqliteFile.h"
#include "TestDatabase.h"
#include "SideMenuController.h"
#include "Switch.h"
#include "TYChatService.h"
#include "TYConfiguration.h"
#include "TYConversion.h"
#include "TYHttpService.h"
#include "TYLoginController.h"
#include "TYMessageService.h"
#include "TYMessageViewController.h"
#include "TYNavViewController.h"
#include "TYSettingsViewController.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "View.h"
#include "Window.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kToken = QStringLiteral("tok-push-1f2e3d");

QString encoded(const QJsonObject& payload)
{
    return QString::fromLatin1(TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(payload).toJson())));
}

// Text that is no JSON gives an empty object, so a malformed parameter shows up as a failed
// comparison.
QJsonObject p1Of(const RecordedRequest& r)
{
    return QJsonDocument::fromJson(r.p1.toUtf8()).object();
}

// The application as the process starts it (its delegate is the one the
// platform calls back), on the fake server; gone at the end of the test.
struct RunningApp
{
    FakeServer server;
    ScreenTest st;
    // Created inside the launch call and deleted by the destructor below, which makes this struct
    // its owner.
    AppDelegate* app = nullptr;
    // Both counters start after the app has come up, so they hold only what the test itself set
    // off.
    int notices = 0;
    int chatPosts = 0;
    QObject observer;

    explicit RunningApp(bool signedIn = true)
    {
        QVERIFY(server.start());
        server.useAsMakerServer();
        if (signedIn) {
            // Token and id have to be stored before the launch, because they decide whether the
            // home or the sign-in screen comes up. 57 is the user the chat tests count as "me".
            TYConfiguration::setToken(kToken);
            TYConfiguration::setUserId(57);
        }
        // Scripted ahead of the launch, since the home sends this request on its first showing,
        // before a test could script anything.
        if (signedIn)
            server.scriptOp(QStringLiteral("MobileSavePushInfo"), FakeReply::success());
        // The delegate is made by the callback while launch() runs, and the assignment in its
        // return statement is what fills the app member.
        QVERIFY(Application::sharedApplication()->launch([this] { return app = new AppDelegate(); }, {}));
        st.useWindow(app->window());
        st.settle();
        if (signedIn) {
            // The home's first showing sets push up, which tells the server
            // once; every test starts from a device not registered yet.
            QTRY_VERIFY(UserDefaults::boolValue(AppDelegate::kPushInfoSavedKey));
            st.settle();
            // Cleared only once the saved flag shows that the reply was handled. Earlier, the
            // start-up request could still turn up among those of the test.
            server.clearScripts();
            server.clearRequests();
            for (const QString& key : {AppDelegate::kPushInfoSavedKey, AppDelegate::kDeviceTokenKey, AppDelegate::kPushAppIdKey,
                                       AppDelegate::kPushUserIdKey, AppDelegate::kPushChannelIdKey})
                UserDefaults::remove(key);
            // Registering for no types is how the device is unregistered. Events are run right
            // away, so that an answer to it does not arrive in the middle of a test.
            RemoteNotifications::registerForRemoteNotificationTypes(RemoteNotifications::None);
            QCoreApplication::processEvents();
            st.settle();
        }
        // Added at the very end of the set-up, after the start-up traffic is over.
        NotificationCenter::defaultCenter()->addObserver(&observer, TYMessageViewController::kRemoteMessageNotification,
                                                         nullptr, [this](const Notification&) { ++notices; });
        NotificationCenter::defaultCenter()->addObserver(&observer, AppDelegate::kNewChatMsgReceivedNotification,
                                                         nullptr, [this](const Notification&) { ++chatPosts; });
    }
    ~RunningApp()
    {
        // The inbox stops before the delegate goes, so no file is picked up without a receiver.
        // The check at the end makes sure the application does not keep a pointer to the deleted
        // delegate, which the next launch relies on.
        RemoteNotifications::stopInbox();
        delete app;
        QVERIFY(!Application::sharedApplication()->delegate());
    }

    // Overlays go on the topmost controller's view, which is not the root's view once something is
    // presented over it.
    View* top() const { return app->window()->topmostController()->view(); }
    QString hudText(View* v) const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(v);
        return hud ? hud->labelText() : QString();
    }
    int hudCount(View* v) const { return ProgressHUD::allHUDsForView(v).size(); }
    void settleReplies()
    {
        // Waits for the server's marker and not for a number of requests, so it also serves tests
        // that expect no request at all.
        QVERIFY(server.waitForMarker());
        st.settle();
    }
    void waitForRequests(const QString& op, int count)
    {
        // Counts since the last clearRequests(), which for a signed-in app means without the one
        // sent at start-up.
        QTRY_COMPARE(server.requestsFor(op).size(), count);
        st.settle();
    }
    // Builds an answer of the push channel. An invalid QVariant leaves its key out, which is not
    // the same as an empty id, and error 0 is the ordinary case.
    QVariantMap bind(const QVariant& appId, const QVariant& userId, const QVariant& channelId, int error = 0)
    {
        QVariantMap m{{"error_code", error}, {"request_id", "r1"}};
        if (appId.isValid())
            m.insert("app_id", appId);
        if (userId.isValid())
            m.insert("user_id", userId);
        if (channelId.isValid())
            m.insert("channel_id", channelId);
        return m;
    }
};

// The text of the notice sits in aps.alert, the other fields at the top level. The time is
// expected in the store just as it is written here.
QVariantMap noticePayload()
{
    return {{"chatType", "0"},
            {"title", QStringLiteral("系统公告")},
            {"url", "http://127.0.0.1/n/1"},
            {"send_time", "2014-03-01 09:30:00"},
            {"aps", QVariantMap{{"alert", QStringLiteral("今日休市")}}}};
}

// Sender 57 is the signed-in user and gets the name 我; any other sender is the customer service.
QJsonObject message(int sender, const QString& time, const QString& content)
{
    return {{"senderId", sender}, {"senderName", sender == 57 ? "我" : "客服"}, {"content", content}, {"sendTime", time}};
}

QJsonObject chatReply()
{
    // Three messages, of which the middle one is the user's own, so two are expected in the store.
    // The last has quotes and a backslash to show that content survives unchanged, and its time is
    // the newest.
    const QJsonArray messages{message(3, "2014-03-02 10:00:00", QStringLiteral("您好")),
                              message(57, "2014-03-02 10:01:00", QStringLiteral("请问")),
                              message(3, "2014-03-02 10:02:00", QStringLiteral("\"引号\\斜杠\""))};
    return {{"customerService", QJsonArray{QJsonObject{{"targetId", 3}, {"backupMessages", messages}}}}};
}
} // namespace

class TestPush : public QObject
{
    Q_OBJECT
private slots:
    // The application object, the registered types and the chat flag belong to the process and
    // outlive a single RunningApp, so they are set back here. Events are run at the end to let the
    // unregistering finish while there is no delegate to receive it.
    void init()
    {
        TestEnv::freshHome();
        Reachability::setSimulatedStatus(Reachability::ReachableViaWiFi);
        Application::sharedApplication()->setApplicationIconBadgeNumber(0);
        RemoteNotifications::registerForRemoteNotificationTypes(RemoteNotifications::None);
        TessalyWidget::setChatViewActiveStatus(false);
        QCoreApplication::processEvents();
    }
    void cleanupTestCase() { Reachability::clearSimulatedStatus(); }

    void deviceToken_data()
    {
        QTest::addColumn<int>("types");
        QTest::newRow("no types") << 0;
        // The three types are single bits, 1 for badge, 2 for sound and 4 for alert, and 7 is
        // their sum.
        QTest::newRow("badge, sound, alert") << 7;
    }
    void deviceToken()
    {
        QFETCH(int, types);
        RunningApp a;
        LogCapture log;
        a.server.scriptOp("MobileSavePushInfo", FakeReply::success());
        // The channel is set up and given its delegate before the registration, because the
        // registration leads to a bind whose answer goes to that delegate.
        PushChannel::setupWithLaunchOptions({});
        PushChannel::setDelegate(a.app);
        RemoteNotifications::registerForRemoteNotificationTypes(types);
        a.settleReplies();
        // Registering for nothing is still answered and logged, as an unregistering. It must leave
        // no device token, no channel id and no request behind.
        if (types == 0) {
            QVERIFY(log.contains("注销remote notification成功"));
            QVERIFY(!log.contains("注册remote notification成功"));
            QVERIFY(!UserDefaults::contains(AppDelegate::kDeviceTokenKey));
            QVERIFY(!UserDefaults::contains(AppDelegate::kPushChannelIdKey));
            QVERIFY(a.server.requests().isEmpty());
            return;
        }
        QVERIFY(log.contains("注册remote notification成功"));
        const QString hex = UserDefaults::string(AppDelegate::kDeviceTokenKey);
        QCOMPARE(hex, TYConversion::hexadecimalString(RemoteNotifications::deviceToken()));
        // Two hex digits stand for one byte, so 64 digits are a token of 32 bytes.
        QCOMPARE(hex.size(), 64);
        QCOMPARE(PushChannel::deviceToken(), RemoteNotifications::deviceToken());
        // The bind that followed was told to the server once, with the stored ids.
        a.waitForRequests("MobileSavePushInfo", 1);
        const QJsonObject p1 = p1Of(a.server.requestsFor("MobileSavePushInfo").first());
        QCOMPARE(p1.value("pushDeviceToken").toString(), hex);
        QCOMPARE(p1.value("pushChannelId").toString(), UserDefaults::string(AppDelegate::kPushChannelIdKey));
        // The flag is set when the server's reply comes in, not when the request goes out, hence
        // the wait.
        QTRY_VERIFY(UserDefaults::boolValue(AppDelegate::kPushInfoSavedKey));
    }

    void bindAnswers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("appId");
        QTest::addColumn<QVariant>("userId");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("replyOk");
        QTest::newRow("bind") << "bind" << QVariant("app-1") << QVariant("user-2") << 0 << true << true;
        // Ids may arrive as numbers. They are stored and sent as text, so 4711 becomes "4711".
        QTest::newRow("numeric ids") << "bind" << QVariant(4711) << QVariant(qlonglong(1234567890123)) << 0 << true << true;
        QTest::newRow("user id missing") << "bind" << QVariant("app-1") << QVariant() << 0 << true << true;
        // An error code is logged but changes nothing else: the ids are stored and sent as in the
        // first row.
        QTest::newRow("error code") << "bind" << QVariant("app-1") << QVariant("user-2") << 30607 << true << true;
        // Without a token the request still goes out, with the literal text "(null)" in its place.
        QTest::newRow("before sign-in") << "bind" << QVariant("app-1") << QVariant("user-2") << 0 << false << true;
        QTest::newRow("server refuses") << "bind" << QVariant("app-1") << QVariant("user-2") << 0 << true << false;
        QTest::newRow("another method") << "unbind" << QVariant("app-1") << QVariant("user-2") << 0 << true << true;
    }
    void bindAnswers()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, appId);
        QFETCH(QVariant, userId);
        QFETCH(int, error);
        QFETCH(bool, signedIn);
        QFETCH(bool, replyOk);
        RunningApp a(signedIn);
        a.server.scriptOp("MobileSavePushInfo", replyOk ? FakeReply::success() : FakeReply::failure("INVALID_TOKEN"));
        // Values from an earlier binding are planted. The device token must go out with the new
        // ids, and the old user id shows whether an answer replaced it, removed it or left it
        // alone.
        UserDefaults::setValue(AppDelegate::kDeviceTokenKey, "0aff00");
        UserDefaults::setValue(AppDelegate::kPushUserIdKey, "old-user");
        LogCapture log;
        a.app->pushChannelDidFinishMethod(method, a.bind(appId, userId, "chan-3", error));
        a.settleReplies();
        QVERIFY(log.contains("运行回调函数"));
        if (method != "bind") {
            // An answer to another method touches nothing: the old user id stays, no app id is
            // stored and nothing is sent.
            QCOMPARE(UserDefaults::string(AppDelegate::kPushUserIdKey), QString("old-user"));
            QVERIFY(!UserDefaults::contains(AppDelegate::kPushAppIdKey));
            QVERIFY(a.server.requests().isEmpty());
            return;
        }
        QCOMPARE(UserDefaults::string(AppDelegate::kPushAppIdKey), appId.toString());
        // An answer without a user id has to remove the old one. Otherwise the id of an earlier
        // binding would be mixed with the new app and channel ids.
        QCOMPARE(UserDefaults::contains(AppDelegate::kPushUserIdKey), userId.isValid());
        QCOMPARE(UserDefaults::string(AppDelegate::kPushChannelIdKey), QString("chan-3"));
        QVERIFY(log.contains(QString("return code = %1").arg(error)));

        a.waitForRequests("MobileSavePushInfo", 1);
        const RecordedRequest req = a.server.requestsFor("MobileSavePushInfo").first();
        // The whole object is compared. The tag is sent even though it is empty, while a missing
        // user id leaves its key out.
        QJsonObject expected{{"pushAppId", appId.toString()},
                             {"pushChannelId", "chan-3"},
                             {"pushDeviceToken", "0aff00"},
                             {"pushTag", ""},
                             {"pushDeviceType", "IOS"}};
        if (userId.isValid())
            expected.insert("pushUserId", userId.toString());
        QCOMPARE(p1Of(req), expected);
        QCOMPARE(req.p2, signedIn ? kToken : QString("(null)"));
        // A refusal is shown on the topmost screen for a second, and the saved flag stays unset
        // because the server has not accepted the ids.
        if (!replyOk) {
            QTRY_COMPARE(a.hudText(a.top()), QString("登录已失效，请重新登录"));
            QVERIFY(!UserDefaults::boolValue(AppDelegate::kPushInfoSavedKey));
            a.st.advance(1.1);
            QCOMPARE(a.hudCount(a.top()), 0);
            return;
        }
        QTRY_VERIFY(UserDefaults::boolValue(AppDelegate::kPushInfoSavedKey));

        // Once accepted, a later answer stores its ids and sends nothing.
        a.app->pushChannelDidFinishMethod("bind", a.bind("app-9", "user-9", "chan-9"));
        a.settleReplies();
        QCOMPARE(UserDefaults::string(AppDelegate::kPushChannelIdKey), QString("chan-9"));
        QCOMPARE(a.server.requestsFor("MobileSavePushInfo").size(), 1);
    }

    void runningNotice_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("complete");
        QTest::newRow("active") << int(Application::Active) << true;
        QTest::newRow("inactive") << int(Application::Inactive) << true;
        QTest::newRow("active, bare payload") << int(Application::Active) << false;
    }
    void runningNotice()
    {
        QFETCH(int, state);
        QFETCH(bool, complete);
        RunningApp a;
        Application* application = Application::sharedApplication();
        application->setApplicationIconBadgeNumber(3);
        // The state applies only to the delivery and is set back right after it, so the overlay
        // runs its time in an active application.
        application->setApplicationState(Application::State(state));
        // The bare payload has neither a chat type nor any field but the alert. It is still stored
        // as a notice, with title, address and date empty.
        QVariantMap payload = complete ? noticePayload() : QVariantMap{{"aps", QVariantMap{{"alert", "只有提醒"}}}};
        // This counter runs on for the whole process, so only its difference can be checked.
        const int handled = PushChannel::handledNotifications();
        a.app->didReceiveRemoteNotification(application, payload);
        application->setApplicationState(Application::Active);

        const QList<TYRemoteMessage> stored = TYMessageService::allRemoteMessages();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].title(), QString(complete ? "系统公告" : ""));
        QCOMPARE(stored[0].url(), QString(complete ? "http://127.0.0.1/n/1" : ""));
        QCOMPARE(stored[0].msgDateString(), QString(complete ? "2014-03-01 09:30:00" : ""));
        QCOMPARE(stored[0].body(), QString(complete ? "今日休市" : "只有提醒"));
        // A notice delivered while the application is inactive takes one off the badge, from 3 to
        // 2; in the active state the badge stays at 3.
        QCOMPARE(application->applicationIconBadgeNumber(), state == Application::Inactive ? 2 : 3);
        QCOMPARE(a.notices, 1);
        QCOMPARE(PushChannel::handledNotifications(), handled + 1);
        QCOMPARE(a.hudText(a.top()), QString("您有新的消息"));
        // The notice overlay lasts 2 s, twice as long as the chat one: still there at 1.9, gone at
        // 1.9 + 0.2 = 2.1.
        a.st.advance(1.9);
        QCOMPARE(a.hudCount(a.top()), 1);
        a.st.advance(0.2);
        QCOMPARE(a.hudCount(a.top()), 0);
        a.settleReplies();
        QVERIFY(a.server.requests().isEmpty());
    }

    void noticeOverlayShowsOnTheTopmostScreen()
    {
        // Signed out at start: the sign-in screen is the root, and a sign-in
        // presents the screen's own side menu over it.
        RunningApp a(false);
        auto* nav = qobject_cast<TYNavViewController*>(a.app->window()->rootViewController());
        auto* login = qobject_cast<TYLoginController*>(nav->topViewController());
        // Builds the screen's container without going through a sign-in, so no server reply is
        // needed. It is presented without animation and its menu opened before the notice arrives.
        login->configRevealController();
        nav->presentViewController(login->revealController(), false);
        a.st.settle();
        login->revealController()->showMenu(0);
        a.st.advance(0.3);
        a.app->didReceiveRemoteNotification(Application::sharedApplication(), noticePayload());
        QCOMPARE(a.top(), login->revealController()->view());
        QCOMPARE(a.hudText(login->revealController()->view()), QString("您有新的消息"));
        // The covered sign-in screen must not get an overlay of its own, where nobody would see
        // it.
        QCOMPARE(a.hudCount(nav->view()), 0);
        a.st.advance(0.5);
        QVERIFY(ProgressHUD::HUDForView(a.top())->isShownOnScreen());
        a.st.shot("push_notice_over_side_menu");
        // Together with the half second above this makes 2.1 s, just past the life of the overlay.
        a.st.advance(1.6);
        QCOMPARE(a.hudCount(a.top()), 0);
    }

    void inboxDeliversWhileRunning()
    {
        RunningApp a;
        // The file below is opened without making the folder first, so the folder has to exist
        // once the inbox has started.
        RemoteNotifications::startInbox();
        QFile f(RemoteNotifications::inboxPath() + "/notice.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject::fromVariantMap(noticePayload())).toJson());
        f.close();
        // The folder is looked at as clock time passes, and 1.1 s has to be enough for one look.
        // The overlay, which lasts 2 s, is then still up for the check below.
        a.st.advance(1.1);
        a.st.settle();
        QTRY_COMPARE(TYMessageService::allRemoteMessages().size(), 1);
        QCOMPARE(TYMessageService::allRemoteMessages()[0].title(), QString("系统公告"));
        QCOMPARE(a.notices, 1);
        QCOMPARE(a.hudText(a.top()), QString("您有新的消息"));
        // A delivered file is removed from the inbox and must not show up in the set-aside folder
        // either.
        QVERIFY(!QFile::exists(f.fileName()));
        QVERIFY(!QDir(RemoteNotifications::setAsidePath()).exists() ||
                QDir(RemoteNotifications::setAsidePath()).isEmpty());
    }

    void inboxKeepsWhatNobodyTakes()
    {
        {
            // Starts the app and ends it at once. What counts is the state afterwards, with the
            // delegate gone and the inbox stopped.
            RunningApp a;
        }
        // No application delegate any more: the payload waits in the set-aside folder.
        QDir().mkpath(RemoteNotifications::inboxPath());
        QFile f(RemoteNotifications::inboxPath() + "/late.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"chatType\":\"0\",\"title\":\"t\"}");
        f.close();
        LogCapture log;
        // Polled by hand, as the inbox is not running. Nothing counts as delivered, and the file
        // is moved, not deleted.
        QCOMPARE(RemoteNotifications::pollInbox(), 0);
        QVERIFY(QFile::exists(RemoteNotifications::setAsidePath() + "/late.json"));
        QVERIFY(log.contains("late.json has no receiver"));
    }

    void chatPushNeedsClosedChatAndNetwork_data()
    {
        QTest::addColumn<bool>("chatOpen");
        QTest::addColumn<bool>("online");
        QTest::newRow("chat open") << true << true;
        QTest::newRow("offline") << false << false;
    }
    void chatPushNeedsClosedChatAndNetwork()
    {
        QFETCH(bool, chatOpen);
        QFETCH(bool, online);
        LogCapture log;
        RunningApp a;
        TessalyWidget::setChatViewActiveStatus(chatOpen);
        // Only the stored flag goes offline; the simulated status remains WiFi, so it is the flag
        // that holds the query back.
        if (!online)
            UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, "0");
        // The chat type comes as a number here and as text in the next test. Both must be read as
        // "1".
        a.app->didReceiveRemoteNotification(Application::sharedApplication(), {{"chatType", 1}, {"targetId", "3"}});
        a.settleReplies();
        QVERIFY(a.server.requests().isEmpty());
        QCOMPARE(a.hudCount(a.top()), 0);
        QCOMPARE(a.chatPosts, 0);
        // The two cases stop at different places: an open chat ends before the query is logged, a
        // missing network only after that line and before the request.
        QCOMPARE(log.contains("QUERY MSG UPON PUSH"), !chatOpen);
        // Type and target are remembered from the payload even though nothing is fetched.
        QCOMPARE(a.app->chatType(), QString("1"));
        QCOMPARE(a.app->targetId(), QString("3"));
        QVERIFY(TYMessageService::allRemoteMessages().isEmpty());
    }

    void chatPushStoresOthersMessagesOnce()
    {
        RunningApp a;
        a.server.scriptOp("MobileQueryMessage", FakeReply::success(encoded(chatReply())));
        const QVariantMap push{{"chatType", "1"}, {"targetId", "3"}};
        a.app->didReceiveRemoteNotification(Application::sharedApplication(), push);
        a.waitForRequests("MobileQueryMessage", 1);
        const RecordedRequest first = a.server.requestsFor("MobileQueryMessage").first();
        // Compared as text, so the order of the keys is fixed too. The time is empty because no
        // message is stored yet.
        QCOMPARE(first.p1, QString("{\"userId\":\"57\",\"clientType\":\"0\",\"maxTime\":\"\"}"));
        QCOMPARE(first.p2, kToken);
        QTRY_COMPARE(a.chatPosts, 1);
        QCOMPARE(a.hudText(a.top()), QString("您有新的聊天信息"));
        a.st.advance(0.9);
        QCOMPARE(a.hudCount(a.top()), 1);
        a.st.advance(0.2);
        QCOMPARE(a.hudCount(a.top()), 0);

        // What is stored, read past the app's own access layer.
        const QList<QVariantList> rows = SqliteFile::rows(
            TestDatabase::path(), "select type, user_id, target_id, sender_id, read_status, content from t_message order by send_time");
        // Of the three messages in the reply the user's own is left out. Ordering by the time text
        // works because its parts run from year to second with fixed widths.
        QCOMPARE(rows.size(), 2);
        // The first five columns are the same in both rows. The 0 for read_status goes with the
        // two unread messages counted below.
        for (const QVariantList& row : rows)
            QCOMPARE(row.mid(0, 5), (QVariantList{1, 57, 57, 3, 0}));
        QCOMPARE(rows[0][5].toString(), QString("您好"));
        QCOMPARE(rows[1][5].toString(), QString("\"引号\\斜杠\""));
        QCOMPARE(TYChatService::userUnreadMsgCount(57, 3), 2);

        // The same reply again stores nothing new; the stored newest time
        // travels as one JSON string.
        a.app->didReceiveRemoteNotification(Application::sharedApplication(), push);
        a.waitForRequests("MobileQueryMessage", 2);
        QTRY_COMPARE(a.chatPosts, 2);
        // The second reply repeats the same messages, so the count stays at 2, although the app
        // still posts its notification again.
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_message").toInt(), 2);
        const QJsonObject second = p1Of(a.server.requestsFor("MobileQueryMessage")[1]);
        QCOMPARE(second.value("maxTime").toString(), QString("2014-03-02 10:02:00"));
    }

    void chatReplyEdges_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("posts");
        // A successful reply with nothing to store still announces a message and posts once, even
        // when it cannot be read. Only a refusal shows its own text and posts nothing.
        QTest::newRow("empty list") << true << encoded({{"customerService", QJsonArray{}}}) << "您有新的聊天信息" << 1;
        QTest::newRow("no list") << true << encoded({{"other", 1}}) << "您有新的聊天信息" << 1;
        QTest::newRow("unreadable") << true << "%E4{" << "您有新的聊天信息" << 1;
        QTest::newRow("refused") << false << "INVALID_TOKEN" << "登录已失效，请重新登录" << 0;
    }
    void chatReplyEdges()
    {
        QFETCH(bool, ok);
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(int, posts);
        RunningApp a;
        a.server.scriptOp("MobileQueryMessage", ok ? FakeReply::success(code) : FakeReply::failure(code));
        // Called directly, so the query runs without a payload having set a type or a target.
        a.app->queryMessageUponPush();
        a.waitForRequests("MobileQueryMessage", 1);
        QTRY_COMPARE(a.hudText(a.top()), text);
        QCOMPARE(a.chatPosts, posts);
        a.st.advance(1.1);
        QCOMPARE(a.hudCount(a.top()), 0);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_message").toInt(), 0);
    }

    void queryParameterKeepsItsShape_data()
    {
        QTest::addColumn<QString>("maxTime");
        QTest::newRow("none") << "";
        QTest::newRow("ordinary") << "2014-03-02 10:02:00";
        // Put in unescaped, this text would end the time string and add a second user id of 1.
        // Escaped, it has to come back as one plain value.
        QTest::newRow("quote") << "2014\",\"userId\":\"1";
        // A backslash, a quote, a line break and a control character, none of which JSON allows in
        // a string without escaping.
        QTest::newRow("backslash and control") << "a\\\"b\n\x01";
    }
    void queryParameterKeepsItsShape()
    {
        QFETCH(QString, maxTime);
        const QString p1 = AppDelegate::queryMessageParameter(57, maxTime);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(p1.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject o = doc.object();
        // QJsonObject lists its keys in alphabetical order, which is not their order in the text.
        // Three keys and no more show that the value did not break out of its string.
        QCOMPARE(o.keys(), (QStringList{"clientType", "maxTime", "userId"}));
        QCOMPARE(o.value("maxTime").toString(), maxTime);
        QCOMPARE(o.value("userId").toString(), QString("57"));
        QVERIFY(p1.startsWith("{\"userId\":\"57\",\"clientType\":\"0\",\"maxTime\":\""));
        // A value with nothing to escape must give exactly the plain text; for the others only the
        // beginning and the parsed value are fixed.
        if (!maxTime.contains('"') && !maxTime.contains('\\') && !maxTime.contains('\n'))
            QCOMPARE(p1, QString("{\"userId\":\"57\",\"clientType\":\"0\",\"maxTime\":\"%1\"}").arg(maxTime));
    }

    void settingsSwitch_data()
    {
        QTest::addColumn<int>("startTypes");
        QTest::newRow("starts off") << 0;
        QTest::newRow("starts on") << 7;
    }
    void settingsSwitch()
    {
        QFETCH(int, startTypes);
        RunningApp a;
        a.server.scriptOp("MobileSavePushInfo", FakeReply::success());
        RemoteNotifications::registerForRemoteNotificationTypes(startTypes);
        // Marked as already told to the server. Starting on, the test must end without any
        // request; starting off, the request that follows shows that switching on sends in spite
        // of the mark.
        UserDefaults::setBool(AppDelegate::kPushInfoSavedKey, true);
        a.settleReplies();
        // Row 8 of the menu holds the settings inside a navigation controller of their own.
        // Selecting the row below brings them on screen, and half a second lets the change finish.
        auto* content = qobject_cast<NavigationController*>(a.app->menuController()->controllerAtRow(8));
        auto* settings = qobject_cast<TYSettingsViewController*>(content->topViewController());
        QVERIFY(settings);
        a.app->menuController()->selectRowAtIndexPath(0, 8, false, 0);
        a.st.advance(0.5);
        QVERIFY(settings->view()->isShownOnScreen());
        // The switch has to show the types registered with the device, not a setting of its own.
        QCOMPARE(settings->pushSwitch()->isOn(), startTypes != 0);

        if (startTypes == 0) {
            // On: the set-up runs again and the server hears of the binding anew.
            QVERIFY(a.st.tap(settings->pushSwitch()));
            QVERIFY(settings->pushSwitch()->isOn());
            QCOMPARE(RemoteNotifications::enabledRemoteNotificationTypes(), 7);
            QVERIFY(PushChannel::isSetUp());
            QCOMPARE(PushChannel::delegate(), a.app);
            a.waitForRequests("MobileSavePushInfo", 1);
            QTRY_VERIFY(UserDefaults::boolValue(AppDelegate::kPushInfoSavedKey));
            return;
        }
        QVERIFY(a.st.tap(settings->pushSwitch()));
        QVERIFY(!settings->pushSwitch()->isOn());
        // Switching off only unregisters the device. The server is not told, and the saved flag
        // stays as it was.
        QCOMPARE(RemoteNotifications::enabledRemoteNotificationTypes(), 0);
        a.settleReplies();
        QVERIFY(a.server.requests().isEmpty());
        QVERIFY(UserDefaults::boolValue(AppDelegate::kPushInfoSavedKey));
    }
};

TESSALY_TEST_MAIN(TestPush)
#include "tst_push.moc"
