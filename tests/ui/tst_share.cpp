/*
 * Shares a fixed picture and text from a screen and checks what the menu carries, then ends the
 * menu with a result and checks the log and the overlays on the screen. The menu is reached
 * through ShareClient::currentMenu(), so share() has to run before a test asks for it. Overlay
 * lifetimes are measured by moving time on with st.advance().
 */
#include "TestEnv.h"

#include "Endpoints.h"
#include "InterfaceOrientation.h"
#include "LogCapture.h"
#include "ProgressHUD.h"
#include "ScreenTest.h"
#include "ShareClient.h"
#include "ShareMenu.h"
#include "TYShareRoutine.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

namespace {
const QString kText = QStringLiteral("#Kestova#来看看我的持仓分布与收益。@Kestova");

QImage picture()
{
    // One flat colour, so a single sampled pixel is enough to recognise the picture in the menu's
    // content.
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30));
    return image;
}

// A sharing screen in the phone window.
struct Sharing
{
    ScreenTest st;
    ViewController* screen = new ViewController();

    Sharing() { st.show(screen); }
    void share() { TYShareRoutine::showShareWidgetWithImage(screen, picture(), kText, screen->view()); }
    int hudCount() const { return ProgressHUD::allHUDsForView(screen->view()).size(); }
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(screen->view());
        // Without an overlay the text is empty, the same as for an overlay with an empty label;
        // hudCount() tells the two apart.
        return hud ? hud->labelText() : QString();
    }
};
} // namespace

class TestShare : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnv::freshHome(); }

    void contentAndMenu()
    {
        Sharing s;
        s.share();
        ShareMenu* menu = ShareClient::currentMenu();
        QVERIFY(menu);
        QCOMPARE(menu->content().description, kText);
        QCOMPARE(menu->content().title, QString("Kestova"));
        QCOMPARE(menu->content().url, TYShareRoutine::shareUrl());
        QCOMPARE(TYShareRoutine::shareUrl(), Endpoints::value("shareUrl"));
        QVERIFY(menu->content().imageUrl.isEmpty());
        QCOMPARE(menu->content().image.toImage().pixelColor(5, 5), QColor(200, 30, 30));
        QCOMPARE(menu->content().contentType, 1);
        QCOMPARE(menu->menuStyle(), 0);
        QCOMPARE(menu->orientations(), int(InterfaceOrientation::MaskAllButUpsideDown));
        menu->cancel();
    }

    void results_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("shared") << int(ShareClient::Shared) << "分享成功" << "微信好友分享成功";
        QTest::newRow("failed") << int(ShareClient::Failed) << "分享失败"
                                << "微信好友分享失败\n error code:2;\n error message:无法保存图片";
        QTest::newRow("cancelled") << int(ShareClient::Cancelled) << "" << "分享取消";
        // A code outside the three results must leave no overlay. Its empty logLine skips the log
        // check below, and the two success and failure texts are still checked for absence.
        QTest::newRow("unknown code") << 7 << "" << "";
    }
    void results()
    {
        QFETCH(int, result);
        QFETCH(QString, overlay);
        QFETCH(QString, logLine);
        LogCapture log;
        Sharing s;
        s.share();
        ShareClient::currentMenu()->complete(result, "微信好友", {}, {2, "无法保存图片"});
        if (!logLine.isEmpty())
            QVERIFY2(log.contains(logLine), qPrintable(log.lines().join(" | ")));
        if (overlay.isEmpty()) {
            QCOMPARE(s.hudCount(), 0);
            QVERIFY(!log.contains("分享成功") && !log.contains("分享失败"));
            return;
        }
        QCOMPARE(s.hudText(), overlay);
        QCOMPARE(ProgressHUD::HUDForView(s.screen->view())->mode(), int(ProgressHUD::Text));
        // The two steps bracket a lifetime of about two seconds: still there at 1.9, gone at 2.1.
        s.st.advance(1.9);
        QCOMPARE(s.hudCount(), 1);
        s.st.advance(0.2);
        QCOMPARE(s.hudCount(), 0);
    }

    void quickResultsStack()
    {
        Sharing s;
        s.share();
        ShareClient::currentMenu()->chooseTarget("email");
        s.st.advance(0.5);
        s.share();
        ShareClient::currentMenu()->complete(ShareClient::Failed, "短信", {}, {1, "x"});
        QCOMPARE(s.hudCount(), 2);
        QCOMPARE(s.hudText(), QString("分享失败"));
        // Each timer takes whichever overlay is on top when it fires.
        s.st.advance(1.6);
        QCOMPARE(s.hudCount(), 1);
        QCOMPARE(s.hudText(), QString("分享成功"));
        s.st.advance(0.5);
        QCOMPARE(s.hudCount(), 0);
    }

    void resultAfterTheScreenIsGone()
    {
        LogCapture log;
        Sharing s;
        s.share();
        // A QPointer turns null if the menu is deleted, so the check further down proves that the
        // menu outlives its screen.
        QPointer<ShareMenu> menu = ShareClient::currentMenu();
        s.st.window()->setRootViewController(new ViewController());
        // From here s.screen dangles, so hudCount() and hudText() must not be called; the last
        // check asks the window's new root view instead.
        delete s.screen;
        s.st.settle();
        QVERIFY(menu);
        menu->chooseTarget("sms");
        QVERIFY(log.contains("短信分享成功"));
        QVERIFY(log.contains("the result came after its screen had closed"));
        QCOMPARE(ProgressHUD::allHUDsForView(s.st.window()->rootViewController()->view()).size(), 0);
    }
};

TESSALY_TEST_MAIN(TestShare)
#include "tst_share.moc"
