/*
 * Drives the sign-in screen from launch to the side menu, with a local fake server giving the
 * replies. SignIn starts the app without a token and finds the sign-in controller; a test scripts
 * the server, fills the fields, taps the button and then reads the overlay, the recorded requests
 * and the stored configuration. Replies have to be scripted before the tap that asks for them. Two
 * kinds of time are kept apart: settle() and the waits let events run without moving clock time,
 * while advance() moves it, so overlay lifetimes can be checked to a tenth of a second.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "AppDelegate.h"
#include "Application.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "FakeServer.h"
#include "FirstResponder.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "Reachability.h"
#include "RevealController.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "SideMenuController.h"
#include "TYConfiguration.h"
#include "TYFindPwdViewController.h"
#include "TYHttpService.h"
#include "TYLoginController.h"
#include "TYNavViewController.h"
#include "TYPositionService.h"
#include "TYRegisterController.h"
#include "TYSideMenuScreen.h"
#include "TessalyWidget.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace {
const QString kPhone = QStringLiteral("00138");       // not a phone number's form: sent unchanged
const QString kPassword = QStringLiteral("pw-7Hq!x"); // never in a log line
const QString kToken = QStringLiteral("tok-5d1c-c0ffee");

// The JSON text is percent-encoded as a whole, so line breaks and Chinese names reach the reply as
// plain ASCII, and going through Latin-1 loses nothing. The result is what the tests hand to
// FakeReply::success.
QString encoded(const QJsonObject& payload)
{
    return QString::fromLatin1(TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(payload).toJson())));
}

// The display name is null unless a test gives one, so by default the stored nickname has to come
// from "userName", 小明. The id is 42 in these replies unless a test takes it out.
QJsonObject loginReply(const QJsonValue& token, const QJsonValue& displayName = QJsonValue::Null)
{
    QJsonObject o{{"userId", 42}, {"displayName", displayName}, {"userName", "小明"}};
    // An undefined token leaves the key out altogether. That is a separate case from an empty text
    // or a number, and the failure rows use the three of them.
    if (!token.isUndefined())
        o.insert("tessalytoken", token);
    return o;
}

// One position with id 901, which is how a test finds it in the book after the sync. Its figures
// agree with one another: 100 at 10.5 cost 1050.0, and 100 at 11.0 are worth 1100.0. Keep them in
// step when changing one.
QJsonObject syncReply()
{
    const QJsonObject position{{"pos_id", 901},         {"portfolio_id", 1},        {"symbol", "sh600901"},
                               {"name", "股票901"},      {"buy_cost", 10.5},         {"total_cost", 1050.0},
                               {"amount", 100},          {"status", "0"},            {"security_type", "STOCK"},
                               {"price", 11.0},          {"assets", 1100.0},         {"isDeleted", 0},
                               {"createdTime", qint64(1393725600000)}, {"modifiedTime", qint64(1393725600000)}};
    return QJsonObject{{"position", QJsonArray{position}}};
}

// The app started without a token, on the fake server.
struct SignIn
{
    FakeServer server;
    ScreenTest st;
    std::unique_ptr<AppDelegate> app;
    // Both pointers are looked up from the window and not owned here. They are null when the root
    // or its top controller is of another class, and must not be used once the app is reset.
    TYLoginController* login = nullptr;
    TYNavViewController* nav = nullptr;

    SignIn()
    {
        // The server has to be listening and set as the maker server before the delegate exists,
        // so that whatever the app sends while starting already goes there.
        QVERIFY(server.start());
        server.useAsMakerServer();
        app = std::make_unique<AppDelegate>();
        app->didFinishLaunchingWithOptions(Application::sharedApplication(), {});
        // The window is asked for after the launch call, and settle() lets the first screen come
        // up before the controllers are looked up in it.
        st.useWindow(app->window());
        st.settle();
        nav = qobject_cast<TYNavViewController*>(app->window()->rootViewController());
        login = nav ? qobject_cast<TYLoginController*>(nav->topViewController()) : nullptr;
    }
    // The app is torn down first, while the server and the screen driver are still alive.
    ~SignIn() { app.reset(); }

    void fill(const QString& phone, const QString& password)
    {
        // The field is tapped before typing, so the text arrives by way of focus and keyboard as
        // it would from a user. An empty text still moves the focus but types nothing, and the
        // password field has the focus at the end.
        for (auto [field, text] : {std::pair{login->edtUserName(), phone}, std::pair{login->edtUserPwd(), password}}) {
            QVERIFY(st.tap(field));
            st.type(text);
        }
    }
    // A finger on "登录", without moving clock time afterwards, so that the
    // overlays' seconds are counted from the tap.
    void tapLogin()
    {
        // The centre is taken in the button's own coordinates, moved to the window's and rounded,
        // because QTest presses at whole pixels of the window.
        const QPoint p = login->btnLogin()->convertToWindow(login->btnLogin()->bounds().center()).toPoint();
        QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        st.settle();
    }
    QString hudText() const
    {
        // No overlay and an overlay without text both read as an empty string, so tests that need
        // an overlay to be gone ask hudCount() instead.
        ProgressHUD* hud = ProgressHUD::HUDForView(login->view());
        return hud ? hud->labelText() : QString();
    }
    // Counts the overlays on the view, not just the one HUDForView finds: 0 shows that nothing was
    // left behind, 1 that a new overlay replaced the old one.
    int hudCount() const { return ProgressHUD::allHUDsForView(login->view()).size(); }
    // Lets replies arrive without moving clock time.
    void waitForRequests(const QString& op, int count)
    {
        // The count is the total since the server started, not the number of new requests, so a
        // second try waits for 2. It must match exactly; one request too many makes the wait fail
        // as well.
        QTRY_COMPARE(server.requestsFor(op).size(), count);
        st.settle();
    }
};

// Rows of pixels that carry ink, counted as separate bands.
int inkBands(const QImage& image)
{
    // A row has ink when at least one pixel is more than half opaque and lighter than gray 150, so
    // light text counts and dark ground does not. Rows read as blank, ink, ink, blank, ink give 2
    // bands.
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) > 150;
        // A band is counted at its first row, so one that runs to the bottom edge is counted too.
        // Two text lines without a blank row between them would merge into one band.
        if (ink && !inBand)
            ++bands;
        inBand = ink;
    }
    return bands;
}
} // namespace

// QtTest runs the private slots in the order they are declared. A slot with a "_data" twin runs
// once for each row, and init() comes before each of these runs.
class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    // The tests store a token, a user id and a network flag, and the next one needs a start
    // without them. The simulated status makes the outcome independent of the network of the
    // machine, and the emptied records let a test look at the last one.
    void init()
    {
        TestEnv::freshHome();
        Reachability::setSimulatedStatus(Reachability::ReachableViaWiFi);
        Analytics::clearRecords();
    }
    // The simulated status is static and would outlive this class. Once at the end is enough, as
    // init() sets it again before each test.
    void cleanupTestCase() { Reachability::clearSimulatedStatus(); }

    void layoutFollowsTheImages()
    {
        SignIn s;
        QVERIFY(s.login);
        QCOMPARE(s.login->title(), QString("Kestova登录"));
        // The pictures hold two pixels to a point, so half their size is the size in points. The
        // expected frames are worked out from them, and a picture of another size moves the
        // expectations along with the layout.
        const QSizeF input = Images::named("input_box.png").size() / 2;
        const QSizeF blue = Images::named("blue_button.png").size() / 2;
        // A picture that is not found has an empty size, and frames of no size could then agree
        // with each other by accident.
        QVERIFY(!input.isEmpty() && !blue.isEmpty());
        const double x0 = (320 - input.width()) / 2;
        QCOMPARE(s.login->edtUserName()->frame(), QRectF(x0, 20, input.width(), input.height()));
        QCOMPARE(s.login->edtUserPwd()->frame(), QRectF(x0, 25 + input.height(), input.width(), input.height()));
        // The rows build on each other: the first field starts at 20, the second 5 below its end,
        // the buttons 20 below that. With fields 40 high these are 20, 65 and 125.
        const double buttonsY = 45 + 2 * input.height();
        QCOMPARE(s.login->btnRegister()->frame(), QRectF(x0, buttonsY, blue.width(), blue.height()));
        // The sign-in button is placed from the right, so its right edge lines up with that of the
        // fields, at 320 - x0.
        QCOMPARE(s.login->btnLogin()->frame(), QRectF(320 - x0 - blue.width(), buttonsY, blue.width(), blue.height()));
        auto* board = s.login->view()->findChild<ImageView*>("infoBoard");
        QCOMPARE(board->frame().topLeft(), QPointF(x0, buttonsY + blue.height() + 40));
        QCOMPARE(board->frame().size(), Images::named("background.png").size() / 2);
        auto* service = s.login->view()->findChild<Label*>("serviceLabel");
        QCOMPARE(service->text(), "客服微信号：" + TYLoginController::kServiceAccountName);
        // The whole screen fits in the window below the bars.
        QVERIFY(service->convertToWindow(QPointF(0, service->bounds().height())).y() <= 480);

        // Every named image is there.
        QVERIFY(!s.login->edtUserName()->background().isNull());
        QVERIFY(!s.login->btnLogin()->backgroundImageForState(Control::Normal).isNull());
        QVERIFY(!s.login->btnLogin()->backgroundImageForState(Control::Highlighted).isNull());
        QVERIFY(!board->image().isNull());
        ScreenChecks::verifyLabelsFit(s.app->window()->rootViewController()->view(), ScreenChecks::LabelText::EachLineAndHeight);

        // The service line's dark text reads on what lies behind it.
        const QRect where = QRectF(service->convertToWindow(QPointF(0, 0)), service->bounds().size()).toRect();
        // The background is measured on the drawn screen, as the most frequent colour within the
        // label's rectangle, since letters cover less of it than what lies behind them. The text
        // colour comes from the label itself.
        const double contrast =
            ScreenChecks::contrastRatio(ScreenChecks::dominantColor(s.st.grab(), where), service->textColor());
        // The contrast minimum of WCAG AA for text of normal size; a failure prints the ratio that
        // was measured.
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        QVERIFY(!s.login->view()->findChild<ImageView*>("servicePlate")->image().isNull());

        // The five lines of the information text are drawn as five lines.
        auto* info = s.login->view()->findChild<Label*>("infoLabel");
        QCOMPARE(inkBands(info->grab().toImage()), 5);
        s.st.shot("login_screen");

        QVERIFY(!s.login->shouldAutorotate());
        QCOMPARE(s.login->supportedInterfaceOrientations(), 2);
        // The page view has to be the last record, so this also fails if the screen's start
        // records something after it.
        QVERIFY(Analytics::records().last().kind == "beginPage" && Analytics::records().last().name == "登录界面");
    }

    void buttonsLeadAway()
    {
        SignIn s;
        // A tap on the background (above the keyboard) closes the keyboard.
        QVERIFY(s.st.tap(s.login->edtUserName()));
        QVERIFY(FirstResponder::isKeyboardVisible());
        // A fixed point of the window, not tied to a view. If the layout ever puts a control
        // there, this tap would press that control instead of closing the keyboard.
        s.st.tap(QPointF(160, 248));
        QVERIFY(!FirstResponder::current());

        QVERIFY(s.st.tap(s.login->btnRegister()));
        // A second of clock time lets the transition end before the top controller is read and its
        // back button tapped.
        s.st.advance(1);
        auto* reg = qobject_cast<TYRegisterController*>(s.nav->topViewController());
        QVERIFY(reg);
        QCOMPARE(reg->title(), QString("注册"));
        QVERIFY(s.st.tap(reg->navigationItem()->leftBarButtonItem()->customView()));
        s.st.advance(1);
        // The pointers are compared, so going back has to return to the same controller and not to
        // a new one.
        QCOMPARE(s.nav->topViewController(), s.login);

        QVERIFY(s.st.tap(s.login->btnResetPwd()));
        s.st.advance(1);
        auto* find = qobject_cast<TYFindPwdViewController*>(s.nav->topViewController());
        QVERIFY(find);
        QCOMPARE(find->nibName(), QString("TYFindPwdViewController"));
        QCOMPARE(find->title(), QString("找回密码"));
        QVERIFY(s.server.requests().isEmpty());
    }

    void inputChecks_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("toast");
        // With both fields empty the account text is expected, which fixes the order of the
        // checks: account first, password second.
        QTest::newRow("nothing") << "" << "" << "请输入账号";
        QTest::newRow("password only") << "" << "pw" << "请输入账号";
        QTest::newRow("phone only") << "13800000000" << "" << "请输入密码";
    }
    void inputChecks()
    {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, toast);
        SignIn s;
        s.fill(phone, password);
        s.tapLogin();
        QCOMPARE(s.hudText(), toast);
        ProgressHUD* hud = ProgressHUD::HUDForView(s.login->view());
        QCOMPARE(hud->mode(), int(ProgressHUD::Text));
        QVERIFY(hud->dimBackground());
        QVERIFY(!s.login->isRequestOut());
        // The toast lasts one second from the tap, which itself moved no clock time: still there
        // at 0.9, gone at 0.9 + 0.3 = 1.2.
        s.st.advance(0.9);
        QCOMPARE(s.hudText(), toast);
        s.st.advance(0.3);
        QCOMPARE(s.hudCount(), 0);
        // Gives work that is still queued a chance to run before the server's empty list is taken
        // as proof that nothing was sent.
        s.st.settle();
        QVERIFY(s.server.requests().isEmpty());
    }

    void signInSyncsAndPresentsTheSideMenu()
    {
        // Capturing starts before the app does, so the search for the password and the token at
        // the end covers the lines logged during start-up too.
        LogCapture log;
        SignIn s;
        FakeReply slow = FakeReply::success(encoded(loginReply(kToken)));
        slow.hold = true; // still out while the second tap comes
        s.server.scriptOp("MobileLogin", slow);
        s.server.scriptOp("DataSync", FakeReply::success(encoded(syncReply())));
        s.fill(kPhone, kPassword);
        s.tapLogin();
        QVERIFY(s.login->isRequestOut());
        QCOMPARE(s.hudText(), QString("正在登录"));
        QCOMPARE(ProgressHUD::HUDForView(s.login->view())->mode(), int(ProgressHUD::Indeterminate));
        // A second tap, or a call from code, while the request is out sends nothing.
        s.tapLogin();
        s.login->handleLogin();

        s.waitForRequests("MobileLogin", 1);
        // A recorded request does not yet mean that its reply is waiting. This makes sure there is
        // a held reply for releaseHeld() to let go.
        QTRY_COMPARE(s.server.heldCount(), 1);
        QVERIFY(s.login->isRequestOut());
        s.server.releaseHeld();
        const RecordedRequest req = s.server.requestsFor("MobileLogin").first();
        const QJsonObject p1 = QJsonDocument::fromJson(req.p1.toUtf8()).object();
        // The whole object is compared, so an extra key in the request fails as well as a wrong
        // value. The phone text keeps its leading zeros.
        QCOMPARE(p1, (QJsonObject{{"userName", kPhone}, {"pwd", kPassword}}));
        QVERIFY(req.p1.contains('\n')); // pretty-printed
        // There is no token before the sign-in, and the request carries the literal word "token"
        // in that place. The sync request below carries the real one.
        QCOMPARE(req.p2, QString("token"));

        s.waitForRequests("DataSync", 1);
        QCOMPARE(s.server.requestsFor("DataSync").first().p2, kToken);
        QCOMPARE(TYConfiguration::getToken(), kToken);
        QCOMPARE(TYConfiguration::userId(), 42);
        QCOMPARE(TYConfiguration::userNickName(), QString("小明")); // "displayName" null
        QTRY_VERIFY(s.nav->presentedViewController());
        s.st.advance(1);
        // Asked again after the clock has moved and the flow is over, so the second tap and the
        // direct call were dropped and not merely put off.
        QCOMPARE(s.server.requestsFor("MobileLogin").size(), 1);

        // The reply is in the book, and the screen's own container covers it.
        QVERIFY(TYPositionService::positionWithPosId(901).has_value());
        RevealController* mine = s.login->revealController();
        QVERIFY(mine && mine != s.app->revealController());
        QCOMPARE(s.nav->presentedViewController(), mine);
        // The new container is presented over the sign-in screen; it does not replace the root
        // controller of the window.
        QCOMPARE(s.app->window()->rootViewController(), s.nav);
        auto* content = qobject_cast<NavigationController*>(mine->contentViewController());
        auto* home = qobject_cast<TYSideMenuScreen*>(content->topViewController());
        // The test knows the screen only as a TYSideMenuScreen, so the actual class is checked by
        // name. QCOMPARE compares the characters here, not the pointers.
        QCOMPARE(home->metaObject()->className(), "SummaryViewController");
        QVERIFY(home->view()->isShownOnScreen());
        QCOMPARE(s.hudText(), QString("登录成功，即将进入Kestova")); // left on the covered screen

        // Its menu button opens the new container's menu, which the shared query sees.
        QVERIFY(s.st.tap(home->navigationItem()->leftBarButtonItem()->customView()));
        s.st.advance(0.3);
        QVERIFY(mine->isMenuShowing());
        QVERIFY(!s.app->revealController()->isMenuShowing());
        QVERIFY(TessalyWidget::isSideBarVisible());
        s.st.shot("login_side_menu_open");
        // This is the menu of the sign-in screen's own container, not the one the app holds.
        // Picking a row has to close it again.
        QVERIFY(s.st.tap(s.login->menuController()->rowView(8)));
        s.st.advance(0.3);
        QVERIFY(!TessalyWidget::isSideBarVisible());
        ScreenChecks::verifyLabelsFit(mine->view(), ScreenChecks::LabelText::EachLineAndHeight);
        s.st.shot("login_menu_screen");

        // Stays false when there is no such event. The attributes must be exactly the phone
        // number, with nothing else beside it, and if there were several events the last would
        // decide.
        bool event = false;
        for (const Analytics::Record& r : Analytics::records())
            if (r.kind == "event" && r.name == "userLogin")
                event = r.attributes == QVariantMap{{"PHONE_NUMBER", kPhone}};
        QVERIFY(event);
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(kPassword) && !line.contains(kToken), qPrintable(line));
    }

    // The coach overlay invites the first holding: a book synced with
    // holdings of its own has them, and the demo it would cover is retired.
    void coachOnlyOverADemoBook_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("coach");
        QTest::newRow("live holding") << "LIVE" << false;
        QTest::newRow("sold holding") << "SOLD" << false;
        // A null status stands for an account without positions: its sync reply is an empty
        // object.
        QTest::newRow("fresh account") << QString() << true;
    }
    void coachOnlyOverADemoBook()
    {
        QFETCH(QString, status);
        QFETCH(bool, coach);
        SignIn s;
        QJsonObject book;
        if (!status.isEmpty()) {
            // The one position of the standard reply is reused and only its status changed, so
            // nothing else can explain a difference between the rows.
            QJsonObject position = syncReply()["position"].toArray().first().toObject();
            position["status"] = status;
            book = QJsonObject{{"position", QJsonArray{position}}};
        }
        s.server.scriptOp("MobileLogin", FakeReply::success(encoded(loginReply(kToken))));
        s.server.scriptOp("DataSync", FakeReply::success(encoded(book)));
        s.fill(kPhone, kPassword);
        s.tapLogin();
        s.waitForRequests("DataSync", 1);
        QTRY_VERIFY(s.nav->presentedViewController());
        s.st.advance(1);
        auto* content = qobject_cast<NavigationController*>(s.login->revealController()->contentViewController());
        auto* home = qobject_cast<TYSideMenuScreen*>(content->topViewController());
        QVERIFY(home && home->view()->isShownOnScreen());
        // Finding the label is not enough, since it could sit in the view tree without being
        // visible. The mask is asked for separately below, and both must give the same answer.
        const auto coachShown = [home] {
            for (Label* label : home->view()->findChildren<Label*>())
                if (label->text() == QStringLiteral("点击添加您的持仓") && label->isShownOnScreen())
                    return true;
            return false;
        };
        QCOMPARE(coachShown(), coach);
        QCOMPARE(TessalyWidget::hasMask(), coach);
        if (!coach)
            s.st.shot("login_synced_book_home");
    }

    void offlineFlagStoresButStaysOnSignIn()
    {
        SignIn s;
        // The lost-network notice replaces every overlay for 2 s.
        s.login->showToast("正在登录", ProgressHUD::Indeterminate, true);
        NotificationCenter::defaultCenter()->postNotification(AppDelegate::kNetworkConnectivityWasLostNotification);
        QCOMPARE(s.hudCount(), 1);
        QCOMPARE(s.hudText(), QString("网络连接已断开"));
        s.st.advance(2.5);
        QCOMPARE(s.hudCount(), 0);

        // Only the stored flag says that there is no network; the simulated status is still WiFi
        // and the fake server still answers. That is why the sign-in request gets through.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, "0");
        s.server.scriptOp("MobileLogin", FakeReply::success(encoded(loginReply(kToken, "阿强"))));
        s.fill(kPhone, kPassword);
        s.tapLogin(); // the flag does not stop the sign-in itself
        s.waitForRequests("MobileLogin", 1);
        QTRY_COMPARE(TYConfiguration::getToken(), kToken);
        QCOMPARE(TYConfiguration::userId(), 42);
        QCOMPARE(TYConfiguration::userNickName(), QString("阿强"));
        QCOMPARE(s.hudText(), QString("网络连接已断开"));
        // The notice lasts 2 s here, counted from the tap: still there at 1.9, gone at 1.9 + 0.6 =
        // 2.5.
        s.st.advance(1.9);
        QCOMPARE(s.hudText(), QString("网络连接已断开"));
        s.st.advance(0.6);
        QCOMPARE(s.hudCount(), 0);
        // The container exists but is not presented, and no sync is sent. The token and id stay
        // stored, and the request is marked as finished, so the button is usable again.
        QVERIFY(s.login->revealController());
        QVERIFY(!s.nav->presentedViewController());
        QVERIFY(s.server.requestsFor("DataSync").isEmpty());
        QVERIFY(!s.login->isRequestOut());
    }

    // An id is taken as a whole number or as digits in a text, and becomes 0 otherwise. A number
    // as display name becomes text, and an empty name is kept as it is. Null, missing or an array
    // falls back to "userName".
    void replyReadLeniently_data()
    {
        QTest::addColumn<QJsonValue>("userId");
        QTest::addColumn<QJsonValue>("displayName");
        QTest::addColumn<qint64>("storedId");
        QTest::addColumn<QString>("storedName");
        const QJsonValue null(QJsonValue::Null);
        const QJsonValue missing(QJsonValue::Undefined);
        QTest::newRow("numbers") << QJsonValue(1001) << QJsonValue("阿强") << qint64(1001) << "阿强";
        QTest::newRow("digit texts") << QJsonValue("1001") << QJsonValue(2014) << qint64(1001) << "2014";
        QTest::newRow("null") << null << null << qint64(0) << "小明";
        QTest::newRow("missing") << missing << missing << qint64(0) << "小明";
        // Ids are 64 bits; one that is no whole number is not stored at all.
        QTest::newRow("1e10, past 32 bits") << QJsonValue(1e10) << QJsonValue("") << qint64(10000000000LL) << "";
        // 4294967296 + 57: cut to 32 bits this id would turn into 57, another user's number.
        QTest::newRow("2^32+57") << QJsonValue(qint64(4294967353LL)) << QJsonValue("") << qint64(4294967353LL) << "";
        QTest::newRow("1.5") << QJsonValue(1.5) << QJsonValue("") << qint64(0) << "";
        // A whole number, but far past the 64-bit limit of about 9.2e18, so it ends as 0 like 1.5
        // does.
        QTest::newRow("1e30") << QJsonValue(1e30) << QJsonValue("") << qint64(0) << "";
        QTest::newRow("not a number") << QJsonValue("abc") << QJsonValue(QJsonArray{}) << qint64(0) << "小明";
    }
    void replyReadLeniently()
    {
        QFETCH(QJsonValue, userId);
        QFETCH(QJsonValue, displayName);
        QFETCH(qint64, storedId);
        QFETCH(QString, storedName);
        SignIn s;
        QJsonObject reply = loginReply(kToken);
        // Both keys are removed first and put back only when the row has a value, so "missing" is
        // truly absent while "null" is sent as null.
        reply.remove("userId");
        reply.remove("displayName");
        if (!userId.isUndefined())
            reply.insert("userId", userId);
        if (!displayName.isUndefined())
            reply.insert("displayName", displayName);
        s.server.scriptOp("MobileLogin", FakeReply::success(encoded(reply)));
        s.server.scriptOp("DataSync", FakeReply::success(encoded(syncReply())));
        // An older id is planted, so an expected 0 shows that the reply overwrote it and not
        // merely that nothing had been written before.
        TYConfiguration::setUserId(7);
        s.fill(kPhone, kPassword);
        s.tapLogin();
        s.waitForRequests("DataSync", 1);
        QCOMPARE(TYConfiguration::getToken(), kToken);
        QCOMPARE(TYConfiguration::userId(), storedId);
        QCOMPARE(TYConfiguration::userNickName(), storedName);
    }

    void failuresLetTheUserTryAgain_data()
    {
        // The two code columns have two meanings: an error key when the matching flag is false,
        // the encoded payload when it is true. The last two columns are what must be stored
        // afterwards.
        QTest::addColumn<bool>("loginOk");
        QTest::addColumn<QString>("loginCode");
        QTest::addColumn<bool>("syncOk");
        QTest::addColumn<QString>("syncCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("userId");

        const QString ok = encoded(loginReply(kToken));
        QTest::newRow("server error key") << false << "USER_NOT_FOUND" << true << "" << "用户不存在" << QString() << 0;
        QTest::newRow("wrong password") << false << "PASSWORD_ERROR" << true << "" << "密码错误，请重新输入" << QString() << 0;
        QTest::newRow("unknown error key") << false << "SOME_NEW_KEY" << true << "" << "SOME_NEW_KEY" << QString() << 0;
        // The id is stored even though the token cannot be used, here and in the next two rows. A
        // stored id alone therefore does not mean that someone is signed in.
        QTest::newRow("empty token") << true << encoded(loginReply("")) << true << "" << "登录失败，请重试" << QString() << 42;
        QTest::newRow("missing token") << true << encoded(loginReply(QJsonValue::Undefined)) << true << ""
                                       << "登录失败，请重试" << QString() << 42;
        QTest::newRow("token of another kind") << true << encoded(loginReply(12345)) << true << ""
                                               << "登录失败，请重试" << QString() << 42;
        QTest::newRow("unparsable reply") << true << "%ZZ{not json" << true << "" << "登录失败，请重试" << QString() << 0;
        // The token arrived before the sync was tried, so it is kept although the user stays on
        // this screen.
        QTest::newRow("sync fails") << true << ok << false << "REQUEST_TIMEOUT_ERROR" << "网络请求超时，请稍后再试"
                                    << kToken << 42;
        QTest::newRow("sync reply does not apply") << true << ok << true << "%E4%B8{" << "数据同步失败，请重试" << kToken << 42;
    }
    void failuresLetTheUserTryAgain()
    {
        QFETCH(bool, loginOk);
        QFETCH(QString, loginCode);
        QFETCH(bool, syncOk);
        QFETCH(QString, syncCode);
        QFETCH(QString, text);
        QFETCH(QString, token);
        QFETCH(int, userId);
        SignIn s;
        s.server.scriptOp("MobileLogin", loginOk ? FakeReply::success(loginCode) : FakeReply::failure(loginCode));
        s.server.scriptOp("DataSync", syncOk ? FakeReply::success(syncCode) : FakeReply::failure(syncCode));
        s.fill(kPhone, kPassword);
        s.tapLogin();
        s.waitForRequests("MobileLogin", 1);
        // In the sync rows the flag has to stay up across both requests, because the text compared
        // next comes from the second one.
        QTRY_VERIFY(!s.login->isRequestOut());
        s.st.settle();
        // The spinner is gone; the text shows for 1 s.
        QCOMPARE(s.hudText(), text);
        QCOMPARE(ProgressHUD::HUDForView(s.login->view())->mode(), int(ProgressHUD::Text));
        s.st.advance(0.9);
        QCOMPARE(s.hudText(), text);
        s.st.advance(0.6);
        QCOMPARE(s.hudCount(), 0);
        QCOMPARE(TYConfiguration::getToken(), token);
        QCOMPARE(TYConfiguration::userId(), userId);
        QVERIFY(!s.nav->presentedViewController());

        // Another try goes out.
        s.tapLogin();
        // The fields are not filled again, so their texts must have survived the failure; with
        // empty fields nothing would be sent. The count includes the first try.
        s.waitForRequests("MobileLogin", 2);
    }
};

// The Q_OBJECT class is defined in this source and not in a header, so the code generated by moc
// has to be included at its end.
TESSALY_TEST_MAIN(TestLogin)
#include "tst_login.moc"
