/*
 * Starts the application inside the test process and checks which screens, stored settings,
 * messages and requests come of it. A test first sets what the start depends on, such as the
 * token, the launch options, the simulated network or a scripted server, and then constructs a
 * Launch. That runs the delegate's launch method and hands its window to the ScreenTest driver,
 * through which later taps and time steps go. Much of this state is shared by the whole process,
 * so init() resets it between tests, and anything the start should see must be set before the
 * Launch.
 */
#include "TestEnv.h"

#include "AppDelegate.h"
#include "Analytics.h"
#include "Application.h"
#include "BarButtonItem.h"
#include "Device.h"
#include "FakeServer.h"
#include "ImageView.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "Reachability.h"
#include "RemoteNotifications.h"
#include "RevealController.h"
#include "ScreenTest.h"
#include "SideMenuController.h"
#include "TYChatViewController.h"
#include "TYConfiguration.h"
#include "TYLoginController.h"
#include "TYMessageService.h"
#include "TYMessageViewController.h"
#include "TYHttpService.h"
#include "TYNavViewController.h"
#include "TYSideMenuScreen.h"
#include "TYVtRootViewController.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "View.h"
#include "Window.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>

namespace {
// This list and the two below are indexed by menu row and must keep the same order. The tests also
// use fixed rows: 0 is the home, 3 the cash flow, 6 the inbox and 7 the community screen.
const QStringList kClasses{"SummaryViewController",    "TYPalRootViewController", "TYTransLogViewController",
                           "TYCashFlowViewController", "TYWatchlistViewController", "TYShakeViewController",
                           "TYMessageViewController",  "TYVtRootViewController", "TYSettingsViewController",
                           "TYAboutViewController"};
const QStringList kRowTitles{"我的持仓", "收益分析", "交易日志", "资金流水", "自选股",
                             "摇一摇",   "消息",     "Velto",    "设置",     "关于"};
// Titles in the navigation bar, which differ from the menu's own labels in rows 0, 1 and 6.
const QStringList kScreenTitles{"Kestova", "收益汇总", "交易日志", "资金流水", "自选股",
                                "摇一摇",  "消息中心", "Velto",    "设置",     "关于"};

// One start of the application on the test's window driver.
struct Launch
{
    ScreenTest st;
    std::unique_ptr<AppDelegate> app;

    // Without options this is a plain start; a notice or chat start passes its payload here. The
    // launch method has returned and the window has settled before the test body goes on.
    explicit Launch(const QVariantMap& options = {})
    {
        app = std::make_unique<AppDelegate>();
        app->didFinishLaunchingWithOptions(Application::sharedApplication(), options);
        st.useWindow(app->window());
        st.settle();
    }
    // Destroys the delegate while st, which was given its window, still exists, whatever order the
    // members are declared in.
    ~Launch() { app.reset(); }

    // Asking for a row's controller makes it if it was not made yet, so isRowBuilt() checks have
    // to come before this call. Gives null if the row holds no navigation controller, its stack is
    // empty or its first screen is of another type.
    TYSideMenuScreen* screenAtRow(int row) const
    {
        auto* nav = qobject_cast<NavigationController*>(app->menuController()->controllerAtRow(row));
        return nav ? qobject_cast<TYSideMenuScreen*>(nav->viewControllers().value(0)) : nullptr;
    }
    // Reads the top of the stack, where screenAtRow() reads its bottom. The two agree as long as
    // nothing has been pushed.
    TYSideMenuScreen* content() const
    {
        auto* nav = qobject_cast<NavigationController*>(app->revealController()->contentViewController());
        return nav ? qobject_cast<TYSideMenuScreen*>(nav->topViewController()) : nullptr;
    }
    // Opens the menu or closes it, depending on its state. A failed tap marks the test as failed
    // but returns only from this helper, so the caller still runs on.
    void tapMenuButton(ViewController* screen)
    {
        QVERIFY(st.tap(screen->navigationItem()->leftBarButtonItem()->customView()));
        // Lets the menu's movement finish before the caller looks at it.
        st.advance(0.3);
    }
};
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row. The signed-out cases set no token themselves, so
    // they depend on none being left over from an earlier case.
    void init()
    {
        TestEnv::freshHome();
        Reachability::setSimulatedStatus(Reachability::ReachableViaWiFi);
        Application::sharedApplication()->setApplicationIconBadgeNumber(0);
        Analytics::clearRecords();
        // The sign-in test ends with the device at orientation 2, so the starting value is put
        // back.
        Device::currentDevice()->setOrientation(1);
    }

    void noTokenShowsSignInInPortraitContainer()
    {
        // A chat screen open when the app last ended must not count as open now.
        TessalyWidget::setChatViewActiveStatus(true);
        // Must exist before the Launch, since the token line is logged during the start.
        LogCapture log;
        Launch l;
        auto* root = qobject_cast<TYNavViewController*>(l.app->window()->rootViewController());
        QVERIFY(root);
        QVERIFY(qobject_cast<TYLoginController*>(root->topViewController()));
        QVERIFY(root->view()->isShownOnScreen());
        QCOMPARE(l.app->window()->size(), QSize(320, 480));
        // The side menu is built all the same, off screen.
        QVERIFY(l.app->revealController());
        QCOMPARE(l.app->menuController()->numberOfRows(), 10);
        QVERIFY(!l.app->revealController()->isAppearingOrAppeared());
        QVERIFY(!TessalyWidget::chatViewActiveStatus());
        QVERIFY(log.contains("token=(none)"));
        // Nothing is stored under this key by a plain start; noticeLaunch() shows the options
        // being kept when there are some.
        QVERIFY(!UserDefaults::contains(AppDelegate::kLaunchOptionsKey));
        // Wi-Fi and mobile data are both stored as "1", and no network as "0".
        QCOMPARE(UserDefaults::string(TessalyWidget::kNetworkStatusKey), QString("1"));

        const QList<Analytics::Record> records = Analytics::records();
        // Guards the two index accesses below. Further records may follow; only the first two and
        // their order are fixed.
        QVERIFY(records.size() >= 2);
        QCOMPARE(records[0].kind, QString("start"));
        QCOMPARE(records[1].kind, QString("checkUpdate"));
        QVERIFY(Analytics::isStarted());

        // Turning the phone leaves the sign-in screen in portrait.
        for (int orientation : {3, 4, 2}) {
            Device::currentDevice()->setOrientation(orientation);
            l.st.settle();
            QCOMPARE(l.app->window()->interfaceOrientation(), int(InterfaceOrientation::Portrait));
            QCOMPARE(l.app->window()->size(), QSize(320, 480));
        }
        QVERIFY(!root->shouldAutorotate());
        QCOMPARE(root->supportedInterfaceOrientations(), 2);
        // Values 1 to 4 are all refused, including the 1 that init() sets.
        for (int o = 1; o <= 4; ++o)
            QVERIFY(!root->shouldAutorotateToInterfaceOrientation(o));
    }

    void storedTokenOpensSideMenu_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("token") << QString("tok-8e1f-SECRET");
        // Having a token stored is what counts, not its length: an empty one still opens the side
        // menu and is logged as stored.
        QTest::newRow("empty token") << QString("");
    }
    void storedTokenOpensSideMenu()
    {
        QFETCH(QString, token);
        TYConfiguration::setToken(token);
        LogCapture log;
        Launch l;
        QCOMPARE(l.app->window()->rootViewController(), l.app->revealController());
        // The very object the menu keeps for row 0, not a second copy of the home.
        QCOMPARE(l.app->revealController()->contentViewController(), l.app->menuController()->controllerAtRow(0));
        QCOMPARE(l.content()->metaObject()->className(), "SummaryViewController");
        QVERIFY(l.content()->view()->isShownOnScreen());
        QVERIFY(log.contains("token=(stored)"));
        // The token's text must not reach the log. The empty token is left out because every
        // string contains the empty string.
        for (const QString& line : log.lines())
            QVERIFY2(token.isEmpty() || !line.contains(token), qPrintable(line));
    }

    void menuRowsOpenTheirScreens()
    {
        TYConfiguration::setToken("t");
        Launch l;
        SideMenuController* menu = l.app->menuController();
        QCOMPARE(menu->numberOfRows(), 10);
        // Goes through the controllers before the menu has been shown, which makes the screens of
        // all ten rows. The second loop then checks the visible cells.
        for (int row = 0; row < 10; ++row) {
            TYSideMenuScreen* screen = l.screenAtRow(row);
            QVERIFY(screen);
            QCOMPARE(screen->metaObject()->className(), qPrintable(kClasses[row]));
            QCOMPARE(screen->nibName(), kClasses[row]);
            QCOMPARE(screen->title(), kScreenTitles[row]);
            QVERIFY(screen->navigationItem()->leftBarButtonItem());
            // Plain navigation controllers, each with the drag recogniser.
            auto* nav = menu->controllerAtRow(row);
            QVERIFY(!qobject_cast<TYNavViewController*>(nav));
            // The controller has been asked for twice by now, once in screenAtRow(), so a count of
            // 1 also shows that a repeated request adds no second recogniser.
            QCOMPARE(nav->view()->gestureRecognizers().size(), 1);
        }
        QVERIFY(!TessalyWidget::isSideBarVisible());
        l.tapMenuButton(l.content());
        QVERIFY(l.app->revealController()->isMenuShowing());
        QVERIFY(TessalyWidget::isSideBarVisible());
        for (int row = 0; row < 10; ++row) {
            View* cell = menu->rowView(row);
            QVERIFY(cell->isShownOnScreen());
            QCOMPARE(cell->findChild<Label*>("title")->text(), kRowTitles[row]);
            QVERIFY2(!cell->findChild<ImageView*>("icon")->image().isNull(), qPrintable(kRowTitles[row]));
        }
        l.st.shot("startup_side_menu_open");

        QVERIFY(l.st.tap(menu->rowView(3)));
        l.st.advance(0.3);
        TYSideMenuScreen* cash = l.content();
        // Tapping the row shows the instance that the first loop already had made, and the pick
        // closes the menu.
        QCOMPARE(cash, l.screenAtRow(3));
        QVERIFY(cash->view()->isShownOnScreen());
        QVERIFY(!TessalyWidget::isSideBarVisible());
        l.st.shot("startup_menu_screen");

        // The bar button of the new content opens the menu; the same row again
        // shows the same instance.
        l.tapMenuButton(cash);
        QVERIFY(TessalyWidget::isSideBarVisible());
        QVERIFY(l.st.tap(menu->rowView(3)));
        l.st.advance(0.3);
        QCOMPARE(l.content(), cash);
        QVERIFY(!l.app->revealController()->isMenuShowing());
        // The bar button closes an open menu too.
        l.tapMenuButton(cash);
        // The first of the two taps opened the menu, so this one finds it open.
        l.tapMenuButton(cash);
        QVERIFY(!l.app->revealController()->isMenuShowing());
    }

    void menuScreensAreMadeWhenFirstNeeded_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("behind the sign-in screen") << false;
        QTest::newRow("signed in") << true;
    }
    void menuScreensAreMadeWhenFirstNeeded()
    {
        QFETCH(bool, signedIn);
        if (signedIn)
            TYConfiguration::setToken("t");
        Launch l;
        SideMenuController* menu = l.app->menuController();
        // Only the first content is made at the start.
        QVERIFY(menu->isRowBuilt(0));
        for (int row = 1; row < 10; ++row)
            QVERIFY2(!menu->isRowBuilt(row), qPrintable(kRowTitles[row]));
        // Drawing a row needs only its label and icon, so asking for the cell leaves the screen
        // behind it unmade.
        QCOMPARE(menu->rowView(6)->findChild<Label*>("title")->text(), kRowTitles[6]);
        QVERIFY(!menu->isRowBuilt(6));
        // The rest taps the menu, which cannot be reached behind the sign-in screen.
        if (!signedIn)
            return;

        // A notice that comes before the inbox was ever made is listed when it
        // first opens, and the inbox made late hears the next one.
        const auto notice = [](const QString& body) {
            // The alert text is the message body. A chatType of "0" marks a notice for the inbox,
            // while "1" in chatLaunch() opens a chat instead.
            return QVariantMap{{"aps", QVariantMap{{"alert", body}}}, {"chatType", "0"}};
        };
        // Goes straight to the running delegate, unlike the launch options used in noticeLaunch().
        l.app->didReceiveRemoteNotification(Application::sharedApplication(), notice("第一条"));
        l.st.advance(2.5);
        QVERIFY(!menu->isRowBuilt(6));
        l.tapMenuButton(l.content());
        QVERIFY(l.st.tap(menu->rowView(6)));
        l.st.advance(0.3);
        auto* inbox = qobject_cast<TYMessageViewController*>(l.content());
        QVERIFY(inbox);
        QVERIFY(inbox->view()->isShownOnScreen());
        // The inbox did not exist when the notice came, so this one entry must have been read from
        // storage.
        QCOMPARE(inbox->msgArray().size(), 1);
        l.app->didReceiveRemoteNotification(Application::sharedApplication(), notice("第二条"));
        // No time is advanced after the call, so the open inbox has to take in the new notice
        // before the call returns.
        QCOMPARE(inbox->msgArray().size(), 2);
    }

    void noticeLaunch_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QVariantMap>("payload");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sendTime");
        const QVariantMap aps{{"alert", "贵州茅台 到达止盈价"}};
        QTest::newRow("no chatType, signed in")
            << true << QVariantMap{{"aps", aps}, {"title", "提醒"}, {"url", "http://127.0.0.1/n"}, {"send_time", "2014-03-02 10:00:00"}}
            << "提醒" << "2014-03-02 10:00:00";
        // Fields absent from the payload come out as empty strings, not as a failure.
        QTest::newRow("chatType 0, nothing else") << true << QVariantMap{{"aps", aps}, {"chatType", "0"}} << "" << "";
        // A chatType that is no number is treated as a notice, the same as "0" or none at all.
        QTest::newRow("chatType not a number, signed out")
            << false << QVariantMap{{"aps", aps}, {"chatType", "x"}, {"title", "提醒"}} << "提醒" << "";
    }
    void noticeLaunch()
    {
        QFETCH(bool, signedIn);
        QFETCH(QVariantMap, payload);
        QFETCH(QString, title);
        QFETCH(QString, sendTime);
        if (signedIn)
            TYConfiguration::setToken("t");
        const QVariantMap options = RemoteNotifications::launchOptionsWithPayload(payload);
        Launch l(options);
        l.st.advance(1);
        // init() set the badge to 0, and a start from a notice leaves it at -1. chatLaunch() shows
        // a chat start leaving the badge alone.
        QCOMPARE(Application::sharedApplication()->applicationIconBadgeNumber(), -1);
        const QList<TYRemoteMessage> stored = TYMessageService::allRemoteMessages();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].body(), QString("贵州茅台 到达止盈价"));
        QCOMPARE(stored[0].title(), title);
        QCOMPARE(stored[0].msgDateString(), sendTime);
        // The whole options map is kept, not just the payload inside it.
        QCOMPARE(UserDefaults::value(AppDelegate::kLaunchOptionsKey).toMap(), options);
        // The inbox is selected even when signed out; it then waits behind the sign-in screen.
        QCOMPARE(l.app->menuController()->selectedRow(), 6);
        auto* inbox = qobject_cast<TYMessageViewController*>(l.content());
        QVERIFY(inbox);
        QVERIFY(!l.app->window()->topmostController()->presentedViewController());
        // Signed out, the sign-in container is still the window's root, so there is no visible
        // inbox to check further.
        if (!signedIn) {
            QVERIFY(qobject_cast<TYNavViewController*>(l.app->window()->rootViewController()));
            return;
        }
        QVERIFY(inbox->view()->isShownOnScreen());
        QCOMPARE(inbox->msgArray().size(), 1);
        // A notice stored later is read when it is announced.
        TYRemoteMessage next;
        next.setBody("第二条");
        next.setMsgDateString("2014-03-03 09:00:00");
        QVERIFY(TYMessageService::addRemoteMessage(next));
        // Storing a message does not change the list on screen. The inbox goes from 1 to 2 only
        // once the notification is posted.
        QCOMPARE(inbox->msgArray().size(), 1);
        NotificationCenter::defaultCenter()->postNotification(TYMessageViewController::kRemoteMessageNotification);
        QCOMPARE(inbox->msgArray().size(), 2);
    }

    void chatLaunch_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("over the side menu") << true;
        QTest::newRow("over the sign-in screen") << false;
    }
    void chatLaunch()
    {
        QFETCH(bool, signedIn);
        if (signedIn)
            TYConfiguration::setToken("t");
        // A value other than the 0 from init(), so that an untouched badge can be told from a
        // reset one.
        Application::sharedApplication()->setApplicationIconBadgeNumber(4);
        // The ids arrive as strings. The delegate keeps them as "1" and "3", and the chat screen
        // holds them as numbers.
        const QVariantMap payload{{"aps", QVariantMap{{"alert", "客服回复"}}}, {"chatType", "1"}, {"targetId", "3"}};
        Launch l(RemoteNotifications::launchOptionsWithPayload(payload));
        l.st.advance(1);
        ViewController* root = l.app->window()->rootViewController();
        QCOMPARE(root, signedIn ? static_cast<ViewController*>(l.app->revealController()) : root);
        // The chat is presented by whichever controller is the window's root, so the same path
        // serves both data rows.
        auto* nav = qobject_cast<TYNavViewController*>(root->presentedViewController());
        QVERIFY(nav);
        QCOMPARE(nav->modalTransitionStyle(), int(ViewController::CoverVertical));
        auto* chat = qobject_cast<TYChatViewController*>(nav->topViewController());
        QVERIFY(chat);
        QCOMPARE(chat->targetId(), qint64(3));
        QCOMPARE(chat->chatType(), 1);
        QCOMPARE(chat->title(), QString("客服"));
        QCOMPARE(l.app->chatType(), QString("1"));
        QCOMPARE(l.app->targetId(), QString("3"));
        QVERIFY(chat->view()->isShownOnScreen());
        QVERIFY(TessalyWidget::chatViewActiveStatus());
        // Unlike a notice, a chat payload stores no message and leaves the menu on row 0.
        QVERIFY(TYMessageService::allRemoteMessages().isEmpty());
        QCOMPARE(Application::sharedApplication()->applicationIconBadgeNumber(), 4);
        QCOMPARE(l.app->menuController()->selectedRow(), 0);
        l.st.shot(signedIn ? "startup_chat_over_menu" : "startup_chat_over_sign_in");

        // "关闭" dismisses it and clears the flag.
        QVERIFY(l.st.tap(chat->navigationItem()->leftBarButtonItem()->customView()));
        // Gives the dismissal time to finish, after which root presents nothing.
        l.st.advance(1);
        QVERIFY(!root->presentedViewController());
        QVERIFY(!TessalyWidget::chatViewActiveStatus());
    }

    void networkStatusFollowsReachability()
    {
        QObject observer;
        int lost = 0;
        // Registered before the Launch so that the check made during the start is counted too.
        NotificationCenter::defaultCenter()->addObserver(&observer, AppDelegate::kNetworkConnectivityWasLostNotification,
                                                         nullptr, [&](const Notification&) { ++lost; });
        Reachability::setSimulatedStatus(Reachability::NotReachable);
        Launch l;
        QCOMPARE(lost, 1);
        QCOMPARE(UserDefaults::string(TessalyWidget::kNetworkStatusKey), QString("0"));
        QVERIFY(!TessalyWidget::isNetworkStatusNormal());

        Reachability::setSimulatedStatus(Reachability::ReachableViaWWAN);
        l.st.settle();
        QCOMPARE(UserDefaults::string(TessalyWidget::kNetworkStatusKey), QString("1"));
        // A network that comes back updates the stored status but posts nothing, so the count
        // stays at 1.
        QCOMPARE(lost, 1);
        Reachability::setSimulatedStatus(Reachability::ReachableViaWiFi);
        l.st.settle();
        QCOMPARE(lost, 1);

        // Each check that finds no network posts once.
        Reachability::setSimulatedStatus(Reachability::NotReachable);
        l.st.settle();
        QCOMPARE(lost, 2);
        // The status is the same as before, yet setting it makes another check and the count goes
        // from 2 to 3. Observers must expect repeats, not just changes.
        Reachability::setSimulatedStatus(Reachability::NotReachable);
        l.st.settle();
        QCOMPARE(lost, 3);
        QCOMPARE(UserDefaults::string(TessalyWidget::kNetworkStatusKey), QString("0"));
    }

    // Screens nobody has opened send nothing: until the first tap on the
    // menu, only the sign-in, its sync and the home send requests; the
    // community row sends its own once it is picked.
    void launchAsksOnlyForWhatIsShown_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out, then signing in") << false;
    }
    void launchAsksOnlyForWhatIsShown()
    {
        QFETCH(bool, signedIn);
        FakeServer server;
        QVERIFY(server.start());
        // The server and the four quote hosts are in place before the Launch, so that requests
        // made during the start reach the fake server and are recorded.
        server.useAsMakerServer();
        for (const char* host : {"TESSALY_QUOTE_LIST_HOST", "TESSALY_QUOTE_SINGLE_HOST", "TESSALY_SUGGEST_HOST",
                                 "TESSALY_MARKET_LIST_HOST"})
            server.useAsHost(host);
        // Scripted bodies are JSON, percent-encoded from UTF-8. The result is plain ASCII, so
        // reading it as Latin-1 loses nothing even with a Chinese user name.
        const auto encoded = [](const QJsonObject& o) {
            return QString::fromLatin1(TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(o).toJson())));
        };
        // Signing in yields the same token that the other data row stores beforehand, so the token
        // check at the end holds for both.
        server.scriptOp("MobileLogin", FakeReply::success(encoded(
                                           {{"userId", 42}, {"userName", "小明"}, {"tessalytoken", "tok-1"}})));
        server.scriptOp("DataSync", FakeReply::success(encoded(QJsonObject{})));
        server.scriptOp("RemoteLogin", FakeReply::success(encoded({{"userId", 42}})));
        if (signedIn)
            TYConfiguration::setToken("tok-1");
        // The community row remembers the user's role, so it fetches as soon as it loads.
        UserDefaults::setValue(TYVtRootViewController::kSelectedCategoryKey, TYVtRootViewController::kInvestor);
        UserDefaults::setBool(TYVtRootViewController::kCategorySelectedKey, true);
        Launch l;
        RevealController* shown = l.app->revealController();
        // The home asks for its index quote, and for the user's id when none is stored.
        QStringList allowed{"RemoteLogin", "/list=sh000001"};
        if (!signedIn) {
            auto* nav = qobject_cast<TYNavViewController*>(l.app->window()->rootViewController());
            QVERIFY(nav);
            auto* login = qobject_cast<TYLoginController*>(nav->topViewController());
            QVERIFY(login);
            for (auto [field, text] : {std::pair{login->edtUserName(), QString("13800138000")},
                                       std::pair{login->edtUserPwd(), QString("pw-123456")}}) {
                QVERIFY(l.st.tap(field));
                l.st.type(text);
            }
            QVERIFY(l.st.tap(login->btnLogin()));
            // Waits for the sync first and then for the controller presented over the sign-in
            // container, since both come after server replies.
            QTRY_COMPARE(server.requestsFor("DataSync").size(), 1);
            QTRY_VERIFY(nav->presentedViewController());
            // After signing in, the menu to examine is the one the login controller holds, not the
            // delegate's.
            shown = login->revealController();
            allowed << "MobileLogin" << "DataSync";
        }
        QVERIFY(shown);
        auto* homeNav = qobject_cast<NavigationController*>(shown->contentViewController());
        QVERIFY(homeNav);
        ViewController* home = homeNav->topViewController();
        QCOMPARE(home->metaObject()->className(), "SummaryViewController");
        QVERIFY(home->view()->isShownOnScreen());
        l.st.advance(1);
        // A request sent after the launch's own, so that theirs are in.
        QNetworkAccessManager net;
        std::unique_ptr<QNetworkReply> marker(net.get(QNetworkRequest(QUrl(server.baseUrl() + "/after-launch"))));
        QTRY_VERIFY(std::any_of(server.requests().cbegin(), server.requests().cend(),
                                [](const RecordedRequest& r) { return r.path == "/after-launch"; }));
        l.st.settle();
        QStringList sent;
        // The marker request is the test's own and is left out.
        for (const RecordedRequest& r : server.requests())
            if (r.path != "/after-launch")
                sent << (r.op.isEmpty() ? r.path : r.op);
        // Only unexpected requests fail. An allowed one that was not sent is fine, as the home
        // asks for the user's id only when none is stored.
        for (const QString& what : sent)
            QVERIFY2(allowed.contains(what), qPrintable(sent.join(", ")));
        // Of all the menu's screens only the home has been made; asked for
        // now, another is made without its view.
        auto* menu = qobject_cast<SideMenuController*>(shown->sideMenuController());
        QVERIFY(menu);
        QVERIFY(menu->isRowBuilt(0));
        // Has to come before the next loop, whose controllerAtRow() calls make these very screens.
        for (int row = 1; row < menu->numberOfRows(); ++row)
            QVERIFY2(!menu->isRowBuilt(row), qPrintable(kClasses[row]));
        for (int row = 1; row < menu->numberOfRows(); ++row) {
            auto* nav = qobject_cast<NavigationController*>(menu->controllerAtRow(row));
            // The controller exists now, but its view stays unloaded until shown. That matters
            // because the community screen starts its requests when it loads.
            QVERIFY2(!nav->topViewController()->isViewLoaded(), qPrintable(kClasses[row]));
        }

        // Picking the community row sends its requests, once.
        server.clearRequests();
        QVERIFY(l.st.tap(home->navigationItem()->leftBarButtonItem()->customView()));
        l.st.advance(0.3);
        QVERIFY(l.st.tap(menu->rowView(7)));
        l.st.advance(0.3);
        QTRY_COMPARE(server.requestsFor("MobileGetMyPortfolio").size(), 1);
        // The wait above ends at the first request. Another second gives a duplicate time to
        // arrive before the count is checked again.
        l.st.advance(1);
        QCOMPARE(server.requestsFor("MobileGetMyPortfolio").size(), 1);
        QCOMPARE(server.requestsFor("MobileGetMyPortfolio").first().p2, QString("tok-1"));
    }

    // The simulated status outlives a single test, so it is lifted once after the last one.
    void cleanupTestCase() { Reachability::clearSimulatedStatus(); }
};

TESSALY_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
