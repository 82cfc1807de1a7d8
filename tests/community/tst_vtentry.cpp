/*
 * Walks through the entry of the community section: choosing a role, fetching the portfolio
 * assigned to that role, and the screens reached from there. Entry holds a scripted fake server, a
 * window and the navigation stack. A test scripts the replies first, calls show(), taps, and then
 * compares the requests sent with the screen on top. The chosen role lives in the user defaults,
 * which is how a later start skips the choice. Tests that expect no request wait for the server's
 * marker before they read the count.
 */
#include "TestEnv.h"

#include "AlertView.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "FakeServer.h"
#include "ImageView.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PageChecks.h"
#include "ProgressHUD.h"
#include "ScreenTest.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYMasterMenuViewController.h"
#include "TYPFDetailViewController.h"
#include "TYPFListViewController.h"
#include "TYVtRootViewController.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QJsonDocument>
#include <QJsonObject>

// Qt Test stores table values by their meta type, and the tables below have columns of these two
// types.
Q_DECLARE_METATYPE(QJsonValue)
Q_DECLARE_METATYPE(FakeReply)

namespace {
const QString kToken = QStringLiteral("tok-entry-0b42");
// The three calls in the order of the investor's path: the portfolio assigned to the role, its
// details, and the public list reached by going back.
const QString kMine = QStringLiteral("MobileGetMyPortfolio");
const QString kGet = QStringLiteral("MobileGetPortfolio");
const QString kList = QStringLiteral("MobileGetMyPortfolioList");

// This operation's payload is percent-escaped JSON.
FakeReply assigned(const QJsonObject& payload, bool hold = false)
{
    // The other replies in these tests are plain JSON, so a script for the assigned portfolio has
    // to go through this helper.
    FakeReply r = FakeReply::success(QString::fromLatin1(
        TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)))));
    // A held reply stays at the server until releaseHeld(), so the state while waiting can be
    // examined.
    r.hold = hold;
    return r;
}

bool hasRecord(const QString& kind, const QString& name)
{
    // Looks for an exact pair of kind and name, whatever its place or count. The records are
    // cleared in init(), so a match comes from the running test.
    for (const Analytics::Record& r : Analytics::records())
        if (r.kind == kind && r.name == name)
            return true;
    return false;
}

// The community row as the side menu builds it: the entry in a navigation
// controller of its own, with the menu's reveal block.
struct Entry
{
    FakeServer server;
    LogCapture log;
    ScreenTest st;
    // Both pointers stay null until show(), or until a test builds the two itself in order to load
    // the entry without showing it.
    NavigationController* nav = nullptr;
    TYVtRootViewController* entry = nullptr;
    int revealed = 0;

    Entry()
    {
        QVERIFY(server.start());
        server.useAsMakerServer();
        // Scripted for every test, because going back from the detail screen or the trader menu
        // opens the public list, which asks for this at once.
        server.scriptOp(kList, FakeReply::success(R"({"items":[{"por_id":1,"name":"公开组合","rate":2.5,"livedays":9}]})"));
    }
    void show()
    {
        entry = new TYVtRootViewController(QStringLiteral("TYVtRootViewController"));
        // Set on the entry alone. When a screen opened later raises the same counter, the block
        // has been passed on to it.
        entry->setRevealBlock([this] { ++revealed; });
        nav = new NavigationController(entry);
        st.show(nav);
        // Lets the work started by the first showing run, so that a test sees a settled screen.
        st.settle();
    }
    int sent(const QString& op) const { return server.requestsFor(op).size(); }
    ViewController* top() const { return nav->topViewController(); }
    // Empty when there is no message, so a waiting check can call it again and again before the
    // message appears.
    QString hudText(View* v) const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(v);
        return hud ? hud->labelText() : QString();
    }
    // Runs the reveal block the way the side-menu button of a screen does.
    void tapSideMenuButton(ViewController* screen)
    {
        auto* button = qobject_cast<Button*>(screen->navigationItem()->leftBarButtonItem()->customView());
        QVERIFY(button);
        QVERIFY(st.tap(button));
    }
    // A finger on the view that leaves clock time where it was.
    void press(View* v)
    {
        QVERIFY(v && v->isShownOnScreen());
        // The event goes to the window, so the middle of the view has to be converted into window
        // coordinates.
        const QPoint p = v->convertToWindow(v->bounds().center()).toPoint();
        QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        st.settle();
    }
    void tapBack(ViewController* screen)
    {
        // The back button takes the same place in the bar as the side menu button, so its title is
        // checked before it is tapped.
        auto* back = qobject_cast<Button*>(screen->navigationItem()->leftBarButtonItem()->customView());
        QVERIFY(back);
        QCOMPARE(back->currentTitle(), QString("返回"));
        QVERIFY(st.tap(back));
        // Lets the transition finish; the tests look at the navigation stack straight afterwards.
        st.advance(1);
    }
};
} // namespace

// init() starts each test and row from a fresh database with a signed in user. A role left in the
// defaults would skip the choice, and the tests that tap a role button would find none.
class TestVtEntry : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestDatabase::installFresh();
        TYConfiguration::setToken(kToken);
        TYConfiguration::setUserId(57);
        Analytics::clearRecords();
    }

    void roleScreenOnTheFirstVisit()
    {
        Entry s;
        s.show();
        QCOMPARE(s.entry->title(), QString("Velto"));
        // Checked before use, because the buttons exist only when no role is stored; with one
        // stored they stay null.
        QVERIFY(s.entry->investorButton() && s.entry->masterButton());
        QCOMPARE(s.entry->investorButton()->currentTitle(), QString("我是投资者"));
        QCOMPARE(s.entry->masterButton()->currentTitle(), QString("我是操盘手"));
        // Side by side, 32 apart, centred; each picture over its button.
        const QRectF m = s.entry->masterButton()->frame();
        const QRectF i = s.entry->investorButton()->frame();
        QCOMPARE(i.left() - m.right(), 32.0);
        // A left edge and a right edge adding up to 320 put the middle of the pair at 160, the
        // centre of a screen 320 wide.
        QCOMPARE(m.left() + i.right(), 320.0);
        View* root = s.entry->view();
        QCOMPARE(root->findChild<ImageView*>("master.png")->center().x(), m.center().x());
        QCOMPARE(root->findChild<ImageView*>("investor.png")->center().x(), i.center().x());
        // The view is 416 high, so the picture ends at 381, 35 above the bottom.
        QCOMPARE(root->findChild<ImageView*>("kelmor.png")->frame().bottom(), 416.0 - 35);
        for (View* v : root->subviews())
            QVERIFY2(v->frame().bottom() <= 416 && v->frame().top() >= 0, qPrintable(v->objectName()));
        QString why;
        QVERIFY2(PageChecks::labelsFit(s.nav->view(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(root, &why), qPrintable(why));
        QVERIFY(hasRecord("beginPage", "角色选择界面"));
        s.st.shot("vt_role");
        s.st.settle();
        // The count is read only after the marker, since a zero read too early would prove
        // nothing. Looking at the role screen must not send anything.
        QVERIFY(s.server.waitForMarker());
        QCOMPARE(s.server.requestCount(), 0);
        s.tapSideMenuButton(s.entry);
        QCOMPARE(s.revealed, 1);
    }

    // The server may give the id as text or as a number. Both rows must lead to portfolio 12 and
    // to the same follow-up request, in which the id is text.
    void investorOpensTheAssignedPortfolio_data()
    {
        QTest::addColumn<QJsonValue>("porId");
        QTest::newRow("por_id as text") << QJsonValue("12");
        QTest::newRow("por_id as number") << QJsonValue(12);
    }
    void investorOpensTheAssignedPortfolio()
    {
        QFETCH(QJsonValue, porId);
        Entry s;
        // Held, so the checks on the request, the stored role and the spinner run while the reply
        // is outstanding.
        s.server.scriptOp(kMine, assigned(QJsonObject{{"por_id", porId}}, true));
        s.server.scriptOp(kGet, FakeReply::success(R"({"por_id":12,"name":"投资者组合","subscribed":1})"));
        s.show();
        QVERIFY(s.st.tap(s.entry->investorButton()));
        QTRY_COMPARE(s.sent(kMine), 1);
        const RecordedRequest r = s.server.requestsFor(kMine).first();
        // Compared as raw text, so the order of keys, the spacing and the spelling of the role
        // count.
        QCOMPARE(r.p1, QString(R"({"category":"INVESTOR"})"));
        QCOMPARE(r.p2, kToken);
        QVERIFY(hasRecord("event", "TY_EVENT_INVESTOR"));
        // Both values are stored before any reply has come: the name of the role, and the flag
        // that a choice was made.
        QCOMPARE(UserDefaults::string("TY_KEY_SELECTED_CATEGORY"), QString("INVESTOR"));
        QVERIFY(UserDefaults::boolValue("TY_KEY_CATEGORY_SELECTED"));
        QCOMPARE(ProgressHUD::allHUDsForView(s.entry->view()).size(), 1);

        s.server.releaseHeld();
        QTRY_VERIFY(qobject_cast<TYPFDetailViewController*>(s.top()));
        auto* pager = qobject_cast<TYPFDetailViewController*>(s.top());
        QCOMPARE(pager->pfId(), 12);
        // This flag goes with the way back tested below: the stack is replaced by the public list
        // instead of returning to the role screen.
        QVERIFY(pager->shouldChangeRootVC());
        s.st.advance(1);
        QCOMPARE(ProgressHUD::allHUDsForView(s.entry->view()).size(), 0);
        QTRY_COMPARE(s.sent(kGet), 1);
        // The id goes out as quoted text, even in the row where it arrived as a number.
        QCOMPARE(s.server.requestsFor(kGet).first().p1, QString(R"({"por_id":"12"})"));
        QTRY_COMPARE(pager->titleLabel()->text(), QString("投资者组合"));

        // Back leaves a new public list as the only screen.
        s.tapBack(pager);
        // A single controller means that the role screen and the detail screen have both left the
        // stack.
        QCOMPARE(s.nav->viewControllers().size(), 1);
        auto* list = qobject_cast<TYPFListViewController*>(s.top());
        QVERIFY(list);
        QTRY_COMPARE(s.sent(kList), 1);
        s.tapSideMenuButton(list);
        QCOMPARE(s.revealed, 1);
        QVERIFY(s.server.waitForMarker());
        // Still one after going back: the list does not ask for the assigned portfolio again.
        QCOMPARE(s.sent(kMine), 1);
    }

    // The first reply carries an id but no name, so the detail screen has nothing to show as a
    // title until its own request is answered.
    void pagerFromTheEntryHasNoTitleUntilItsReply()
    {
        Entry s;
        s.server.scriptOp(kMine, assigned(QJsonObject{{"por_id", 5}}));
        FakeReply held = FakeReply::success(R"({"por_id":5,"name":"投资者组合"})");
        held.hold = true;
        s.server.scriptOp(kGet, held);
        s.show();
        QVERIFY(s.st.tap(s.entry->investorButton()));
        QTRY_VERIFY(qobject_cast<TYPFDetailViewController*>(s.top()));
        auto* pager = qobject_cast<TYPFDetailViewController*>(s.top());
        // One held request means that the detail call has arrived and is waiting, so the empty
        // title below is read during the wait and not before it.
        QTRY_COMPARE(s.server.heldCount(), 1);
        QCOMPARE(pager->titleLabel()->text(), QString());
        s.server.releaseHeld();
        QTRY_COMPARE(pager->titleLabel()->text(), QString("投资者组合"));
    }

    void investorOffline()
    {
        // Stored before the screen is built, so the entry finds the network gone at the tap.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        Entry s;
        s.show();
        // press() and not tap(), because the two steps below measure the life of the message from
        // this moment and the clock must not have moved.
        s.press(s.entry->investorButton());
        QCOMPARE(s.hudText(s.entry->view()), QString("网络连接已断开"));
        s.st.advance(1.9);
        QCOMPARE(ProgressHUD::allHUDsForView(s.entry->view()).size(), 1);
        // 1.9 and 0.5 make 2.4 seconds in all, so the message has to go between 1.9 and 2.4.
        s.st.advance(0.5);
        QCOMPARE(ProgressHUD::allHUDsForView(s.entry->view()).size(), 0);
        s.st.settle();
        QVERIFY(s.server.waitForMarker());
        QCOMPARE(s.server.requestCount(), 0);
        // The role is kept all the same.
        QCOMPARE(UserDefaults::string("TY_KEY_SELECTED_CATEGORY"), QString("INVESTOR"));
        QVERIFY(UserDefaults::boolValue("TY_KEY_CATEGORY_SELECTED"));
        QCOMPARE(s.top(), s.entry);
    }

    // Three ways to get no id: an error from the server, which has a text of its own, and two
    // successful replies that cannot be used and share the general text.
    void replyWithoutAPortfolio_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("server error") << FakeReply::failure("SERVER_ERROR") << "服务器出错，请稍后再试";
        QTest::newRow("no por_id") << assigned(QJsonObject{{"other", 1}}) << "请求失败，请稍后再试";
        // Unescaped this reads {por_id, an object that is never closed, so the parser has to give
        // up on it.
        QTest::newRow("not JSON") << FakeReply::success("%7Bpor_id") << "请求失败，请稍后再试";
    }
    void replyWithoutAPortfolio()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        Entry s;
        s.server.scriptOp(kMine, reply);
        s.show();
        QVERIFY(s.st.tap(s.entry->investorButton()));
        QTRY_COMPARE(s.hudText(s.entry->view()), text);
        s.st.advance(1.5);
        QCOMPARE(ProgressHUD::allHUDsForView(s.entry->view()).size(), 0);
        // The entry stays on top and no detail request goes out, so the user can choose again.
        QCOMPARE(s.top(), s.entry);
        QVERIFY(s.server.waitForMarker());
        QCOMPARE(s.sent(kGet), 0);
    }

    // Two starts in one test. The first stores the role by a tap and sends nothing; the second
    // finds the stored role and asks for the portfolio without a tap.
    void traderGetsTheMenuThenSendsTheRoleNextTime()
    {
        {
            // The extra block ends the first window and server before the second ones are built,
            // as a restart would.
            Entry s;
            s.show();
            QVERIFY(s.st.tap(s.entry->masterButton()));
            s.st.advance(1);
            auto* menu = qobject_cast<TYMasterMenuViewController*>(s.top());
            QVERIFY(menu);
            QVERIFY(hasRecord("event", "TY_EVENT_MASTER"));
            QCOMPARE(UserDefaults::string("TY_KEY_SELECTED_CATEGORY"), QString("MASTER"));
            QVERIFY(UserDefaults::boolValue("TY_KEY_CATEGORY_SELECTED"));
            s.st.settle();
            QVERIFY(s.server.waitForMarker());
            QCOMPARE(s.server.requestCount(), 0);
        }
        // The next start: the role goes out on load, and no role screen is built.
        UserDefaults::synchronize();
        Entry s;
        s.server.scriptOp(kMine, assigned(QJsonObject{{"por_id", 31}}));
        // The detail call may fail here: the screen is opened by the id alone, so it still appears
        // with portfolio 31.
        s.server.scriptOp(kGet, FakeReply::failure("PORTFOLIO_NOT_FOUND"));
        s.show();
        QTRY_COMPARE(s.sent(kMine), 1);
        QCOMPARE(s.server.requestsFor(kMine).first().p1, QString(R"({"category":"MASTER"})"));
        // No buttons, since the role screen is not built when a role is already stored.
        QVERIFY(!s.entry->investorButton());
        QVERIFY(!s.entry->masterButton());
        QTRY_VERIFY(qobject_cast<TYPFDetailViewController*>(s.top()));
        QCOMPARE(qobject_cast<TYPFDetailViewController*>(s.top())->pfId(), 31);
    }

    // The stored role's request fails, while the row is hidden or on show:
    // the next showing asks again instead of leaving the row empty. A request
    // still on its way at the showing is not sent twice.
    void failedLoadIsTriedAgainAtTheNextShowing_data()
    {
        QTest::addColumn<bool>("loadedHidden");
        QTest::addColumn<QString>("failure");
        // Two ways of loading times three failures give six rows.
        for (bool hidden : {true, false}) {
            const char* when = hidden ? "loaded hidden" : "loaded on show";
            QTest::addRow("%s, server error", when) << hidden << "server";
            QTest::addRow("%s, offline", when) << hidden << "offline";
            QTest::addRow("%s, reply late", when) << hidden << "late";
        }
    }
    void failedLoadIsTriedAgainAtTheNextShowing()
    {
        QFETCH(bool, loadedHidden);
        QFETCH(QString, failure);
        // Stored by hand, so the entry asks on load and no tap is needed.
        UserDefaults::setValue("TY_KEY_SELECTED_CATEGORY", QStringLiteral("INVESTOR"));
        UserDefaults::setBool("TY_KEY_CATEGORY_SELECTED", true);
        Entry s;
        // Replies for one call are used up in the order they were scripted. In the server rows the
        // first request gets the error and the second the portfolio; in the others the portfolio
        // is the first reply.
        if (failure == "server")
            s.server.scriptOp(kMine, FakeReply::failure("SERVER_ERROR"));
        s.server.scriptOp(kMine, assigned(QJsonObject{{"por_id", 12}}, failure == "late"));
        s.server.scriptOp(kGet, FakeReply::success(R"({"por_id":12,"name":"投资者组合"})"));
        TestEnv::setOnline(failure != "offline");
        // A plain screen to switch to, so that the entry can be hidden and shown again.
        auto* other = new ViewController();
        s.st.show(other);
        s.entry = new TYVtRootViewController(QStringLiteral("TYVtRootViewController"));
        // Built here and not by Entry::show(), because the hidden rows have to load the view
        // before it is ever on screen.
        s.nav = new NavigationController(s.entry);
        auto showEntry = [&] {
            s.st.show(s.nav);
            s.st.settle();
        };
        // Asking for the view loads it without showing it, and the load alone sends the request.
        if (loadedHidden)
            s.entry->view();
        else
            showEntry();
        // The check below waits for a count of 0, which is true from the start, so the server has
        // to catch up first.
        if (failure == "offline")
            QVERIFY(s.server.waitForMarker());
        QTRY_COMPARE(s.sent(kMine), failure == "offline" ? 0 : 1);
        if (failure == "server")
            QTRY_COMPARE(s.hudText(s.entry->view()), QString("服务器出错，请稍后再试"));
        if (failure == "offline")
            QCOMPARE(s.hudText(s.entry->view()), QString("网络连接已断开"));
        // Outlasts the messages, the offline one going within 2.4 seconds. In the late rows the
        // request is still waiting after this time.
        s.st.advance(2.5);
        QCOMPARE(s.top(), s.entry);

        TestEnv::setOnline(true);
        // Only an entry that is already on show has to be hidden first; in the hidden rows the
        // coming showing is the first one.
        if (!loadedHidden) {
            s.st.show(other);
            s.st.settle();
        }
        showEntry();
        // Released only after the second showing. A single held request at this point shows that
        // the showing did not send another.
        if (failure == "late") {
            QTRY_COMPARE(s.server.heldCount(), 1);
            s.server.releaseHeld();
        }
        QTRY_VERIFY(qobject_cast<TYPFDetailViewController*>(s.top()));
        QCOMPARE(qobject_cast<TYPFDetailViewController*>(s.top())->pfId(), 12);
        QVERIFY(s.server.waitForMarker());
        // After a server error the showing asks a second time. Offline nothing was sent at first,
        // so the retry is the only request, and a late reply belongs to the first one.
        QCOMPARE(s.sent(kMine), failure == "server" ? 2 : 1);
        for (const RecordedRequest& r : s.server.requestsFor(kMine))
            QCOMPARE(r.p1, QString(R"({"category":"INVESTOR"})"));

        // Loaded, the row asks nothing more at later showings.
        s.st.show(other);
        showEntry();
        s.st.advance(1);
        QVERIFY(s.server.waitForMarker());
        QCOMPARE(s.sent(kMine), failure == "server" ? 2 : 1);
    }

    // The first column is the object name used to find the button, the second the event that its
    // tap has to record.
    void traderMenu_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("event");
        QTest::newRow("simulation") << "simulationButton" << "TY_EVENT_TAP_SIMU";
        QTest::newRow("certification") << "verifyButton" << "TY_EVENT_TAP_VERIFY";
    }
    void traderMenu()
    {
        QFETCH(QString, button);
        QFETCH(QString, event);
        Entry s;
        s.show();
        QVERIFY(s.st.tap(s.entry->masterButton()));
        s.st.advance(1);
        auto* menu = qobject_cast<TYMasterMenuViewController*>(s.top());
        // The menu comes from the stack by its type, so a null here means that the tap opened
        // another screen or none.
        QVERIFY(menu);
        QVERIFY(hasRecord("beginPage", "操盘手菜单界面"));
        QCOMPARE(menu->panelLabel()->text(),
                 QString("申请Velto认证操盘手需要以下资质：\n\n"
                         "●  至少一年历史实盘炒股业绩。\n\n"
                         "●  在Velto模拟策略组合操作3个月以上。\n\n"
                         "●  其模拟策略组合有稳定可持续的收益。\n\n"
                         "●  其模拟策略组合各项收益分析指标达到要求：收益率、最大回撤、波动率、夏普值等。"));
        QCOMPARE(menu->simulationButton()->currentTitle(), QString("开始模拟炒股"));
        QCOMPARE(menu->verifyButton()->currentTitle(), QString("申请认证操盘手"));
        // Both buttons above the bottom, the lower 10 points clear of it; the panel ends 20 above the first.
        QCOMPARE(menu->verifyButton()->frame().bottom(), 406.0);
        QCOMPARE(menu->simulationButton()->frame().top() - menu->topPanel()->frame().bottom(), 20.0);
        // The five paragraphs wrap inside the panel: nine lines at least, none cut off.
        Label* panel = menu->panelLabel();
        const QFontMetricsF fm(panel->font());
        // Nine lines need nine line spacings less one leading, as no gap follows the last line.
        QVERIFY(panel->frame().height() >= 9 * fm.lineSpacing() - fm.leading());
        // Leaves the text a margin of at least 20 on the right of the panel.
        QVERIFY(panel->frame().right() <= menu->topPanel()->frame().width() - 20);
        QVERIFY(panel->frame().bottom() <= menu->topPanel()->frame().height());
        QString why;
        QVERIFY2(PageChecks::labelsFit(menu->simulationButton(), &why), qPrintable(why));
        QVERIFY2(PageChecks::labelsFit(menu->verifyButton(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(menu->view(), &why), qPrintable(why));
        // The menu looks the same in both rows, so one picture is enough.
        if (button == "simulationButton")
            s.st.shot("vt_trader_menu");

        auto* target = menu->view()->findChild<Button*>(button);
        QVERIFY(target);
        QVERIFY(s.st.tap(target));
        QVERIFY(hasRecord("event", event));
        // The alert is a child of the window, not of the menu's view, so the search starts at the
        // window.
        auto* alert = s.st.window()->findChild<AlertView*>();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString("Opps"));
        QCOMPARE(alert->message(), QString("开发中，敬请期待！"));
        QCOMPARE(alert->numberOfButtons(), 1);
        QCOMPARE(alert->buttonTitleAtIndex(0), QString("我知道了"));
        QVERIFY(s.st.tap(alert->buttonAtIndex(0)));
        s.st.advance(1);
        // Searched again after a second, so that the closing is over; no alert may be left behind.
        QVERIFY(!s.st.window()->findChild<AlertView*>());

        // Back leaves a new public list as the only screen; the role screen is gone.
        QPointer<TYVtRootViewController> entry = s.entry;
        s.tapBack(menu);
        QCOMPARE(s.nav->viewControllers().size(), 1);
        auto* list = qobject_cast<TYPFListViewController*>(s.top());
        QVERIFY(list);
        // Waited for, since the deletion may follow only after the stack has changed.
        QTRY_VERIFY(!entry);
        QTRY_COMPARE(s.sent(kList), 1);
        s.tapSideMenuButton(list);
        QCOMPARE(s.revealed, 1);
        QVERIFY(s.server.waitForMarker());
        // The way through the trader menu asks for the public list but not for an assigned
        // portfolio; that request waits for the next start.
        QCOMPARE(s.sent(kMine), 0);
    }
};

TESSALY_TEST_MAIN(TestVtEntry)
#include "tst_vtentry.moc"
