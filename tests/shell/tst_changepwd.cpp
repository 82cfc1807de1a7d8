/*
 * Drives the change-password screen from typing to reply, against a fake server. The fixture
 * starts the server and stores a token before it builds and shows the screen; the tests then fill
 * the three fields, press save and read the overlay, the save button's state and the requests the
 * server recorded. Overlay lifetimes are measured by moving time on with advance(), in two steps
 * that bracket the moment the overlay goes. Where a save must send nothing, the test settles the
 * replies first and only then looks at the request list.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "AppDelegate.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "FakeServer.h"
#include "FirstResponder.h"
#include "Images.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "TYChangePwdViewController.h"
#include "TYConfiguration.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TessalyWidget.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The two passwords are nine characters long and differ from each other, so they get past the
// length and comparison checks. The success test searches the captured log for all three values.
const QString kToken = QStringLiteral("tok-77aa-secret");
const QString kCurrent = QStringLiteral("Old-pass1");
const QString kNew = QStringLiteral("New-pass2");

// The change-password screen pushed over a root screen, as settings pushes it.
struct ChangePwd
{
    // Declared before st and therefore destroyed after it, so the server object outlives the
    // screen harness.
    FakeServer server;
    ScreenTest st;
    // Both pointers are set in the constructor, and this struct does not delete them.
    NavigationController* nav = nullptr;
    TYChangePwdViewController* screen = nullptr;

    ChangePwd()
    {
        QVERIFY(server.start());
        server.useAsMakerServer();
        TYConfiguration::setToken(kToken);
        nav = new NavigationController(new ViewController());
        st.show(nav);
        screen = new TYChangePwdViewController();
        nav->pushViewController(screen, false);
        st.settle();
    }

    QList<TextField*> fields() const
    {
        // The order is current, new, confirmation; fill() and the tests index into it.
        return {screen->oldPasswordField(), screen->nicePasswordField(), screen->confirmPasswordField()};
    }
    void fill(const QString& current, const QString& fresh, const QString& confirmation)
    {
        const QStringList texts{current, fresh, confirmation};
        for (int i = 0; i < 3; ++i) {
            // An empty string leaves the field untouched, it does not clear it.
            if (texts[i].isEmpty())
                continue;
            QVERIFY(st.tap(fields()[i]));
            st.type(texts[i]);
        }
    }
    void save()
    {
        View* b = screen->saveButton();
        // The mouse events go to the window, so the button's centre is converted from its own
        // coordinates first.
        const QPoint p = b->convertToWindow(b->bounds().center()).toPoint();
        QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        st.settle();
    }
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(screen->view());
        // With no overlay this gives a null string, so a polling comparison can keep asking until
        // one appears.
        return hud ? hud->labelText() : QString();
    }
    int hudCount() const { return ProgressHUD::allHUDsForView(screen->view()).size(); }
    void settleReplies()
    {
        QVERIFY(server.waitForMarker());
        st.settle();
    }
};
} // namespace

class TestChangePwd : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before every test function and every data row, so analytics checks see only the
        // records of the current run.
        TestEnv::freshHome();
        Analytics::clearRecords();
    }

    void screenAndFields()
    {
        ChangePwd c;
        TYChangePwdViewController* s = c.screen;
        QCOMPARE(s->title(), QString("修改密码"));
        QCOMPARE(s->nibName(), QString("TYChangePwdViewController"));
        const Image icon = Images::named("icon_save_nav.png");
        // A missing icon must fail here, before its size is used as the expected button size.
        QVERIFY(!icon.isNull());
        QCOMPARE(s->saveButton()->frame().size(), icon.size());
        QVERIFY(!s->saveButton()->imageForState(Control::Normal).isNull());
        QVERIFY(!s->saveButton()->backgroundImageForState(Control::Highlighted).isNull());
        QCOMPARE(s->tableView()->numberOfSections(), 2);
        QCOMPARE(s->tableView()->numberOfRowsInSection(0), 1);
        QCOMPARE(s->tableView()->numberOfRowsInSection(1), 2);

        const QStringList captions{"当前密码", "新的密码", "确认密码"};
        const QStringList placeholders{"请输入当前密码", "请输入新的密码", "请再次输入新的密码"};
        // Section first, then row: the current password stands alone in section 0, the new one and
        // its confirmation share section 1.
        const QList<IndexPath> rows{{0, 0}, {1, 0}, {1, 1}};
        for (int i = 0; i < 3; ++i) {
            TextField* f = c.fields()[i];
            QVERIFY(f);
            QVERIFY(f->isSecureTextEntry());
            QCOMPARE(qobject_cast<Label*>(f->leftView())->text(), captions[i]);
            QCOMPARE(f->placeholder(), placeholders[i]);
            QVERIFY(f->isDescendantOfView(s->tableView()->cellForRowAtIndexPath(rows[i])));
            QCOMPARE(f->frame().size(), s->tableView()->cellForRowAtIndexPath(rows[i])->contentView()->bounds().size());
        }

        // Text typed stays with its field through a reload, each field in its own row.
        c.fill("aaaaaa1", "bbbbbb2", "cccccc3");
        // These are pointers, so the comparison after the reload proves that the same field
        // objects are kept, not equal-looking new ones.
        const QList<TextField*> before = c.fields();
        s->tableView()->reloadData();
        c.st.settle();
        QCOMPARE(c.fields(), before);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(before[i]->isShownOnScreen());
            QVERIFY(before[i]->isDescendantOfView(s->tableView()->cellForRowAtIndexPath(rows[i])));
        }
        QCOMPARE(before[0]->text(), QString("aaaaaa1"));
        QCOMPARE(before[2]->text(), QString("cccccc3"));

        // The middle field takes focus so that the text-fit check and the screenshot happen with
        // the keyboard up.
        QVERIFY(c.st.tap(before[1]));
        QVERIFY(FirstResponder::isKeyboardVisible());
        const QStringList problems = ScreenChecks::textsThatDoNotFit(c.nav->view());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        c.st.shot("change_password_keyboard");
        // Reads the last record, so an analytics record added after the screen's own would break
        // this.
        QCOMPARE(Analytics::records().last().name, QString("修改密码界面"));

        QVERIFY(c.st.tap(s->navigationItem()->leftBarButtonItem()->customView()));
        c.st.advance(1);
        QCOMPARE(c.nav->viewControllers().size(), 1);
    }

    void checksInOrder_data()
    {
        // Several rows carry a second mistake that a later check would catch, so the expected
        // toast also fixes the order of the checks.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("toast");
        const QString len = "密码为6位数到20位数之间";
        QTest::newRow("all empty") << "" << "" << "" << "请输入当前密码";
        // Five characters is one below the minimum of 6, and the new password is missing too; the
        // length message must win.
        QTest::newRow("current 5, before the new one") << "abcde" << "" << "" << len;
        // One character above the maximum of 20.
        QTest::newRow("current 21") << QString(21, 'a') << "bbbbbb" << "bbbbbb" << len;
        QTest::newRow("no new one") << "aaaaaa" << "" << "bbbbbb" << "请输入新的密码";
        QTest::newRow("new 5") << "aaaaaa" << "bbbbb" << "bbbbb" << len;
        QTest::newRow("no confirmation") << "aaaaaa" << "bbbbbb" << "" << "请输再次入新的密码";
        QTest::newRow("confirmation 21") << "aaaaaa" << "bbbbbb" << QString(21, 'b') << len;
        // The confirmation is wrong as well, yet the message about reusing the current password
        // comes first.
        QTest::newRow("new equals current, before the comparison") << "aaaaaa" << "aaaaaa" << "cccccc"
                                                                   << "新密码不能与当前密码相同";
        // Six characters on both sides pass the length check, so only a case-sensitive comparison
        // can reject this.
        QTest::newRow("confirmation differs in case") << "aaaaaa" << "bbbbbb" << "BBBBBB" << "新密码确认框输入有误";
    }
    void checksInOrder()
    {
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, confirmation);
        QFETCH(QString, toast);
        ChangePwd c;
        c.fill(current, fresh, confirmation);
        c.save();
        // Read straight after the save with no polling, because these checks need no reply from
        // the server.
        QCOMPARE(c.hudText(), toast);
        QCOMPARE(ProgressHUD::HUDForView(c.screen->view())->mode(), int(ProgressHUD::Text));
        QVERIFY(!c.screen->saveButton()->isEnabled());
        // Steps of 0.9 and 0.2 put the end of the toast between 0.9 and 1.1 seconds; the save
        // button stays disabled until then.
        c.st.advance(0.9);
        QVERIFY(!c.screen->saveButton()->isEnabled());
        c.st.advance(0.2);
        QCOMPARE(c.hudCount(), 0);
        QVERIFY(c.screen->saveButton()->isEnabled());
        c.settleReplies();
        QVERIFY(c.server.requests().isEmpty());
    }

    void successEmptiesTheFields()
    {
        // Created before the fixture, so the log of the setup is searched for secrets too.
        LogCapture log;
        ChangePwd c;
        FakeReply ok = FakeReply::success();
        // Holding the reply keeps the save in flight while the spinner and the request are
        // examined.
        ok.hold = true;
        c.server.scriptOp("MobileResetPassword", ok);
        c.fill(kCurrent, kNew, kNew);
        c.save();
        QVERIFY(!c.screen->saveButton()->isEnabled());
        ProgressHUD* spinner = ProgressHUD::HUDForView(c.screen->view());
        QCOMPARE(spinner->mode(), int(ProgressHUD::Indeterminate));
        QVERIFY(spinner->labelText().isEmpty());
        QVERIFY(spinner->dimBackground());
        QTRY_COMPARE(c.server.heldCount(), 1);
        const RecordedRequest req = c.server.requestsFor("MobileResetPassword").first();
        // Compared as JSON objects, so key order does not matter but an extra or missing key
        // fails.
        QCOMPARE(QJsonDocument::fromJson(req.p1.toUtf8()).object(), (QJsonObject{{"newpwd", kNew}, {"pwd", kCurrent}}));
        QCOMPARE(req.p2, kToken);

        c.server.releaseHeld();
        QTRY_COMPARE(c.hudText(), QString("修改密码成功"));
        for (TextField* f : c.fields())
            QVERIFY(f->text().isEmpty());
        // The button stays disabled through the success toast, not just until the reply arrives.
        QVERIFY(!c.screen->saveButton()->isEnabled());
        c.st.advance(0.9);
        QCOMPARE(c.hudText(), QString("修改密码成功"));
        c.st.advance(0.2);
        QCOMPARE(c.hudCount(), 0);
        QVERIFY(c.screen->saveButton()->isEnabled());
        // Success leaves the user on this screen with the same token; it neither goes back nor
        // signs out.
        QCOMPARE(c.nav->topViewController(), c.screen);
        QCOMPARE(TYConfiguration::getToken(), kToken);

        // Saving works again.
        c.fill(kCurrent, kNew, kNew);
        c.save();
        // The total includes the first save, so 2 means one further request. Empty fields would
        // have been stopped before sending, hence the refill.
        QTRY_COMPARE(c.server.requestsFor("MobileResetPassword").size(), 2);

        // Without this flag the loop would pass even if the event had never been recorded.
        bool event = false;
        for (const Analytics::Record& r : Analytics::records())
            if (r.kind == "event" && r.name == "USER_CHANGE_PWD") {
                event = true;
                QVERIFY(r.attributes.isEmpty());
            }
        QVERIFY(event);
        for (const QString& line : log.lines())
            for (const QString& secret : {kToken, kCurrent, kNew})
                QVERIFY2(!line.contains(secret), qPrintable(line));
    }

    void failureKeepsTheFields()
    {
        ChangePwd c;
        c.server.scriptOp("MobileResetPassword", FakeReply::failure("PASSWORD_ERROR"));
        c.fill(kCurrent, kNew, kNew);
        c.save();
        QTRY_COMPARE(c.hudText(), QString("密码错误，请重新输入"));
        // One overlay, so the error toast has taken the spinner's place instead of stacking on it.
        QCOMPARE(c.hudCount(), 1);
        // Unlike after a success, the typed text stays and the user can correct it.
        QCOMPARE(c.fields()[0]->text(), kCurrent);
        QCOMPARE(c.fields()[2]->text(), kNew);
        c.st.advance(1.1);
        QCOMPARE(c.hudCount(), 0);
        QVERIFY(c.screen->saveButton()->isEnabled());
    }

    void offlineAndNetworkLoss()
    {
        ChangePwd c;
        c.fill(kCurrent, kNew, kNew);
        // Set after the typing and before the save: with "0" stored here the save ends in the
        // disconnected message and sends nothing.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, "0");
        c.save();
        QCOMPARE(c.hudText(), QString("网络连接已断开"));
        QVERIFY(!c.screen->saveButton()->isEnabled());
        // This toast lasts longer than the others: still there at 1.9 seconds, gone at 2.1.
        c.st.advance(1.9);
        QCOMPARE(c.hudCount(), 1);
        c.st.advance(0.2);
        QCOMPARE(c.hudCount(), 0);
        QVERIFY(c.screen->saveButton()->isEnabled());
        c.settleReplies();
        QVERIFY(c.server.requests().isEmpty());

        // A loss while the screen shows replaces any overlay.
        c.screen->showToast("x", ProgressHUD::Indeterminate, true);
        // The results are read without settling, so the screen has to react before this call
        // returns. The indeterminate overlay labelled "x" must be gone, leaving a count of 1.
        NotificationCenter::defaultCenter()->postNotification(AppDelegate::kNetworkConnectivityWasLostNotification);
        QCOMPARE(c.hudCount(), 1);
        QCOMPARE(c.hudText(), QString("网络连接已断开"));
    }
};

TESSALY_TEST_MAIN(TestChangePwd)
#include "tst_changepwd.moc"
