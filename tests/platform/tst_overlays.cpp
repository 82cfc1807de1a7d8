/*
 * Drives the overlays that sit on top of a screen, namely ProgressHUD, AlertView and ActionSheet,
 * through taps and a clock that the test moves itself. Each test builds its own Stage, puts an
 * overlay up, lets the screen settle or advance, and then reads frames, tap counts or the indexes
 * that a Chooser has recorded. The last two tests destroy a delegate, a receiver or a host view
 * while something still refers to it, and check that nothing reaches it afterwards.
 */
#include "TestEnv.h"

#include "ActionSheet.h"
#include "ActionSheetDelegate.h"
#include "AlertView.h"
#include "AlertViewDelegate.h"
#include "Button.h"
#include "Clock.h"
#include "FirstResponder.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "ScreenTest.h"
#include "TextField.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

namespace {
// Stands in for a screen that owns both kinds of dialog. The two overloads differ only in the type
// of their first parameter, so alert and sheet answers land in separate lists, in the order of the
// taps.
class Chooser : public QObject, public AlertViewDelegate, public ActionSheetDelegate
{
public:
    QList<int> alertIndexes;
    QList<int> sheetIndexes;
    void clickedButtonAtIndex(AlertView*, int index) override { alertIndexes << index; }
    void clickedButtonAtIndex(ActionSheet*, int index) override { sheetIndexes << index; }
};

// A shown view controller with one button that counts its taps. The button's action captures this,
// so a Stage has to stay where it was built, as a local of the test, for as long as taps can
// arrive.
struct Stage
{
    ScreenTest screen;
    ViewController* vc = new ViewController();
    Button* button = nullptr;
    int taps = 0;
    Stage()
    {
        screen.show(vc);
        button = new Button(QRectF(110, 300, 100, 44));
        button->setTitle(QStringLiteral("按钮"), Control::Normal);
        button->addTarget(vc, [this] { ++taps; }, Control::TouchUpInside);
        vc->view()->addSubview(button);
    }
};
// A text-only overlay on view, as the forms show their messages.
ProgressHUD* showText(View* view)
{
    // The hud is returned without a hide being scheduled, so it stays up until the caller acts.
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view, true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(QStringLiteral("目标价超出可记录的范围"));
    return hud;
}
} // namespace

class TestOverlays : public QObject
{
    Q_OBJECT
private slots:
    void textOverlayHidesAfterDelay();
    void hideTopmostAndAll();
    void overlayTakesTaps();
    void overlayChangesWhileShown();
    void longTextShowsWhole_data();
    void longTextShowsWhole();
    void overlayStaysAboveTheKeyboard_data();
    void overlayStaysAboveTheKeyboard();
    void alertButtonIndexes_data();
    void alertButtonIndexes();
    void actionSheetIndexes();
    void destroyedDelegateIsNotCalled();
    void destroyedReceivers();
};

void TestOverlays::textOverlayHidesAfterDelay()
{
    Stage s;
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(s.vc->view(), true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(QStringLiteral("请输入账号"));
    hud->setDimBackground(true);
    hud->hide(true, 1.0);
    // The hide is due at 1.0 s, so at 0.9 s the overlay must still be found. The further 0.5 s
    // ends at 1.4 s, which leaves 0.4 s for the animated departure.
    s.screen.advance(0.9);
    QCOMPARE(ProgressHUD::HUDForView(s.vc->view()), hud);
    s.screen.shot(QStringLiteral("overlay_text"));
    s.screen.advance(0.5);
    QVERIFY(ProgressHUD::allHUDsForView(s.vc->view()).isEmpty());
    // The overlay has to leave the view's subviews as well, not just turn invisible, or it would
    // go on lying over the button.
    QVERIFY(s.vc->view()->subviews().size() == 1); // only the button is left
}

void TestOverlays::hideTopmostAndAll()
{
    Stage s;
    View* v = s.vc->view();
    ProgressHUD* older = ProgressHUD::showHUDAddedTo(v, false);
    ProgressHUD* newer = ProgressHUD::showHUDAddedTo(v, false);
    // Hides one overlay, the one added last, and returns true because there was one. With older
    // and newer on the view, only older is left after the animation.
    QVERIFY(ProgressHUD::hideHUDForView(v, true));
    s.screen.advance(1);
    QCOMPARE(ProgressHUD::allHUDsForView(v), QList<ProgressHUD*>({older}));
    Q_UNUSED(newer);
    // Brings the view back to two overlays, older and this one, so that the count returned by
    // hideAllHUDsForView is 2.
    ProgressHUD::showHUDAddedTo(v, false);
    QCOMPARE(ProgressHUD::hideAllHUDsForView(v, false), 2);
    s.screen.settle();
    QVERIFY(ProgressHUD::allHUDsForView(v).isEmpty());
    // With no overlay left there is nothing to hide, and the call says so by returning false.
    QVERIFY(!ProgressHUD::hideHUDForView(v, false));
}

void TestOverlays::overlayTakesTaps()
{
    Stage s;
    QVERIFY(s.screen.tap(s.button));
    QCOMPARE(s.taps, 1);
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(s.vc->view(), false);
    // Aimed at a point of the window, since the overlay now lies over the button. The result of
    // the tap is ignored; what counts is that taps stays at 1, and that the same tap reaches the
    // button again, making 2, once the overlay is gone.
    s.screen.tap(s.button->convertToWindow(s.button->bounds().center()));
    QCOMPARE(s.taps, 1);
    hud->hide(false);
    s.screen.settle();
    s.screen.tap(s.button->convertToWindow(s.button->bounds().center()));
    QCOMPARE(s.taps, 2);
}

void TestOverlays::overlayChangesWhileShown()
{
    Stage s;
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(s.vc->view(), false);
    hud->setLabelText(QStringLiteral("正在登录"));
    s.screen.settle();
    // Size and picture are taken with the spinner and the short text, so that the checks below can
    // tell whether later changes to a visible overlay are laid out and drawn again.
    const QRectF spinnerBox = hud->boxFrame();
    const QImage before = s.screen.grab();
    hud->setLabelText(QStringLiteral("登录成功，即将进入Kestova"));
    hud->setMode(ProgressHUD::CustomView);
    hud->setCustomView(new ImageView(Images::named(QStringLiteral("37x-Checkmark.png"))));
    s.screen.settle();
    QCOMPARE(hud->label()->text(), QStringLiteral("登录成功，即将进入Kestova"));
    QVERIFY(hud->boxFrame().width() > spinnerBox.width());
    // The label must have grown with its text: its width may fall at most 1 short of what the new
    // text asks for without a size limit.
    QVERIFY(hud->label()->frame().width() >= hud->label()->sizeThatFits(QSizeF()).width() - 1);
    QVERIFY(s.screen.grab() != before);
    s.screen.shot(QStringLiteral("overlay_checkmark"));
}

// A message wider than the window wraps inside the box instead of being cut.
void TestOverlays::longTextShowsWhole_data()
{
    QTest::addColumn<bool>("spinner");
    QTest::newRow("text only") << false;
    QTest::newRow("under a spinner") << true;
}

void TestOverlays::longTextShowsWhole()
{
    QFETCH(bool, spinner);
    Stage s;
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(s.vc->view(), true);
    // Both modes are tried because a spinner shares the box with the label and takes room from it.
    hud->setMode(spinner ? ProgressHUD::Indeterminate : ProgressHUD::Text);
    const QString text = QStringLiteral("无法确认上次提交的交易是否已保存，请稍后再试");
    hud->setLabelText(text);
    s.screen.settle();
    Label* label = hud->label();
    const QFontMetricsF metrics(label->font());
    // Too wide for one line in the window.
    QVERIFY(metrics.horizontalAdvance(text) > s.vc->view()->bounds().width() - 40);
    // The displayed text has to be the full string, which an elided ending would not be.
    QCOMPARE(label->displayedText(), text);
    // Works out how high the text is when wrapped at the label's own width and font. The height of
    // 100000 sets no practical limit, and wrapping anywhere is allowed because the text has no
    // spaces to break at.
    const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, label->frame().width(), 100000),
                                                Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    QVERIFY2(label->frame().height() >= wrapped.height() - 0.5,
             qPrintable(QStringLiteral("label %1 high, the text needs %2").arg(label->frame().height()).arg(wrapped.height())));
    // The two checks nest: the label lies within the box and the box within the view, so no part
    // of the text is outside the screen.
    QVERIFY(hud->boxFrame().contains(label->frame()));
    QVERIFY(s.vc->view()->bounds().contains(hud->boxFrame()));
    s.screen.advance(0.5);
    s.screen.shot(spinner ? QStringLiteral("overlay_long_text_spinner") : QStringLiteral("overlay_long_text"));
}

void TestOverlays::overlayStaysAboveTheKeyboard_data()
{
    QTest::addColumn<bool>("keyboardFirst");
    QTest::newRow("shown with the keyboard up") << true;
    QTest::newRow("shown before the keyboard rises") << false;
}

// A message under the keyboard goes unread: the box sits in the middle of
// what the keyboard leaves of the view, and back in the middle once it goes.
void TestOverlays::overlayStaysAboveTheKeyboard()
{
    QFETCH(bool, keyboardFirst);
    Stage s;
    View* v = s.vc->view();
    auto* field = new TextField(QRectF(20, 100, 200, 30));
    v->addSubview(field);
    // A null target view means window coordinates. The box, the view and the keyboard's top are
    // all compared there, since frames taken in different views could not be.
    const auto boxInWindow = [v](ProgressHUD* hud) { return hud->convertRectToView(hud->boxFrame(), nullptr); };
    const QRectF viewInWindow = v->convertRectToView(v->bounds(), nullptr);
    if (keyboardFirst)
        QVERIFY(field->becomeFirstResponder());
    ProgressHUD* hud = showText(v);
    // Only in this order can the resting place be checked before the keyboard comes up: the box
    // starts in the middle of the whole view and has to move while shown. In the other order it
    // has to be placed right from the start.
    if (!keyboardFirst) {
        s.screen.settle();
        QCOMPARE(boxInWindow(hud).center().y(), viewInWindow.center().y());
        QVERIFY(field->becomeFirstResponder());
    }
    // Gives the keyboard and the box time to finish moving before their frames are read.
    s.screen.advance(0.5);
    QVERIFY(FirstResponder::isKeyboardVisible());
    const double keyboardTop = FirstResponder::keyboardShownFrame().top();
    const QRectF box = boxInWindow(hud);
    QVERIFY2(box.bottom() <= keyboardTop, qPrintable(QString("box %1 to %2, keyboard from %3").arg(box.top()).arg(box.bottom()).arg(keyboardTop)));
    // The free strip runs from the view's top to the keyboard's top, and the box is centred in it.
    // With a view starting at 0 and a keyboard starting at 300, the centre would be at 150.
    QCOMPARE(box.center().y(), (viewInWindow.top() + keyboardTop) / 2);
    const QRectF label = hud->label()->convertRectToView(hud->label()->bounds(), nullptr);
    QVERIFY(box.contains(label));
    s.screen.shot(QStringLiteral("overlay_above_keyboard"));
    QVERIFY(field->resignFirstResponder());
    s.screen.advance(0.5);
    // Once the keyboard is gone the box has to return to the middle by itself; nothing is set on
    // the hud in between.
    QCOMPARE(boxInWindow(hud).center().y(), viewInWindow.center().y());
}

void TestOverlays::alertButtonIndexes_data()
{
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<int>("tapped");
    QTest::addColumn<int>("expected");
    QTest::newRow("cancel") << "取消" << QStringList{"确定"} << 0 << 0;
    QTest::newRow("second button") << "取消" << QStringList{"确定"} << 1 << 1;
    // Cancel takes index 0 and the others follow in the order given, so 一 is 1 and 二 is 2.
    QTest::newRow("third of three") << "取消" << QStringList{"一", "二"} << 2 << 2;
    QTest::newRow("no cancel") << "" << QStringList{"好的"} << 0 << 0;
}

void TestOverlays::alertButtonIndexes()
{
    QFETCH(QString, cancel);
    QFETCH(QStringList, others);
    QFETCH(int, tapped);
    QFETCH(int, expected);
    Stage s;
    Chooser chooser;
    auto* alert = new AlertView(QStringLiteral("警告"), QStringLiteral("添加现金流纪录失败！"), &chooser, cancel, others);
    alert->show();
    s.screen.settle();
    // The row's tag goes into the name so that each row keeps a picture of its own: "third of
    // three" becomes alert_third_of_three.
    s.screen.shot(QStringLiteral("alert_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(chooser.alertIndexes.isEmpty()); // nothing blocks, nothing is chosen yet
    QVERIFY(s.screen.tap(alert->buttonAtIndex(tapped)));
    QCOMPARE(chooser.alertIndexes, QList<int>({expected}));
    // One tap both reports the index and takes the alert off the window; no separate dismissal is
    // needed.
    QVERIFY(s.screen.window()->overlayLayers().isEmpty());
}

void TestOverlays::actionSheetIndexes()
{
    Stage s;
    Chooser chooser;
    auto* sheet = new ActionSheet(QString(), &chooser, QStringLiteral("取消"), QString(), {QStringLiteral("重新发送")});
    // One other button and cancel make 2. In a sheet cancel comes after the others, here at 1,
    // while an alert has it at 0, so code that handles both must not assume a fixed cancel index.
    QCOMPARE(sheet->numberOfButtons(), 2);
    QCOMPARE(sheet->cancelButtonIndex(), 1);
    sheet->showInView(s.vc->view());
    s.screen.settle();
    s.screen.shot(QStringLiteral("action_sheet"));
    QVERIFY(s.screen.tap(sheet->buttonAtIndex(0)));
    QCOMPARE(chooser.sheetIndexes, QList<int>({0}));

    auto* again = new ActionSheet(QString(), &chooser, QStringLiteral("取消"), QString(), {QStringLiteral("重新发送")});
    again->showInView(s.vc->view());
    s.screen.settle();
    QVERIFY(s.screen.tap(again->buttonAtIndex(again->cancelButtonIndex())));
    // The same Chooser served both sheets, so the list holds the 0 of the first tap followed by
    // the cancel index 1 of the second.
    QCOMPARE(chooser.sheetIndexes, QList<int>({0, 1}));
}

void TestOverlays::destroyedDelegateIsNotCalled()
{
    Stage s;
    auto* chooser = new Chooser();
    auto* alert = new AlertView(QStringLiteral("标题"), QString(), chooser, QStringLiteral("取消"), {QStringLiteral("确定")});
    alert->show();
    auto* sheet = new ActionSheet(QString(), chooser, QStringLiteral("取消"), QString(), {QStringLiteral("重新发送")});
    sheet->showInView(s.vc->view());
    s.screen.settle();
    // Deleted while both dialogs are on screen and still set to report to it. They are then tapped
    // in reverse order of showing, the sheet before the alert, and each must still close normally.
    delete chooser;
    QVERIFY(s.screen.tap(sheet->buttonAtIndex(0))); // must not crash nor call the dead delegate
    QVERIFY(s.screen.tap(alert->buttonAtIndex(1)));
    QVERIFY(s.screen.window()->overlayLayers().isEmpty());
}

void TestOverlays::destroyedReceivers()
{
    Stage s;
    int delayed = 0, notified = 0;
    auto* receiver = new QObject();
    Clock::callAfter(2.0, receiver, [&] { ++delayed; });
    NotificationCenter::defaultCenter()->addObserver(receiver, QStringLiteral("TYNetworkConnectivityWasLostNotification"),
                                                     nullptr, [&](const Notification&) { ++notified; });
    // Posted once while the receiver lives, which proves that the observer was registered. Without
    // this, a count that stays put after the delete would show nothing.
    NotificationCenter::defaultCenter()->postNotification(QStringLiteral("TYNetworkConnectivityWasLostNotification"));
    QCOMPARE(notified, 1);
    delete receiver;
    NotificationCenter::defaultCenter()->postNotification(QStringLiteral("TYNetworkConnectivityWasLostNotification"));
    // Three seconds take the clock past the 2.0 s of callAfter, so the call would have run by now
    // if it had outlived its receiver.
    s.screen.advance(3);
    QCOMPARE(notified, 1);
    QCOMPARE(delayed, 0);

    // A hide after a delay of an overlay whose view is gone does nothing.
    auto* host = new View(QRectF(0, 0, 100, 100));
    s.vc->view()->addSubview(host);
    // The hide is due at 1.0 s, the host is deleted at once, and the clock then moves 2 s past
    // that. There is no comparison at the end; the test holds if the process gets through.
    ProgressHUD::showHUDAddedTo(host, false)->hide(true, 1.0);
    delete host;
    s.screen.advance(2);
}

TESSALY_TEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
