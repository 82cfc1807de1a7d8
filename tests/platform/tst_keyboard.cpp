/*
 * Taps the on-screen keyboard's keys and checks what reaches a text field, a placeholder text view
 * and a growing input. A test builds a Rig, which shows a FormScreen in a ScreenTest window;
 * edit() gives an input the keyboard and lets it rise, then key() and keys() tap keys by name.
 * Small delegate classes log what the inputs ask on the way. The first responder is held outside
 * the Rig and reached through static functions, so cleanup() resigns it after each test.
 */
#include "TestEnv.h"

#include "Color.h"
#include "FirstResponder.h"
#include "GrowingTextInput.h"
#include "GrowingTextInputDelegate.h"
#include "Images.h"
#include "Keyboard.h"
#include "Label.h"
#include "PlaceholderTextView.h"
#include "ScreenTest.h"
#include "TextField.h"
#include "TextFieldDelegate.h"
#include "ViewController.h"
#include "Window.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <functional>

namespace {
// What a field's delegate is asked and what it answers.
class FieldLog : public QObject, public TextFieldDelegate
{
public:
    QStringList calls;
    int returns = 0;
    // When empty, every change is allowed; otherwise its answer becomes the delegate's, after the
    // call has been logged.
    std::function<bool(const QString&)> decide;
    bool shouldChangeCharactersInRange(TextField*, int location, int length, const QString& r) override
    {
        // Deleting the second character logs "1,1," with nothing after the last comma. The typed
        // text goes in last, so a percent sign in it is not taken for a place marker.
        calls << QStringLiteral("%1,%2,%3").arg(location).arg(length).arg(r);
        return decide ? decide(r) : true;
    }
    bool textFieldShouldReturn(TextField*) override
    {
        ++returns;
        return true;
    }
};

// Answers false to each return, so the input must not add a line break of its own; the text is
// expected to stay "ok".
class SendLog : public QObject, public GrowingTextInputDelegate
{
public:
    int returns = 0;
    bool textInputShouldReturn(GrowingTextInput*) override
    {
        ++returns;
        return false;
    }
};

// A dark entry form as the app's forms are: titled rows with input boxes.
class FormScreen : public ViewController
{
public:
    // The inputs are null until viewDidLoad() has run, so tests use them only after Rig has shown
    // the screen.
    TextField* amount = nullptr;
    TextField* price = nullptr;
    TextField* name = nullptr;
    PlaceholderTextView* remark = nullptr;
    GrowingTextInput* message = nullptr;

    void viewDidLoad() override
    {
        view()->setBackgroundColor(QColor(45, 45, 47));
        // The three fields ask for three different pads, which lets a move from one to the next
        // show a change of pad.
        amount = row(QStringLiteral("发生金额"), 30, TextField::KeyboardNumberPad, QStringLiteral("输入股数"));
        price = row(QStringLiteral("价格"), 74, TextField::KeyboardDecimalPad, QStringLiteral("输入价格"));
        name = row(QStringLiteral("名称"), 118, TextField::KeyboardDefault, QStringLiteral("输入名称"));
        name->setReturnKeyType(TextField::ReturnDone);
        // No return key type is set here, so the key keeps its line break title, unlike the name
        // field and the message input.
        remark = new PlaceholderTextView(QRectF(10, 162, 300, 44), view());
        remark->setPlaceholder(QStringLiteral("请输入，比如：开户资金"));
        message = new GrowingTextInput(QRectF(10, 214, 300, 30), view());
        message->setReturnKeyType(GrowingTextInput::ReturnSend);
    }
    // Puts a title at the left and a field at x 170, 140 wide, so its right edge falls at 310,
    // level with the 300 wide boxes that start at 10.
    TextField* row(const QString& title, double y, TextField::KeyboardType type, const QString& hint)
    {
        auto* label = new Label(QRectF(10, y, 120, 29), view());
        label->setText(title);
        label->setFont(Label::systemFont(19));
        label->setTextColor(QColor(151, 149, 149));
        auto* field = new TextField(QRectF(170, y, 140, 29), view());
        field->setBackground(Images::named(QStringLiteral("inputbox.png")).resizableImageWithCapInsets({1, 10, 1, 10}));
        field->setFont(Label::systemFont(20));
        field->setTextColor(QColor(239, 239, 239));
        field->setTextAlignment(Qt::AlignRight);
        field->setKeyboardType(type);
        field->setPlaceholder(hint);
        return field;
    }
};

struct Rig
{
    ScreenTest st;
    FormScreen* screen = new FormScreen;
    Rig()
    {
        st.show(screen);
        // By default a failed QVERIFY records the failure and returns from this function only, so
        // the test body goes on. It also needs a function without a return value, which is why
        // key() reports through a bool instead.
        QVERIFY(keyboard());
    }
    Keyboard* keyboard() const { return st.window()->keyboard(); }
    // Takes the keyboard by a tap, as a user would, and lets it finish rising.
    void edit(View* input)
    {
        QVERIFY(st.tap(input));
        st.advance(FirstResponder::kAnimationDuration + 0.05);
    }
    // A finger on the key; false when the pad shown has no such key.
    bool key(const QString& name)
    {
        const QRectF r = keyboard()->keyFrame(name);
        if (r.isEmpty())
            return false;
        st.tap(keyboard()->convertToWindow(r.center()));
        return true;
    }
    void keys(const QStringList& names)
    {
        // Each name is looked up only when its turn comes, since an earlier key can change the
        // pad: "H" exists only after "shift", and "i" again only once "H" is typed.
        for (const QString& n : names)
            QVERIFY2(key(n), qPrintable(n));
    }
};
} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test and each data row. A first responder left over would have the next test
    // start with the keyboard up, and slidesWithTheNotices() expects it hidden at first.
    void cleanup()
    {
        if (View* v = FirstResponder::current())
            FirstResponder::resign(v);
    }

    void slidesWithTheNotices()
    {
        Rig r;
        Keyboard* kb = r.keyboard();
        QVERIFY(kb->isHidden());
        // A finger on the field, without moving clock time afterwards.
        const QPoint at = r.screen->amount->convertToWindow(QPointF(60, 14)).toPoint();
        QTest::mousePress(r.st.window(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(r.st.window(), Qt::LeftButton, Qt::NoModifier, at);
        r.st.settle();
        QVERIFY(FirstResponder::isKeyboardVisible());
        QVERIFY(!kb->isHidden());
        // frame() already gives the place the keyboard is heading for, while geometry() gives
        // where it is now: 480 at the start and 264 at the end, a slide of 216.
        QCOMPARE(kb->frame(), FirstResponder::keyboardShownFrame());
        QCOMPARE(kb->geometry().top(), 480);
        r.st.advance(FirstResponder::kAnimationDuration / 2);
        // On its way up, in the band the notices name.
        QVERIFY(kb->geometry().top() > 264 && kb->geometry().top() < 480);
        // With the half before, one and a half durations have passed, so the slide is over
        // whatever the rounding.
        r.st.advance(FirstResponder::kAnimationDuration);
        QCOMPARE(kb->geometry().top(), 264);
        // The point at y 300 is inside the band only while the keyboard's top is at 264; the same
        // point must miss the keyboard once it is down.
        QCOMPARE(r.st.window()->hitTest(QPointF(160, 300)), kb);
        // Moving to another field keeps it up and changes the pad.
        QCOMPARE(kb->pad(), Keyboard::NumberPad);
        QVERIFY(r.st.tap(r.screen->price));
        QCOMPARE(kb->pad(), Keyboard::DecimalPad);
        QVERIFY(r.st.tap(r.screen->name));
        QCOMPARE(kb->pad(), Keyboard::Letters);
        QCOMPARE(kb->geometry().top(), 264);
        QVERIFY(r.screen->name->resignFirstResponder());
        r.st.advance(FirstResponder::kAnimationDuration + 0.05);
        QVERIFY(kb->isHidden());
        QVERIFY(r.st.window()->hitTest(QPointF(160, 300)) != kb);
    }

    void pads_data()
    {
        // The "missing" keys are looked for before any key is tapped, so they describe the pad as
        // it first comes up.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("missing");
        // 5, 0, 0, 9 make 5009, delete leaves 500, and the last 1 gives 5001.
        QTest::newRow("number pad") << "amount" << QStringList{"5", "0", "0", "9", "delete", "1"} << "5001"
                                    << QStringList{".", "a", "space", "return"};
        QTest::newRow("decimal pad") << "price" << QStringList{"1", "2", ".", "5", "0", "delete"} << "12.5"
                                     << QStringList{"a", "space"};
        // "A" counts as missing because the letters start unshifted. The taps build "Hi ", then
        // "Hi 1@" on the symbols pad, which stays up between the two characters, then an "a" that
        // delete takes away before "b".
        QTest::newRow("default keyboard") << "name"
                                          << QStringList{"shift", "H", "i", "space", "symbols", "1", "@",
                                                         "letters", "a", "delete", "b"}
                                          << "Hi 1@b" << QStringList{"A"};
    }
    void pads()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, keys);
        QFETCH(QString, expected);
        QFETCH(QStringList, missing);
        Rig r;
        TextField* f = field == "amount" ? r.screen->amount : field == "price" ? r.screen->price : r.screen->name;
        FieldLog log;
        f->setDelegate(&log);
        int changed = 0;
        f->addTarget(r.screen, [&] { ++changed; }, TextField::EditingChanged);
        r.edit(f);
        for (const QString& m : missing)
            QVERIFY2(r.keyboard()->keyFrame(m).isEmpty(), qPrintable(m));
        r.keys(keys);
        QCOMPARE(f->text(), expected);
        // The field and its inner editor each report a text, and the two must agree after taps as
        // well.
        QCOMPARE(f->editor()->text(), expected);
        // Every key that edits asked the delegate and announced one change.
        QCOMPARE(changed, log.calls.size());
        QVERIFY(f->isFirstResponder());
        r.st.shot(QStringLiteral("keyboard_") + QString(QTest::currentDataTag()).replace(' ', '_'));
        // Typed keys undo as typed keys do.
        QVERIFY(f->canUndo());
        // How many steps the taps make is left open here; only the end, an empty field, is fixed.
        while (f->canUndo())
            f->undo();
        QCOMPARE(f->text(), QString());
    }

    void keysTakeTheDelegatesPath()
    {
        Rig r;
        TextField* f = r.screen->amount;
        FieldLog log;
        log.decide = [](const QString& s) { return s != QLatin1String("7"); };
        f->setDelegate(&log);
        int changed = 0;
        f->addTarget(r.screen, [&] { ++changed; }, TextField::EditingChanged);
        r.edit(f);
        r.keys({"1", "7", "2", "delete"});
        // The refused 7 leaves the text as it was, so 2 is asked for at location 1 again. Delete
        // then asks to replace the one character there with nothing.
        QCOMPARE(log.calls, (QStringList{"0,0,1", "1,0,7", "1,0,2", "1,1,"}));
        QCOMPARE(f->text(), QString("1"));
        // Four questions but three changes: a refused key announces nothing.
        QCOMPARE(changed, 3);
        // The first undo brings back the deleted 2. The second takes away 1 and 2 together, so
        // typed characters form one step even with a refused key between them.
        f->undo();
        QCOMPARE(f->text(), QString("12"));
        f->undo();
        QCOMPARE(f->text(), QString());
    }

    void shiftTypesOneCapital()
    {
        Rig r;
        r.edit(r.screen->name);
        Keyboard* kb = r.keyboard();
        QVERIFY(r.key("shift"));
        QVERIFY(kb->isShifted());
        // While shifted, the letter keys go by their capital names, so "a" has no frame.
        QVERIFY(kb->keyFrame("a").isEmpty());
        // Finding "b" already needs the shift to have dropped after "A"; otherwise keys() fails on
        // that name.
        r.keys({"A", "b"});
        QVERIFY(!kb->isShifted());
        QCOMPARE(r.screen->name->text(), QString("Ab"));
        // A new input starts on the letters, unshifted.
        r.keys({"symbols"});
        QCOMPARE(kb->pad(), Keyboard::Symbols);
        QVERIFY(r.st.tap(r.screen->remark));
        QCOMPARE(kb->pad(), Keyboard::Letters);
    }

    void returnDoesWhatTheReturnKeyDoes()
    {
        Rig r;
        // A field: its delegate is asked, then editing ends on exit.
        FieldLog log;
        r.screen->name->setDelegate(&log);
        int exits = 0;
        r.screen->name->addTarget(r.screen, [&] { ++exits; }, TextField::EditingDidEndOnExit);
        r.edit(r.screen->name);
        QCOMPARE(r.keyboard()->returnTitle(), QString("完成"));
        QVERIFY(r.key("return"));
        QCOMPARE(log.returns, 1);
        QCOMPARE(exits, 1);
        // The return key must leave no character behind in a single-line field.
        QCOMPARE(r.screen->name->text(), QString());
        // A text view: a line break.
        r.edit(r.screen->remark);
        QCOMPARE(r.keyboard()->returnTitle(), QString("换行"));
        r.keys({"a", "return", "b"});
        QCOMPARE(r.screen->remark->text(), QString("a\nb"));
        // A growing input that sends: its delegate takes the return.
        SendLog send;
        r.screen->message->setDelegate(&send);
        QVERIFY(r.st.tap(r.screen->message));
        QCOMPARE(r.keyboard()->returnTitle(), QString("发送"));
        r.keys({"o", "k", "return"});
        QCOMPARE(send.returns, 1);
        QCOMPARE(r.screen->message->text(), QString("ok"));
    }

    void physicalKeysAndInputMethodsStillType()
    {
        Rig r;
        r.edit(r.screen->name);
        QVERIFY(!r.keyboard()->isHidden());
        r.keys({"a"});
        // These go to the focused widget by Qt's own delivery, past the on-screen keyboard, so
        // they arrive only if tapping a key left the focus in the field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bc"));
        // Composing text is shown but is not yet part of the field's text. The commit event that
        // follows has no composing text, so "zhong" vanishes and only its commit string stays.
        QInputMethodEvent compose(QStringLiteral("zhong"), {});
        QApplication::sendEvent(QApplication::focusWidget(), &compose);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("中"));
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
        r.keys({"d"});
        QCOMPARE(r.screen->name->text(), QString("abc中d"));
        QCOMPARE(QApplication::focusWidget(), r.screen->name->editor());
    }

    void everyKeyLiesInsideTheBand()
    {
        // Every key lies inside the band and none overlaps another.
        Rig r;
        for (TextField* f : {r.screen->amount, r.screen->price, r.screen->name}) {
            r.edit(f);
            // Starts at zero because keyFrame() answers in the keyboard's own coordinates, not the
            // window's.
            const QRectF band(QPointF(0, 0), r.keyboard()->frame().size());
            const QStringList names = r.keyboard()->keyNames();
            // Without a lower bound an empty list of names would pass the loops below with nothing
            // checked.
            QVERIFY(names.size() >= 11);
            for (int i = 0; i < names.size(); ++i) {
                const QRectF a = r.keyboard()->keyFrame(names[i]);
                QVERIFY2(band.contains(a), qPrintable(names[i]));
                // Starting at i + 1 takes each pair once and never a key with itself. Keys that
                // only share an edge do not count as overlapping.
                for (int j = i + 1; j < names.size(); ++j)
                    QVERIFY2(!a.intersects(r.keyboard()->keyFrame(names[j])), qPrintable(names[i] + names[j]));
            }
        }
        r.edit(r.screen->name);
        r.keys({"symbols"});
        QVERIFY(r.keyboard()->keyFrame("shift").isEmpty());
        r.st.shot(QStringLiteral("keyboard_symbols"));
    }
};

TESSALY_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
