/*
 * Drives the home screen's first load against a loopback server: import of rows from the older
 * app's table, the sync after it, the remote login, and the setup of sharing and push. A local row
 * is uploaded, the accepted upload sets a flag in UserDefaults, and a DataSync reply then fills
 * the position and rate tables that the home rereads. The tests hold replies to stop between those
 * steps, then release them and look at the overlay, the flags and the database. Database and
 * settings outlive a home, so loading another one over them stands for a later launch.
 */
#include "TestEnv.h"

#include "AppDelegate.h"
#include "Application.h"
#include "Clock.h"
#include "Endpoints.h"
#include "FakeServer.h"
#include "Label.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "PushChannel.h"
#include "RemoteNotifications.h"
#include "ScreenTest.h"
#include "ServerTradeBook.h"
#include "ShareClient.h"
#include "SqliteFile.h"
#include "SummaryViewController.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYPositionCell.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "TestDatabase.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

namespace {
const QString kToken = QStringLiteral("tok-first-4711");
// Set once the server has accepted the upload, and left unset by a failed or unanswered one. Later
// loads go by it when deciding whether to import again.
const QString kImported = QStringLiteral("kTY_ODLDATA_IMPORTED");
const QString kUpload = QStringLiteral("MobileUserImportTransactions");

int count(const QString& table)
{
    // The table name is joined into the SQL text, so pass fixed names from this code and no
    // outside input.
    return SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select count(*) from ") + table).toInt();
}

// What the store held each time the home reread its holdings.
struct Probe
{
    int positions;
    int weeklyRates;
};

class ProbeHome : public SummaryViewController
{
public:
    QList<Probe> probes;
    // Counts the rows before handing over to the real reread, so each probe shows what the base
    // class is about to find. Counting afterwards could miss a reread that began too early.
    void loadDataSource() override
    {
        probes.append({count("t_position"), count("t_portfolio_weekly_rate")});
        SummaryViewController::loadDataSource();
    }
};

// Puts one row into the older app's table: 200 shares bought at 38.5. The fake column separates
// demo rows from the user's own, and a book holding nothing but demo rows is not uploaded.
void storeLegacyRow(int id, bool fake)
{
    QVERIFY(SqliteFile::run(TestDatabase::path(),
        "insert into ty_invest (id, invest_symbol, name, quantity, markect_price, markect_value, invest_type, currency, "
        "status, created_date, modified_date, buy_price, fake) values (?, 'sh601318', '中国平安', 200, 40, 8000, 1, 1, 1, "
        "'2012-05-06 10:11:12', '2012-05-06 10:11:12', 38.5, ?)", {id, fake ? 1 : 0}));
}

FakeReply encoded(const QJsonObject& payload)
{
    // Payloads travel as percent-encoded JSON, made with the app's own encoder so that the two
    // sides agree on the format, Chinese names included.
    return FakeReply::success(QString::fromLatin1(TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(payload).toJson()))));
}

// Takes the reply by value and marks the copy, so the caller's reply is unchanged. The server
// keeps a held reply back until releaseHeld().
FakeReply held(FakeReply reply)
{
    reply.hold = true;
    return reply;
}

// One position and one weekly rate for portfolio 1. The amounts agree with the uploaded row: 200
// shares at 38.5 cost 7700. Having both kinds of row lets a test see whether they are stored
// together.
QJsonObject syncReply()
{
    const QJsonObject position{{"pos_id", 31},         {"portfolio_id", 1},     {"symbol", "sh601318"},
                               {"name", "中国平安"},    {"buy_cost", 38.5},      {"total_cost", 7700.0},
                               {"amount", 200},        {"status", "LIVE"},      {"security_type", "STOCK"},
                               {"isDeleted", 0},       {"createdTime", "1393725600000"},
                               {"modifiedTime", "1393812000000"}};
    return {{"position", QJsonArray{position}},
            {"portfolioweeklyrate", QJsonArray{QJsonObject{{"portfolioId", 1}, {"weekDate", "2014-01-06"}, {"rate", 1.5}}}}};
}

// The home in its navigation controller on the loopback server, which also
// plays the list-quote feed.
struct Home
{
    // Members are destroyed in reverse order, so the server outlives the screen and whatever the
    // screen still does while it closes.
    FakeServer server;
    ScreenTest st;
    // These pointers do not own the screens; QPointer turns null when the object is deleted. A
    // second load() points them at the new pair.
    QPointer<ProbeHome> home;
    QPointer<NavigationController> nav;

    Home()
    {
        QVERIFY(server.start());
        server.useAsMakerServer();
        server.useAsHost("TESSALY_QUOTE_LIST_HOST");
        // The feed quotes 41.20, while the older table has 40 and the cost is 38.5. A cell showing
        // 41.20 must therefore have taken its price from this reply.
        server.serveGet("/list=", FakeReply::raw(FakeServer::gbk(QStringLiteral(
                                      "var hq_str_sh601318=\"中国平安,40.00,39.80,41.20,41.50,39.50\";\n")),
                                  "application/x-javascript; charset=GBK"));
    }
    // A new home screen, shown: its view loads now.
    void load()
    {
        home = new ProbeHome();
        nav = new NavigationController(home);
        st.show(nav);
        st.settle();
    }
    // Call this before asserting that something was not requested. Checked at once, such an
    // assertion could pass merely because the request had not arrived yet.
    void settleReplies()
    {
        QVERIFY(server.waitForMarker());
        st.settle();
    }
    // Counts every overlay on the view. hudText() gives an empty string both for no overlay and
    // for one without text, so tests use this count to prove that none is left.
    int hudCount() const { return int(ProgressHUD::allHUDsForView(home->view()).size()); }
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(home->view());
        return hud ? hud->labelText() : QString();
    }
    int quoteRequests() const
    {
        // Counts the list requests whose symbols start with a comma: "/list=,sh601318" counts,
        // "/list=sh601318" does not, although the route set up in the constructor covers both.
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.path.startsWith(QStringLiteral("/list=,"));
        return n;
    }
};
} // namespace

class TestFirstLoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and every data row. The stored user id keeps
    // the home from asking for a remote login, so tests of that login must remove it first.
    void init()
    {
        TestDatabase::installFresh();
        TYConfiguration::setToken(kToken);
        TYConfiguration::setUserId(12);
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
    }

    // Both replies are held, which cuts the import into three stages: upload out, upload accepted
    // with the sync out, and sync stored. The same overlay text has to stand through the first
    // two.
    void uploadThenSync()
    {
        storeLegacyRow(7, false);
        Home h;
        h.server.scriptOp(kUpload, held(FakeReply::success()));
        h.server.scriptOp("DataSync", held(encoded(syncReply())));
        h.load();
        QCOMPARE(h.hudText(), QString("导入老版本app的数据"));
        QCOMPARE(ProgressHUD::HUDForView(h.home->view())->mode(), int(ProgressHUD::Indeterminate));
        h.st.advance(0.3);
        h.st.shot("home_import_spinner");
        // One held reply means the upload has reached the server and is waiting there, so the
        // checks below look at the state before any answer.
        QTRY_COMPARE(h.server.heldCount(), 1);
        const RecordedRequest upload = h.server.requestsFor(kUpload).first();
        QCOMPARE(upload.p2, kToken);
        const QJsonObject body = QJsonDocument::fromJson(upload.p1.toUtf8()).object();
        QCOMPARE(body.value("pfid").toInt(), 1);
        QCOMPARE(body.value("items").toArray().size(), 1);
        // The flag must wait for the answer. Set on sending, it would stop a later launch from
        // trying again after a lost upload.
        QVERIFY(!UserDefaults::boolValue(kImported));

        h.server.releaseHeld();
        QTRY_COMPARE(h.server.requestsFor("DataSync").size(), 1);
        QVERIFY(UserDefaults::boolValue(kImported));
        QCOMPARE(h.hudText(), QString("导入老版本app的数据"));
        // Both baselines are taken while the sync is still held: quote requests are compared with
        // this number, and the probes are emptied so that the first new one belongs to the reread
        // after the sync.
        const int before = h.quoteRequests();
        h.home->probes.clear();
        QTRY_COMPARE(h.server.heldCount(), 1);
        h.server.releaseHeld();
        QTRY_VERIFY(!h.home->probes.isEmpty());
        // Reread once the whole reply is held: holdings and rates together.
        QCOMPARE(h.home->probes.first().positions, 1);
        // A reread between the two writes would have recorded one position and no rate here.
        QCOMPARE(h.home->probes.first().weeklyRates, 1);
        QCOMPARE(count("t_portfolio_weekly_rate"), 1);
        QCOMPARE(h.home->stocksArray().size(), 1);
        QCOMPARE(h.home->stocksArray().first().name(), QString("中国平安"));
        // The synced holding needs a price, so a further list request has to follow the reread.
        QTRY_VERIFY(h.quoteRequests() > before);
        h.st.advance(1);
        QCOMPARE(h.hudCount(), 0);
        h.settleReplies();
        auto* cell = qobject_cast<TYPositionCell*>(h.home->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        QVERIFY(cell);
        QCOMPARE(cell->stockNameLabel()->text(), QString("中国平安"));
        QCOMPARE(cell->stockAmountLabel()->text(), QString("41.20"));

        // Once accepted, never again.
        h.load();
        // The request log covers both loads, so a count that stays at one shows the second home
        // sent no upload.
        h.settleReplies();
        QCOMPARE(h.server.requestsFor(kUpload).size(), 1);
        QCOMPARE(h.hudCount(), 0);
    }

    // The row is there but marked as demo, so neither an overlay nor an upload may appear. The key
    // must be absent, not merely false: nothing was imported, so nothing is recorded.
    void onlyDemoRowsSendNothing()
    {
        storeLegacyRow(7, true);
        Home h;
        h.load();
        QCOMPARE(h.hudCount(), 0);
        h.settleReplies();
        QVERIFY(h.server.requestsFor(kUpload).isEmpty());
        QVERIFY(!UserDefaults::contains(kImported));
    }

    // Follows the error text through time. At 0.3 + 0.6 = 0.9 seconds it still shows, and 0.3
    // seconds later, at 1.2, the overlay is gone. The flag stays absent, so the next load sends a
    // second upload.
    void failedUploadIsTriedAgain()
    {
        storeLegacyRow(7, false);
        Home h;
        h.server.scriptOp(kUpload, FakeReply::failure("USER_NOT_FOUND"));
        h.load();
        QTRY_COMPARE(h.hudText(), QString("用户不存在"));
        h.st.advance(0.3);
        h.st.shot("home_import_failed");
        h.st.advance(0.6);
        QCOMPARE(h.hudText(), QString("用户不存在"));
        h.st.advance(0.3);
        // The spinner went with the text.
        QCOMPARE(h.hudCount(), 0);
        QVERIFY(!UserDefaults::contains(kImported));
        // The sync follows an accepted upload; after a refused one it must not be sent.
        QVERIFY(h.server.requestsFor("DataSync").isEmpty());
        h.load();
        QTRY_COMPARE(h.server.requestsFor(kUpload).size(), 2);
    }

    // The server stores the upload and its answer is lost: the next launch
    // looks for it in the synced book before it uploads again, and the
    // older book is stored once. With no user id stored, "RemoteLogin"
    // brings it while the upload is out, after its answer was lost, or only
    // at the next launch (the first one failed too): the upload is looked
    // for under the id all the same.
    void lostUploadIsLookedForAtTheNextLaunch_data()
    {
        QTest::addColumn<bool>("stored"); // the lost upload reached the server's book
        QTest::addColumn<QString>("idComes"); // when "RemoteLogin" stores the user id; empty when stored before
        // In the rows with an empty second value the id from init(), 12, stays in place and no
        // login is needed. The others start without an id and differ in when 57 arrives.
        QTest::newRow("stored, answer lost") << true << "";
        QTest::newRow("never stored, answer lost") << false << "";
        QTest::newRow("stored, id while the upload is out") << true << "while out";
        QTest::newRow("stored, id after the lost answer") << true << "after";
        QTest::newRow("never stored, id after the lost answer") << false << "after";
        QTest::newRow("stored, id at the next launch") << true << "next launch";
        QTest::newRow("never stored, id at the next launch") << false << "next launch";
    }
    // Home sits in a unique_ptr so that it can be destroyed and rebuilt, while the database, the
    // settings and the server's trade book carry on. The first run loses the answer, the second
    // has to settle the upload, and a third load must find nothing left to do.
    void lostUploadIsLookedForAtTheNextLaunch()
    {
        QFETCH(bool, stored);
        QFETCH(QString, idComes);
        const qint64 userId = 57;
        const FakeReply login = encoded(QJsonObject{{"userId", userId}, {"userName", "13800000000"}});
        const FakeReply lost = FakeReply::dropped();
        if (!idComes.isEmpty())
            UserDefaults::remove(QStringLiteral("TY_KEY_USER_ID"));
        storeLegacyRow(7, false);
        auto h = std::make_unique<Home>();
        // Kept outside Home so that trades stored in the first run are still there when the second
        // run asks for them.
        ServerTradeBook server(h->server, {31, "sh601318", "中国平安", "STOCK", 0});
        FakeReply upload = lost;
        // Its answer is lost only once the id is stored.
        upload.hold = idComes == "while out";
        // The first post is stored or not as the data row says, and its answer is lost in both
        // cases. The second entry, left at its defaults, serves a repeated upload.
        server.scriptPosts({{stored, upload}, {}});
        // Picks the first launch's login reply: at once for "while out", held for "after", and
        // dropped for "next launch". In the rows with a stored id this reply is not needed.
        h->server.scriptOp("RemoteLogin", idComes == "while out" ? login : idComes == "after" ? held(login) : lost);
        h->load();
        QTRY_COMPARE(h->server.requestsFor(kUpload).size(), 1);
        if (idComes == "while out") {
            // The order matters: the id must be stored while the upload is still unanswered, and
            // only then is the held reply let go to be lost.
            QTRY_COMPARE(TYConfiguration::userId(), userId);
            QTRY_COMPARE(h->server.heldCount(), 1);
            h->server.releaseHeld();
        }
        QTRY_COMPARE(h->hudText(), QString("网络请求超时，请稍后再试"));
        QVERIFY(!UserDefaults::boolValue(kImported));
        if (idComes == "after") {
            // The held reply here is the login. It is released after the timeout text has shown,
            // so the id arrives when the upload has already failed.
            QTRY_COMPARE(h->server.heldCount(), 1);
            h->server.releaseHeld();
            QTRY_COMPARE(TYConfiguration::userId(), userId);
        }
        h->settleReplies();
        // Only the "next launch" rows end the first run without an id; the others have 12 from
        // init() or 57 from the login.
        QCOMPARE(UserDefaults::contains("TY_KEY_USER_ID"), idComes != "next launch");

        // A relaunch: a new run over the same database and settings.
        h.reset();
        // The old Home has been destroyed by now. With this assignment alone, the new one would be
        // built while the old one was still alive, and two servers would stand in for the same
        // hosts.
        h = std::make_unique<Home>();
        server.answerOn(h->server);
        const bool idComesNow = idComes == "next launch";
        if (idComesNow) {
            // The id is stored before the book is looked at.
            h->server.scriptOp("RemoteLogin", login);
            // A copy of the book shares its state and lives as long as the handler.
            h->server.setHandler([book = server](const RecordedRequest& r) -> std::optional<FakeReply> {
                // Only the sync is taken over. An empty optional leaves other operations, the
                // login among them, to the replies scripted for them.
                if (r.op != "DataSync")
                    return std::nullopt;
                return held(encoded(book.payload()));
            });
        }
        h->load();
        if (idComesNow) {
            // With the sync held, this proves that the id is stored before the answer about the
            // book can be handled.
            QTRY_COMPARE(TYConfiguration::userId(), userId);
            QTRY_COMPARE(h->server.heldCount(), 1);
            // The handler goes before the release. Left in place, it would also hold the second
            // sync, which follows a repeated upload, and nothing would release that one.
            h->server.setHandler({});
            h->server.releaseHeld();
        }
        // If the trade was stored, one sync finds it and the import is settled. If not, the first
        // sync comes back without it, the upload is repeated and a second sync follows.
        QTRY_COMPARE(h->server.requestsFor("DataSync").size(), stored ? 1 : 2);
        QTRY_VERIFY(UserDefaults::boolValue(kImported));
        QTRY_COMPARE(h->home->stocksArray().size(), 1);
        h->settleReplies();
        h->st.advance(1);
        QCOMPARE(h->hudCount(), 0);
        // Keeps the uploads and syncs in the order they arrived and leaves out quotes and logins,
        // whose timing does not matter here.
        QStringList ops;
        for (const RecordedRequest& r : h->server.requests())
            if (r.op == kUpload || r.op == "DataSync")
                ops << r.op;
        // Looked for first; uploaded again only when it is not there.
        const QStringList expected = stored ? QStringList{"DataSync"} : QStringList{"DataSync", kUpload, "DataSync"};
        QCOMPARE(ops, expected);
        // Stored once, on the server and on the phone.
        QCOMPARE(server.trades().size(), 1);
        QCOMPARE(server.amount(), 200);
        QCOMPARE(count("t_transaction"), 1);
        // Settled, and nothing left open under any user.
        QCOMPARE(count("t_unanswered_post"), 0);
        QCOMPARE(h->home->stocksArray().first().amount(), 200);

        // Settled: a later launch neither looks nor uploads.
        h->server.clearRequests();
        // The log is empty at this point, so any upload or sync found below must come from this
        // load.
        h->load();
        h->settleReplies();
        QVERIFY(h->server.requestsFor(kUpload).isEmpty());
        QVERIFY(h->server.requestsFor("DataSync").isEmpty());
    }

    void afterTheUpload_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("syncFails");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("gone"); // seconds until no overlay is left
        QTest::newRow("sync fails") << true << true << "数据同步失败，请重试" << 1.0;
        // The sync would succeed here, but it is not sent: the network flag is cleared before the
        // upload's answer arrives.
        QTest::newRow("network lost meanwhile") << false << false << "网络连接已断开" << 2.0;
    }
    // An accepted upload counts as imported even when the sync after it fails or cannot be sent.
    // The flag is therefore set in both rows, while t_position stays empty.
    void afterTheUpload()
    {
        QFETCH(bool, online);
        QFETCH(bool, syncFails);
        QFETCH(QString, shown);
        QFETCH(double, gone);
        storeLegacyRow(7, false);
        Home h;
        h.server.scriptOp(kUpload, held(FakeReply::success()));
        h.server.scriptOp("DataSync", syncFails ? FakeReply::failure("DATA_SYNC_FAILED") : encoded(syncReply()));
        h.load();
        // The upload must be out before the network flag changes, otherwise the row would test an
        // offline start instead of a loss in between.
        QTRY_COMPARE(h.server.heldCount(), 1);
        if (!online)
            UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        h.server.releaseHeld();
        QTRY_COMPARE(h.hudText(), shown);
        QVERIFY(UserDefaults::boolValue(kImported));
        // Brackets the moment the overlay goes. For 1.0 it must still be there at 0.9 and be gone
        // at 1.2; for 2.0 the two points are 1.9 and 2.2.
        h.st.advance(gone - 0.1);
        QVERIFY(h.hudCount() > 0);
        h.st.advance(0.3);
        QCOMPARE(h.hudCount(), 0);
        h.settleReplies();
        QCOMPARE(h.server.requestsFor("DataSync").size(), online ? 1 : 0);
        QCOMPARE(count("t_position"), 0);
    }

    void remoteLogin_data()
    {
        QTest::addColumn<QByteArray>("reply"); // JSON payload; empty for a failed request
        QTest::addColumn<QString>("userId");   // stored afterwards; empty when none
        QTest::addColumn<QString>("nickName");
        QTest::addColumn<bool>("online");
        // A null or absent display name falls back to the user name, and a present one wins, as
        // the next row shows.
        QTest::newRow("display name null") << QByteArray(R"({"userId":57,"userName":"13800000000","displayName":null})")
                                           << "57" << "13800000000" << true;
        QTest::newRow("display name") << QByteArray(R"({"userId":58,"userName":"13800000000","displayName":"老王"})")
                                      << "58" << "老王" << true;
        // The id arrives as a string and is accepted like a number. The request goes out although
        // the network flag says offline.
        QTest::newRow("no display name, offline flag") << QByteArray(R"({"userId":"59","userName":"x"})") << "59" << "x" << false;
        // From here on no usable id arrives: absent, null, zero or not a number. None of these is
        // stored, yet the nickname still is.
        QTest::newRow("no user id") << QByteArray(R"({"userName":"13800000000"})") << "" << "13800000000" << true;
        QTest::newRow("user id null") << QByteArray(R"({"userId":null,"userName":"a"})") << "" << "a" << true;
        QTest::newRow("user id zero") << QByteArray(R"({"userId":0,"userName":"a"})") << "" << "a" << true;
        QTest::newRow("user id not a number") << QByteArray(R"({"userId":"abc","userName":"a"})") << "" << "a" << true;
        QTest::newRow("failed") << QByteArray() << "" << "" << true;
    }
    void remoteLogin()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, userId);
        QFETCH(QString, nickName);
        QFETCH(bool, online);
        // init() stored an id, and with one present the home would not ask.
        UserDefaults::remove(QStringLiteral("TY_KEY_USER_ID"));
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, online ? QStringLiteral("1") : QStringLiteral("0"));
        Home h;
        h.server.scriptOp("RemoteLogin", reply.isEmpty() ? FakeReply::failure("USER_NOT_FOUND")
                                                          : encoded(QJsonDocument::fromJson(reply).object()));
        h.load();
        QTRY_COMPARE(h.server.requestsFor("RemoteLogin").size(), 1);
        const RecordedRequest r = h.server.requestsFor("RemoteLogin").first();
        QCOMPARE(r.p1, QString("tessaly"));
        QCOMPARE(r.p2, kToken);
        h.settleReplies();
        // An empty payload stands for the refused request. Its message must show and then leave no
        // overlay behind after 1.1 seconds.
        if (reply.isEmpty()) {
            QTRY_COMPARE(h.hudText(), QString("用户不存在"));
            h.st.advance(1.1);
            QCOMPARE(h.hudCount(), 0);
        }
        // Presence is checked apart from the value, because an empty string alone would not tell a
        // missing key from one stored empty.
        QCOMPARE(UserDefaults::contains("TY_KEY_USER_ID"), !userId.isEmpty());
        QCOMPARE(UserDefaults::string("TY_KEY_USER_ID"), userId);
        QCOMPARE(TYConfiguration::userNickName(), nickName.isEmpty() ? QString() : nickName);
        // Asked again at the next load only while no id is stored.
        h.load();
        h.settleReplies();
        // Two requests mean that the second load asked again; one means that the id stored by the
        // first was enough.
        QCOMPARE(h.server.requestsFor("RemoteLogin").size(), userId.isEmpty() ? 2 : 1);
    }

    void noRemoteLoginWithAStoredId()
    {
        Home h;
        h.load();
        h.settleReplies();
        QVERIFY(h.server.requestsFor("RemoteLogin").isEmpty());
        QCOMPARE(h.hudCount(), 0);
    }

    void shareAndPush()
    {
        // Clears what an earlier test may have left in sharing and push, so the values checked
        // below were set by this home's load.
        ShareClient::end();
        RemoteNotifications::registerForRemoteNotificationTypes(RemoteNotifications::None);
        const QVariantMap launch{{"from", "test"}};
        UserDefaults::setValue("APP_LAUNCH_OPTIONS", launch);
        Home h;
        h.load();
        QCOMPARE(ShareClient::targets(), (QStringList{"sinaweibo", "qqweibo", "qqdenglu", "kaixin", "renren",
                                                      "weixin_session", "weixin_timeline", "qqfriend", "email", "sms"}));
        QCOMPARE(ShareClient::apiKey(), Endpoints::value("shareApiKey"));
        QCOMPARE(ShareClient::weChatAppId(), Endpoints::value("wechatAppId"));
        QCOMPARE(ShareClient::weiboAppKey(), Endpoints::value("weiboAppKey"));
        QCOMPARE(ShareClient::qqAppId(), Endpoints::value("qqAppId"));
        // The comparisons above would also hold if both sides were empty, so two of the keys are
        // checked for content.
        QVERIFY(!ShareClient::apiKey().isEmpty());
        QVERIFY(!ShareClient::qqAppId().isEmpty());
        QVERIFY(PushChannel::isSetUp());
        QCOMPARE(PushChannel::launchOptions(), launch);
        QCOMPARE(RemoteNotifications::enabledRemoteNotificationTypes(), 7);
    }

    // Starts the real AppDelegate instead of a bare home, since it is the delegate that sends the
    // push details. One successful send sets the saved flag, and later homes must respect it.
    void pushInfoSavedOnce()
    {
        RemoteNotifications::registerForRemoteNotificationTypes(RemoteNotifications::None);
        // Runs events still queued before the server and the delegate exist, so that they cannot
        // mix with this test's own.
        QCoreApplication::processEvents();
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        server.scriptOp("MobileSavePushInfo", FakeReply::success());
        ScreenTest st;
        AppDelegate* app = nullptr;
        // The app as the process starts it: its home's first load sets push up.
        QVERIFY(Application::sharedApplication()->launch([&app] { return app = new AppDelegate(); }, {}));
        // A failed check returns from the test early, and the guard deletes the delegate then too.
        // Being declared last, it runs before the screen and the server are destroyed.
        auto cleanup = qScopeGuard([&] {
            delete app;
        });
        st.useWindow(app->window());
        st.settle();
        QCOMPARE(PushChannel::delegate(), app);
        QTRY_COMPARE(server.requestsFor("MobileSavePushInfo").size(), 1);
        QTRY_VERIFY(UserDefaults::boolValue(AppDelegate::kPushInfoSavedKey));
        // A later home sets push up again and tells the server nothing more.
        auto* later = new NavigationController(new SummaryViewController());
        app->window()->rootViewController()->presentViewController(later, false);
        st.settle();
        // Without a loaded view the second setup would not have run, and the unchanged request
        // count below would prove nothing.
        QVERIFY(later->topViewController()->isViewLoaded());
        QCOMPARE(RemoteNotifications::enabledRemoteNotificationTypes(), 7);
        QVERIFY(server.waitForMarker());
        st.settle();
        QCOMPARE(server.requestsFor("MobileSavePushInfo").size(), 1);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
TESSALY_TEST_MAIN(TestFirstLoad)
#include "tst_firstload.moc"
