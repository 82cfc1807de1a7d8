/*
 * Checks the screen on which the fund at the start of the year is typed and saved. Fund shows a
 * plain screen and pushes the setting screen over it; a test then types through ScreenTest, saves
 * through the bar button and reads the result from the stored setting, the log, the analytics
 * event and the message on screen. A stored value has to be set before Fund is built, because the
 * field is filled when the screen is shown. Popping and pushing again creates a new controller, so
 * a text that reappears must come from the settings.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "FirstResponder.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ProgressHUD.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "TYConfiguration.h"
#include "TYInitialFundSettingController.h"
#include "TestDatabase.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "Window.h"

namespace {
// Searches from the newest record backwards. Without a match it returns an empty record, whose
// missing attribute then fails the caller's type check.
Analytics::Record lastEvent(const QString& name)
{
    const QList<Analytics::Record> records = Analytics::records();
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->kind == "event" && it->name == name)
            return *it;
    return {};
}

bool recorded(const QString& kind, const QString& name)
{
    const QList<Analytics::Record> records = Analytics::records();
    return std::any_of(records.begin(), records.end(),
                       [&](const Analytics::Record& r) { return r.kind == kind && r.name == name; });
}

// The screen pushed over another, as a settings screen would push it.
struct Fund
{
    ScreenTest st;
    // Gives the setting screen something to return to; without it pop() would have no screen to
    // uncover.
    ViewController* below = new ViewController();
    NavigationController* nav = new NavigationController(below);
    TYInitialFundSettingController* screen = nullptr;

    Fund()
    {
        st.show(nav);
        push();
    }
    // Makes a new controller on each call and points screen at it, so a pointer to the earlier
    // screen must not be kept across pop() and push().
    void push()
    {
        screen = new TYInitialFundSettingController();
        nav->pushViewController(screen, false);
        st.settle();
    }
    void pop()
    {
        nav->popViewController(false);
        st.settle();
    }
    Button* saveButton() const
    {
        return qobject_cast<Button*>(screen->navigationItem()->rightBarButtonItem()->customView());
    }
    // Sends the button's action directly, without a touch, so the test does not depend on where
    // the button lies.
    void save()
    {
        saveButton()->sendActionsForControlEvents(Control::TouchUpInside);
        st.settle();
    }
};
} // namespace

class TestInitialFund : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Each test and each data row starts without stored settings; layout needs that for its
        // empty field.
        TestEnv::freshHome();
        Analytics::clearRecords();
    }

    void layout()
    {
        Fund f;
        QCOMPARE(f.screen->title(), QString("年初资金"));
        QVERIFY(f.screen->navigationItem()->leftBarButtonItem());
        const Image save = Images::named("icon_save_nav.png");
        // A missing image would have an empty size, and the size comparison below could then hold
        // without proving anything.
        QVERIFY(!save.isNull());
        QCOMPARE(f.saveButton()->frame().size(), save.size());
        QCOMPARE(f.screen->labelSummary()->frame(), QRectF(0, 60, 320, 30));
        QCOMPARE(f.screen->labelSummary()->text(), QString("请设置年初资金，以便计算本年收益率:"));
        const QSizeF box = Images::named("inputbox_black2.png").size();
        QVERIFY(!box.isEmpty());
        // Centred for the box's own width: the space left over from 320 is split in half.
        QCOMPARE(f.screen->fieldFoud()->frame(), QRectF(QPointF((320 - box.width()) / 2, 128), box));
        QCOMPARE(f.screen->fieldFoud()->keyboardType(), TextField::KeyboardDecimalPad);
        // Nothing stored yet: an empty field with the keyboard.
        QCOMPARE(f.screen->fieldFoud()->text(), QString());
        QVERIFY(f.screen->fieldFoud()->isFirstResponder());
        // What is typed shows whole above the keyboard, white on the box.
        f.st.type("100000");
        f.st.advance(0.5);
        QVERIFY(FirstResponder::isKeyboardVisible());
        QString why;
        QVERIFY2(ScreenChecks::showsWhole(f.screen->fieldFoud(), nullptr, &why), qPrintable(why));
        const double contrast = ScreenChecks::typedTextContrast(f.st.grab(), f.screen->fieldFoud());
        QVERIFY2(contrast >= 4.5, qPrintable(QString("reads at %1:1").arg(contrast)));
        f.st.shot("initial_fund_typed_keyboard");
        QVERIFY(recorded("beginPage", "年初资金设置界面"));
        f.pop();
        QVERIFY(recorded("endPage", "年初资金设置界面"));
    }

    // Columns: the text stored beforehand, what is typed, the text expected in the field and in
    // the settings, and the number the event carries. Text that is no number is reported as 0.
    void save_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("eventValue");
        // The keypad gives digits and one point; text that is no number can
        // only have been stored before, and saves again as it stands.
        QTest::newRow("100000") << "999" << "100000" << "100000" << 100000.0;
        QTest::newRow("with cents") << "999" << "25000.5" << "25000.5" << 25000.5;
        // "" arrives as an empty string that is not null, while QString() in the next row is null.
        // save() tells the two apart: empty clears the field, null leaves it as it was filled.
        QTest::newRow("empty") << "999" << "" << "" << 0.0;
        QTest::newRow("stored abc") << "abc" << QString() << "abc" << 0.0;
    }
    void save()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(double, eventValue);
        TYConfiguration::setInitialFund(before);
        Fund f;
        QCOMPARE(f.screen->fieldFoud()->text(), before);
        if (!typed.isNull()) {
            // Cleared first, because the typed digits would otherwise be added to the stored 999.
            f.screen->fieldFoud()->setText(QString());
            f.st.type(typed);
        }
        QCOMPARE(f.screen->fieldFoud()->text(), text);
        LogCapture log;
        f.save();
        QVERIFY(log.contains(QStringLiteral("text=%1").arg(text)));
        QCOMPARE(TYConfiguration::getInitialFund().toString(), text);
        // Tells a stored empty text from nothing stored at all; toString() gives an empty string
        // for both.
        QVERIFY(TYConfiguration::getInitialFund().isValid());
        QVERIFY(!FirstResponder::isKeyboardVisible());
        const QVariant attribute = lastEvent("saveInitialFund").attributes.value("initial fund value");
        // The event has to carry a real number, not the text, even where the text is empty or abc.
        QCOMPARE(attribute.metaType().id(), QMetaType::Double);
        QCOMPARE(attribute.toDouble(), eventValue);
        // "保存成功" with the check mark for one second; the screen stays.
        ProgressHUD* hud = ProgressHUD::HUDForView(f.screen->view());
        QVERIFY(hud);
        QCOMPARE(hud->mode(), int(ProgressHUD::CustomView));
        QCOMPARE(hud->labelText(), QString("保存成功"));
        auto* check = qobject_cast<ImageView*>(hud->customView());
        QVERIFY(check && !check->image().isNull());
        QCOMPARE(check->image().name(), QString("37x-Checkmark.png"));
        // Still up after 0.9 seconds and past its time after 1.1. The further second lets it fade
        // out before the list of messages has to be empty.
        f.st.advance(0.9);
        QVERIFY(!hud->isHiding());
        f.st.advance(0.2);
        f.st.advance(1);
        QVERIFY(ProgressHUD::allHUDsForView(f.screen->view()).isEmpty());
        QCOMPARE(f.nav->topViewController(), f.screen);
        // The stored text survives a restart of the settings and shows the next time.
        UserDefaults::synchronize();
        f.pop();
        f.push();
        QCOMPARE(f.screen->fieldFoud()->text(), text);
        QVERIFY(f.screen->fieldFoud()->isFirstResponder());
    }

    void tapOutsideEndsEditing()
    {
        Fund f;
        QVERIFY(f.screen->fieldFoud()->isFirstResponder());
        LogCapture log;
        f.st.tap(QPointF(160, 250)); // below the field, above the keyboard
        QVERIFY(!f.screen->fieldFoud()->isFirstResponder());
        QVERIFY(!FirstResponder::isKeyboardVisible());
        QVERIFY(log.contains("单指单击"));
        // A tap on the field itself gives it the keyboard back.
        QVERIFY(f.st.tap(f.screen->fieldFoud()));
        QVERIFY(f.screen->fieldFoud()->isFirstResponder());
    }

    void looks()
    {
        Fund f;
        f.st.type("100000");
        f.save();
        // The saved message lasts one second, so after 0.3 it is checked with the other labels and
        // appears in the picture.
        f.st.advance(0.3);
        for (Label* label : f.nav->view()->findChildren<Label*>()) {
            if (!label->isShownOnScreen() || label->text().isEmpty())
                continue;
            const QFontMetricsF fm(label->displayedFont());
            // Half a point is allowed for rounding in the text measurement.
            QVERIFY2(fm.horizontalAdvance(label->text()) <= label->bounds().width() + 0.5, qPrintable(label->text()));
        }
        f.st.shot("initial_fund_saved");
    }
};

TESSALY_TEST_MAIN(TestInitialFund)
#include "tst_initial_fund.moc"
