/*
 * Follows push notifications from the platform side to an application delegate: as launch options,
 * as a registration token, and as payloads delivered directly or dropped as files in an inbox. The
 * first slot launches the application with a PushAppDelegate, and the later slots that need it
 * reach that same object through app(), so the launch has to stay first. The delegate only records
 * what it gets, apart from passing a token on to PushChannel and binding. Tokens, errors, bind
 * answers and payloads arrive later on the event loop, so the tests wait for them.
 */
#include "TestEnv.h"

#include "Application.h"
#include "LogCapture.h"
#include "PushChannel.h"
#include "PushChannelDelegate.h"
#include "RemoteNotificationDelegate.h"
#include "RemoteNotifications.h"

#include <QDir>
#include <QFile>

namespace {
// The application delegate's push side, as the app wires it.
class PushAppDelegate : public QObject,
                        public ApplicationDelegate,
                        public RemoteNotificationDelegate,
                        public PushChannelDelegate
{
public:
    bool didFinishLaunchingWithOptions(Application*, const QVariantMap& options) override
    {
        launchOptions = options;
        return true;
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(Application*, const QByteArray& t) override
    {
        tokens.append(t);
        // The token has to be registered before the bind, which works with the token held at the
        // time of the call.
        PushChannel::registerDeviceToken(t);
        PushChannel::bindChannel();
    }
    void didFailToRegisterForRemoteNotificationsWithError(Application*, const QString& error) override
    {
        errors.append(error);
    }
    void didReceiveRemoteNotification(Application*, const QVariantMap& payload) override { payloads.append(payload); }
    void pushChannelDidFinishMethod(const QString& method, const QVariantMap& response) override
    {
        // Answers to other methods are left out, so the size of binds counts bind answers alone.
        if (method == QLatin1String("bind"))
            binds.append(response);
    }

    QVariantMap launchOptions;
    QList<QByteArray> tokens;
    QStringList errors;
    QList<QVariantMap> payloads;
    QList<QVariantMap> binds;
};

// A payload with text in Latin and Chinese script and a nested aps map, so that comparing it whole
// also shows that nesting and encoding survive.
QVariantMap notice()
{
    return {{"chatType", "0"},
            {"title", QStringLiteral("公告")},
            {"url", "http://127.0.0.1/n"},
            {"send_time", "2014-03-01 09:30:00"},
            {"aps", QVariantMap{{"alert", QStringLiteral("您有新的消息")}}}};
}

// The cast gives null for a delegate of another type. Callers use the result directly and so rely
// on the launch in the first slot.
PushAppDelegate* app()
{
    return dynamic_cast<PushAppDelegate*>(Application::sharedApplication()->delegate());
}
} // namespace

class TestRemoteNotifications : public QObject
{
    Q_OBJECT
private slots:
    void launchByNotificationCarriesPayload()
    {
        const QString file = TestEnv::homePath() + QStringLiteral("/launch.json");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"chatType":"1","targetId":"3","aps":{"alert":"hi"}})");
        f.close();
        qputenv("TESSALY_PUSH_LAUNCH", file.toUtf8());
        const QVariantMap options = RemoteNotifications::launchOptionsFromEnvironment();
        // Unset as soon as it has been read, since an environment variable holds for the whole
        // process and would reach later slots.
        qunsetenv("TESSALY_PUSH_LAUNCH");
        Application::sharedApplication()->launch([] { return new PushAppDelegate; }, options);
        // The file's content travels from launchOptionsFromEnvironment through launch to the
        // delegate, where it sits under the remote notification key and not at the top level of
        // the options.
        const QVariantMap payload =
            app()->launchOptions.value(RemoteNotifications::kLaunchOptionsRemoteNotificationKey).toMap();
        QCOMPARE(payload.value("targetId").toString(), QStringLiteral("3"));
        QCOMPARE(payload.value("aps").toMap().value("alert").toString(), QStringLiteral("hi"));
        QCOMPARE(RemoteNotifications::launchOptionsWithPayload(notice())
                     .value(RemoteNotifications::kLaunchOptionsRemoteNotificationKey).toMap(),
                 notice());
    }

    void badLaunchFileGivesPlainLaunch_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("{not json");
        // Valid JSON but not an object, so it has to be refused like the garbage row.
        QTest::newRow("array") << QByteArray("[1,2]");
        // A null QByteArray marks the row for which no file is written at all.
        QTest::newRow("missing") << QByteArray();
    }
    void badLaunchFileGivesPlainLaunch()
    {
        QFETCH(QByteArray, content);
        const QString file = TestEnv::homePath() + QStringLiteral("/bad.json");
        // All rows use one path, so a file left by the row before would otherwise be read in the
        // "missing" row.
        QFile::remove(file);
        if (!content.isNull()) {
            // The QFile lives only in this block; leaving it closes the file, so the content is
            // written out before it is read back.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Starts capturing before the read, so that the message about the unusable file is caught.
        // The empty options alone would not show that the problem was reported.
        LogCapture log;
        qputenv("TESSALY_PUSH_LAUNCH", file.toUtf8());
        QVERIFY(RemoteNotifications::launchOptionsFromEnvironment().isEmpty());
        qunsetenv("TESSALY_PUSH_LAUNCH");
        QVERIFY(log.contains(QStringLiteral("push stand-in")));
    }

    void registrationGivesTokenAndBind()
    {
        // Setup and delegate come before the registration, because the token's arrival triggers a
        // bind at once and its answer goes to that delegate.
        PushChannel::setupWithLaunchOptions(app()->launchOptions);
        PushChannel::setDelegate(app());
        RemoteNotifications::registerForRemoteNotificationTypes(RemoteNotifications::Badge | RemoteNotifications::Sound
                                                                | RemoteNotifications::Alert);
        // The three types combine to 7 as bit flags and read back right after the call, before the
        // token has come.
        QCOMPARE(RemoteNotifications::enabledRemoteNotificationTypes(), 7);
        QVERIFY(app()->tokens.isEmpty());
        // The bind answer is the last link of the chain from registration to token to bind, so
        // once it is there the token is there too and can be read without waiting.
        QTRY_COMPARE(app()->binds.size(), 1);
        QCOMPARE(app()->tokens.first().size(), 32);
        QCOMPARE(app()->tokens.first(), RemoteNotifications::deviceToken());
        const QVariantMap bind = app()->binds.first();
        for (const char* key : {"app_id", "user_id", "channel_id", "error_code", "request_id"})
            QVERIFY2(bind.contains(QLatin1String(key)), key);
        QCOMPARE(bind.value("error_code").toInt(), 0);

        // Turned off: the types read back 0 and the token still comes.
        RemoteNotifications::registerForRemoteNotificationTypes(0);
        QCOMPARE(RemoteNotifications::enabledRemoteNotificationTypes(), 0);
        QTRY_COMPARE(app()->tokens.size(), 2);

        RemoteNotifications::setRegistrationError(QStringLiteral("no service"));
        RemoteNotifications::registerForRemoteNotificationTypes(7);
        QTRY_COMPARE(app()->errors, QStringList{QStringLiteral("no service")});
        // A failed registration reports its error in place of a token, so the count stays at the 2
        // from the registrations before it.
        QCOMPARE(app()->tokens.size(), 2);
        RemoteNotifications::setRegistrationError(QString());
    }

    void deliveredPayloadReachesRunningApp()
    {
        // The delegate lives on through all slots, so payloads of earlier ones have to be cleared
        // before counting.
        app()->payloads.clear();
        RemoteNotifications::deliver(notice());
        // Nothing is handed over from inside deliver; the payload comes with a later turn of the
        // loop.
        QVERIFY(app()->payloads.isEmpty());
        QTRY_COMPARE(app()->payloads.size(), 1);
        const QVariantMap p = app()->payloads.first();
        QCOMPARE(p.value("chatType").toString(), QStringLiteral("0"));
        QCOMPARE(p.value("title").toString(), QStringLiteral("公告"));
        QCOMPARE(p.value("send_time").toString(), QStringLiteral("2014-03-01 09:30:00"));
        QCOMPARE(p.value("aps").toMap().value("alert").toString(), QStringLiteral("您有新的消息"));
    }

    void inboxDeliversEachFileOnce()
    {
        app()->payloads.clear();
        QDir().mkpath(RemoteNotifications::inboxPath());
        QFile good(RemoteNotifications::inboxPath() + QStringLiteral("/1.json"));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write(R"({"chatType":"1","targetId":"8"})");
        good.close();
        QFile bad(RemoteNotifications::inboxPath() + QStringLiteral("/2.json"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("\x01\x02 nonsense");
        bad.close();
        LogCapture log;
        // Only delivered payloads are counted. Of the two files 1.json is delivered and 2.json
        // does not parse, so the result is 1, yet both leave the inbox.
        QCOMPARE(RemoteNotifications::pollInbox(), 1);
        QTRY_COMPARE(app()->payloads.size(), 1);
        QCOMPARE(app()->payloads.first().value("targetId").toString(), QStringLiteral("8"));
        QVERIFY(QDir(RemoteNotifications::inboxPath()).entryList(QDir::Files).isEmpty());
        QVERIFY(log.contains(QStringLiteral("is no JSON object")));
        // What does not parse is kept aside for whoever dropped it.
        QFile kept(RemoteNotifications::setAsidePath() + QStringLiteral("/2.json"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The set-aside copy must match byte for byte, control characters included.
        QCOMPARE(kept.readAll(), QByteArray("\x01\x02 nonsense"));
        QVERIFY(log.contains(QStringLiteral("2.json holds no payload; moved to")));
        // A second poll finds the inbox empty: the delivered file is not sent again and the bad
        // one is not tried again.
        QCOMPARE(RemoteNotifications::pollInbox(), 0);
    }
};

TESSALY_TEST_MAIN(TestRemoteNotifications)
#include "tst_remotenotifications.moc"
