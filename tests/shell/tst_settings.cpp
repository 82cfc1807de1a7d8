/*
 * Drives the settings, commission rate, about and FAQ screens with simulated taps and checks what
 * they show, store, log and send. Shown puts a screen inside a navigation controller and a
 * ScreenTest, and FeeScreen builds on it by tapping the first settings row. Tests then alternate
 * taps with advance, which lets transitions and timed messages run before the next check.
 * Analytics records, user defaults, the URL opener and the server variable outlive a single
 * screen, so init prepares a clean start, and the tests that install an opener or set the variable
 * directly remove it at their end.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "Application.h"
#include "BarButtonItem.h"
#include "Bundle.h"
#include "Button.h"
#include "DropDownList.h"
#include "Endpoints.h"
#include "FakeServer.h"
#include "FeeSettingViewController.h"
#include "FeedbackViewController.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ProgressHUD.h"
#include "RemoteNotifications.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "ShareClient.h"
#include "ShareMenu.h"
#include "Switch.h"
#include "TYAboutViewController.h"
#include "TYChangePwdViewController.h"
#include "TYFaqViewController.h"
#include "TYSettingsViewController.h"
#include "TYShareRoutine.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "WebView.h"
#include "Window.h"

#include <QTcpServer>
#include <QTextBrowser>

namespace {
// A side-menu screen in its navigation controller, shown in the phone window.
template <class Screen>
struct Shown
{
    ScreenTest st;
    NavigationController* nav = nullptr;
    Screen* screen = nullptr;

    // The order matters: the navigation controller needs its root screen, and the window needs the
    // controller. The half second at the end lets the first appearance finish before a test taps
    // or measures.
    Shown()
    {
        screen = new Screen();
        nav = new NavigationController(screen);
        st.show(nav);
        st.advance(0.5);
    }
    // Gives an empty string when no HUD is up, so a comparison with an expected text fails cleanly
    // instead of reading through a null pointer.
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(screen->view());
        return hud ? hud->labelText() : QString();
    }
    // Without an argument it counts on the root screen's view. A test that has pushed another
    // screen passes that screen's view, as commissionRate does.
    int hudCount(View* v = nullptr) const { return ProgressHUD::allHUDsForView(v ? v : screen->view()).size(); }
    // Checks the whole navigation controller's view, bar included, and lists every text that does
    // not fit in the failure message. The shot is taken after that check has passed.
    void verifyLooks(const QString& shot)
    {
        const QStringList problems = ScreenChecks::textsThatDoNotFit(nav->view());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        st.shot(shot);
    }
};

// The commission screen pushed from settings, as a user gets there.
struct FeeScreen
{
    // Being a member, the settings screen is built and shown before the constructor body runs, so
    // its table is ready for the tap.
    Shown<TYSettingsViewController> settings;
    FeeSettingViewController* fee = nullptr;

    FeeScreen()
    {
        QVERIFY(settings.st.tap(settings.screen->tableView()->cellForRowAtIndexPath({0, 0})));
        settings.st.advance(0.5);
        // The cast gives null if the tap left settings on top or pushed some other screen, and the
        // check below catches both.
        fee = qobject_cast<FeeSettingViewController*>(settings.nav->topViewController());
        QVERIFY(fee);
    }
    // Button titles in buttonArray order, which makes index 2 the button that decimalButton2
    // returns: picking 7 there reads back as 0, 0, 7, 0.
    QStringList digits() const
    {
        QStringList out;
        for (Button* b : fee->buttonArray())
            out << b->titleForState(Control::Normal);
        return out;
    }
    // Despite the name this is just a tap on a digit button: on the button whose list is already
    // open it closes that list, and commissionLists uses it for both.
    void open(Button* button)
    {
        QVERIFY(settings.st.tap(button));
        settings.st.advance(0.3);
    }
    // A finger on the list's row of the digit.
    void pick(int digit)
    {
        DropDownList* list = fee->dropDownMask();
        QVERIFY(list && list->isOpen());
        // The row index doubles as the digit. The row is scrolled to the middle without animation
        // and the layout settled before its cell is fetched, so that the tap lands on a visible
        // row.
        list->tableView()->scrollToRowAtIndexPath({0, digit}, TableView::ScrollPositionMiddle, false);
        settings.st.settle();
        TableViewCell* cell = list->tableView()->cellForRowAtIndexPath({0, digit});
        QVERIFY(cell);
        // Guards the assumption that row n shows digit n; without it a reordered list would be
        // tapped on the wrong value.
        QCOMPARE(cell->textLabel()->text(), QString::number(digit));
        QVERIFY(settings.st.tap(cell));
        settings.st.advance(0.3);
    }
};

// The attributes must match as a whole map, so an extra or missing key is no match. An empty map
// finds only an event recorded without attributes.
bool eventLogged(const QString& name, const QVariantMap& attributes)
{
    for (const Analytics::Record& r : Analytics::records())
        if (r.kind == "event" && r.name == name && r.attributes == attributes)
            return true;
    return false;
}
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. Clearing the
    // records keeps an event logged by an earlier row from satisfying eventLogged in a later one.
    void init()
    {
        TestEnv::freshHome();
        Analytics::clearRecords();
        RemoteNotifications::registerForRemoteNotificationTypes(RemoteNotifications::None);
        QCoreApplication::processEvents();
    }

    // An empty class name marks the row that must not push anything: a tap on the push switch's
    // row leaves settings on top.
    void settingsRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("pushed");
        QTest::newRow("commission") << 0 << "FeeSettingViewController";
        QTest::newRow("push switch row") << 1 << "";
        QTest::newRow("password") << 2 << "TYChangePwdViewController";
        QTest::newRow("faq") << 3 << "TYFaqViewController";
    }
    void settingsRows()
    {
        QFETCH(int, row);
        QFETCH(QString, pushed);
        Shown<TYSettingsViewController> s;
        TableView* table = s.screen->tableView();
        QCOMPARE(s.screen->title(), QString("设置"));
        QCOMPARE(table->numberOfRowsInSection(0), 4);
        const QStringList titles{"设置费率", "消息推送", "修改密码", "FAQ"};
        for (int r = 0; r < 4; ++r) {
            TableViewCell* cell = table->cellForRowAtIndexPath({0, r});
            QCOMPARE(cell->textLabel()->text(), titles[r]);
            QCOMPARE(cell->frame().height(), 44.0);
            QCOMPARE(cell->textLabel()->textColor(), QColor(239, 239, 239));
            auto* line = cell->findChild<ImageView*>("rowLine");
            QVERIFY(line && !line->image().isNull());
            // The separator fills the bottom of the row: it starts at 42 and is 2 high, which ends
            // exactly at the row height of 44.
            QCOMPARE(line->frame(), QRectF(0, 42, cell->bounds().width(), 2));
            // Comparing two booleans tests both directions: row 1 must carry the switch, and the
            // other rows must not. The selection style below is checked the same way.
            QCOMPARE(cell->accessoryView() == s.screen->pushSwitch(), r == 1);
            QCOMPARE(cell->selectionStyle() == TableViewCell::SelectionStyleNone, r == 1);
        }
        // Every data row starts from the same settings screen, so one screenshot, taken before the
        // tap, is enough.
        if (row == 0)
            s.verifyLooks("settings");
        QVERIFY(s.st.tap(table->cellForRowAtIndexPath({0, row})));
        s.st.advance(0.5);
        ViewController* top = s.nav->topViewController();
        if (pushed.isEmpty()) {
            QCOMPARE(top, s.screen);
            return;
        }
        // The exact class name is compared, which lets the data table name screens as plain
        // strings; a subclass would not match.
        QCOMPARE(QString(top->metaObject()->className()), pushed);
        QCOMPARE(top->nibName(), pushed);
        QVERIFY(s.st.tap(top->navigationItem()->leftBarButtonItem()->customView()));
        s.st.advance(0.5);
        QCOMPARE(s.nav->topViewController(), s.screen);
    }

    // An invalid QVariant means nothing is stored beforehand, and a pickFirst of -1 means save
    // without choosing a digit.
    void commissionRate_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("pickFirst");
        QTest::addColumn<QString>("saved");
        QTest::newRow("absent") << QVariant() << QStringList{"0", "0", "0", "0"} << -1 << "0000";
        QTest::newRow("0030, pick 5") << QVariant("0030") << QStringList{"0", "0", "3", "0"} << 5 << "5030";
        // Saving writes back what the four buttons show, so the stored 003051 is shortened to 0030
        // even though no digit was picked.
        QTest::newRow("longer text shows its first four") << QVariant("003051") << QStringList{"0", "0", "3", "0"} << -1
                                                          << "0030";
        QTest::newRow("empty text keeps the screen's zeros") << QVariant("") << QStringList{"0", "0", "0", "0"} << 9
                                                             << "9000";
    }
    void commissionRate()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, shown);
        QFETCH(int, pickFirst);
        QFETCH(QString, saved);
        // Stored before the screen is built, so that the value is already there when the screen
        // opens. An invalid value skips this and leaves the key absent.
        if (stored.isValid())
            UserDefaults::setValue(TessalyWidget::kFeeKey, stored);
        FeeScreen f;
        QCOMPARE(f.fee->title(), QString("佣金费率"));
        QCOMPARE(f.digits(), shown);
        QCOMPARE(f.fee->dropDownDateSource(), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
        if (pickFirst >= 0) {
            f.open(f.fee->firstButton());
            f.pick(pickFirst);
            // Choosing a digit must both close the list and release the active button.
            QVERIFY(!f.fee->dropDownMask());
            QVERIFY(!f.fee->activeButton());
            QCOMPARE(f.fee->firstButton()->titleForState(Control::Normal), QString::number(pickFirst));
        }
        Button* save = f.fee->rightButton();
        QVERIFY(f.settings.st.tap(save));
        QCOMPARE(UserDefaults::string(TessalyWidget::kFeeKey), saved);
        // The event carries the number, not the text: toInt reads base 10, so the leading zeros of
        // 0030 drop away and 30 is logged.
        QVERIFY(eventLogged("saveFee", {{"fee value", saved.toInt()}}));
        // The four digits are counted in hundred-thousandths: 0030 gives 30 / 100000 = 0.0003, and
        // 5030 gives 0.0503.
        QCOMPARE(TessalyWidget::tyFee(), saved.toInt() / 100000.0);
        ProgressHUD* hud = ProgressHUD::HUDForView(f.fee->view());
        QCOMPARE(hud->labelText(), QString("保存成功"));
        QCOMPARE(hud->mode(), int(ProgressHUD::CustomView));
        QVERIFY(!qobject_cast<ImageView*>(hud->customView())->image().isNull());
        QVERIFY(!save->isEnabled()); // the tap above already took 0.5 s
        // Adds up to 0.9 s since the tap, with the button still disabled. The next 0.2 s makes 1.1
        // s, so the button has to come back between these two points, and the HUD must be gone by
        // then too.
        f.settings.st.advance(0.4);
        QVERIFY(!save->isEnabled());
        f.settings.st.advance(0.2);
        QVERIFY(save->isEnabled());
        QCOMPARE(f.settings.hudCount(f.fee->view()), 0);
        // Saving does not leave the screen; the user goes back by hand.
        QCOMPARE(f.settings.nav->topViewController(), f.fee);
    }

    void commissionLists()
    {
        FeeScreen f;
        QVERIFY(!f.fee->firstButton()->backgroundImageForState(Control::Normal).isNull());
        QVERIFY(!f.fee->firstButton()->backgroundImageForState(Control::Highlighted).isNull());
        QCOMPARE(f.fee->footerLabel()->textColor(), QColor(41, 40, 40));
        // The note's dark text lies on a light panel.
        auto* panel = f.fee->view()->findChild<ImageView*>("notePanel");
        QVERIFY(panel && !panel->image().isNull());
        QVERIFY(panel->frame().contains(f.fee->footerLabel()->frame()));
        // The grab shows the window, so the label's origin is converted to window coordinates
        // before its area is sampled.
        const QRect note = QRectF(f.fee->footerLabel()->convertToWindow(QPointF(0, 0)),
                                  f.fee->footerLabel()->bounds().size()).toRect();
        const double contrast =
            ScreenChecks::contrastRatio(ScreenChecks::dominantColor(f.settings.st.grab(), note), QColor(41, 40, 40));
        // 4.5 to 1 is the minimum contrast WCAG AA sets for normal-size text.
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));

        Button* first = f.fee->firstButton();
        Button* third = f.fee->decimalButton2();
        f.open(first);
        QCOMPARE(f.fee->activeButton(), first);
        // A QPointer turns null when its object is deleted. The later checks can therefore accept
        // either outcome for a closed list: already deleted, or still there but not open.
        QPointer<DropDownList> firstList = f.fee->dropDownMask();
        QVERIFY(firstList && firstList->isOpen());
        // The list hangs from the button: same left edge and width, with its top on the button's
        // bottom edge.
        QCOMPARE(firstList->frame(), QRectF(first->frame().left(), first->frame().bottom(), first->frame().width(),
                                            FeeSettingViewController::kDropDownHeight));
        f.settings.verifyLooks("commission_list_open");
        // A second tap closes it.
        f.open(first);
        QVERIFY(!f.fee->activeButton());
        QVERIFY(!firstList || !firstList->isOpen());
        // Another button closes the open list and opens its own.
        f.open(first);
        // Fetched again because the reopened list need not be the object that was closed above.
        firstList = f.fee->dropDownMask();
        f.open(third);
        QCOMPARE(f.fee->activeButton(), third);
        QVERIFY(!firstList || !firstList->isOpen());
        QVERIFY(f.fee->dropDownMask()->isOpen());
        QCOMPARE(f.fee->dropDownMask()->anchor(), third);
        // pick works on whichever list is open, here the third button's, so only the third digit
        // changes.
        f.pick(7);
        QCOMPARE(f.digits(), (QStringList{"0", "0", "7", "0"}));
        // Leaving without saving keeps what was stored.
        QVERIFY(f.settings.st.tap(f.fee->navigationItem()->leftBarButtonItem()->customView()));
        f.settings.st.advance(0.5);
        // Nothing was stored when the test began, so the picked 7 would show up as a present key
        // if leaving the screen saved it.
        QVERIFY(!UserDefaults::contains(TessalyWidget::kFeeKey));
    }

    void aboutScreen()
    {
        LogCapture log;
        Shown<TYAboutViewController> s;
        TYAboutViewController* a = s.screen;
        QCOMPARE(a->title(), QString("关于"));
        QCOMPARE(a->version(), Bundle::version());
        QCOMPARE(a->versionLabel()->text(), QString("微博：@Kestova"));
        QCOMPARE(a->copyrightLabelCn()->text(), TYAboutViewController::kCopyrightCnText + " 版本号" + Bundle::version());
        QVERIFY(!a->feebackButton()->backgroundImageForState(Control::Highlighted).isNull());
        QVERIFY(!a->rateButton()->backgroundImageForState(Control::Highlighted).isNull());
        const Image icon = Images::named("icon_share.png");
        QVERIFY(!icon.isNull());
        // The icon keeps its natural size, 20 from the top and 20 from the right edge of the 320
        // wide screen. An icon 40 wide would start at x = 260.
        QCOMPARE(a->shareButton()->frame(), QRectF(QPointF(320 - 20 - icon.size().width(), 20), icon.size()));
        // The dark lines read on their card.
        for (Label* label : {a->versionLabel(), a->copyrightLabelCn(), a->copyrightLabelEn()}) {
            const QRect where = QRectF(label->convertToWindow(QPointF(0, 0)), label->bounds().size()).toRect();
            const double contrast =
                ScreenChecks::contrastRatio(ScreenChecks::dominantColor(s.st.grab(), where), label->textColor());
            QVERIFY2(contrast >= 4.5, qPrintable(label->text() + " " + QString::number(contrast)));
        }
        s.verifyLooks("about");

        // Sharing: the screenshot, the text, the title and the configured link.
        QVERIFY(s.st.tap(a->shareButton()));
        QVERIFY(eventLogged("shareFromAboutView", {}));
        ShareMenu* menu = ShareClient::currentMenu();
        QVERIFY(menu);
        QCOMPARE(menu->content().description, TYAboutViewController::kShareText);
        QCOMPARE(menu->content().title, QString("Kestova"));
        QCOMPARE(menu->content().url, Endpoints::value("shareUrl"));
        // Without this the comparison above would also pass if the configured link and the shared
        // one were both empty.
        QVERIFY(!menu->content().url.isEmpty());
        QCOMPARE(menu->content().image.size(), QSizeF(320, 480));
        QCOMPARE(menu->content().contentType, 1);
        QCOMPARE(menu->menuStyle(), 0);
        // Stands in for the user's choice in the menu; the success message and the log line
        // checked below follow from it.
        menu->chooseTarget("email");
        QCOMPARE(s.hudText(), QString("分享成功"));
        // Brackets the message's life: still up after 1.9 s, gone after 2.1 s.
        s.st.advance(1.9);
        QCOMPARE(s.hudCount(), 1);
        s.st.advance(0.2);
        QCOMPARE(s.hudCount(), 0);
        QVERIFY(log.contains("邮件分享成功"));

        a->handleShareButtonTapped();
        // Ends the share with an error directly, without choosing a target. The screen shows its
        // own short failure text, not the error's message.
        ShareClient::currentMenu()->complete(ShareClient::Failed, "短信", {}, {2, "无法保存图片"});
        QCOMPARE(s.hudText(), QString("分享失败"));
        // Waits until the failure message is gone, so that the count of zero after the cancel
        // shows that cancelling puts up no message.
        s.st.advance(2.1);
        a->handleShareButtonTapped();
        ShareClient::currentMenu()->cancel();
        QCOMPARE(s.hudCount(), 0);
        QVERIFY(log.contains("分享取消"));

        // Feedback opens the analytics client's screen; rating the store page.
        QVERIFY(s.st.tap(a->feebackButton()));
        s.st.advance(0.5);
        QVERIFY(qobject_cast<FeedbackViewController*>(s.nav->topViewController()));
        // Brings the about screen back to the top at once, so its rate button can be tapped
        // without waiting for a transition.
        s.nav->popViewController(false);
        QUrl opened;
        // Catches the link instead of letting it open. The lambda refers to the local variable
        // opened, so the opener is taken out again right after the tap, before that variable goes
        // out of scope.
        Application::sharedApplication()->setURLOpener([&](const QUrl& u) {
            opened = u;
            return true;
        });
        QVERIFY(s.st.tap(a->rateButton()));
        Application::sharedApplication()->setURLOpener({});
        QCOMPARE(opened, QUrl(Endpoints::value("storeUrl")));
        QVERIFY(!opened.isEmpty());
    }

    void faqSpinnerFollowsTheLoad()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        FakeReply page = FakeReply::raw(QStringLiteral("<html><body><h1>常见问题</h1><p>如何记账？</p></body></html>").toUtf8(),
                                        "text/html; charset=utf-8");
        // The server keeps the answer back until releaseHeld, which gives the test a stretch of
        // loading in which to look at the spinner.
        page.hold = true;
        server.serveGet("/tessaly/faq.html", page);
        Shown<TYSettingsViewController> s;
        // The second round opens the FAQ again after going back. The spinner must appear again and
        // the page must be requested again, which makes the two requests counted at the end.
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(s.st.tap(s.screen->tableView()->cellForRowAtIndexPath({0, 3})));
            auto* faq = qobject_cast<TYFaqViewController*>(s.nav->topViewController());
            QVERIFY(faq);
            QCOMPARE(faq->title(), QString("FAQ"));
            // Network traffic needs the event loop, so this polls until the request has reached
            // the server. From then on the page is surely still loading.
            QTRY_COMPARE(server.heldCount(), 1);
            s.st.settle();
            ProgressHUD* spinner = ProgressHUD::HUDForView(faq->view());
            QVERIFY(spinner);
            QCOMPARE(spinner->mode(), int(ProgressHUD::Indeterminate));
            QVERIFY(spinner->dimBackground());
            server.releaseHeld();
            // The spinner has to go once the answer arrives; the text check after it shows that
            // the page was really loaded.
            QTRY_COMPARE(ProgressHUD::allHUDsForView(faq->view()).size(), 0);
            QVERIFY(faq->webView()->textBrowser()->toPlainText().contains("如何记账"));
            s.st.advance(0.5);
            if (round == 1)
                s.verifyLooks("faq");
            QVERIFY(s.st.tap(faq->navigationItem()->leftBarButtonItem()->customView()));
            s.st.advance(0.5);
        }
        QCOMPARE(server.requests().size(), 2);
    }

    void faqFailureEndsTheSpinner()
    {
        // Listening without a port number makes the system choose a free one. Once the socket is
        // closed nothing listens there, so the page request is refused. The number is read before
        // closing, because a closed server reports port 0.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // Set before the screen is created, so that its page request already goes to the closed
        // port.
        qputenv("TESSALY_SERVER", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
        LogCapture log;
        Shown<TYFaqViewController> s;
        // The failure arrives through the event loop at no fixed time, so the test waits for the
        // log line and only then counts spinners.
        QTRY_VERIFY(log.contains("FAQ page failed to load"));
        s.st.settle();
        QCOMPARE(s.hudCount(), 0);
        QVERIFY(log.contains("FAQ page failed to load"));
        // The environment belongs to the whole process, so the variable is removed to keep the
        // closed port away from whatever runs next.
        qunsetenv("TESSALY_SERVER");
    }
};

TESSALY_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
