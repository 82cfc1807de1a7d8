/*
 * Drives the text controls through focus, typing, tapping and layout, and compares what they
 * report with what they draw. Most tests put a small screen up through ScreenTest, act on its
 * fields, then read back text, fonts, frames or recorded callbacks. The keyboard is shared state
 * held by FirstResponder and announced through NotificationCenter, so small recorder classes keep
 * the order of notices for exact comparison. Recorders are set up, or emptied, just before the
 * step under test, because earlier focus changes would otherwise be counted too.
 */
#include "TestEnv.h"

#include "Application.h"
#include "FirstResponder.h"
#include "GrowingTextInput.h"
#include "GrowingTextInputDelegate.h"
#include "NotificationCenter.h"
#include "PlaceholderTextView.h"
#include "ScreenTest.h"
#include "TextField.h"
#include "TextView.h"
#include <QLineEdit>
#include <QTextEdit>
#include "View.h"
#include "ViewController.h"

#include <QPointer>

namespace {
// One notice copied out by value, so a test can examine its name and frames long after the
// callback has returned.
struct Posted
{
    QString name;
    QVariantMap info;
};

// Records every keyboard notice.
class KeyboardLog : public QObject
{
public:
    QList<Posted> posted;
    // The constructor does the subscribing, so a log created after a screen is shown holds nothing
    // from the showing itself.
    KeyboardLog()
    {
        for (const QString& n : {FirstResponder::kWillChangeFrameNotification, FirstResponder::kDidShowNotification,
                                 FirstResponder::kDidHideNotification})
            NotificationCenter::defaultCenter()->addObserver(this, n, nullptr, [this](const Notification& note) {
                posted << Posted{note.name(), note.userInfo()};
            });
    }
    // Keeps arrival order and repeats, so comparing this list checks sequence and count at once.
    QStringList names() const
    {
        QStringList out;
        for (const Posted& p : posted)
            out << p.name;
        return out;
    }
};

// Stands in for the owner of a growing input. The announced and the final heights go into separate
// lists, so a test can check that they pair up value for value.
class HeightLog : public QObject, public GrowingTextInputDelegate
{
public:
    QList<double> will, did;
    int returns = 0;
    // Passed back as the answer to the return key. True is the case growingInput relies on, where
    // return must add no line break.
    bool takeReturn = true;
    void willChangeHeight(GrowingTextInput*, double h) override { will << h; }
    void didChangeHeight(GrowingTextInput*, double h) override { did << h; }
    bool textInputShouldReturn(GrowingTextInput*) override
    {
        ++returns;
        return takeReturn;
    }
};

// A form as the forms are built: it owns a table holding a field, tears the
// table down in its own destructor, and reads the table when the keyboard goes.
class TableForm : public QObject
{
public:
    // Made without a parent, so nothing else frees it and the destructor has to.
    View* table = nullptr;
    TextField* field = nullptr;
    // Points at the test's own variable, as does hidesSeen: both are read after the form is
    // deleted, so they must outlive it.
    bool* destroying;
    int* hidesSeen;
    TableForm(bool* destroyingFlag, int* hides)
        : destroying(destroyingFlag)
        , hidesSeen(hides)
    {
        table = new View(QRectF(0, 0, 320, 400));
        auto* cell = new View(QRectF(0, 0, 320, 44), table);
        field = new TextField(QRectF(100, 7, 200, 30), cell);
        NotificationCenter::defaultCenter()->addObserver(this, FirstResponder::kDidHideNotification, nullptr,
                                                         [this](const Notification&) {
                                                             // The count goes up before the table is used, so a
                                                             // notice that reaches the form is recorded whatever
                                                             // follows.
                                                             ++*hidesSeen;
                                                             // What the forms do: the table's layout moves back.
                                                             table->setFrame(QRectF(0, 0, 320, 400));
                                                         });
    }
    ~TableForm() override
    {
        *destroying = true;
        // The field sits in a cell inside the table, so this also destroys the field that may hold
        // the keyboard. The flag is up during that time, which lets an outside observer tell
        // whether a notice was sent in the middle of it.
        delete table;
        *destroying = false;
    }
};

class FormScreen : public ViewController
{
public:
    TextField* a = nullptr;
    TextField* b = nullptr;
    GrowingTextInput* input = nullptr;
    // The three pointers stay null until the view loads, so tests show the screen before touching
    // them.
    void viewDidLoad() override
    {
        a = new TextField(QRectF(20, 20, 120, 29), view());
        b = new TextField(QRectF(20, 60, 120, 29), view());
        input = new GrowingTextInput(QRectF(10, 300, 240, 30), view());
        // Four lines is the limit that growingInput turns into a height: the first line plus three
        // more.
        input->setMaxNumberOfLines(4);
        input->setReturnKeyType(GrowingTextInput::ReturnSend);
    }
};
} // namespace

class TestTextInput : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void typingSendsEditingChangedPerCharacter();
    void keyboardNotices();
    void responderDestroyedWithItsForm();
    void fieldLooks_data();
    void fieldLooks();
    void placeholderShrinksLikeText_data();
    void placeholderShrinksLikeText();
    void growingInput();
    void textViewDetectsLinksAndPhoneNumbers();
    void tappedLinkOpens();
    void placeholderAndFittingSize();
    void madeWithAFrameWrapsAtItsWidth_data();
    void madeWithAFrameWrapsAtItsWidth();
    void fieldMadeWithAFramePlacesItsEditor();
};

// Qt Test runs this after each test function and each data row. A failed check returns early and
// can leave a field holding the process-wide keyboard, which would upset the next test's expected
// notices.
void TestTextInput::cleanup()
{
    if (View* v = FirstResponder::current())
        FirstResponder::resign(v);
}

void TestTextInput::typingSendsEditingChangedPerCharacter()
{
    ScreenTest st;
    auto* screen = new FormScreen;
    st.show(screen);
    QStringList seen;
    // Records the field's text at the moment of the event, so the list also proves that the text
    // is already updated when the target is called.
    screen->a->addTarget(screen, [&] { seen << screen->a->text(); }, TextField::EditingChanged);
    QVERIFY(st.tap(screen->a));
    QVERIFY(screen->a->isFirstResponder());
    st.type(QStringLiteral("12.5"));
    QCOMPARE(seen, (QStringList{"1", "12", "12.", "12.5"}));
    // Text set from code is no edit.
    screen->a->setText(QStringLiteral("9"));
    QCOMPARE(seen.size(), 4);
    // The field holds "9" from code, so one backspace leaves it empty. Being a real edit, it adds
    // a fifth entry, the empty string.
    QTest::keyClick(screen->a, Qt::Key_Backspace);
    QCOMPARE(seen.last(), QString());
}

void TestTextInput::keyboardNotices()
{
    ScreenTest st;
    auto* screen = new FormScreen;
    st.show(screen);
    KeyboardLog log;
    QVERIFY(screen->a->becomeFirstResponder());
    QCOMPARE(log.names(), (QStringList{FirstResponder::kWillChangeFrameNotification, FirstResponder::kDidShowNotification}));
    const QVariantMap shown = log.posted.last().info;
    // The keyboard is 216 high and starts with its top at y 480, then rises to 480 - 216 = 264.
    QCOMPARE(shown.value(FirstResponder::kFrameBeginKey).toRectF(), QRectF(0, 480, 320, 216));
    QCOMPARE(shown.value(FirstResponder::kFrameEndKey).toRectF(), QRectF(0, 264, 320, 216));
    const QVariantMap change = log.posted.first().info;
    QCOMPARE(change.value(FirstResponder::kAnimationDurationKey).toDouble(), FirstResponder::kAnimationDuration);
    // Focus moving to another field keeps the keyboard: nothing is posted.
    log.posted.clear();
    QVERIFY(screen->b->becomeFirstResponder());
    QVERIFY(!screen->a->isFirstResponder());
    QVERIFY(log.posted.isEmpty());
    // Only the holder can resign; then the keyboard goes.
    QVERIFY(!screen->a->resignFirstResponder());
    QVERIFY(log.posted.isEmpty());
    QVERIFY(screen->b->resignFirstResponder());
    QCOMPARE(log.names(), (QStringList{FirstResponder::kWillChangeFrameNotification, FirstResponder::kDidHideNotification}));
    // Hiding runs the same path backwards, so it begins where showing ended, at y 264.
    QCOMPARE(log.posted.last().info.value(FirstResponder::kFrameBeginKey).toRectF(), QRectF(0, 264, 320, 216));
    QVERIFY(!FirstResponder::isKeyboardVisible());
    // A holder that goes away takes the keyboard with it.
    log.posted.clear();
    QVERIFY(screen->a->becomeFirstResponder());
    delete screen->a;
    // The responder state is cleared during the delete, but the hide notice may come later from
    // the event loop. That is why the next comparison on the log retries; the two notices from
    // gaining focus are already there, so last() has an entry to read.
    QCOMPARE(FirstResponder::current(), nullptr);
    QVERIFY(!FirstResponder::isKeyboardVisible());
    QTRY_COMPARE(log.names().last(), FirstResponder::kDidHideNotification);
    QCOMPARE(log.names().count(FirstResponder::kDidHideNotification), 1);
}

// Deletes a form while its field holds the keyboard. Focus state must drop at once, while the
// notices wait for the event loop and find the form's observer gone.
void TestTextInput::responderDestroyedWithItsForm()
{
    KeyboardLog log;
    bool destroying = false;
    int hides = 0;
    // The notices wait until the form is gone, so they never reach it half torn down.
    auto* form = new TableForm(&destroying, &hides);
    QVERIFY(form->field->becomeFirstResponder());
    log.posted.clear();
    // A separate observer that outlives the form. It receives the late hide notice and checks
    // whether the form was still in its destructor then.
    QObject observerDuringDestruction;
    bool postedDuringDestruction = false;
    NotificationCenter::defaultCenter()->addObserver(&observerDuringDestruction, FirstResponder::kDidHideNotification,
                                                     nullptr, [&](const Notification&) {
                                                         postedDuringDestruction = postedDuringDestruction || destroying;
                                                     });
    delete form;
    // Checked here and again after the notices have gone out: the first catches a notice sent
    // during the delete, the second one delivered late to a dead form.
    QCOMPARE(hides, 0);
    QVERIFY(!FirstResponder::isKeyboardVisible());
    QTRY_COMPARE(log.names(),
                 (QStringList{FirstResponder::kWillChangeFrameNotification, FirstResponder::kDidHideNotification}));
    QVERIFY(!postedDuringDestruction);
    QCOMPARE(hides, 0);

    // A field focused before the notices went out: to everyone the keyboard stayed up.
    bool destroying2 = false;
    // Both forms count into the same variable, still 0 here, so the 1 expected at the end can only
    // come from the second form.
    auto* first = new TableForm(&destroying2, &hides);
    auto* second = new TableForm(&destroying2, &hides);
    QVERIFY(first->field->becomeFirstResponder());
    log.posted.clear();
    delete first;
    QVERIFY(second->field->becomeFirstResponder());
    QVERIFY(FirstResponder::isKeyboardVisible());
    // Gives a hide still pending from the deleted form its chance to go out. An empty log
    // afterwards shows that the second field's focus cancelled it, and that no new show was
    // announced either.
    QCoreApplication::processEvents();
    QVERIFY(log.posted.isEmpty());
    QVERIFY(second->field->resignFirstResponder());
    // No retry is needed here: an ordinary resign posts its notices before it returns, unlike a
    // delete.
    QCOMPARE(log.names(), (QStringList{FirstResponder::kWillChangeFrameNotification, FirstResponder::kDidHideNotification}));
    QCOMPARE(hides, 1);
    delete second;
}

// The two long rows share one text and differ only in the shrink flag, so a different result can
// only come from shrinking.
void TestTextInput::fieldLooks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shrink");
    QTest::addColumn<bool>("fits");
    QTest::newRow("short") << QStringLiteral("12.5") << true << true;
    QTest::newRow("long, shrinking") << QStringLiteral("1234567890.12345") << true << true;
    QTest::newRow("long, fixed size") << QStringLiteral("1234567890.12345") << false << false;
}

void TestTextInput::fieldLooks()
{
    QFETCH(QString, text);
    QFETCH(bool, shrink);
    QFETCH(bool, fits);
    TextField f(QRectF(0, 0, 120, 29));
    f.setFont(QFont(f.font().family(), 20));
    f.setAdjustsFontSizeToFitWidth(shrink);
    // The floor has to be low enough for the long text: 16 characters in a field 120 wide leave at
    // most 7.5 units each. A higher minimum could stop the shrinking before the text fits.
    f.setMinimumFontSize(6);
    f.setText(text);
    // Measured with the font that is drawn, since the size asked for, 20, says nothing about the
    // fit once shrinking applies.
    const double width = QFontMetricsF(f.displayedFont()).horizontalAdvance(text);
    QCOMPARE(width <= f.textRect().width(), fits);
    f.setSecureTextEntry(true);
    f.setClearButtonMode(TextField::ViewModeAlways);
    QVERIFY(!f.clearButtonRect().isEmpty());
    // The text must end before the clear button starts; touching edges pass.
    QVERIFY(f.textRect().right() <= f.clearButtonRect().left());
}

// Two results are needed per row. "fits" alone would accept a field that shrinks every hint, and
// "smaller" alone would accept one that shrinks too little.
void TestTextInput::placeholderShrinksLikeText_data()
{
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<bool>("shrink");
    QTest::addColumn<double>("frameWidth");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<bool>("smaller");
    const QString longHint = QStringLiteral("股票代码(如600036)");
    QTest::newRow("short hint keeps its size") << QStringLiteral("价格") << true << 120.0 << true << false;
    QTest::newRow("long hint, shrinking") << longHint << true << 120.0 << true << true;
    QTest::newRow("long hint, fixed size") << longHint << false << 120.0 << false << false;
    QTest::newRow("long hint, narrow field") << longHint << true << 100.0 << true << true;
}

void TestTextInput::placeholderShrinksLikeText()
{
    QFETCH(QString, placeholder);
    QFETCH(bool, shrink);
    QFETCH(double, frameWidth);
    QFETCH(bool, fits);
    QFETCH(bool, smaller);
    ScreenTest st;
    auto* screen = new FormScreen;
    st.show(screen);
    auto* f = new TextField(QRectF(10, 10, 200, 29));
    screen->view()->addSubview(f);
    const QFont wanted(f->font().family(), 18);
    f->setFont(wanted);
    f->setAdjustsFontSizeToFitWidth(shrink);
    f->setMinimumFontSize(6);
    f->setPlaceholder(placeholder);
    // Narrowed after the hint was set, as an autoresizing row would.
    f->setFrame(QRectF(10, 10, frameWidth, 29));
    st.settle();
    // The hint is painted by the inner line edit, so the fitted font must be on that widget and
    // not just reported by the field.
    auto* editor = f->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->placeholderText(), placeholder);
    const QFont drawn = editor->font();
    QCOMPARE(drawn, f->displayedFont());
    QCOMPARE(QFontMetricsF(drawn).horizontalAdvance(placeholder) <= f->textRect().width(), fits);
    QCOMPARE(drawn.pointSizeF() < wanted.pointSizeF(), smaller);

    // Text typed and cleared again: the hint comes back at its fitted size.
    f->setText(QStringLiteral("1"));
    // "1" fits at full size, so the editor returns to 18 even though the hint would need less. The
    // fitting follows whichever is showing, text or hint.
    QCOMPARE(editor->font().pointSizeF(), wanted.pointSizeF());
    f->setText(QString());
    QCOMPARE(editor->font(), drawn);
}

void TestTextInput::growingInput()
{
    ScreenTest st;
    auto* screen = new FormScreen;
    st.show(screen);
    HeightLog log;
    GrowingTextInput* in = screen->input;
    in->setDelegate(&log);
    // Taken before anything is typed, as the base for the later height checks.
    const double oneLine = in->frame().height();
    QVERIFY(in->becomeFirstResponder());
    // One line of text keeps the height.
    in->internalTextView()->insertText(QStringLiteral("你好"));
    QVERIFY(log.will.isEmpty());
    // The first character on a second line grows it once.
    in->internalTextView()->insertText(QString(30, QChar(0x6211)));
    // Thirty characters go in as one insertion, so one height change is expected, not one for each
    // character.
    QCOMPARE(log.will.size(), 1);
    QCOMPARE(log.did, log.will);
    QVERIFY(log.will.first() > oneLine);
    QCOMPARE(in->frame().height(), log.will.first());
    // Far past the maximum it stops at four lines.
    in->internalTextView()->insertText(QString(400, QChar(0x6211)));
    const double atMax = in->frame().height();
    in->internalTextView()->insertText(QString(100, QChar(0x6211)));
    QCOMPARE(in->frame().height(), atMax);
    // Each added line counts as a whole number of units. With a line height of 17.2, three more
    // lines would add 3 * 18 = 54, not 51.6.
    QCOMPARE(atMax, oneLine + 3 * std::ceil(in->internalTextView()->lineHeight()));
    // Send: the delegate takes return and no line break is typed.
    const QString before = in->text();
    QTest::keyClick(in->internalTextView(), Qt::Key_Return);
    QCOMPARE(log.returns, 1);
    QCOMPARE(in->text(), before);
    // Emptied from code: back to one line.
    in->setText(QString());
    QCOMPARE(in->frame().height(), oneLine);
    // Unlike the editing event of TextField, the height callback also fires for text set from
    // code, since the owner has to lay out again either way.
    QCOMPARE(log.did.last(), oneLine);
}

void TestTextInput::textViewDetectsLinksAndPhoneNumbers()
{
    TextView tv(QRectF(0, 0, 200, 100));
    tv.setEditable(false);
    tv.setDataDetectorTypes(TextView::DetectLinks | TextView::DetectPhoneNumbers);
    tv.setText(QStringLiteral("客服电话 13912345678，网址 http://example.com/a?b=1 谢谢"));
    // Links come in text order. The number gains a tel: scheme and stops at the full-width comma;
    // the address keeps its query and stops at the space.
    QCOMPARE(tv.links(), (QList<QUrl>{QUrl("tel:13912345678"), QUrl("http://example.com/a?b=1")}));
    QCOMPARE(tv.text(), QStringLiteral("客服电话 13912345678，网址 http://example.com/a?b=1 谢谢"));
    tv.setDataDetectorTypes(TextView::DetectNone);
    // Changing the detector types takes effect on the text already set, without another setText.
    QVERIFY(tv.links().isEmpty());
    // Markup in the text is shown, never run.
    tv.setDataDetectorTypes(TextView::DetectLinks);
    tv.setText(QStringLiteral("<b>x</b> <a href=\"javascript:go()\">y</a>"));
    QVERIFY(tv.links().isEmpty());
    QCOMPARE(tv.editor()->toPlainText(), QStringLiteral("<b>x</b> <a href=\"javascript:go()\">y</a>"));
}

void TestTextInput::tappedLinkOpens()
{
    ScreenTest st;
    auto* screen = new FormScreen;
    st.show(screen);
    auto* tv = new TextView(QRectF(0, 100, 300, 60));
    tv->setEditable(false);
    tv->setDataDetectorTypes(TextView::DetectLinks | TextView::DetectPhoneNumbers);
    tv->setText(QStringLiteral("http://example.com/faq"));
    screen->view()->addSubview(tv);
    QList<QUrl> opened;
    // Replaces the opener so that the tap is recorded and no real page is opened. The lambda
    // refers to a local list, so it must be removed before this function ends.
    Application::sharedApplication()->setURLOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    // The points are local to the text view and are converted because the tap takes window
    // positions. The first lands on the link; the second is inside the 300 by 60 frame but clear
    // of the text.
    st.tap(tv->convertToWindow(QPointF(30, 14)));
    st.tap(tv->convertToWindow(QPointF(280, 50))); // beside the text: nothing
    Application::sharedApplication()->setURLOpener({});
    // Compared only after the opener is removed, because a failing comparison returns at once and
    // would leave the shared application with a reference to a dead list.
    QCOMPARE(opened, (QList<QUrl>{QUrl("http://example.com/faq")}));
    QVERIFY(!tv->isFirstResponder());
}

void TestTextInput::placeholderAndFittingSize()
{
    PlaceholderTextView tv(QRectF(0, 0, 200, 100));
    tv.setPlaceholder(QStringLiteral("请输入备注"));
    QVERIFY(tv.isPlaceholderShown());
    tv.setText(QStringLiteral("a"));
    QVERIFY(!tv.isPlaceholderShown());
    tv.setText(QString());
    QVERIFY(tv.isPlaceholderShown());
    TextView measure(QRectF(0, 0, 200, 30));
    measure.setText(QStringLiteral("短"));
    const QSizeF one = measure.sizeThatFits(QSizeF(200, 30));
    measure.setText(QString(60, QChar(0x5b57)));
    const QSizeF many = measure.sizeThatFits(QSizeF(200, 30));
    QCOMPARE(one.width(), 200.0);
    // The width stays as given and the extra text goes into height. If a character were 16 wide,
    // 12 would fit in 200, so 60 would take five lines, well past double even with some fixed
    // margin.
    QVERIFY(many.height() > 2 * one.height());
}

namespace {
// The rows of the image that hold ink darker than the background.
QList<int> inkedRows(const QImage& image, int* rightmost)
{
    // Filled from top to bottom, so first() and last() are the upper and lower edges of the ink.
    // With no ink the list is empty and rightmost stays -1.
    QList<int> rows;
    *rightmost = -1;
    for (int y = 0; y < image.height(); ++y) {
        bool inked = false;
        // The scan runs to the end of the row even after ink is found, because the rightmost dark
        // pixel is wanted too.
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                inked = true;
                *rightmost = std::max(*rightmost, x);
            }
        if (inked)
            rows << y;
    }
    return rows;
}
} // namespace

void TestTextInput::madeWithAFrameWrapsAtItsWidth_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text view") << "text";
    QTest::newRow("placeholder text view") << "placeholder";
    QTest::newRow("read-only notice body") << "notice";
}

// A view made with its final frame and never resized: its text must wrap at
// that frame's width, as an inbox notice body is made.
void TestTextInput::madeWithAFrameWrapsAtItsWidth()
{
    QFETCH(QString, kind);
    ScreenTest st;
    auto* screen = new ViewController;
    st.show(screen);
    const QRectF frame(10, 100, 300, 95);
    // "notice" also makes a plain TextView here and becomes read-only with detectors further down.
    TextView* tv = kind == "placeholder" ? new PlaceholderTextView(frame) : new TextView(frame);
    screen->view()->addSubview(tv);
    if (kind == "notice") {
        tv->setEditable(false);
        tv->setDataDetectorTypes(TextView::DetectLinks | TextView::DetectPhoneNumbers);
    }
    // inkedRows counts pixels darker than mid grey, so the text has to be dark on a light ground.
    tv->setTextColor(Qt::black);
    tv->setBackgroundColor(QColor(Qt::white));
    // As many characters as fit one line of the frame, more than a line of
    // Qt's default editor size would hold.
    const QFontMetricsF fm(tv->font());
    QString text;
    // Stops before the text reaches 280, leaving 20 for insets. With characters 17 wide it ends at
    // 16 of them: 272 fits, while 289 would not.
    while (fm.horizontalAdvance(text + QChar(0x77e5)) < frame.width() - 20)
        text += QChar(0x77e5);
    // Guards the test itself: a shorter text would stay on one line even in a 256-wide editor and
    // prove nothing.
    QVERIFY2(fm.horizontalAdvance(text) > 256, "the fixture must not fit a 256-point editor");
    tv->setText(text);
    st.settle();
    // The layout's own count is checked first, then the pixels, so a layout that is right but
    // painted differently still fails.
    QCOMPARE(tv->lineCount(), 1);
    int rightmost = -1;
    const QList<int> rows = inkedRows(tv->grab().toImage(), &rightmost);
    QVERIFY(!rows.isEmpty());
    // One line drawn, reaching beyond where a narrower editor would break it.
    QVERIFY2(rows.last() - rows.first() < fm.lineSpacing(),
             qPrintable(QString("ink from %1 to %2").arg(rows.first()).arg(rows.last())));
    // Text broken at 256 would leave no ink beyond that column.
    QVERIFY2(rightmost > 256, qPrintable(QString("rightmost ink at %1").arg(rightmost)));
    st.shot(QStringLiteral("textview_made_with_frame_") + kind);
}

void TestTextInput::fieldMadeWithAFramePlacesItsEditor()
{
    TextField field(QRectF(0, 0, 280, 36));
    // The editor's geometry is in whole units, so the text rect is rounded before comparing. The
    // field is neither shown nor resized, so the constructor alone must have placed the editor.
    QCOMPARE(field.editor()->geometry(), field.textRect().toRect());
    // Pins the horizontal inset to 8 in total, giving 272 for a field 280 wide.
    QCOMPARE(field.editor()->width(), 280 - 8);
}

// The test class uses Q_OBJECT inside a .cpp, so its moc output is included at the end, where the
// class is already defined.
TESSALY_TEST_MAIN(TestTextInput)
#include "tst_textinput.moc"
