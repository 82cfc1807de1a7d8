/*
 * Drives the registration and password recovery screens through the running app, from typed input
 * to the HUD, the recorded requests and the stored sign-in state. The tests that need a screen
 * build an AccountScreen, which launches the app against a fake server and taps its way there.
 * They then script replies, fill fields and press buttons. Replies must be scripted before the
 * press that triggers them. Two kinds of time are kept apart: arriving requests and replies are
 * polled for in real time, while HUD and button timeouts run only as far as a test advances the
 * clock.
 */
#include "TestEnv.h"

#include "AlertView.h"
#include "Analytics.h"
#include "AppDelegate.h"
#include "Application.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "FakeServer.h"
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
// Satisfies both phone rules the screens use: an accepted prefix for code requests and 11
// characters for submission.
const QString kPhone = QStringLiteral("13912345678");
// Ten characters, inside the 6 to 20 that a submission accepts, and distinctive enough that
// finding it in a log line means a leak.
const QString kPassword = QStringLiteral("Sx9-pass!w");
const QString kCode = QStringLiteral("482913");
const QString kToken = QStringLiteral("tok-9b2e-feed42");

// Travels through the data tables as int and is turned back with Road(road) in the tests.
enum Road { Registration, Recovery };

// Builds the payload string of a scripted success reply: compact objects become JSON in UTF-8,
// then percent-encoded text. Going through UTF-8 first keeps the Chinese names intact.
QString encoded(const QJsonObject& payload)
{
    return QString::fromLatin1(TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(payload).toJson())));
}

// Takes a QJsonValue rather than a string so that a test can send a usable, empty, numeric or null
// token, or none. The display name is null on purpose: registration is then expected to take the
// nickname from userName.
QJsonObject signInReply(const QJsonValue& token)
{
    QJsonObject o{{"userId", 77}, {"displayName", QJsonValue::Null}, {"userName", "新用户"}};
    // Undefined leaves the key out altogether, whereas Null passes this check and is sent as a
    // JSON null. The two are separate cases in the tests.
    if (!token.isUndefined())
        o.insert("tessalytoken", token);
    return o;
}

// One position with id 902, which tests look up through TYPositionService to prove that the synced
// data was really stored.
QJsonObject syncReply()
{
    // The amounts agree with each other: 100 shares at 10.5 cost 1050, and at 11.0 are worth 1100.
    // The times do not fit in 32 bits, and the qint64 cast picks one QJsonValue constructor where
    // the plain literal could be ambiguous.
    const QJsonObject position{{"pos_id", 902},         {"portfolio_id", 1},        {"symbol", "sh600902"},
                               {"name", "股票902"},      {"buy_cost", 10.5},         {"total_cost", 1050.0},
                               {"amount", 100},          {"status", "0"},            {"security_type", "STOCK"},
                               {"price", 11.0},          {"assets", 1100.0},         {"isDeleted", 0},
                               {"createdTime", qint64(1393725600000)}, {"modifiedTime", qint64(1393725600000)}};
    return QJsonObject{{"position", QJsonArray{position}}};
}

// Comparing parsed objects makes key order irrelevant but still catches extra or missing keys.
// Text that is not a JSON object gives an empty object, so a comparison with expected fields
// fails.
QJsonObject p1Of(const RecordedRequest& r)
{
    return QJsonDocument::fromJson(r.p1.toUtf8()).object();
}

// The app started without a token on the fake server, with the registration
// or the recovery screen pushed from the sign-in screen as a user gets there.
struct AccountScreen
{
    // Declared before the app, so it outlives it: members are destroyed in reverse order.
    FakeServer server;
    ScreenTest st;
    std::unique_ptr<AppDelegate> app;
    // This pointer and the two below are borrowed from the running app, not owned. They stay null
    // if an earlier check in the constructor fails and must not be used after the app is reset.
    TYNavViewController* nav = nullptr;
    TYLoginController* login = nullptr;
    TYRegisterController* screen = nullptr;

    // Walks the same path as a user: launch, sign-in screen, tap, pushed screen. A failing check
    // returns at once, so the steps after it do not run.
    explicit AccountScreen(Road road)
    {
        QVERIFY(server.start());
        // The server is running and selected before the app is created, so nothing done during
        // launch can run ahead of it.
        server.useAsMakerServer();
        app = std::make_unique<AppDelegate>();
        app->didFinishLaunchingWithOptions(Application::sharedApplication(), {});
        st.useWindow(app->window());
        st.settle();
        nav = qobject_cast<TYNavViewController*>(app->window()->rootViewController());
        QVERIFY(nav);
        // Holds only when the app starts without a stored token, which is why init() gives each
        // test a fresh home.
        login = qobject_cast<TYLoginController*>(nav->topViewController());
        QVERIFY(login);
        QVERIFY(st.tap(road == Registration ? login->btnRegister() : login->btnResetPwd()));
        // Gives the push transition its clock time before the new top controller is read.
        st.advance(1);
        screen = qobject_cast<TYRegisterController*>(nav->topViewController());
        QVERIFY(screen);
        // The recovery controller derives from the registration one, so the cast above succeeds
        // for both. This check makes sure the tap opened the intended one.
        QCOMPARE(bool(qobject_cast<TYFindPwdViewController*>(screen)), road == Recovery);
    }
    // Deletes the app while the window driver and the server still exist. The borrowed pointers
    // dangle from here on.
    ~AccountScreen() { app.reset(); }

    void typeInto(TextField* field, const QString& text)
    {
        // An empty string means the field is left untouched, not even focused, so a test for
        // missing input sees it as the user would have left it.
        if (text.isEmpty())
            return;
        QVERIFY(st.tap(field));
        st.type(text);
    }
    void fill(const QString& phone, const QString& password, const QString& code)
    {
        typeInto(screen->edtUserName(), phone);
        typeInto(screen->edtUserPwd(), password);
        typeInto(screen->edtVerityCode(), code);
    }
    // A finger on a control without moving clock time afterwards.
    void press(View* v)
    {
        // A hidden or off-screen control fails here instead of silently swallowing the press.
        QVERIFY(v && v->isShownOnScreen());
        // The centre is converted to window coordinates because the mouse events go to the window,
        // not to the view. The window then decides who receives them, so a disabled button is
        // exercised as it would be under a finger.
        const QPoint p = v->convertToWindow(v->bounds().center()).toPoint();
        QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        st.settle();
    }
    // The bar item itself is not a view; the button a user touches is its custom view.
    void commit() { press(screen->commitItem()->customView()); }
    void requestCode() { press(screen->btnVerity()); }
    // Returns an empty string both when there is no HUD and when the HUD has no text. A test that
    // expects an empty text should also check hud().
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(screen->view());
        return hud ? hud->labelText() : QString();
    }
    // Null once the HUD is gone, so callers that poll must test the pointer before reading from
    // it.
    ProgressHUD* hud() const { return ProgressHUD::HUDForView(screen->view()); }
    // Counts stacked HUDs, which hudText() cannot reveal because it looks at a single one.
    int hudCount() const { return ProgressHUD::allHUDsForView(screen->view()).size(); }
    void waitForRequests(const QString& op, int count)
    {
        // Polls until the number of requests for op equals count. It succeeds as soon as the
        // number matches, so it does not prove that no further request follows.
        QTRY_COMPARE(server.requestsFor(op).size(), count);
        st.settle();
    }
    // Lets a reply already on its way arrive, without clock time: a marker
    // request answered after it.
    void settleReplies()
    {
        // Call this before asserting that nothing was sent or shown; without it such a check could
        // pass merely because it ran too early.
        QVERIFY(server.waitForMarker());
        st.settle();
    }
    // True only if both are usable, so use it to prove that a screen was freed, not that it is
    // blocked.
    bool buttonsEnabled() const
    {
        return screen->btnVerity()->isEnabled() && screen->commitItem()->isEnabled();
    }
};

// Every value a test typed or the server sent that must stay private.
void verifyNoSecrets(const LogCapture& log, const QStringList& secrets)
{
    // Secrets must not be empty strings, since every line contains the empty string. The phone
    // number does not belong in the list: the analytics events are expected to carry it.
    for (const QString& line : log.lines())
        for (const QString& secret : secrets)
            QVERIFY2(!line.contains(secret), qPrintable(line));
    // Attribute values are searched as text, and a failure names the record and the key rather
    // than printing the value.
    for (const Analytics::Record& r : Analytics::records())
        for (auto it = r.attributes.cbegin(); it != r.attributes.cend(); ++it)
            for (const QString& secret : secrets)
                QVERIFY2(!it.value().toString().contains(secret), qPrintable(r.name + " " + it.key()));
}

// The whole attribute map must match, so an event with an additional attribute does not count. The
// kind check keeps other records of the same name out.
bool eventLogged(const QString& name, const QVariantMap& attributes)
{
    for (const Analytics::Record& r : Analytics::records())
        if (r.kind == "event" && r.name == name && r.attributes == attributes)
            return true;
    return false;
}

// Measures how readable the customer-service line is on the rendered screen. A missing or hidden
// label yields 0, which fails the minimum the caller asks for.
double serviceLineContrast(ScreenTest& st, View* root)
{
    auto* service = root->findChild<Label*>("serviceLabel");
    if (!service || !service->isShownOnScreen())
        return 0;
    // The screenshot is in window coordinates, so the label's origin is converted while its size
    // is taken from its own bounds.
    const QRect where = QRectF(service->convertToWindow(QPointF(0, 0)), service->bounds().size()).toRect();
    // Text covers less of the rectangle than what lies behind it, so the most frequent colour is
    // taken as the background. The text colour below is a fixed value, not read from the label.
    const QColor behind = ScreenChecks::dominantColor(st.grab(), where);
    return ScreenChecks::contrastRatio(behind, QColor(29, 29, 27));
}
} // namespace

// Qt Test runs the private slots and feeds a slot from the one with the same name plus _data, once
// per row. Column names there must match the QFETCH variable names.
class TestRegister : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row. Home directory, network status, analytics records
    // and machine name outlive a single test, so leftovers could otherwise sign the app in or
    // satisfy a later check.
    void init()
    {
        TestEnv::freshHome();
        Reachability::setSimulatedStatus(Reachability::ReachableViaWiFi);
        Analytics::clearRecords();
        // Pins the machine name so that what is derived from it does not follow the computer
        // running the tests.
        TessalyWidget::setMachineNameOverride("iPhone6,2");
    }
    void cleanupTestCase() { Reachability::clearSimulatedStatus(); }

    void phoneNumberRule_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("passes");
        // Three prefix digits plus eight more make 11, for example 130 and 12345678 give
        // 13012345678.
        for (const char* prefix : {"130", "139", "150", "159", "180", "182", "183", "185", "186", "187", "188", "189"})
            QTest::addRow("mobile %s", prefix) << QString(prefix) + "12345678" << true;
        // 181 and 184 sit between accepted prefixes, so the rule is a list of prefixes and not a
        // range.
        for (const char* prefix : {"181", "184", "120", "125", "140", "170", "190"})
            QTest::addRow("mobile %s", prefix) << QString(prefix) + "12345678" << false;
        // The names count the parts: a 0, one non-zero digit, then the remaining digits.
        // 0712345678 is 0, 7 and eight more. Eight to ten more are accepted, that is 10 to 12
        // characters in total.
        QTest::newRow("landline 0+1+8") << "0712345678" << true;
        QTest::newRow("landline 0+1+9") << "07123456789" << true;
        QTest::newRow("landline 0+1+10") << "071234567890" << true;
        QTest::newRow("landline 0+1+7") << "071234567" << false;
        QTest::newRow("landline 0+1+11") << "0712345678901" << false;
        // The length is right here; only the second digit being 0 makes it fail.
        QTest::newRow("00 prefix") << "0012345678" << false;
        QTest::newRow("10-digit 13") << "1391234567" << false;
        QTest::newRow("12-digit 13") << "139123456789" << false;
        QTest::newRow("letters") << "1391234567a" << false;
        // The rule does not trim, so surrounding spaces make a valid number fail.
        QTest::newRow("spaces around") << " 13912345678" << false;
        QTest::newRow("empty") << "" << false;
    }
    void phoneNumberRule()
    {
        QFETCH(QString, phone);
        QFETCH(bool, passes);
        // The rule is a static function, so this test needs neither the app nor the server.
        QCOMPARE(TYRegisterController::checkPhoneNumInput(phone), passes);
    }

    void layoutAndLook_data()
    {
        QTest::addColumn<int>("road");
        QTest::newRow("registration") << int(Registration);
        QTest::newRow("recovery") << int(Recovery);
    }
    // Checks positions derived from the image sizes, so replacing an image moves the expected
    // frames with it. The same positions are expected on both roads; titles, placeholders and the
    // information board differ.
    void layoutAndLook()
    {
        QFETCH(int, road);
        AccountScreen a{Road(road)};
        TYRegisterController* s = a.screen;
        const bool recovery = road == Recovery;
        QCOMPARE(s->title(), QString(recovery ? "找回密码" : "注册"));
        QCOMPARE(s->nibName(), QString(recovery ? "TYFindPwdViewController" : ""));
        auto* commit = qobject_cast<Button*>(s->commitItem()->customView());
        QCOMPARE(commit->currentTitle(), QString(recovery ? "确定" : "注册"));
        QCOMPARE(commit->frame().size(), Images::named("bg_btn_nav.png").size());
        QVERIFY(!commit->backgroundImageForState(Control::Highlighted).isNull());

        // Fields and code button are laid out at half the pixel size of their images, while the
        // bar button above uses the size as reported.
        const QSizeF input = Images::named("input_box.png").size() / 2;
        const QSizeF gray = Images::named("gary_button.png").size() / 2;
        QVERIFY(!input.isEmpty() && !gray.isEmpty());
        QVERIFY(!Images::named("gary_button_down.png").isNull());
        // Centres the input box in a width of 320: a box 280 wide would start at x = 20.
        const double x0 = (320 - input.width()) / 2;
        QCOMPARE(s->edtUserName()->frame(), QRectF(x0, 20, input.width(), input.height()));
        // The phone field starts at 20 and is followed by a gap of 10, hence 30 plus its height.
        const double codeY = 30 + input.height();
        QCOMPARE(s->edtVerityCode()->frame(), QRectF(x0, codeY, gray.width() + 10, gray.height()));
        // Aligned with the right edge of the input box, while the code field starts at its left
        // edge.
        QCOMPARE(s->btnVerity()->frame(), QRectF(320 - x0 - gray.width(), codeY, gray.width(), gray.height()));
        // The code field and its button sit side by side inside the input box.
        QVERIFY(!s->edtVerityCode()->frame().intersects(s->btnVerity()->frame()));
        // The code field is one button width plus 10, the button another width. If their sum
        // exceeded the input box, the two would overlap.
        QVERIFY(2 * gray.width() + 10 <= input.width());
        QCOMPARE(s->edtUserPwd()->frame(), QRectF(x0, codeY + gray.height() + 10, input.width(), input.height()));
        QCOMPARE(s->edtUserName()->placeholder(), QString(recovery ? "您注册使用的手机号码" : "注册手机号码"));
        QCOMPARE(s->edtUserPwd()->placeholder(), QString(recovery ? "新的密码" : "注册密码"));
        QVERIFY(s->edtVerityCode()->placeholder().isEmpty());
        QVERIFY(s->edtUserPwd()->isSecureTextEntry());
        QCOMPARE(s->btnVerity()->currentTitle(), QString("获取验证码"));
        QVERIFY(!s->btnVerity()->backgroundImageForState(Control::Normal).isNull());

        // The information shows on the registration screen only; the
        // customer-service line on both, readable.
        auto* board = s->view()->findChild<ImageView*>("infoBoard");
        QVERIFY(board && !board->image().isNull());
        QCOMPARE(board->frame().topLeft(), QPointF(x0, s->edtUserPwd()->frame().bottom() + 40));
        // On recovery the board is transparent rather than removed. It keeps its frame, and the
        // service line placed 30 below it therefore sits at the same height on both screens.
        QCOMPARE(board->alpha(), recovery ? 0.0 : 1.0);
        auto* service = s->view()->findChild<Label*>("serviceLabel");
        QVERIFY(service->isShownOnScreen());
        QCOMPARE(service->frame(), QRectF(30, board->frame().bottom() + 30, 260, 20));
        // The label is 20 high, so this is its bottom edge, which must stay within a screen 480
        // high.
        QVERIFY(service->convertToWindow(QPointF(0, 20)).y() <= 480);
        QVERIFY(!s->view()->findChild<ImageView*>("servicePlate")->image().isNull());
        const double contrast = serviceLineContrast(a.st, s->view());
        // 4.5 to 1 is the WCAG AA minimum for text of normal size.
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        QVERIFY(s->labelCodeError()->isHidden());
        // Shown by hand first, because the label starts hidden and the check after checkCode()
        // would otherwise prove nothing.
        s->labelCodeError()->setHidden(false);
        s->checkCode();
        QVERIFY(s->labelCodeError()->isHidden());

        // Starts from the root view so that the navigation bar's texts are measured too.
        const QStringList problems = ScreenChecks::textsThatDoNotFit(a.app->window()->rootViewController()->view());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        QVERIFY(!s->shouldAutorotate());
        QCOMPARE(s->supportedInterfaceOrientations(), 2);
        // Reads the latest record, so it must come before any step that could log another one.
        QCOMPARE(Analytics::records().last().name, QString(recovery ? "忘记密码界面" : "注册界面"));
        a.st.shot(recovery ? "recovery_empty" : "register_empty");

        // A tap on the background closes the keyboard; the back button returns.
        QVERIFY(a.st.tap(s->edtUserName()));
        QVERIFY(s->edtUserName()->isFirstResponder());
        a.st.tap(QPointF(160, 244)); // above the keyboard
        QVERIFY(!s->edtUserName()->isFirstResponder());
        QVERIFY(a.st.tap(s->navigationItem()->leftBarButtonItem()->customView()));
        a.st.advance(1);
        QCOMPARE(a.nav->topViewController(), a.login);
    }

    // An empty number has its own text on each road, while a malformed one gets the same text on
    // both.
    void codeRequest_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("toast");
        QTest::newRow("registration, empty") << int(Registration) << "" << "请输入注册手机号";
        QTest::newRow("recovery, empty") << int(Recovery) << "" << "请输入注册使用的手机号";
        QTest::newRow("12 prefix") << int(Registration) << "12912345678" << "请输入正确的手机号";
        QTest::newRow("181 prefix") << int(Recovery) << "18112345678" << "请输入正确的手机号";
        QTest::newRow("10 digits") << int(Registration) << "1391234567" << "请输入正确的手机号";
    }
    // A number refused on the device must cost the user nothing: the button stays enabled and no
    // request leaves. The toast is still there at 0.9 s and gone at 1.1 s, which brackets its
    // duration at about one second.
    void codeRequest()
    {
        QFETCH(int, road);
        QFETCH(QString, phone);
        QFETCH(QString, toast);
        AccountScreen a{Road(road)};
        a.fill(phone, QString(), QString());
        a.requestCode();
        QCOMPARE(a.hudText(), toast);
        QCOMPARE(a.hud()->mode(), int(ProgressHUD::Text));
        QVERIFY(a.screen->btnVerity()->isEnabled());
        a.st.advance(0.9);
        QCOMPARE(a.hudCount(), 1);
        a.st.advance(0.2);
        QCOMPARE(a.hudCount(), 0);
        // Only after this round trip does an empty request list mean that nothing was sent.
        a.settleReplies();
        QVERIFY(a.server.requests().isEmpty());
    }

    void codeButtonRestsSixtySeconds_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<bool>("replyOk");
        QTest::addColumn<bool>("online");
        QTest::newRow("registration, sent") << int(Registration) << true << true;
        // The stored offline flag does not stop a code request, although it does stop a
        // submission.
        QTest::newRow("recovery, sent, offline flag") << int(Recovery) << true << false;
        QTest::newRow("registration, refused") << int(Registration) << false << true;
    }
    // After a code was sent, the button rests for 60 s of clock time; after a refusal it is free
    // at once. No clock time is advanced between press and reply, so the test does not tell from
    // which of the two the rest is counted.
    void codeButtonRestsSixtySeconds()
    {
        QFETCH(int, road);
        QFETCH(bool, replyOk);
        QFETCH(bool, online);
        AccountScreen a{Road(road)};
        a.server.scriptOp("SendCode", replyOk ? FakeReply::success() : FakeReply::failure("INVALID_PHONE_NUMBER"));
        a.fill("0712345678", QString(), QString()); // the rule lets landlines ask
        // Set after launch and typing, so that only the press itself meets the offline flag.
        if (!online)
            UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, "0");
        a.requestCode();
        QVERIFY(!a.screen->btnVerity()->isEnabled());
        QCOMPARE(a.hud()->mode(), int(ProgressHUD::Indeterminate));
        QVERIFY(a.hudText().isEmpty());
        QVERIFY(a.hud()->dimBackground());
        a.waitForRequests("SendCode", 1);
        const RecordedRequest req = a.server.requestsFor("SendCode").first();
        QCOMPARE(p1Of(req), (QJsonObject{{"userName", "0712345678"}}));
        // With nobody signed in, p2 carries the literal word token. After a sign-in, DataSync is
        // expected to carry the real one there.
        QCOMPARE(req.p2, QString("token"));
        // The change from spinner to text mode marks the reply's arrival. The pointer is tested
        // first because the HUD may be absent at the moment of a poll.
        QTRY_VERIFY(a.hud() && a.hud()->mode() == ProgressHUD::Text);
        if (!replyOk) {
            QCOMPARE(a.hudText(), QString("手机号码格式不正确"));
            QVERIFY(a.screen->btnVerity()->isEnabled());
            a.st.advance(1.1);
            QCOMPARE(a.hudCount(), 0);
            return;
        }
        QCOMPARE(a.hudText(), QString("验证码已经发送，请查收"));
        QVERIFY(!a.hud()->dimBackground());
        // Steps a double holds exactly, so that 59 s is 59 s.
        a.st.advance(1.75);
        QCOMPARE(a.hudCount(), 1);
        a.st.advance(0.5);
        QCOMPARE(a.hudCount(), 0);
        // 1.75 + 0.5 + 56.75 makes 59 s, so the button must still rest here and be enabled after
        // one more second. The steps before it bracket the message at about two seconds.
        a.st.advance(56.75);
        QVERIFY(!a.screen->btnVerity()->isEnabled());
        a.st.advance(1.0);
        QVERIFY(a.screen->btnVerity()->isEnabled());
        QVERIFY(eventLogged("userSendVCode", {{"PHONE_NUMBER", "0712345678"}}));
    }

    // Rows follow the order of the checks: phone, password, code, with the first failure deciding
    // the toast. Submission tests the phone only for 11 characters. A landline the code request
    // would accept is refused here, and 12912345678, which the code request refuses, gets through.
    void submissionChecks_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("toast");
        // Both limits are inclusive. The rows using 6 and 20 characters leave the code empty, so
        // reaching the message about the code proves the password was accepted.
        const QString pw6 = "abcdef", pw20 = QString(20, 'p');
        QTest::newRow("nothing") << int(Registration) << "" << "" << "" << "请输入注册手机号";
        QTest::newRow("landline") << int(Registration) << "0712345678" << pw6 << kCode << "请输入11位手机号";
        QTest::newRow("no password") << int(Registration) << "12912345678" << "" << kCode << "请输入注册密码";
        QTest::newRow("5 chars") << int(Registration) << kPhone << "abcde" << kCode << "注册密码为6位数到20位数之间";
        QTest::newRow("21 chars") << int(Registration) << kPhone << QString(21, 'p') << kCode
                                  << "注册密码为6位数到20位数之间";
        QTest::newRow("6 chars, no code") << int(Registration) << kPhone << pw6 << "" << "请输入手机验证码";
        QTest::newRow("20 chars, 12 prefix, no code") << int(Registration) << "12912345678" << pw20 << ""
                                                      << "请输入手机验证码";
        QTest::newRow("recovery, nothing") << int(Recovery) << "" << "" << "" << "请输入注册使用的手机号";
        QTest::newRow("recovery, 12 digits") << int(Recovery) << "139123456789" << pw6 << kCode << "请输入11位手机号";
        QTest::newRow("recovery, no password") << int(Recovery) << kPhone << "" << kCode << "请输入新的密码";
        QTest::newRow("recovery, 5 chars") << int(Recovery) << kPhone << "abcde" << kCode << "密码为6位数到20位数之间";
        QTest::newRow("recovery, no code") << int(Recovery) << kPhone << pw20 << "" << "请输入手机验证码";
    }
    // No row may reach the server, and the screen must not be left in its submitting state, or a
    // corrected input could not be sent.
    void submissionChecks()
    {
        QFETCH(int, road);
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(QString, toast);
        AccountScreen a{Road(road)};
        a.fill(phone, password, code);
        a.commit();
        QCOMPARE(a.hudText(), toast);
        QVERIFY(a.hud()->dimBackground());
        QVERIFY(!a.screen->isRegister());
        a.st.advance(0.9);
        QCOMPARE(a.hudCount(), 1);
        a.st.advance(0.2);
        QCOMPARE(a.hudCount(), 0);
        if (road == Registration && phone.isEmpty())
            a.st.shot("register_toast");
        a.settleReplies();
        QVERIFY(a.server.requests().isEmpty());
    }

    // The two roads differ in operation, password key, analytics event and spinner text; the other
    // request fields are the same.
    void oneSubmissionAtATime_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("passwordKey");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("spinner");
        QTest::newRow("registration") << int(Registration) << "MobileRegister" << "pwd" << "userRegist" << "正在注册...";
        QTest::newRow("recovery") << int(Recovery) << "MobileForgetPassword" << "newpwd" << "userForgetPwd" << "正在修改...";
    }
    // Holding the reply keeps the first submission in flight for as long as the test needs to try
    // further ones.
    void oneSubmissionAtATime()
    {
        QFETCH(int, road);
        QFETCH(QString, op);
        QFETCH(QString, passwordKey);
        QFETCH(QString, event);
        QFETCH(QString, spinner);
        // Created before the app so that lines logged during launch are captured as well.
        LogCapture log;
        AccountScreen a{Road(road)};
        FakeReply held = FakeReply::failure("VERIFY_CODE_ERROR");
        held.hold = true;
        a.server.scriptOp(op, held);
        a.fill("12912345678", kPassword, kCode);
        a.commit();
        a.commit();
        // The second press goes through the window to a disabled button. This call bypasses the
        // button, so the handler itself must turn the repeat down.
        a.screen->handleCommitTapped();
        QVERIFY(a.screen->isRegister());
        QCOMPARE(a.hudText(), spinner);
        QCOMPARE(a.hud()->mode(), int(ProgressHUD::Indeterminate));
        QVERIFY(!a.screen->commitItem()->isEnabled());
        // The server holding a reply proves that the request has arrived; until then the count
        // below could still be zero.
        QTRY_COMPARE(a.server.heldCount(), 1);
        a.st.advance(3); // the spinner is not hidden by time
        QCOMPARE(a.hudText(), spinner);
        QCOMPARE(a.server.requestsFor(op).size(), 1);
        const RecordedRequest req = a.server.requestsFor(op).first();
        // The comparison covers the whole object, so an unexpected additional field fails as well.
        QCOMPARE(p1Of(req), (QJsonObject{{"userName", "12912345678"},
                                         {passwordKey, kPassword},
                                         {"code", kCode},
                                         {"refSource", TessalyWidget::getModel()}}));
        QCOMPARE(req.p2, QString("token"));
        QVERIFY(eventLogged(event, {{"PHONE_NUMBER", "12912345678"}}));

        // A refused submission lets the user try again at once.
        a.server.releaseHeld();
        QTRY_VERIFY(!a.screen->isRegister());
        a.st.settle();
        QCOMPARE(a.hudText(), QString("验证码错误或已过期"));
        QVERIFY(a.buttonsEnabled());
        a.st.advance(1.1);
        QCOMPARE(a.hudCount(), 0);
        a.commit();
        // Counts the second request only. Its reply does not matter here, so nothing waits for it.
        a.waitForRequests(op, 2);
        verifyNoSecrets(log, {kPassword, kCode});
    }

    void offlineSubmissionSendsNothing_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("op");
        QTest::newRow("registration") << int(Registration) << "MobileRegister";
        QTest::newRow("recovery") << int(Recovery) << "MobileForgetPassword";
    }
    // The flag is read when the user submits, so setting it after typing is enough to block the
    // request, and resetting it lets the same input go out without retyping.
    void offlineSubmissionSendsNothing()
    {
        QFETCH(int, road);
        QFETCH(QString, op);
        AccountScreen a{Road(road)};
        // This reply is meant for the second submission; the first must never get as far as the
        // server.
        a.server.scriptOp(op, FakeReply::failure("VERIFY_CODE_ERROR"));
        a.fill(kPhone, kPassword, kCode);
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, "0");
        a.commit();
        QCOMPARE(a.hudText(), QString("网络连接已断开"));
        QVERIFY(!a.screen->isRegister());
        // Still shown at 1.9 s and gone at 2.1 s, so this message stays about twice as long as the
        // toasts for bad input.
        a.st.advance(1.9);
        QCOMPARE(a.hudText(), QString("网络连接已断开"));
        a.st.advance(0.2);
        QCOMPARE(a.hudCount(), 0);
        a.settleReplies();
        QVERIFY(a.server.requests().isEmpty());

        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, "1");
        a.commit();
        a.waitForRequests(op, 1);
    }

    // Both replies are held and never released, so only the notification can end the waiting. It
    // must reset the submission, the code button and the spinners together.
    void networkLossFreesTheScreen()
    {
        AccountScreen a(Registration);
        FakeReply held = FakeReply::success();
        held.hold = true;
        a.server.scriptOp("MobileRegister", held);
        a.server.scriptOp("SendCode", held);
        a.fill(kPhone, kPassword, kCode);
        a.requestCode();
        // Goes through although the code request is still pending: the two actions do not block
        // each other.
        a.commit();
        QTRY_COMPARE(a.server.heldCount(), 2);
        QVERIFY(a.screen->isRegister());
        QVERIFY(!a.screen->btnVerity()->isEnabled());
        // The checks follow without a settle, so the screen has to react while the notification is
        // being posted.
        NotificationCenter::defaultCenter()->postNotification(AppDelegate::kNetworkConnectivityWasLostNotification);
        QVERIFY(!a.screen->isRegister());
        QVERIFY(a.buttonsEnabled());
        // Exactly one HUD: the message must replace the spinners and not stack on top of them.
        QCOMPARE(a.hudCount(), 1);
        QCOMPARE(a.hudText(), QString("网络连接已断开"));
        a.st.advance(2.1);
        QCOMPARE(a.hudCount(), 0);
    }

    // The code column holds the payload of the reply, not the code the user types. The last column
    // is the user id expected afterwards: registration stores 77 even if the token is unusable,
    // recovery leaves it at 0, and so does a payload that cannot be parsed.
    void unusableSuccessSignsNobodyIn_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("userId");
        const QString reg = "MobileRegister", find = "MobileForgetPassword";
        QTest::newRow("registration, empty token") << int(Registration) << reg << encoded(signInReply("")) << 77;
        QTest::newRow("registration, no token") << int(Registration) << reg << encoded(signInReply(QJsonValue::Undefined))
                                                << 77;
        QTest::newRow("registration, numeric token") << int(Registration) << reg << encoded(signInReply(4711)) << 77;
        // E4 B8 is the start of a three-byte UTF-8 character without its end, and the brace is
        // never closed, so neither decoding nor parsing gives an object.
        QTest::newRow("registration, garbage") << int(Registration) << reg << "%E4%B8{" << 0;
        QTest::newRow("recovery, empty token") << int(Recovery) << find << encoded(signInReply("")) << 0;
        QTest::newRow("recovery, null token") << int(Recovery) << find << encoded(signInReply(QJsonValue::Null)) << 0;
        QTest::newRow("recovery, garbage") << int(Recovery) << find << "not json" << 0;
    }
    // The server reports success here, so a screen that trusted the status alone would sign in
    // without a token. The expected result is an error message, usable buttons and no token.
    void unusableSuccessSignsNobodyIn()
    {
        QFETCH(int, road);
        QFETCH(QString, op);
        QFETCH(QString, code);
        QFETCH(int, userId);
        AccountScreen a{Road(road)};
        a.server.scriptOp(op, FakeReply::success(code));
        a.fill(kPhone, kPassword, kCode);
        a.commit();
        a.waitForRequests(op, 1);
        QTRY_VERIFY(!a.screen->isRegister());
        a.st.settle();
        QCOMPARE(a.hudCount(), 1);
        QCOMPARE(a.hudText(), QString("登录失败，请重试"));
        QVERIFY(a.buttonsEnabled());
        a.st.advance(1.1);
        QCOMPARE(a.hudCount(), 0);
        // Null is stricter than empty: a stored empty string must not pass as a missing token.
        QVERIFY(TYConfiguration::getToken().isNull());
        QCOMPARE(TYConfiguration::userId(), userId);
        QVERIFY(!a.nav->presentedViewController());
        a.settleReplies();
        // Synchronisation needs a token, so the sign-in must stop before it.
        QVERIFY(a.server.requestsFor("DataSync").isEmpty());
    }

    // Looks at sign-in in two stages. While DataSync is held, the token and profile are already
    // stored but the home screen must not be presented; it appears only after the positions have
    // arrived.
    void registrationSignsIn()
    {
        LogCapture log;
        AccountScreen a(Registration);
        a.server.scriptOp("MobileRegister", FakeReply::success(encoded(signInReply(kToken))));
        FakeReply sync = FakeReply::success(encoded(syncReply()));
        sync.hold = true;
        a.server.scriptOp("DataSync", sync);
        a.fill(kPhone, kPassword, kCode);
        a.commit();
        a.waitForRequests("MobileRegister", 1);
        // Only the DataSync reply is set to be held, so one held reply means registration is
        // finished and synchronisation has begun.
        QTRY_COMPARE(a.server.heldCount(), 1);
        a.st.settle();
        QCOMPARE(a.hudText(), QString("注册成功，即将进入Kestova"));
        QCOMPARE(a.hud()->mode(), int(ProgressHUD::Indeterminate));
        QVERIFY(!a.hud()->dimBackground());
        QCOMPARE(TYConfiguration::getToken(), kToken);
        QCOMPARE(a.screen->userToken(), kToken);
        QCOMPARE(TYConfiguration::userId(), 77);
        // The reply's displayName is null, so this value comes from userName.
        QCOMPARE(TYConfiguration::userNickName(), QString("新用户"));
        // The request must use the token just received, which means it has to be stored before
        // synchronisation starts.
        QCOMPARE(a.server.requestsFor("DataSync").first().p2, kToken);
        QVERIFY(!a.nav->presentedViewController());

        a.server.releaseHeld();
        QTRY_VERIFY(a.nav->presentedViewController());
        a.st.advance(1);
        QVERIFY(TYPositionService::positionWithPosId(902).has_value());
        RevealController* mine = a.screen->revealController();
        // The app, the sign-in screen and this screen have separate reveal controllers. The one
        // presented must be this screen's own.
        QVERIFY(mine && mine != a.app->revealController() && mine != a.login->revealController());
        QCOMPARE(a.nav->presentedViewController(), mine);
        // The home screen is presented over the navigation controller and does not replace it as
        // the root.
        QCOMPARE(a.app->window()->rootViewController(), a.nav);
        auto* content = qobject_cast<NavigationController*>(mine->contentViewController());
        QVERIFY(content->topViewController()->view()->isShownOnScreen());
        QVERIFY(!a.screen->view()->isShownOnScreen());
        verifyNoSecrets(log, {kPassword, kCode, kToken});
    }

    void recoverySignsInAndKeepsTheProfile()
    {
        LogCapture log;
        AccountScreen a(Recovery);
        // The reply carries 77 and another name. Starting from a different profile makes it
        // visible that recovery takes only the token from it.
        TYConfiguration::setUserId(31);
        TYConfiguration::setUserNickName("老用户");
        a.server.scriptOp("MobileForgetPassword", FakeReply::success(encoded(signInReply(kToken))));
        a.server.scriptOp("DataSync", FakeReply::success(encoded(syncReply())));
        a.fill(kPhone, kPassword, kCode);
        a.commit();
        a.waitForRequests("MobileForgetPassword", 1);
        QTRY_VERIFY(a.nav->presentedViewController());
        // Unlike the registration test, DataSync is not held, so this reads the text left in place
        // once the home screen is up.
        QCOMPARE(a.hudText(), QString("修改成功，即将进入Kestova"));
        QVERIFY(a.hud()->dimBackground());
        QCOMPARE(TYConfiguration::getToken(), kToken);
        QCOMPARE(TYConfiguration::userId(), 31);
        QCOMPARE(TYConfiguration::userNickName(), QString("老用户"));
        QCOMPARE(a.nav->presentedViewController(), a.screen->revealController());
        QVERIFY(TYPositionService::positionWithPosId(902).has_value());
        verifyNoSecrets(log, {kPassword, kCode, kToken});
    }

    // Signing in and synchronising fail separately: the payload %ZZ{ is neither a valid percent
    // escape nor JSON, yet the token from the registration before it stays stored. The user
    // remains on the screen with usable buttons.
    void syncFailureKeepsTheToken()
    {
        AccountScreen a(Registration);
        a.server.scriptOp("MobileRegister", FakeReply::success(encoded(signInReply(kToken))));
        a.server.scriptOp("DataSync", FakeReply::success("%ZZ{"));
        a.fill(kPhone, kPassword, kCode);
        a.commit();
        a.waitForRequests("DataSync", 1);
        QTRY_COMPARE(a.hudText(), QString("数据同步失败，请重试"));
        QVERIFY(a.buttonsEnabled());
        a.st.advance(1.1);
        QCOMPARE(a.hudCount(), 0);
        QCOMPARE(TYConfiguration::getToken(), kToken);
        QVERIFY(!a.nav->presentedViewController());
    }

    void userNotFound_data()
    {
        QTest::addColumn<int>("road");
        QTest::newRow("registration shows the text") << int(Registration);
        QTest::newRow("recovery offers registration") << int(Recovery);
    }
    // The same error code ends as a plain message on registration, while recovery turns it into an
    // offer to register with what was already typed.
    void userNotFound()
    {
        QFETCH(int, road);
        AccountScreen a{Road(road)};
        a.server.scriptOp(road == Registration ? "MobileRegister" : "MobileForgetPassword",
                          FakeReply::failure("USER_NOT_FOUND"));
        a.fill(kPhone, kPassword, kCode);
        a.commit();
        if (road == Registration) {
            a.waitForRequests("MobileRegister", 1);
            QTRY_COMPARE(a.hudText(), QString("用户不存在"));
            a.st.advance(1.1);
            QCOMPARE(a.hudCount(), 0);
            return;
        }
        auto* find = qobject_cast<TYFindPwdViewController*>(a.screen);
        a.waitForRequests("MobileForgetPassword", 1);
        // There is no alert until the reply is handled, so the pointer itself is what to wait for.
        QTRY_VERIFY(find->offerAlert());
        AlertView* alert = find->offerAlert();
        QCOMPARE(alert->title(), QString("提示"));
        QCOMPARE(alert->message(), QString("该手机号尚未注册，可以使用该手机号和当前密码注册，要现在注册吗？"));
        QCOMPARE(alert->numberOfButtons(), 2);
        QCOMPARE(alert->buttonTitleAtIndex(0), QString("取消"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QString("注册"));
        // The spinner must be gone once the alert is up, and the buttons free, or cancelling would
        // leave the screen blocked.
        QCOMPARE(a.hudCount(), 0);
        QVERIFY(!a.screen->isRegister());
        QVERIFY(a.buttonsEnabled());
        const QStringList problems = ScreenChecks::textsThatDoNotFit(alert);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        a.st.shot("recovery_offer_alert");

        // "取消" sends nothing, and the next submission goes out.
        QVERIFY(a.st.tap(alert->buttonAtIndex(0)));
        a.settleReplies();
        QVERIFY(a.server.requestsFor("MobileRegister").isEmpty());
        // Waits until the first alert is dropped; otherwise the same check after the next
        // submission could be satisfied by the old one.
        QTRY_VERIFY(!find->offerAlert());
        a.commit();
        a.waitForRequests("MobileForgetPassword", 2);
        QTRY_VERIFY(find->offerAlert());

        // "注册" registers with the new password and the code entered.
        a.server.scriptOp("MobileRegister", FakeReply::success(encoded(signInReply(kToken))));
        a.server.scriptOp("DataSync", FakeReply::success(encoded(syncReply())));
        // Fetches the alert again because the pointer taken earlier belongs to the cancelled one.
        QVERIFY(a.st.tap(find->offerAlert()->buttonAtIndex(1)));
        a.waitForRequests("MobileRegister", 1);
        // The password typed for recovery now goes out under pwd, the registration key, together
        // with the same phone and code.
        QCOMPARE(p1Of(a.server.requestsFor("MobileRegister").first()),
                 (QJsonObject{{"userName", kPhone}, {"pwd", kPassword}, {"code", kCode}, {"refSource", TessalyWidget::getModel()}}));
        QTRY_VERIFY(a.nav->presentedViewController());
        QCOMPARE(TYConfiguration::getToken(), kToken);
        QCOMPARE(TYConfiguration::userId(), 0); // the home screen asks for it later
    }
};

// Supplies main() for this class. The moc file is included below because a Q_OBJECT class defined
// in a .cpp file needs its generated code in the same translation unit.
TESSALY_TEST_MAIN(TestRegister)
#include "tst_register.moc"
