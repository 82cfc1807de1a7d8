// With no server configured the app names a host that can never resolve, and
// a sign-in sends the user's phone number and password nowhere.
#include "AppDelegate.h"
#include "Application.h"
#include "Button.h"
#include "Endpoints.h"
#include "LocalizedStrings.h"
#include "ProgressHUD.h"
#include "ScreenTest.h"
#include "TYLoginController.h"
#include "TYNavViewController.h"
#include "TestEnv.h"
#include "TextField.h"
#include "Window.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {
// A loopback HTTP proxy that notes the first line of every request and
// forwards nothing: what the app would have sent, and where.
class RecordingProxy : public QObject
{
public:
    QStringList firstLines;
    QByteArray everything;

    bool start()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    const QByteArray data = s->readAll();
                    everything += data;
                    if (!m_seen.contains(s)) {
                        m_seen.insert(s);
                        firstLines << QString::fromLatin1(data.left(data.indexOf("\r\n")));
                    }
                    s->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    QSet<QTcpSocket*> m_seen;
};
} // namespace

class TestDefaultServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void makersAddressesNeverResolve_data();
    void makersAddressesNeverResolve();
    void signInSendsNothingOutside();
};

void TestDefaultServer::initTestCase()
{
    // The shipped defaults, nothing from the environment.
    for (const char* name : {"TESSALY_SERVER", "TESSALY_QUOTE_LIST_HOST", "TESSALY_QUOTE_SINGLE_HOST",
                             "TESSALY_SUGGEST_HOST", "TESSALY_MARKET_LIST_HOST", "TESSALY_BUNDLE"})
        qunsetenv(name);
    Endpoints::reload();
}

void TestDefaultServer::cleanupTestCase()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestDefaultServer::makersAddressesNeverResolve_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("reserved");
    QTest::newRow("service") << Endpoints::serviceUrl() << true;
    QTest::newRow("K-line") << Endpoints::kchartUrl() << true;
    QTest::newRow("FAQ") << Endpoints::faqUrl() << true;
    QTest::newRow("share link") << Endpoints::value(QStringLiteral("shareUrl")) << true;
    QTest::newRow("store page") << Endpoints::value(QStringLiteral("storeUrl")) << true;
    // The public quote feeds keep their real hosts.
    QTest::newRow("list quotes") << Endpoints::quoteListHost() << false;
    QTest::newRow("single quotes") << Endpoints::quoteSingleHost() << false;
    QTest::newRow("suggestions") << Endpoints::suggestHost() << false;
    QTest::newRow("market list") << Endpoints::marketListHost() << false;
}

void TestDefaultServer::makersAddressesNeverResolve()
{
    QFETCH(QString, url);
    QFETCH(bool, reserved);
    const QUrl u(url);
    QVERIFY2(u.isValid() && !u.host().isEmpty(), qPrintable(url));
    QCOMPARE(u.host().endsWith(QLatin1String(".invalid")), reserved);
}

void TestDefaultServer::signInSendsNothingOutside()
{
    RecordingProxy proxy;
    QVERIFY(proxy.start());
    // Every connection the app opens goes through the proxy, which stands in for the world outside.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));

    ScreenTest st;
    AppDelegate app;
    app.didFinishLaunchingWithOptions(Application::sharedApplication(), {});
    st.useWindow(app.window());
    st.settle();
    auto* nav = qobject_cast<TYNavViewController*>(app.window()->rootViewController());
    auto* login = nav ? qobject_cast<TYLoginController*>(nav->topViewController()) : nullptr;
    QVERIFY(login);
    const QString phone = QStringLiteral("13912345678");
    const QString password = QStringLiteral("my-secret-7");
    QVERIFY(st.tap(login->edtUserName()));
    st.type(phone);
    QVERIFY(st.tap(login->edtUserPwd()));
    st.type(password);
    QVERIFY(st.tap(login->btnLogin()));

    const QString failure = LocalizedStrings::localizedString(QStringLiteral("REQUEST_TIMEOUT_ERROR"));
    QVERIFY(!failure.isEmpty() && failure != QLatin1String("REQUEST_TIMEOUT_ERROR"));
    QTRY_VERIFY_WITH_TIMEOUT(ProgressHUD::HUDForView(login->view())
                                 && ProgressHUD::HUDForView(login->view())->labelText() == failure,
                             TESSALY_TEST_WAIT_MS);
    st.advance(0.5);
    st.shot(QStringLiteral("default_server_signin_failed"));

    // The one place the app tried to reach is the name that cannot exist; the
    // phone number and password went only as far as the encrypted tunnel it asked for.
    QCOMPARE(proxy.firstLines, QStringList{QStringLiteral("CONNECT tessaly-server.invalid:443 HTTP/1.1")});
    QVERIFY(!proxy.everything.contains(phone.toUtf8()));
    QVERIFY(!proxy.everything.contains(password.toUtf8()));
    QVERIFY(!nav->presentedViewController());
}

TESSALY_TEST_MAIN(TestDefaultServer)
#include "tst_default_server.moc"
