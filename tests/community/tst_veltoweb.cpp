/*
 * Opens the community web screen against a local fake server and checks what it asks for, what it
 * shows while loading and after a failure, and what reaches the log. Site bundles server, log
 * capture and window; its handler answers the page's path and can hold the reply, which lets a
 * test look at the screen in the middle of a load. A test sets the token and the hold flag first,
 * then calls show(), then waits for the request, and releases the reply last. The failure test
 * builds its own setup, because there no server may answer.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Endpoints.h"
#include "FakeServer.h"
#include "LogCapture.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PageChecks.h"
#include "ProgressHUD.h"
#include "ScreenTest.h"
#include "TYConfiguration.h"
#include "TYVeltoViewController.h"
#include "WebView.h"
#include "Window.h"

#include <QTcpServer>
#include <QTextBrowser>
#include <QUrlQuery>

namespace {
// The handler, loads() and the tests match on the bare path, without the query, so a changed token
// or action cannot hide a request from them.
const QString kPath = QStringLiteral("/tessaly.html");
const QByteArray kPage = "<html><body><h2>Velto社区</h2><p>高手的策略组合，一目了然。</p></body></html>";

// Members are destroyed in reverse order, so the window goes before the log capture and the server
// it may still be using. The handler and the reveal block capture this, so a Site has to stay
// where it was built.
struct Site
{
    FakeServer server;
    LogCapture log;
    ScreenTest st;
    NavigationController* nav = nullptr;
    TYVeltoViewController* web = nullptr;
    // Read when a request arrives, not when the handler is installed, so a test may change it
    // between two loads.
    bool hold = false;
    int revealed = 0;

    Site()
    {
        QVERIFY(server.start());
        // Has to happen before show(), since the screen takes its address from the server set
        // here.
        server.useAsMakerServer();
        server.setHandler([this](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path != kPath)
                return std::nullopt;
            // The page is raw HTML with its charset named, as its text is UTF-8 and is compared in
            // Chinese later.
            FakeReply reply = FakeReply::raw(kPage, "text/html; charset=utf-8");
            reply.hold = hold;
            return reply;
        });
    }
    void show()
    {
        web = new TYVeltoViewController();
        web->setRevealBlock([this] { ++revealed; });
        nav = new NavigationController(web);
        st.show(nav);
    }
    QList<RecordedRequest> loads() const
    {
        // Keeps the server's order, so index 0 is the first load and index 1 the reload.
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.path == kPath)
                out << r;
        return out;
    }
    int huds() const { return ProgressHUD::allHUDsForView(web->view()).size(); }
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(web->view());
        return hud ? hud->labelText() : QString();
    }
    // The plain text of the page without its markup, so finding it proves that the HTML was parsed
    // and put on show.
    QString shown() const { return web->webView()->textBrowser()->toPlainText(); }
    bool logHolds(const QString& text) const
    {
        for (const QString& line : log.lines())
            if (line.contains(text))
                return true;
        return false;
    }
};
} // namespace

// init() runs before each row as well. The signed out row needs this: it sets no token and must
// not find one left by the rows before it, and the page record must come from the current row.
class TestVeltoWeb : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnv::freshHome();
        Analytics::clearRecords();
    }

    void loadsTheSignedInPage_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("query");
        // Letters and digits pass through unchanged, so this row also shows the plain form of the
        // query.
        QTest::newRow("plain token") << "tok97Velto" << "action=login&token=tok97Velto";
        // Characters that would end or change the value go encoded.
        QTest::newRow("token with separators")
            << "a+b/c=d&e f%#" << "action=login&token=a%2Bb%2Fc%3Dd%26e%20f%25%23";
        // Without a token the parameter stays in the query with an empty value instead of being
        // dropped.
        QTest::newRow("signed out") << "" << "action=login&token=";
    }
    void loadsTheSignedInPage()
    {
        QFETCH(QString, token);
        QFETCH(QString, query);
        if (!token.isEmpty())
            TYConfiguration::setToken(token);
        Site s;
        // Held before the screen opens, so the spinner can be seen; an immediate reply might take
        // it away before the check.
        s.hold = true;
        s.show();
        QCOMPARE(s.web->title(), QString("Velto社区"));
        QTRY_COMPARE(s.loads().size(), 1);
        const RecordedRequest r = s.loads().first();
        QCOMPARE(r.method, QByteArray("GET"));
        // The raw query is compared as sent, since decoding would hide a missing escape: a bare +
        // or & in the token would change or end the value. The next check decodes it and must get
        // the token back.
        QCOMPARE(r.query, query);
        QCOMPARE(r.queryItems().queryItemValue("token", QUrl::FullyDecoded), token);
        QCOMPARE(r.queryItems().queryItemValue("action"), QString("login"));
        QTRY_COMPARE(s.huds(), 1);
        QCOMPARE(ProgressHUD::HUDForView(s.web->view())->mode(), int(ProgressHUD::Indeterminate));

        s.server.releaseHeld();
        QTRY_VERIFY(s.shown().contains("高手的策略组合"));
        // Gives the spinner time to leave the screen before it is counted.
        s.st.advance(1);
        QCOMPARE(s.huds(), 0);
        bool page = false;
        for (const Analytics::Record& rec : Analytics::records())
            page = page || (rec.kind == "beginPage" && rec.name == "Velto界面");
        QVERIFY(page);
        // An empty token would be found in any line, so the search is skipped for it. Both the
        // plain and the escaped form are searched, as a logged address would carry the escaped
        // one.
        if (!token.isEmpty())
            QVERIFY2(!s.logHolds(token) && !s.logHolds(QString::fromLatin1(QUrl::toPercentEncoding(token))),
                     "a log line holds the token");
        // Layout and pictures do not depend on the token, so one row is enough for them and for
        // the screenshot.
        if (QTest::currentDataTag() == QLatin1String("plain token")) {
            QString why;
            QVERIFY2(PageChecks::labelsFit(s.nav->view(), &why), qPrintable(why));
            QVERIFY2(PageChecks::imagesLoaded(s.nav->navigationBar(), &why), qPrintable(why));
            s.st.shot("vt_web");
        }
    }

    void refreshReloadsUnderTheSpinner()
    {
        TYConfiguration::setToken(QStringLiteral("tok-refresh"));
        Site s;
        s.show();
        QTRY_VERIFY(s.shown().contains("高手的策略组合"));
        s.st.advance(1);
        QCOMPARE(s.huds(), 0);
        // Switched on only after the first load is through, so just the reload is held.
        s.hold = true;
        auto* refresh = qobject_cast<Button*>(s.web->navigationItem()->rightBarButtonItem()->customView());
        QVERIFY(refresh);
        QCOMPARE(refresh->currentTitle(), QString("刷新"));
        QVERIFY(s.st.tap(refresh));
        QTRY_COMPARE(s.loads().size(), 2);
        QCOMPARE(s.loads().at(1).query, s.loads().at(0).query);
        QTRY_COMPARE(s.huds(), 1);
        // Three seconds pass without a reply and the spinner must still be there: it ends with the
        // load, not after a fixed time.
        s.st.advance(3);
        QCOMPARE(s.huds(), 1);
        s.server.releaseHeld();
        QTRY_COMPARE(s.web->webView()->isLoading(), false);
        s.st.advance(1);
        QCOMPARE(s.huds(), 0);
    }

    void deadServerShowsTheFailure()
    {
        const QString token = QStringLiteral("tok-dead-port-44");
        TYConfiguration::setToken(token);
        LogCapture log;
        quint16 port = 0;
        {
            // Listening on port 0 lets the system pick a free port. The probe closes at the end of
            // this block, so connections to that port are then refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        qputenv("TESSALY_SERVER", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
        // The address in the environment takes effect through this reload, so it has to come
        // before the controller is created.
        Endpoints::reload();
        ScreenTest st;
        auto* web = new TYVeltoViewController();
        auto* nav = new NavigationController(web);
        st.show(nav);
        // The lookup is repeated because there may be no message yet, or still the spinner without
        // text, while the connection is failing.
        QTRY_COMPARE(ProgressHUD::HUDForView(web->view()) ? ProgressHUD::HUDForView(web->view())->labelText() : QString(),
                     QString("页面加载失败"));
        // One message only: the failure replaces the spinner instead of appearing on top of it.
        QCOMPARE(ProgressHUD::allHUDsForView(web->view()).size(), 1);
        QCOMPARE(ProgressHUD::HUDForView(web->view())->mode(), int(ProgressHUD::Text));
        st.advance(1.5);
        QCOMPARE(ProgressHUD::allHUDsForView(web->view()).size(), 0);
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(token), qPrintable(line));
        // The address must be logged for the failure to be traceable, yet without the token, which
        // the loop above rules out.
        QVERIFY(log.contains("tessaly.html"));
    }

    void sideMenuButton()
    {
        Site s;
        s.show();
        // The button sits inside the bar item as its custom view, so it is tapped there and not
        // through the item.
        auto* button = qobject_cast<Button*>(s.web->navigationItem()->leftBarButtonItem()->customView());
        QVERIFY(button && s.st.tap(button));
        QCOMPARE(s.revealed, 1);
    }
};

TESSALY_TEST_MAIN(TestVeltoWeb)
#include "tst_veltoweb.moc"
