/*
 * Drives a WebView against a FakeServer, or against a port nobody listens on, and checks what its
 * delegate hears and what text it shows. Recorder turns the delegate calls into a list of words,
 * which the tests compare while the event loop runs. Delegate calls come from the loop, so a test
 * sets its replies and its delegate, starts the load, and only then waits. The later tests cover
 * what a failure may log, loads that are replaced or repeated, and a delegate or view destroyed in
 * the middle of a load.
 */
#include "TestEnv.h"

#include "FakeServer.h"
#include "LogCapture.h"
#include "WebView.h"
#include "WebViewDelegate.h"

#include <QTcpServer>
#include <QTextBrowser>

namespace {
class Recorder : public QObject, public WebViewDelegate
{
public:
    void webViewDidStartLoad(WebView*) override { events.append(QStringLiteral("start")); }
    void webViewDidFinishLoad(WebView*) override { events.append(QStringLiteral("finish")); }
    void didFailLoadWithError(WebView*, const QString& error) override
    {
        // A failure adds to both lists, so once events holds "fail", errors.first() is there to
        // read.
        events.append(QStringLiteral("fail"));
        errors.append(error);
    }
    QStringList events;
    QStringList errors;
};

// Finds a port that refuses connections: listening on port 0 makes the system pick a free one,
// which is then let go. It stays dead only as long as no other program takes it.
quint16 deadPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), as serverPort() is 0 once the server no longer listens.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
} // namespace

class TestWebView : public QObject
{
    Q_OBJECT
private slots:
    void loadReportsStartThenOutcome_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("events");
        // Empty for the rows that must fail; the test then asks for an error text instead of page
        // text.
        QTest::addColumn<QString>("shown");
        QTest::newRow("page") << "/faq.html" << QStringList{"start", "finish"} << "常见问题";
        QTest::newRow("gbk page") << "/gbk.html" << QStringList{"start", "finish"} << "社区";
        // The tags are part of the expected text: a view that took text/plain for HTML would
        // swallow them.
        QTest::newRow("plain text") << "/note.txt" << QStringList{"start", "finish"} << "<b>不是标记</b>";
        QTest::newRow("not found") << "/missing.html" << QStringList{"start", "fail"} << QString();
        // Not a path but a marker, which the test swaps for a URL on a dead port.
        QTest::newRow("dead port") << "dead" << QStringList{"start", "fail"} << QString();
        QTest::newRow("moved 302") << "/moved302" << QStringList{"start", "finish"} << "常见问题";
        // Kept-body redirects are followed by the view itself, one start and one outcome.
        QTest::newRow("moved 307") << "/moved307" << QStringList{"start", "finish"} << "常见问题";
        QTest::newRow("moved 308") << "/moved308" << QStringList{"start", "finish"} << "常见问题";
    }
    void loadReportsStartThenOutcome()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, events);
        QFETCH(QString, shown);
        FakeServer server;
        QVERIFY(server.start());
        server.serveGet(QStringLiteral("/faq.html"),
                        FakeReply::raw(QStringLiteral("<html><body><h1>常见问题</h1><a href=\"/x\">链接</a></body></html>").toUtf8(),
                                       "text/html; charset=utf-8"));
        // The body is GBK bytes, so the expected text appears only if the view decodes by the
        // charset in the header.
        server.serveGet(QStringLiteral("/gbk.html"),
                        FakeReply::raw("<html><body>" + FakeServer::gbk(QStringLiteral("社区")) + "</body></html>",
                                       "text/html; charset=GBK"));
        server.serveGet(QStringLiteral("/note.txt"), FakeReply::raw(QStringLiteral("<b>不是标记</b>").toUtf8(), "text/plain; charset=utf-8"));
        FakeReply missing = FakeReply::raw("nope", "text/html");
        missing.status = 404;
        server.serveGet(QStringLiteral("/missing.html"), missing);
        // Status 302 is served at /moved302, and so on, matching the rows' paths. Location is a
        // bare path, so the view has to resolve it against the server's address.
        for (int status : {302, 307, 308}) {
            FakeReply moved = FakeReply::raw("moved", "text/html");
            moved.status = status;
            moved.headers.append({QByteArray("Location"), QByteArray("/faq.html")});
            server.serveGet(QStringLiteral("/moved%1").arg(status), moved);
        }

        const QUrl url = path == QLatin1String("dead")
            ? QUrl(QStringLiteral("http://127.0.0.1:%1/faq.html").arg(deadPort()))
            : QUrl(server.baseUrl() + path);
        WebView web(QRectF(0, 0, 320, 416));
        Recorder r;
        web.setDelegate(&r);
        web.loadRequest(url);
        QVERIFY(r.events.isEmpty()); // heard on the loop, never inside the call
        QVERIFY(web.isLoading());
        // Compares the whole list, so a missing, repeated or misplaced call fails the row.
        QTRY_COMPARE(r.events, events);
        QVERIFY(!web.isLoading());
        if (!shown.isEmpty())
            QVERIFY2(web.textBrowser()->toPlainText().contains(shown), qPrintable(web.textBrowser()->toPlainText()));
        else
            QVERIFY(!r.errors.first().isEmpty());
    }

    void failureLogKeepsTheTokenOut()
    {
        LogCapture log;
        WebView web;
        Recorder r;
        web.setDelegate(&r);
        web.loadRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/tessaly.html?action=login&token=SECRET42").arg(deadPort())));
        // Two events are the start and the outcome; the log and the error text are read only after
        // both.
        QTRY_COMPARE(r.events.size(), 2);
        QVERIFY(log.contains(QStringLiteral("/tessaly.html failed")));
        QVERIFY(!log.contains(QStringLiteral("SECRET42")));
        QVERIFY(!r.errors.first().contains(QStringLiteral("SECRET42")));
    }

    void reloadAndReplacedLoads()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.serveGet(QStringLiteral("/a"), FakeReply::raw("<p>first</p>", "text/html"));
        FakeReply slow = FakeReply::raw("<p>slow</p>", "text/html");
        slow.hang = true;
        server.serveGet(QStringLiteral("/slow"), slow);
        WebView web;
        Recorder r;
        web.setDelegate(&r);
        // A load replaced before it ends is dropped without a word.
        web.loadRequest(QUrl(server.baseUrl() + QStringLiteral("/slow")));
        // Called before the loop has run, so the first load's "start" must not be heard either:
        // the list holds one pair, not two starts.
        web.loadRequest(QUrl(server.baseUrl() + QStringLiteral("/a")));
        QTRY_COMPARE(r.events, (QStringList{"start", "finish"}));
        web.reload();
        QTRY_COMPARE(r.events, (QStringList{"start", "finish", "start", "finish"}));
        // Counts only /a: one fetch for the load and one for the reload, which shows that reload()
        // asks the server again. Requests for /slow do not matter here.
        int fetches = 0;
        for (const RecordedRequest& req : server.requests())
            fetches += req.path == QLatin1String("/a");
        QCOMPARE(fetches, 2);
    }

    void destroyedDelegateOrViewIsQuiet()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.serveGet(QStringLiteral("/a"), FakeReply::raw("<p>x</p>", "text/html"));
        auto* web = new WebView;
        auto* r = new Recorder;
        web->setDelegate(r);
        web->loadRequest(QUrl(server.baseUrl() + QStringLiteral("/a")));
        // The delegate goes before the loop could deliver "start", so the load must run to its end
        // with nobody to tell.
        delete r;
        QTRY_COMPARE(server.requestCount(), 1);
        QTRY_VERIFY(!web->isLoading());
        web->loadRequest(QUrl(server.baseUrl() + QStringLiteral("/a")));
        delete web; // the reply still on its way is dropped
        QVERIFY(server.waitForMarker());
    }
};

TESSALY_TEST_MAIN(TestWebView)
#include "tst_webview.moc"
