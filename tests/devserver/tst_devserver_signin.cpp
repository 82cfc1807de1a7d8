// The app, started as its process entry starts it, signs in to the stand-in
// through the sign-in screen with the demo account and shows the side menu
// over a synchronised book.
#include "AppDelegate.h"
#include "Application.h"
#include "Button.h"
#include "DevServerProcess.h"
#include "LogCapture.h"
#include "BarButtonItem.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ProgressHUD.h"
#include "RevealController.h"
#include "ScreenTest.h"
#include "SideMenuController.h"
#include "TYConfiguration.h"
#include "TYLoginController.h"
#include "TYNavViewController.h"
#include "TYPositionService.h"
#include "TYSideMenuScreen.h"
#include "TestEnv.h"
#include "TextField.h"
#include "Window.h"

#include <QTemporaryDir>
#include <memory>

namespace {
const QString kPhone = QStringLiteral("13800138000");
const QString kPassword = QStringLiteral("demo-pass-2");
} // namespace

// One server process serves both tests, while launch() builds a new app and screen for each.
// signIn() then works the form through taps and typing, so it needs the m_login that launch() has
// found.
class TestDevServerSignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void demoAccountSignsInThroughTheScreen();
    void wrongPasswordShowsTheServersKey();

private:
    void launch();
    void signIn(const QString& password);

    // Declared before the server, so it is destroyed after it: the directory holds the server's
    // state file.
    QTemporaryDir m_dir;
    DevServerProcess m_server;
    // The app is declared after the screen it runs on and so is destroyed before it, the same
    // order in which launch() and cleanupTestCase() reset them.
    std::unique_ptr<ScreenTest> m_st;
    std::unique_ptr<AppDelegate> m_app;
    // Neither pointer is owned. Both belong to the current app's window and are valid only until
    // the next launch() or the clean-up resets m_app.
    TYNavViewController* m_nav = nullptr;
    TYLoginController* m_login = nullptr;
};

void TestDevServerSignIn::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_server.start({QStringLiteral("--demo"), QStringLiteral("--demo-password"), kPassword,
                             QStringLiteral("--state"), m_dir.filePath(QStringLiteral("state.sqlite"))}),
             m_server.output().constData());
    m_server.useAsMakerServer();
}

void TestDevServerSignIn::cleanupTestCase()
{
    m_app.reset();
    m_st.reset();
    // The app goes first, so nothing is using the server when it stops. A server that ends with a
    // non-zero code fails the run.
    QCOMPARE(m_server.stop(), 0);
}

void TestDevServerSignIn::launch()
{
    // The previous app and its screen must be gone before the home is replaced and new ones are
    // built.
    m_app.reset();
    m_st.reset();
    TestEnv::freshHome();
    m_st = std::make_unique<ScreenTest>();
    m_app = std::make_unique<AppDelegate>();
    m_app->didFinishLaunchingWithOptions(Application::sharedApplication(), {});
    m_st->useWindow(m_app->window());
    m_st->settle();
    m_nav = qobject_cast<TYNavViewController*>(m_app->window()->rootViewController());
    m_login = m_nav ? qobject_cast<TYLoginController*>(m_nav->topViewController()) : nullptr;
    QVERIFY(m_login);
}

void TestDevServerSignIn::signIn(const QString& password)
{
    // The tap comes before the typing because type() takes no field: the text goes wherever the
    // tap has put the focus.
    for (auto [field, text] : {std::pair{m_login->edtUserName(), kPhone}, std::pair{m_login->edtUserPwd(), password}}) {
        QVERIFY(m_st->tap(field));
        m_st->type(text);
    }
    m_st->shot(QStringLiteral("devserver_signin_filled"));
    QVERIFY(m_st->tap(m_login->btnLogin()));
}

void TestDevServerSignIn::demoAccountSignsInThroughTheScreen()
{
    // Capturing starts before launch(), so the log lines checked at the end cover the start, the
    // sign-in and the first synchronisation.
    LogCapture log;
    launch();
    signIn(kPassword);
    // The replies come over loopback; the screen's own time does not move.
    QTRY_VERIFY_WITH_TIMEOUT(m_nav->presentedViewController(), 30000);
    // Waiting for the replies ran on real time; the screen's animations move on only when the test
    // advances them.
    m_st->advance(1);
    RevealController* reveal = m_login->revealController();
    QVERIFY(reveal);
    QCOMPARE(m_nav->presentedViewController(), reveal);
    auto* content = qobject_cast<NavigationController*>(reveal->contentViewController());
    QVERIFY(content);
    // Against a string literal QCOMPARE compares the characters of the names, not the pointers.
    QCOMPARE(content->topViewController()->metaObject()->className(), "SummaryViewController");
    QVERIFY(content->topViewController()->view()->isShownOnScreen());
    m_st->shot(QStringLiteral("devserver_signin_home"));

    // The first synchronisation put the demo book on the phone.
    QCOMPARE(TYConfiguration::getToken().size(), 64);
    QVERIFY(TYConfiguration::userId() >= 1000);
    QCOMPARE(TYPositionService::positionWithStatus(QStringLiteral("LIVE")).size(), 5);
    QCOMPARE(TYPositionService::positionWithStatus(QStringLiteral("SOLD")).size(), 2);

    // The side menu opens over it.
    QVERIFY(m_st->tap(qobject_cast<TYSideMenuScreen*>(content->topViewController())->navigationItem()->leftBarButtonItem()->customView()));
    m_st->advance(0.3);
    QVERIFY(reveal->isMenuShowing());
    m_st->shot(QStringLiteral("devserver_signin_menu"));

    // The token is known only now, after the sign-in, so the whole captured log is searched at the
    // end for both it and the password.
    for (const QString& line : log.lines())
        QVERIFY2(!line.contains(kPassword) && !line.contains(TYConfiguration::getToken()), qPrintable(line));
    QVERIFY(!m_server.output().contains(TYConfiguration::getToken().toLatin1()));
}

void TestDevServerSignIn::wrongPasswordShowsTheServersKey()
{
    launch();
    signIn(QStringLiteral("not-the-password"));
    // The label is tested along with the HUD because a HUD is also up while the request runs. The
    // first half guards the second against a null HUD.
    QTRY_VERIFY_WITH_TIMEOUT(ProgressHUD::HUDForView(m_login->view())
                                 && ProgressHUD::HUDForView(m_login->view())->labelText() == QStringLiteral("登录失败，请重试"),
                             30000);
    m_st->advance(0.5); // the spinner's fade-out ends
    m_st->shot(QStringLiteral("devserver_signin_refused"));
    // Nothing is presented over the sign-in screen and no token is stored; launch() gave this test
    // a fresh home, so the other test's token cannot show here.
    QVERIFY(!m_nav->presentedViewController());
    QVERIFY(TYConfiguration::getToken().isNull());
    m_st->advance(0.6);
    // After 0.5 and 0.6 seconds of screen time the message has taken itself away without a tap.
    QVERIFY(!ProgressHUD::HUDForView(m_login->view()));
}

TESSALY_TEST_MAIN(TestDevServerSignIn)
#include "tst_devserver_signin.moc"
