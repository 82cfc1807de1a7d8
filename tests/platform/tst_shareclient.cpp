/*
 * Takes shares through the menu and checks what reaches the caller. showShareMenu lays a ShareMenu
 * over the window and keeps a completion; choosing a target or cancelling closes the menu and
 * passes result, service, response and error to that completion, which copies them into an
 * Outcome. The client is shared by the tests, so it is registered anew before each one and
 * released after it.
 */
#include "TestEnv.h"

#include "Endpoints.h"
#include "ScreenTest.h"
#include "ShareClient.h"
#include "ShareMenu.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace {
struct Outcome
{
    // The other fields carry a real outcome once calls has left 0; the tests also use it to catch
    // a completion that runs twice or too early.
    int calls = 0;
    int result = -1;
    QString service;
    QVariantMap response;
    ShareError error;
};

// The completion keeps the bare pointer, so the Outcome must still be alive whenever it is called.
ShareClient::Completion recordInto(Outcome* o)
{
    return [o](int result, const QString& service, const QVariantMap& response, const ShareError& error) {
        ++o->calls;
        o->result = result;
        o->service = service;
        o->response = response;
        o->error = error;
    };
}

ShareContent sample()
{
    // A plain image of known size and colour, so the saved picture can be compared with it after a
    // round trip through the file.
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 20, 20));
    ShareContent c;
    c.description = QStringLiteral("#Kestova#来看看我的持仓分布与收益。@Kestova");
    c.url = Endpoints::value(QStringLiteral("shareUrl"));
    c.title = QStringLiteral("Kestova");
    c.image = Image(img);
    c.contentType = 1;
    return c;
}

ViewController* plainScreen()
{
    auto* c = new ViewController();
    c->view()->setBackgroundColor(QColor(240, 236, 228));
    return c;
}

// The order counts: the menu has to list its targets as they were registered.
const QStringList kPlatforms{"sinaweibo", "qqweibo", "qqdenglu", "kaixin", "renren",
                             "weixin_session", "weixin_timeline", "qqfriend", "email", "sms"};
} // namespace

class TestShareClient : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // A fresh home leaves no pictures from an earlier test, which the check for an empty
        // folder after a cancel depends on.
        TestEnv::freshHome();
        // Repeated for each test because registeredTargetsOnly replaces the list with a shorter
        // one.
        ShareClient::registerApp(Endpoints::value(QStringLiteral("shareApiKey")), kPlatforms);
    }
    void cleanup() { ShareClient::end(); }

    void chosenTargetSavesImageAndCopiesText()
    {
        ScreenTest st;
        st.show(plainScreen());
        Outcome o;
        ShareClient::showShareMenu(sample(), 0, 0, recordInto(&o));
        // Lets the menu come to rest before its tiles are tapped.
        st.settle();
        ShareMenu* menu = ShareClient::currentMenu();
        QVERIFY(menu);
        QVERIFY(st.window()->overlayLayers().contains(menu));
        QCOMPARE(menu->targets(), kPlatforms);
        st.shot(QStringLiteral("share_menu"));

        QVERIFY(st.tap(menu->tileForTarget(QStringLiteral("weixin_session"))));
        QCOMPARE(o.calls, 1);
        QCOMPARE(o.result, int(ShareClient::Shared));
        QCOMPARE(o.service, QStringLiteral("微信好友"));
        const QString path = o.response.value(QStringLiteral("path")).toString();
        QVERIFY(path.startsWith(ShareClient::picturesFolder() + QLatin1Char('/')));
        // The picture has to land in the test's own home, not in the real pictures folder of
        // whoever runs it.
        QVERIFY(path.startsWith(TestEnv::homePath()));
        const QImage saved(path);
        QCOMPARE(saved.size(), QSize(40, 30));
        // An exact colour match, so the picture has to be saved without loss.
        QCOMPARE(saved.pixelColor(5, 5), QColor(200, 20, 20));
        QCOMPARE(QGuiApplication::clipboard()->text(), sample().description);
        // Choosing a target takes the menu down as well: it is no longer current and its layer has
        // left the window.
        QVERIFY(!ShareClient::currentMenu());
        QVERIFY(st.window()->overlayLayers().isEmpty());

        // A second share in the same second keeps the first picture.
        Outcome again;
        ShareClient::showShareMenu(sample(), 0, 0, recordInto(&again));
        // Chosen directly, without settling or tapping, to stay close in time to the first share.
        ShareClient::currentMenu()->chooseTarget(QStringLiteral("email"));
        QCOMPARE(again.service, QStringLiteral("邮件"));
        QVERIFY(again.response.value(QStringLiteral("path")).toString() != path);
        QVERIFY(QFile::exists(path));
    }

    void cancelReportsTwo_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << "button";
        QTest::newRow("tap outside the panel") << "outside";
        QTest::newRow("client released") << "end";
        QTest::newRow("another menu opens") << "another";
    }
    void cancelReportsTwo()
    {
        QFETCH(QString, how);
        ScreenTest st;
        st.show(plainScreen());
        Outcome o;
        ShareClient::showShareMenu(sample(), 0, 0, recordInto(&o));
        st.settle();
        ShareMenu* menu = ShareClient::currentMenu();
        // Belongs to the "another" row; in the other rows nothing is ever handed its completion.
        Outcome second;
        if (how == QLatin1String("button"))
            QVERIFY(st.tap(menu->cancelButton()));
        else if (how == QLatin1String("outside"))
            st.tap(QPointF(160, 40));
        else if (how == QLatin1String("end"))
            ShareClient::end();
        else
            ShareClient::showShareMenu(sample(), 0, 0, recordInto(&second));
        st.settle();
        QCOMPARE(o.calls, 1);
        QCOMPARE(o.result, int(ShareClient::Cancelled));
        // No target was chosen, so the service is null and not merely empty.
        QVERIFY(o.service.isNull());
        // The folder may be absent or empty; either way the cancelled share has written no
        // picture.
        QVERIFY(!QDir(ShareClient::picturesFolder()).exists()
                || QDir(ShareClient::picturesFolder()).entryList(QDir::Files).isEmpty());
        // Opening a second menu cancels the first but must leave the second waiting, with its
        // completion not yet called.
        QCOMPARE(second.calls, 0);
    }

    void unwritableFolderReportsFailure()
    {
        ScreenTest st;
        st.show(plainScreen());
        // A file where the folder should be.
        QFile blocker(ShareClient::picturesFolder());
        // Opening for writing creates the file, so a folder of that name can no longer be made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Outcome o;
        ShareClient::showShareMenu(sample(), 0, 0, recordInto(&o));
        st.settle();
        QVERIFY(st.tap(ShareClient::currentMenu()->tileForTarget(QStringLiteral("sinaweibo"))));
        QCOMPARE(o.result, int(ShareClient::Failed));
        // A failed share still names the service that was chosen, next to the error code and a
        // message.
        QCOMPARE(o.service, QStringLiteral("新浪微博"));
        QCOMPARE(o.error.code, int(ShareClient::NoPicturesFolder));
        QVERIFY(!o.error.message.isEmpty());
    }

    void registeredTargetsOnly()
    {
        // The unknown name and the second "email" are dropped and the rest keep their order,
        // leaving "email" and "sms".
        ShareClient::registerApp(QStringLiteral("k"), {"email", "nosuch", "sms", "email"});
        QCOMPARE(ShareClient::targets(), (QStringList{"email", "sms"}));
        ScreenTest st;
        st.show(plainScreen());
        Outcome o;
        ShareClient::showShareMenu(sample(), 0, 0, recordInto(&o));
        ShareMenu* menu = ShareClient::currentMenu();
        // A target that is not offered has no tile, so the lookup gives null.
        QVERIFY(!menu->tileForTarget(QStringLiteral("sinaweibo")));
        menu->chooseTarget(QStringLiteral("sinaweibo")); // not offered: nothing happens
        QCOMPARE(o.calls, 0);
        // False tells the caller that the share client did not take this URL.
        QVERIFY(!ShareClient::handleOpenURL(QUrl(QStringLiteral("tessaly://back"))));
    }
};

TESSALY_TEST_MAIN(TestShareClient)
#include "tst_shareclient.moc"
