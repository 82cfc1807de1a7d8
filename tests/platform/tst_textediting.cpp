/*
 * Edits a text field, a text view and a growing input the way a user does, by keys, mouse,
 * clipboard, menu and input method, and checks that text, selection, clipboard and notifications
 * agree. Most tests show an EditScreen in a ScreenTest, attach a recording delegate, tap a widget
 * and then play a key script. The tap has to come first, because keys and input-method events go
 * to whichever widget has the keyboard focus. The delegates record each proposed change as
 * "location,length,replacement" with the text before it, so a test can replay a change and compare
 * the result with what the widget reported. Clipboard, edit menu and first responder outlive a
 * single test and are reset around each one.
 */
#include "TestEnv.h"

#include "EditMenu.h"
#include "FirstResponder.h"
#include "GrowingTextInput.h"
#include "GrowingTextInputDelegate.h"
#include "Images.h"
#include "Label.h"
#include "LogCapture.h"
#include "PlaceholderTextView.h"
#include "ScreenTest.h"
#include "TextField.h"
#include "TextFieldDelegate.h"
#include "TextView.h"
#include "TextViewDelegate.h"
#include "ViewController.h"
#include "Window.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <functional>

namespace {
// Every should-change call of a field: the range, the replacement and the
// text the field reported while it was asked.
class FieldLog : public QObject, public TextFieldDelegate
{
public:
    // One entry per question, as "location,length,replacement": "3,8," removes eight characters at
    // 3, "1,0,9" inserts a 9 at 1. The replacement comes last, so that commas inside it can still
    // be told from the separators.
    QStringList calls;
    QStringList before;
    // Unset: the default answer, which takes every change.
    std::function<bool(const QString&)> decide;
    // Records before it answers, so a refused change appears in the log as well. Both lists grow
    // together: before[i] is the text that calls[i] would act on.
    bool shouldChangeCharactersInRange(TextField* f, int location, int length, const QString& r) override
    {
        calls << QStringLiteral("%1,%2,%3").arg(location).arg(length).arg(r);
        before << f->text();
        return decide ? decide(r) : TextFieldDelegate::shouldChangeCharactersInRange(f, location, length, r);
    }
};

// The text view's counterpart of FieldLog. It also keeps the text after each change, so that
// before, calls and changed line up index by index as long as no change is refused.
class ViewLog : public QObject, public TextViewDelegate
{
public:
    QStringList calls;
    QStringList before;
    QStringList changed;
    std::function<bool(const QString&)> decide;
    bool shouldChangeTextInRange(TextView* v, int location, int length, const QString& r) override
    {
        calls << QStringLiteral("%1,%2,%3").arg(location).arg(length).arg(r);
        before << v->text();
        // With no decide set the change is accepted here directly; unlike FieldLog, the base class
        // is not asked.
        return !decide || decide(r);
    }
    void textViewDidChange(TextView* v) override { changed << v->text(); }
};

// Keeps the reported heights in order, repeats included, so a test can tell a height reported
// twice from one reported once.
class HeightLog : public QObject, public GrowingTextInputDelegate
{
public:
    QList<double> did;
    void didChangeHeight(GrowingTextInput*, double h) override { did << h; }
};

// The screen the tests share. Its pointers stay null until viewDidLoad has run, so tests read them
// after showing the screen. The frames do not overlap at their starting sizes, which lets a tap on
// one widget reach that widget.
class EditScreen : public ViewController
{
public:
    TextField* field = nullptr;
    TextField* secure = nullptr;
    TextField* amount = nullptr;
    PlaceholderTextView* notes = nullptr;
    GrowingTextInput* input = nullptr;
    void viewDidLoad() override
    {
        view()->setBackgroundColor(QColor(235, 235, 240));
        field = new TextField(QRectF(20, 40, 280, 36), view());
        field->setBorderStyle(TextField::BorderStyleRoundedRect);
        field->setPlaceholder(QStringLiteral("输入手机号码"));
        secure = new TextField(QRectF(20, 90, 280, 36), view());
        secure->setBorderStyle(TextField::BorderStyleRoundedRect);
        secure->setSecureTextEntry(true);
        secure->setPlaceholder(QStringLiteral("输入密码"));
        notes = new PlaceholderTextView(QRectF(20, 140, 280, 90), view());
        notes->setPlaceholder(QStringLiteral("请输入备注"));
        input = new GrowingTextInput(QRectF(20, 250, 280, 30), view());
        // The paste test goes up to three lines, which stays under this limit, so the height it
        // expects is not capped.
        input->setMaxNumberOfLines(4);
        input->internalTextView()->setBackgroundColor(Qt::white);
        // As the trade forms build theirs.
        amount = new TextField(QRectF(170, 300, 120, 29), view());
        amount->setBackground(Images::named(QStringLiteral("inputbox.png")).resizableImageWithCapInsets({1, 10, 1, 10}));
        amount->setFont(Label::systemFont(23));
        amount->setAdjustsFontSizeToFitWidth(true);
        amount->setTextAlignment(Qt::AlignRight);
        // The clear button belongs to editing, so a test has to tap the field before it asks for
        // the button's rectangle.
        amount->setClearButtonMode(TextField::ViewModeWhileEditing);
        amount->setKeyboardType(TextField::KeyboardDecimalPad);
        amount->setTextColor(QColor(239, 239, 239));
        amount->setPlaceholder(QStringLiteral("输入价格"));
    }
};

// An unlisted name gives UnknownKey, which play() turns into a failed check instead of a key press
// that does nothing.
QKeySequence::StandardKey standardKey(const QString& name)
{
    static const QHash<QString, QKeySequence::StandardKey> keys{
        {QStringLiteral("Copy"), QKeySequence::Copy},   {QStringLiteral("Cut"), QKeySequence::Cut},
        {QStringLiteral("Paste"), QKeySequence::Paste}, {QStringLiteral("Undo"), QKeySequence::Undo},
        {QStringLiteral("Redo"), QKeySequence::Redo},   {QStringLiteral("SelectAll"), QKeySequence::SelectAll},
    };
    return keys.value(name, QKeySequence::UnknownKey);
}

// Plays keys on the widget with the keyboard focus, as a keyboard would:
// names as QKeySequence spells them ("Shift+End"), the platform's standard
// shortcuts by name ("@Copy"), text to type in quotes ('12'), "*3" to repeat.
void play(const QString& script)
{
    // Tokens are split at spaces, so quoted text cannot contain one. A failed check in here
    // returns from play() alone: the test is marked as failed, but its function carries on after
    // the call.
    for (QString token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Looked up again for each token, since the keys before it may have moved the focus.
        QWidget* target = QApplication::focusWidget();
        QVERIFY2(target, "no widget has the keyboard focus");
        if (token.startsWith(QLatin1Char('\''))) {
            // Drops the two quotes: "'12'" has four characters, and mid(1, 2) leaves 12. Quoted
            // tokens are handled before the "*" search, so a star inside the quotes is typed as it
            // is.
            QTest::keyClicks(target, token.mid(1, token.size() - 2));
            continue;
        }
        int times = 1;
        // "Right*3" has its star at 5 and becomes "Right", three times. A star at index 0 is not a
        // repeat count, so the token is then taken as a key name.
        if (const int star = int(token.indexOf(QLatin1Char('*'))); star > 0) {
            times = token.mid(star + 1).toInt();
            token = token.left(star);
        }
        QKeySequence seq;
        if (token.startsWith(QLatin1Char('@'))) {
            const QKeySequence::StandardKey key = standardKey(token.mid(1));
            QVERIFY2(key != QKeySequence::UnknownKey, qPrintable(token));
            seq = QKeySequence(key);
        } else {
            // Reads the portable spelling, "Ctrl+Home" for instance. A name Qt does not know must
            // not slip through as an empty sequence, hence the check below.
            seq = QKeySequence::fromString(token);
        }
        QVERIFY2(!seq.isEmpty(), qPrintable(token));
        // Only the first chord of the sequence is pressed, so a script names single chords,
        // modifiers included.
        for (int i = 0; i < times; ++i)
            QTest::keyClick(target, seq[0].key(), seq[0].keyboardModifiers());
    }
}

// What a change makes of a text.
QString changed(QString text, const QString& call)
{
    // The split serves the two numbers; the replacement is taken by section() from the third part
    // to the end, so "0,0,a,b" inserts "a,b". Example: "3,8," applied to 13800138000 removes eight
    // characters at 3 and gives 138.
    const QStringList parts = call.split(QLatin1Char(','));
    const QString replacement = call.section(QLatin1Char(','), 2);
    return text.replace(parts.value(0).toInt(), parts.value(1).toInt(), replacement);
}

// Finds the place by really moving the caret there, asking for its rectangle and moving it back.
// Setting the cursor position drops a selection, so take these points before selecting anything.
QPointF caretInWindow(QLineEdit* e, int position)
{
    const int old = e->cursorPosition();
    e->setCursorPosition(position);
    const QPointF p = e->mapTo(e->window(), QPointF(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()));
    e->setCursorPosition(old);
    return p;
}

// Nothing visible moves here: textCursor() returns a copy, and only the copy gets the new
// position. cursorRect() answers in the viewport's coordinates, so the mapping starts from the
// viewport and not from the editor.
QPointF caretInWindow(QTextEdit* e, int position)
{
    QTextCursor c = e->textCursor();
    c.setPosition(position);
    return e->viewport()->mapTo(e->window(), QPointF(e->cursorRect(c).center()));
}

// A null commit sends the composing text alone. QString("") is empty but not null, so it is set as
// a commit; together with an empty preedit it ends a composition without adding any text.
void sendInputMethod(const QString& preedit, const QString& commit = QString())
{
    QInputMethodEvent e(preedit, {});
    if (!commit.isNull())
        e.setCommitString(commit);
    QApplication::sendEvent(QApplication::focusWidget(), &e);
}

// The smallest rectangle around all differing pixels, within the size both images share. Equal
// images give a null rectangle, because uniting starts from one and a null rectangle adds nothing.
QRect changedArea(const QImage& a, const QImage& b)
{
    QRect r;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}
} // namespace

// Qt Test runs a slot once for each row of the slot named like it with "_data", with init() before
// and cleanup() after each row. Every test builds its own screen, so no row sees text or undo
// history left by another.
class TestTextEditing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fieldKeySequences_data();
    void fieldKeySequences();
    void refusedChangeLeavesEverything_data();
    void refusedChangeLeavesEverything();
    void fieldComposition();
    void secureField();
    void keyboardTypes_data();
    void keyboardTypes();
    void textViewKeySequences_data();
    void textViewKeySequences();
    void textViewComposition();
    void growingInputPaste();
    void mouseOnField();
    void formFieldShrinksAndEdits();
    void mouseOnTextView();
    void editMenu();
};

// The composition test takes the pixel difference of two grabs, and a caret that blinked between
// them would count as part of the composing text.
void TestTextEditing::initTestCase()
{
    // A caret that does not blink draws the same on every grab.
    QApplication::setCursorFlashTime(0);
}

// The clipboard outlives a test. Left full, it would let a row paste text from an earlier one, and
// it would add a paste entry to the menu whose titles editMenu compares exactly.
void TestTextEditing::init()
{
    QGuiApplication::clipboard()->clear();
}

// Runs after a failed test too, so one that stopped with a menu open or a field being edited does
// not pass that state on. With nobody holding the keyboard there is nothing to resign.
void TestTextEditing::cleanup()
{
    EditMenu::dismiss();
    if (View* v = FirstResponder::current())
        FirstResponder::resign(v);
}

// Each row starts from 13800138000, eleven characters, with the caret at the end where the tap
// leaves it. The calls column lists what the delegate must be asked, in order.
void TestTextEditing::fieldKeySequences_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("calls");
    // Home and three steps right put the caret at 3; Shift+End selects the eight characters from 3
    // to 11. One question, "3,8,", and 138 is left.
    QTest::newRow("select to the end, delete") << "Home Right*3 Shift+End Delete" << "138" << QStringList{"3,8,"};
    QTest::newRow("select all, type") << "@SelectAll '1'" << "1" << QStringList{"0,11,1"};
    QTest::newRow("copy, paste after the end")
        << "@SelectAll @Copy End @Paste" << "1380013800013800138000" << QStringList{"11,0,13800138000"};
    // Undo is a change like any other: the delegate is asked about putting the eight characters
    // back at 3.
    QTest::newRow("undo") << "Home Right*3 Shift+End Delete @Undo" << "13800138000"
                          << QStringList{"3,8,", "3,0,00138000"};
    QTest::newRow("redo") << "Home Right*3 Shift+End Delete @Undo @Redo" << "138"
                          << QStringList{"3,8,", "3,0,00138000", "3,8,"};
    QTest::newRow("typed between characters") << "Home Right '9'" << "193800138000" << QStringList{"1,0,9"};
    // Typing asks once per character, but undo takes the run back in a single step: "11,2,"
    // removes both at once.
    QTest::newRow("typed run undoes at once")
        << "'12' @Undo" << "13800138000" << QStringList{"11,0,1", "12,0,2", "11,2,"};
    // The caret is at 10, so the character at 9 goes. The number ends in three zeros, and losing
    // any one of them gives the same text; comparing texts could not tell which went, so the range
    // has to come from the caret.
    QTest::newRow("backspace among equal digits") << "Left Backspace" << "1380013800" << QStringList{"9,1,"};
    // The cut leaves 00138000, eight characters, so the paste at the end is asked about at 8 and
    // not at 11.
    QTest::newRow("cut, paste elsewhere")
        << "Home Shift+Right*3 @Cut End @Paste" << "00138000138" << QStringList{"0,3,", "8,0,138"};
    // The digits form one word, so deleting the word before the caret removes all eleven
    // characters.
    QTest::newRow("word deleted") << "Ctrl+Backspace" << "" << QStringList{"0,11,"};
    // Moving and selecting are not changes: neither the delegate nor the editing-changed target
    // may hear of them.
    QTest::newRow("caret moves only") << "Home Right Left End Shift+Home" << "13800138000" << QStringList{};
}

void TestTextEditing::fieldKeySequences()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QFETCH(QStringList, calls);
    ScreenTest st;
    auto* screen = new EditScreen;
    st.show(screen);
    TextField* field = screen->field;
    FieldLog log;
    field->setDelegate(&log);
    // The delegate is already attached, yet the rows list no call for this: text set from code is
    // expected to go in without a question.
    field->setText(QStringLiteral("13800138000"));
    QStringList seen;
    // Added after the text is set, so that seen holds just the texts that editing produced.
    field->addTarget(screen, [&] { seen << field->text(); }, TextField::EditingChanged);
    QVERIFY(st.tap(field));
    QVERIFY(field->isFirstResponder());
    QCOMPARE(QApplication::focusWidget(), field->editor());
    play(script);
    QCOMPARE(field->text(), expected);
    QCOMPARE(log.calls, calls);
    // One editing-changed per change; each call saw the text before the
    // change, and its range and replacement give the text after it.
    QCOMPARE(seen.size(), calls.size());
    for (int i = 0; i < calls.size(); ++i) {
        QCOMPARE(log.before[i], i == 0 ? QStringLiteral("13800138000") : seen[i - 1]);
        // In the "undo" row, "3,8," on 13800138000 gives 138, which is seen[0]; "3,0,00138000" on
        // 138 then gives the full number again, which is seen[1].
        QCOMPARE(changed(log.before[i], calls[i]), seen[i]);
    }
    // The field keeps its text beside that of the line edit it shows; after the script the two
    // must be the same.
    QCOMPARE(field->editor()->text(), expected);
}

void TestTextEditing::refusedChangeLeavesEverything_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("typed") << "typed";
    QTest::newRow("pasted") << "pasted";
    QTest::newRow("committed by the input method") << "committed";
    QTest::newRow("cut") << "cut";
}

void TestTextEditing::refusedChangeLeavesEverything()
{
    QFETCH(QString, how);
    ScreenTest st;
    auto* screen = new EditScreen;
    st.show(screen);
    TextField* field = screen->field;
    FieldLog log;
    field->setDelegate(&log);
    int changes = 0;
    field->addTarget(screen, [&] { ++changes; }, TextField::EditingChanged);
    QVERIFY(st.tap(field));
    // Leaves "b" selected: the caret goes from 3 to 2, then Shift+Left extends to 1. A refused
    // change therefore has to name the range "1,1".
    play("'abc' Left Shift+Left");
    QCOMPARE(field->selectedText(), QStringLiteral("b"));
    // Typing abc has already been logged and counted. The checks below need one more question and
    // no further change, so both counts are taken here.
    const int before = changes;
    const int calls = int(log.calls.size());
    // The delegate now refuses whatever brings an "x" in, and any cut.
    log.decide = [](const QString& r) { return !r.isEmpty() && !r.contains(QLatin1Char('x')); };
    // Serves two rows. It is the text to paste, refused for its "x", and it is the mark that shows
    // a refused cut put nothing on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("x1"));
    if (how == "typed")
        play("'x'");
    else if (how == "pasted")
        play("@Paste");
    else if (how == "committed")
        sendInputMethod(QString(), QStringLiteral("x"));
    else
        play("@Cut");
    QCOMPARE(log.calls.size(), calls + 1);
    // Only the range is compared, as the replacement differs by row: "x", "x1", or nothing for the
    // cut.
    QVERIFY(log.calls.last().startsWith(QStringLiteral("1,1,")));
    QCOMPARE(field->text(), QStringLiteral("abc"));
    QCOMPARE(field->editor()->text(), QStringLiteral("abc"));
    QCOMPARE(field->selectedText(), QStringLiteral("b"));
    QCOMPARE(changes, before);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("x1"));
    // Nothing of the refused change is in the history, and editing goes on.
    log.decide = nullptr;
    // "b" is still selected, so the d replaces it and gives adc. One undo must then lead straight
    // to abc, which it would not if the refused change had left a step of its own.
    play("'d'");
    QCOMPARE(field->text(), QStringLiteral("adc"));
    play("@Undo");
    QCOMPARE(field->text(), QStringLiteral("abc"));
}

void TestTextEditing::fieldComposition()
{
    ScreenTest st;
    auto* screen = new EditScreen;
    st.show(screen);
    TextField* field = screen->field;
    FieldLog log;
    field->setDelegate(&log);
    field->setText(QStringLiteral("好吗"));
    int changes = 0;
    field->addTarget(screen, [&] { ++changes; }, TextField::EditingChanged);
    QVERIFY(st.tap(field));
    play("Home");
    // Everything below is compared in window coordinates: the grabs, this rectangle, and the caret
    // rectangle, which the field gives in its own coordinates and which is moved by the field's
    // origin.
    const QRectF fieldInWindow(field->convertToWindow(QPointF(0, 0)), field->frame().size());
    const QRectF caretBefore = field->inputMethodQuery(Qt::ImCursorRectangle)
                                   .toRectF()
                                   .translated(field->convertToWindow(QPointF(0, 0)));
    QVERIFY(fieldInWindow.contains(caretBefore.center()));
    // The reference picture, taken once the caret is at the start, so that moving the caret does
    // not show up as a difference.
    const QImage plain = st.grab();

    // Composing: drawn at the caret, not yet text.
    sendInputMethod(QStringLiteral("ni"));
    st.settle();
    QCOMPARE(field->text(), QStringLiteral("好吗"));
    QVERIFY(log.calls.isEmpty());
    QCOMPARE(changes, 0);
    const QImage composing = st.grab();
    const QRect drawn = changedArea(plain, composing);
    // A lower bound only: the characters after the caret are pushed aside by the composing text,
    // and so they differ from the reference as well.
    QVERIFY2(drawn.width() >= QFontMetrics(field->editor()->font()).horizontalAdvance(QStringLiteral("ni")),
             "the composing text is not drawn");
    QVERIFY(fieldInWindow.contains(QRectF(drawn)));
    QVERIFY(drawn.left() >= caretBefore.left() - 2);
    // Underlined: one dark row runs under the whole of "ni".
    const int preeditWidth = QFontMetrics(field->editor()->font()).horizontalAdvance(QStringLiteral("ni"));
    bool underlined = false;
    // Each row is scanned from one pixel right of the caret for width - 2 pixels, and width - 3 of
    // them must be dark: at a width of 14, eleven out of twelve. Letters leave gaps between their
    // strokes, so a row this full is a line and not part of the text.
    for (int y = drawn.top(); y <= drawn.bottom() && !underlined; ++y) {
        int dark = 0;
        for (int x = int(caretBefore.center().x()) + 1; x < int(caretBefore.center().x()) + preeditWidth - 1; ++x)
            dark += qGray(composing.pixel(x, y)) < 110 ? 1 : 0;
        underlined = dark >= preeditWidth - 3;
    }
    QVERIFY2(underlined, "the composing text is not underlined");
    // The input method finds the caret where the field shows it.
    const QRectF imCaret = QGuiApplication::inputMethod()->cursorRectangle();
    // The input method's cursorRectangle() is in window coordinates, so it can be held against the
    // field's rectangle without mapping.
    QVERIFY2(fieldInWindow.contains(imCaret.center()), qPrintable(QStringLiteral("caret for the input method at %1,%2")
                                                                      .arg(imCaret.center().x())
                                                                      .arg(imCaret.center().y())));
    st.shot(QStringLiteral("textfield_composing"));

    // The commit lands at the caret, between the characters, as one change.
    sendInputMethod(QString(), QStringLiteral("你"));
    st.settle();
    QCOMPARE(field->text(), QStringLiteral("你好吗"));
    // The length is 0 although "ni" stood at the caret until now: composing text is not text and
    // does not count as replaced.
    QCOMPARE(log.calls, QStringList{"0,0,你"});
    QCOMPARE(changes, 1);
    QCOMPARE(field->editor()->cursorPosition(), 1);
    // The caret rectangle the candidate window follows moved past it.
    const QRectF caretAfter = field->inputMethodQuery(Qt::ImCursorRectangle)
                                  .toRectF()
                                  .translated(field->convertToWindow(QPointF(0, 0)));
    QVERIFY(caretAfter.left() > caretBefore.left());
    QVERIFY(fieldInWindow.contains(caretAfter.center()));

    // A commit replacing the selection.
    play("Shift+End");
    // The caret stands at 1, so Shift+End has selected the last two characters. Composing starts
    // over that selection, yet the question asked at the commit must still cover both of them:
    // "1,2,们" gives 你们.
    sendInputMethod(QStringLiteral("ma"));
    sendInputMethod(QString(), QStringLiteral("们"));
    QCOMPARE(field->text(), QStringLiteral("你们"));
    QCOMPARE(log.calls.last(), QStringLiteral("1,2,们"));
}

void TestTextEditing::secureField()
{
    ScreenTest st;
    auto* screen = new EditScreen;
    st.show(screen);
    TextField* secure = screen->secure;
    // Debug output is turned on for all categories, so that a message which is normally silent
    // would be captured too if it carried the typed text.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    LogCapture logs;
    QVERIFY(st.tap(secure));
    const QString password = QStringLiteral("Pw9secret");
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    play("'Pw9secret'");
    QCOMPARE(secure->text(), password);
    // Dots only, the last typed character included.
    const QString shown = secure->editor()->displayText();
    QCOMPARE(shown.size(), password.size());
    // Looks at every displayed character, so a single one shown in clear, such as the last typed,
    // fails the test.
    for (const QChar c : shown)
        QVERIFY(!password.contains(c));
    // Copy and cut give the clipboard nothing; cut leaves the text.
    play("@SelectAll @Copy");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    play("@SelectAll @Cut");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(secure->text(), password);
    // The same rule for the method called directly, without a key event in front of it.
    secure->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // The edit menu offers neither.
    secure->showEditMenu();
    QVERIFY(EditMenu::current());
    QVERIFY(!EditMenu::current()->titles().contains(QStringLiteral("拷贝")));
    QVERIFY(!EditMenu::current()->titles().contains(QStringLiteral("剪切")));
    EditMenu::dismiss();
    // Pasting into it still works, and nothing of it reaches a log line.
    play("End @Paste");
    // The selection made for the cut was still there. End drops it before the paste, so the
    // clipboard's text is added after the password instead of replacing it.
    QCOMPARE(secure->text(), password + QStringLiteral("before"));
    // Given up before the log is read, so that lines written when editing ends are searched as
    // well.
    QVERIFY(secure->resignFirstResponder());
    // The filter rules apply to the whole process; an empty string takes the test's own rule away
    // again for the tests after this one.
    QLoggingCategory::setFilterRules(QString());
    // Searches for the tail of the password, so a line that holds it without its beginning is
    // found too.
    for (const QString& line : logs.lines())
        QVERIFY2(!line.contains(QStringLiteral("secret")), qPrintable(line));
}

void TestTextEditing::keyboardTypes_data()
{
    QTest::addColumn<int>("keyboard");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("delegateRefusesPoints");
    QTest::addColumn<QString>("expected");
    const int decimal = TextField::KeyboardDecimalPad;
    const int number = TextField::KeyboardNumberPad;
    // The keyboard type chooses the pad drawn and lets everything through;
    // only a delegate refuses.
    QTest::newRow("decimal, typed 1.2.3") << decimal << "typed" << "1.2.3" << false << "1.2.3";
    QTest::newRow("decimal, pasted letters") << decimal << "pasted" << "ab" << false << "ab";
    QTest::newRow("decimal, pasted price") << decimal << "pasted" << "3.14" << false << "3.14";
    QTest::newRow("number, typed point") << number << "typed" << "5000.5" << false << "5000.5";
    QTest::newRow("number, pasted 1.5") << number << "pasted" << "1.5" << false << "1.5";
    QTest::newRow("number, pasted phone with dashes") << number << "pasted" << "138-0013" << false << "138-0013";
    // The break at the end does not survive the paste: the field holds a single line, and the
    // digits arrive without it.
    QTest::newRow("number, pasted line with its break") << number << "pasted" << "13800138000\n" << false
                                                        << "13800138000";
    QTest::newRow("number, full-width digits committed") << number << "committed" << "１２" << false << "１２";
    QTest::newRow("default, anything") << int(TextField::KeyboardDefault) << "typed" << "a.b.c" << false << "a.b.c";
    // Typing asks character by character, so the point alone is refused and 15 remains. The next
    // row pastes the same text as one change: it is refused whole, and the field stays empty.
    QTest::newRow("number, delegate refuses each point") << number << "typed" << "1.5" << true << "15";
    QTest::newRow("decimal, delegate refuses the paste") << decimal << "pasted" << "1.5" << true << "";
}

void TestTextEditing::keyboardTypes()
{
    QFETCH(int, keyboard);
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(bool, delegateRefusesPoints);
    QFETCH(QString, expected);
    ScreenTest st;
    auto* screen = new EditScreen;
    st.show(screen);
    TextField* field = screen->field;
    field->setKeyboardType(TextField::KeyboardType(keyboard));
    FieldLog log;
    // The other rows run without a delegate, which shows that the keyboard type by itself turns
    // nothing away.
    if (delegateRefusesPoints) {
        log.decide = [](const QString& r) { return !r.contains(QLatin1Char('.')); };
        field->setDelegate(&log);
    }
    QVERIFY(st.tap(field));
    if (how == "typed") {
        // The input becomes one quoted token for play(), so a typed row must not contain a space.
        play(QLatin1Char('\'') + input + QLatin1Char('\''));
    } else if (how == "pasted") {
        QGuiApplication::clipboard()->setText(input);
        play("@Paste");
    } else {
        sendInputMethod(QString(), input);
    }
    QCOMPARE(field->text(), expected);
    QCOMPARE(field->editor()->text(), expected);
}

// The starting text has seven characters: three, the line break at 3, and three more. Positions in
// the calls count the break as one character.
void TestTextEditing::textViewKeySequences_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("select all, type") << "@SelectAll 'x'" << "x" << QStringList{"0,7,x"};
    QTest::newRow("copy, paste at the end")
        << "@SelectAll @Copy Ctrl+End @Paste" << "第一行\n第二行第一行\n第二行" << QStringList{"7,0,第一行\n第二行"};
    // The break and the x are two changes; the x lands at 8, just after the break that went in at
    // 7.
    QTest::newRow("return breaks the line") << "Ctrl+End Return 'x'" << "第一行\n第二行\nx"
                                            << QStringList{"7,0,\n", "8,0,x"};
    // Shift+Down goes from position 1 to 5, the same column one line down, so four characters go,
    // the break among them. What is left reads like the second line, but its first character comes
    // from the first.
    QTest::newRow("selection across lines") << "Ctrl+Home Right Shift+Down Delete" << "第二行" << QStringList{"1,4,"};
    QTest::newRow("undo, redo") << "Ctrl+Home Shift+End Delete @Undo @Redo" << "\n第二行"
                                << QStringList{"0,3,", "0,0,第一行", "0,3,"};
    QTest::newRow("backspace") << "Ctrl+End Backspace" << "第一行\n第二" << QStringList{"6,1,"};
}

void TestTextEditing::textViewKeySequences()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QFETCH(QStringList, calls);
    ScreenTest st;
    auto* screen = new EditScreen;
    st.show(screen);
    TextView* notes = screen->notes;
    ViewLog log;
    notes->setDelegate(&log);
    notes->setText(QStringLiteral("第一行\n第二行"));
    QVERIFY(st.tap(notes));
    QVERIFY(notes->isFirstResponder());
    QCOMPARE(QApplication::focusWidget(), notes->editor());
    play(script);
    QCOMPARE(notes->text(), expected);
    QCOMPARE(notes->editor()->toPlainText(), expected);
    QCOMPARE(log.calls, calls);
    // Compared first, since the loop below indexes changed by the position of the call.
    QCOMPARE(log.changed.size(), calls.size());
    for (int i = 0; i < calls.size(); ++i)
        QCOMPARE(changed(log.before[i], calls[i]), log.changed[i]);
}

void TestTextEditing::textViewComposition()
{
    ScreenTest st;
    auto* screen = new EditScreen;
    st.show(screen);
    PlaceholderTextView* notes = screen->notes;
    ViewLog log;
    notes->setDelegate(&log);
    QVERIFY(st.tap(notes));
    // Having the keyboard is not enough to hide the hint; an empty view keeps showing it until
    // something is composed or entered.
    QVERIFY(notes->isPlaceholderShown());
    // The hint gives way to the composing text, which is not yet text.
    sendInputMethod(QStringLiteral("beizhu"));
    QCOMPARE(notes->markedText(), QStringLiteral("beizhu"));
    QVERIFY(!notes->isPlaceholderShown());
    QCOMPARE(notes->text(), QString());
    QVERIFY(log.calls.isEmpty());
    st.shot(QStringLiteral("textview_composing"));
    // Given up: the hint is back.
    sendInputMethod(QString(), QString(""));
    QVERIFY(notes->isPlaceholderShown());
    // Committed between two characters: one check, one change.
    notes->setText(QStringLiteral("开户"));
    play("Ctrl+Home Right");
    sendInputMethod(QStringLiteral("zi"));
    sendInputMethod(QString(), QStringLiteral("资金"));
    QCOMPARE(notes->text(), QStringLiteral("开资金户"));
    // The whole log, not just its last entry: the composition given up earlier and the text set
    // from code must have asked nothing.
    QCOMPARE(log.calls, QStringList{"1,0,资金"});
    QCOMPARE(log.changed, QStringList{"开资金户"});
    QVERIFY(notes->markedText().isEmpty());
}

void TestTextEditing::growingInputPaste()
{
    ScreenTest st;
    auto* screen = new EditScreen;
    st.show(screen);
    GrowingTextInput* input = screen->input;
    HeightLog heights;
    input->setDelegate(&heights);
    const double oneLine = input->frame().height();
    // The input is expected to grow in whole pixels, one rounded-up line height per added line.
    const double line = std::ceil(input->internalTextView()->lineHeight());
    QVERIFY(st.tap(input->internalTextView()));
    QVERIFY(input->isFirstResponder());
    // Mixes two kinds of line break. Both must come out as a single "\n", since a "\r" left over
    // would show in the text and an extra break would add to the height.
    QGuiApplication::clipboard()->setText(QStringLiteral("第一行\r\n第二行\n第三行"));
    play("@Paste");
    QCOMPARE(input->text(), QStringLiteral("第一行\n第二行\n第三行"));
    // Three lines are two more than the empty input shows, hence twice the line height on top of
    // the starting height.
    QCOMPARE(input->frame().height(), oneLine + 2 * line);
    play("@Undo");
    QCOMPARE(input->text(), QString());
    QCOMPARE(input->frame().height(), oneLine);
    play("@Redo");
    QCOMPARE(input->frame().height(), oneLine + 2 * line);
    // A selection across the lines replaced by a word: back to one line.
    play("Ctrl+Home Shift+Ctrl+End 'a'");
    QCOMPARE(input->text(), QStringLiteral("a"));
    QCOMPARE(input->frame().height(), oneLine);
    // Four edits, four reports: paste, undo, redo and the replaced selection. A height in between,
    // or one reported twice, would lengthen the list.
    QCOMPARE(heights.did, (QList<double>{oneLine + 2 * line, oneLine, oneLine + 2 * line, oneLine}));
}

void TestTextEditing::mouseOnField()
{
    ScreenTest st;
    auto* screen = new EditScreen;
    st.show(screen);
    TextField* field = screen->field;
    field->setText(QStringLiteral("hello world"));
    QLineEdit* e = field->editor();
    // Measured before the first tap, because caretInWindow() moves the caret and would disturb the
    // positions and selections checked later.
    const QPointF start = caretInWindow(e, 0);
    const QPointF afterHello = caretInWindow(e, 5);
    // Position 8 lies inside "world", which runs from 6 to 11, so the double click below lands
    // well within the word.
    const QPointF inWorld = caretInWindow(e, 8);
    // A tap gives the field the keyboard through the platform, caret at the end.
    QVERIFY(st.tap(field));
    QVERIFY(field->isFirstResponder());
    QCOMPARE(e->cursorPosition(), 11);
    // A click moves the caret there.
    st.tap(afterHello);
    QCOMPARE(e->cursorPosition(), 5);
    QVERIFY(!e->hasSelectedText());
    // A drag selects what it goes over.
    st.drag(start + QPointF(1, 0), afterHello + QPointF(1, 0));
    // Both ends of the drag sit one pixel right of a boundary, 0 and 5, close enough for the
    // selection to snap to exactly those five characters.
    QCOMPARE(field->selectedText(), QStringLiteral("hello"));
    st.shot(QStringLiteral("textfield_selection"));
    // A double click selects the word.
    st.advance(1);
    // Two full presses and releases at one point, sent to the window and not to the editor, so
    // that the double click takes the route of a real one.
    for (int i = 0; i < 2; ++i) {
        QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, inWorld.toPoint());
        QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, inWorld.toPoint());
    }
    QCOMPARE(field->selectedText(), QStringLiteral("world"));
    st.advance(1);
    // A drag on a field without the keyboard gives it the keyboard and selects.
    QVERIFY(field->resignFirstResponder());
    // The points measured at the start still hold, because neither the text nor the field's frame
    // has changed since.
    st.drag(start + QPointF(1, 0), afterHello + QPointF(1, 0));
    QVERIFY(field->isFirstResponder());
    QCOMPARE(field->selectedText(), QStringLiteral("hello"));
}

void TestTextEditing::formFieldShrinksAndEdits()
{
    ScreenTest st;
    auto* screen = new EditScreen;
    st.show(screen);
    TextField* amount = screen->amount;
    QVERIFY(!amount->background().isNull());
    // Above the keyboard's band, where a form scrolls the field it edits, so
    // that its clear button can be reached.
    screen->notes->setHidden(true);
    // This frame spans 150 to 179, inside the 140 to 230 that the notes cover, which is why they
    // are hidden first.
    amount->setFrame(QRectF(170, 150, 120, 29));
    amount->setText(QStringLiteral("8523.00"));
    QVERIFY(st.tap(amount));
    // Editing, the clear button takes its place and the editor stays left of it.
    const QRectF clear = amount->clearButtonRect();
    QVERIFY(!clear.isEmpty());
    QVERIFY(amount->editor()->geometry().right() < clear.left());
    play("'1234'");
    QCOMPARE(amount->text(), QStringLiteral("8523.001234"));
    // The whole number still fits: the font shrank instead of cutting it off.
    QVERIFY(amount->displayedFont().pointSizeF() < 23);
    // The field's reported font and the one its editor draws with must agree; otherwise the width
    // measured below would not be the one on screen.
    QCOMPARE(amount->editor()->font().pointSizeF(), amount->displayedFont().pointSizeF());
    // Two pixels are kept free, so a number that only just fits, with its last digit touching the
    // edge, does not pass.
    QVERIFY2(QFontMetricsF(amount->editor()->font()).horizontalAdvance(amount->text()) <
                 amount->editor()->width() - 2,
             qPrintable(QStringLiteral("%1 pt, %2 wide in %3")
                            .arg(amount->editor()->font().pointSizeF())
                            .arg(QFontMetricsF(amount->editor()->font()).horizontalAdvance(amount->text()))
                            .arg(amount->editor()->width())));
    play("Shift+Home");
    QCOMPARE(amount->selectedText(), amount->text());
    st.shot(QStringLiteral("textfield_form_selection"));
    // The clear button empties it as one change.
    int changes = 0;
    // Added after the typing, so that the count covers the clear button alone.
    amount->addTarget(screen, [&] { ++changes; }, TextField::EditingChanged);
    // The button's rectangle is in the field's own coordinates, while a tap is given in the
    // window's.
    st.tap(amount->convertToWindow(clear.center()));
    QCOMPARE(amount->text(), QString());
    QCOMPARE(changes, 1);
    QVERIFY(amount->isFirstResponder());
    play("@Undo");
    // Clearing is one step in the history: a single undo brings back the whole number, typed
    // digits included.
    QCOMPARE(amount->text(), QStringLiteral("8523.001234"));
}

void TestTextEditing::mouseOnTextView()
{
    ScreenTest st;
    auto* screen = new EditScreen;
    st.show(screen);
    TextView* notes = screen->notes;
    notes->setText(QStringLiteral("开户资金\n第二行"));
    QTextEdit* e = notes->editor();
    const QPointF first = caretInWindow(e, 0);
    const QPointF second = caretInWindow(e, 2);
    QVERIFY(st.tap(notes));
    QVERIFY(notes->isFirstResponder());
    // Four characters, the break and three more make eight: the tap leaves the caret at the very
    // end of the text.
    QCOMPARE(e->textCursor().position(), 8);
    st.tap(second);
    QCOMPARE(e->textCursor().position(), 2);
    st.drag(first + QPointF(1, 0), second + QPointF(1, 0));
    QCOMPARE(notes->selectedText(), QStringLiteral("开户"));
    // Typing replaces the selection.
    play("'X'");
    QCOMPARE(notes->text(), QStringLiteral("X资金\n第二行"));
}

void TestTextEditing::editMenu()
{
    ScreenTest st;
    auto* screen = new EditScreen;
    st.show(screen);
    TextField* field = screen->field;
    FieldLog log;
    field->setDelegate(&log);
    field->setText(QStringLiteral("600030"));
    // A right click on the field gives it the keyboard and opens the menu there.
    const QPointF at = field->convertToWindow(field->bounds().center());
    // Carries the same point twice, in window and in screen coordinates, and goes to the window,
    // which has to find the field under it.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at.toPoint(), st.window()->mapToGlobal(at.toPoint()));
    QApplication::sendEvent(st.window(), &click);
    QVERIFY(field->isFirstResponder());
    EditMenu* menu = EditMenu::current();
    QVERIFY(menu);
    QCOMPARE(menu->owner(), field);
    // Nothing is selected, the clipboard was emptied before the test and nothing has been edited,
    // so selecting all is the one thing on offer.
    QCOMPARE(menu->titles(), QStringList{"全选"});
    // No room above the field below the status bar: it opens under the click.
    QVERIFY(menu->barRect().top() > at.y());
    st.tap(menu->itemRectInWindow(QStringLiteral("全选")).center());
    QVERIFY(!EditMenu::current());
    QCOMPARE(field->selectedText(), QStringLiteral("600030"));
    // From the keyboard's menu key, over the caret.
    play("Menu");
    QVERIFY(EditMenu::current());
    // With everything selected, cut and copy take the place of select all; the clipboard is still
    // empty, so there is no paste.
    QCOMPARE(EditMenu::current()->titles(), (QStringList{"剪切", "拷贝"}));
    st.shot(QStringLiteral("textfield_menu"));
    st.tap(EditMenu::current()->itemRectInWindow(QStringLiteral("拷贝")).center());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("600030"));
    QVERIFY(field->isFirstResponder());
    // Paste after the end: one checked change; then undo from the menu.
    play("End");
    field->showEditMenu();
    // The copy filled the clipboard and End dropped the selection, which swaps the entries: paste
    // and select all, no cut or copy.
    QCOMPARE(EditMenu::current()->titles(), (QStringList{"粘贴", "全选"}));
    st.tap(EditMenu::current()->itemRectInWindow(QStringLiteral("粘贴")).center());
    QCOMPARE(field->text(), QStringLiteral("600030600030"));
    // The paste is the only change so far; selecting and copying from the menu asked the delegate
    // nothing.
    QCOMPARE(log.calls, QStringList{"6,0,600030"});
    field->showEditMenu();
    // Offered now because the paste can be taken back. The exact lists compared earlier had no
    // such entry, even though text had been set from code.
    QVERIFY(EditMenu::current()->titles().contains(QStringLiteral("撤销")));
    // A touch beside the menu closes it and leaves the field editing.
    st.tap(QPointF(160, 400));
    QVERIFY(!EditMenu::current());
    QVERIFY(field->isFirstResponder());
    QCOMPARE(field->text(), QStringLiteral("600030600030"));
    // Typing closes it too; the field going away takes it along.
    field->showEditMenu();
    play("'1'");
    QVERIFY(!EditMenu::current());
    // Opened again because typing closed it; the menu has to be showing when its owner is deleted.
    field->showEditMenu();
    QVERIFY(EditMenu::current());
    // The menu refers to the field as its owner, so it has to go with it. Nothing after this line
    // may use the field.
    delete field;
    QVERIFY(!EditMenu::current());
}

TESSALY_TEST_MAIN(TestTextEditing)
#include "tst_textediting.moc"
