/*
 * Puts the controls on a test screen, works them with taps, typed text and stepped time, and
 * compares what they report, hit-test and draw with fixed expectations. Tests that need a whole
 * screen show a DemoScreen through a ScreenTest, then reach the controls through the screen's
 * public pointers. DemoScreen is data source and delegate to its own list and search, and keeps
 * the calls it gets in lists that the tests read back. The figure tests need no screen: they size
 * a bare Label from font metrics, so their expected texts don't hang on a fixed pixel width. The
 * first responder is shared state between tests, which is why it is given up after each one.
 */
#include "TestEnv.h"

#include "Button.h"
#include "Color.h"
#include "DatePicker.h"
#include "DropDownList.h"
#include "DropDownListDelegate.h"
#include "FirstResponder.h"
#include "GrowingTextInput.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NumberBadge.h"
#include "PageControl.h"
#include "PlaceholderTextView.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "SearchBar.h"
#include "SearchDisplayController.h"
#include "SearchDisplayDelegate.h"
#include "SegmentedControl.h"
#include "StatusBar.h"
#include "Switch.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "TextField.h"
#include "ViewController.h"
#include "Window.h"

#include "Clock.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSet>
#include <iterator>
#include <memory>

namespace {
const QColor kLight(239, 239, 239);

// The label comes back without a parent: the caller adds it to a view or holds it in a unique_ptr.
// The size is a pixel size, as the figure tests compare it with pixelSize().
Label* label(const QString& text, const QRectF& frame, double size = 15)
{
    auto* l = new Label(frame);
    l->setText(text);
    l->setFont(Label::systemFont(size));
    l->setTextColor(kLight);
    l->setShadowColor(QColor(52, 51, 52));
    l->setShadowOffset(QPointF(0, 1));
    l->setAdjustsFontSizeToFitWidth(true);
    return l;
}

// The image argument is a base name. Two files are read from it, so "btn_selectdate_gray" needs
// both btn_selectdate_gray.png and btn_selectdate_gray_press.png for the normal and the pressed
// look.
Button* imageButton(const QString& title, const QString& image, const QRectF& frame)
{
    auto* b = new Button(frame);
    b->setTitle(title, Control::Normal);
    b->setBackgroundImage(Images::named(image + QStringLiteral(".png")), Control::Normal);
    b->setBackgroundImage(Images::named(image + QStringLiteral("_press.png")), Control::Highlighted);
    b->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    return b;
}

// One screen with every list and input piece, laid out as the screens do.
class DemoScreen : public ViewController, public TableViewDataSource, public TableViewDelegate,
                   public SearchDisplayDelegate, public DropDownListDelegate
{
public:
    // The control pointers are filled by viewDidLoad, and datePanel and picker by showDatePanel.
    // Tests must therefore show the screen before they read them.
    SearchBar* search = nullptr;
    SearchDisplayController* display = nullptr;
    TableView* table = nullptr;
    SegmentedControl* type = nullptr;
    SegmentedControl* currency = nullptr;
    Switch* push = nullptr;
    TextField* amount = nullptr;
    PlaceholderTextView* remark = nullptr;
    GrowingTextInput* message = nullptr;
    PageControl* dots = nullptr;
    NumberBadge* badge = nullptr;
    Button* digit = nullptr;
    View* datePanel = nullptr;
    DatePicker* picker = nullptr;
    // A guarded pointer, because a list goes away by itself after a choice or a close, and a plain
    // pointer would be left dangling.
    QPointer<DropDownList> dropDown;
    QStringList results;
    // The text and scope index of each question the search asked, in order, whether a text change
    // or a scope change raised it.
    QList<QPair<QString, int>> searches;
    QStringList events;
    int finished = 0;

    // Builds the controls in two groups: those added to the view here, and type, currency, push
    // and amount, which reach the screen as accessory views of the table rows. A row built before
    // those four exist would be given a null accessory.
    void viewDidLoad() override
    {
        View* v = view();
        v->setBackgroundColor(QColor(30, 30, 32));
        search = new SearchBar(QRectF(0, 0, 320, 44));
        search->setTintColor(Qt::black);
        search->setPlaceholder(QStringLiteral("600 / 601 / 000"));
        search->setScopeButtonTitles({QStringLiteral("股票"), QStringLiteral("基金")});
        search->setShowsScopeBar(true);
        // Sized after the scope bar is turned on, so that the height takes in both the search row
        // and the scope row instead of the 44 points given above.
        search->sizeToFit();
        v->addSubview(search);
        // The controller gets this screen as the place to show its results, and the same object
        // answers as delegate and data source. The callbacks below tell the two tables apart by
        // pointer.
        display = new SearchDisplayController(search, v, this);
        display->setDelegate(this);
        display->setSearchResultsDataSource(this);
        display->setSearchResultsDelegate(this);

        table = new TableView(QRectF(0, 88, 320, 200));
        table->setBackgroundColor(QBrush(Qt::NoBrush));
        table->setSeparatorStyle(TableView::SeparatorStyleNone);
        table->setDataSource(this);
        table->setDelegate(this);
        v->addSubview(table);

        type = new SegmentedControl({QStringLiteral("买入"), QStringLiteral("卖出")});
        type->setTintColor(Qt::black);
        type->setSelectedSegmentIndex(0);
        currency = new SegmentedControl({QStringLiteral("人民币"), QStringLiteral("港币"), QStringLiteral("美金")});
        currency->setTintColor(Qt::black);
        currency->setSelectedSegmentIndex(0);
        // Segments 1 and 2 are switched off while 0 stays selected, which gives the
        // segmentedControl test both a disabled segment and an already selected one to tap.
        currency->setEnabled(false, 1);
        currency->setEnabled(false, 2);
        // Makes the segments of both controls equally wide. With a natural width of 120, type gets
        // 120 for two segments and currency 180 for three, 60 points each. The order matters: type
        // has to copy the size before currency is widened.
        type->setFrame(QRectF(QPointF(0, 0), currency->frame().size()));
        currency->setFrame(QRectF(0, 0, currency->frame().width() * 1.5, currency->frame().height()));
        push = new Switch();
        amount = new TextField(QRectF(0, 0, 120, 29));
        amount->setBackground(Images::named(QStringLiteral("inputbox.png")).resizableImageWithCapInsets({1, 10, 1, 10}));
        amount->setFont(Label::systemFont(20));
        amount->setTextColor(kLight);
        amount->setAdjustsFontSizeToFitWidth(true);
        amount->setTextAlignment(Qt::AlignRight);
        amount->setClearButtonMode(TextField::ViewModeWhileEditing);
        amount->setPlaceholder(QStringLiteral("输入股数"));
        amount->setKeyboardType(TextField::KeyboardNumberPad);
        // Thirteen characters in 120 points leave about 9 points each, before the background's
        // insets, so at 20 px this text leans on the field's shrinking. checkTextsFit measures the
        // result.
        amount->setText(QStringLiteral("1234567890.55"));

        remark = new PlaceholderTextView(QRectF(10, 292, 300, 44));
        remark->setPlaceholder(QStringLiteral("请输入，比如：开户资金"));
        v->addSubview(remark);

        message = new GrowingTextInput(QRectF(10, 344, 230, 30));
        message->setPlaceholder(QStringLiteral("输入信息"));
        message->setMaxNumberOfLines(4);
        message->setReturnKeyType(GrowingTextInput::ReturnSend);
        message->internalTextView()->setBackgroundColor(QColor(64, 64, 64));
        message->setTextColor(Qt::white);
        v->addSubview(message);
        auto* send = imageButton(QStringLiteral("发送"), QStringLiteral("btn_selectdate_black"), QRectF(250, 344, 60, 30));
        v->addSubview(send);

        digit = imageButton(QStringLiteral("0"), QStringLiteral("btn_selectdate_gray"), QRectF(10, 386, 40, 30));
        digit->setTitleColor(Qt::black, Control::Normal);
        v->addSubview(digit);
        auto* chat = imageButton(QStringLiteral("客服"), QStringLiteral("btn_selectdate_black"), QRectF(200, 386, 60, 30));
        // The badge starts 10 points above the button and ends at x 75, past the button's 60.
        // Clipping would cut off both overhanging parts.
        chat->setClipsToBounds(false);
        badge = new NumberBadge(QRectF(40, -10, 35, 35));
        badge->setValue(3);
        chat->addSubview(badge);
        v->addSubview(chat);

        const QSizeF ds = PageControl::sizeForNumberOfPages(2);
        dots = new PageControl(QRectF((320 - ds.width()) / 2, 424, ds.width(), ds.height()));
        dots->setNumberOfPages(3);
        dots->setCurrentPage(1);
        v->addSubview(dots);
    }

    // The date panel of the forms: picker, then "取消" and "确定".
    void showDatePanel()
    {
        // The height is passed as 0 and read back from the frame below, so the panel and its
        // buttons follow the height the picker really has.
        picker = new DatePicker(QRectF(0, 0, 320, 0));
        picker->setDatePickerMode(DatePicker::ModeDateAndTime);
        picker->setDate(QDateTime(QDate(2013, 5, 2), QTime(9, 30, 15)));
        const double ph = picker->frame().height();
        // The panel's lower edge lands on 480: the picker takes the upper part and the last 50
        // points hold the two buttons, 30 high with 10 above and 10 below.
        datePanel = new View(QRectF(0, 480 - ph - 50, 320, ph + 50));
        datePanel->setBackgroundColor(QColor(Qt::white));
        datePanel->setTag(9999);
        datePanel->addSubview(picker);
        // Two buttons of 106 leave 108 of the 320 points, shared as three gaps of 36. The first
        // button then spans 36 to 142 and the second 178 to 284, with 36 left at the right edge.
        const int gap = int((320 - 212) / 3);
        auto* cancel = imageButton(QStringLiteral("取消"), QStringLiteral("btn_selectdate_gray"),
                                   QRectF(gap, int(ph + 10), 106, 30));
        cancel->setTitleColor(QColor(40, 40, 40), Control::Normal);
        datePanel->addSubview(cancel);
        auto* ok = imageButton(QStringLiteral("确定"), QStringLiteral("btn_selectdate_black"),
                               QRectF(2 * gap + 106, int(ph + 10), 106, 30));
        ok->setTitleColor(Qt::white, Control::Normal);
        datePanel->addSubview(ok);
        view()->addSubview(datePanel);
    }

    // Table: one section, rows with a control as accessory, and a title bar.
    int numberOfRowsInSection(TableView* t, int) override { return t == table ? 4 : int(results.size()); }
    // Serves both the form table and the results table. The two use different reuse identifiers,
    // so a plain result cell can't come back as a form row with its line and accessory.
    TableViewCell* cellForRowAtIndexPath(TableView* t, const IndexPath& p) override
    {
        if (t != table) {
            auto* cell = t->dequeueReusableCellWithIdentifier(QStringLiteral("search cell"));
            if (!cell)
                cell = new TableViewCell(TableViewCell::StyleDefault, QStringLiteral("search cell"));
            // value() gives an empty string for a row past the end, so a row asked for after the
            // results have shrunk comes out blank instead of reading out of range.
            cell->textLabel()->setText(results.value(p.row));
            return cell;
        }
        auto* cell = t->dequeueReusableCellWithIdentifier(QStringLiteral("edit cell"));
        // What is the same for all form rows is set up once, when the cell is made. Adding the
        // line outside this block would stack another one on a cell at each reuse.
        if (!cell) {
            cell = new TableViewCell(TableViewCell::StyleDefault, QStringLiteral("edit cell"));
            cell->setBackgroundColor(QBrush(Qt::NoBrush));
            cell->setSelectionStyle(TableViewCell::SelectionStyleNone);
            cell->textLabel()->setFont(Label::systemFont(19));
            cell->textLabel()->setTextColor(QColor(151, 149, 149));
            cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
            auto* line = new ImageView(Images::named(QStringLiteral("line.png")).resizableImageWithCapInsets({0, 0, 0, 1}));
            line->setFrame(QRectF(0, 42, 320, 2));
            line->setAutoresizingMask(View::FlexibleWidth);
            cell->addSubview(line);
        }
        // The titles, the controls array below and the row count of 4 belong together: row p uses
        // index p in both arrays. A row added to one needs adding to all three. The titles are
        // UTF-8 bytes, hence fromUtf8.
        static const char* const titles[] = {"类型", "币种", "数量", "推送"};
        cell->textLabel()->setText(QString::fromUtf8(titles[p.row]));
        View* controls[] = {type, currency, amount, push};
        // Set at each call, not just for a new cell, because a reused cell may still carry the
        // control of another row.
        cell->setAccessoryView(controls[p.row]);
        return cell;
    }
    // Only the form table has a title bar. The results table gets a null view here and a height of
    // 0 from heightForHeaderInSection, and the two answers have to agree.
    View* viewForHeaderInSection(TableView* t, int) override
    {
        if (t != table)
            return nullptr;
        auto* bar = new ImageView(Images::named(QStringLiteral("bg_titlebar.png")));
        bar->setFrame(QRectF(0, 0, 320, 24));
        bar->addSubview(label(QStringLiteral("交易明细 (600036)"), QRectF(10, 0, 180, 24), 14));
        return bar;
    }
    double heightForHeaderInSection(TableView* t, int) override { return t == table ? 24 : 0; }

    void searchDisplayControllerWillBeginSearch(SearchDisplayController*) override { events << "begin"; }
    void searchDisplayControllerWillEndSearch(SearchDisplayController*) override { events << "end"; }
    bool shouldReloadTableForSearchString(SearchDisplayController*, const QString& text) override
    {
        // The callback brings only the text, so the scope is read from the search bar. For "60" in
        // the first scope the entry is ("60", 0).
        searches << qMakePair(text, search->selectedScopeButtonIndex());
        // The rows are built from the typed text, so a test can tell which search they came from.
        // They must be in place before true is returned, since that answer lets the table reload
        // from them.
        results = {text + QStringLiteral(" 招商银行"), text + QStringLiteral(" 浦发银行")};
        return true;
    }
    bool shouldReloadTableForSearchScope(SearchDisplayController*, int scope) override
    {
        // The mirror case of the text callback: here the scope is passed in and the text is read
        // from the bar.
        searches << qMakePair(search->text(), scope);
        search->setPlaceholder(scope == 1 ? QStringLiteral("请输入基金代码/名称") : QStringLiteral("600 / 601 / 000"));
        // The results are left as they were, so there is nothing for the table to load anew.
        return false;
    }
    void dropDownDidFinish(DropDownList*) override { ++finished; }
};

// Every label (button titles included) and field draws its text inside its width.
void checkTextsFit(View* root)
{
    // Counts the texts really measured, for the check at the end. A failing check returns from
    // this function only: the calling test is marked as failed but runs on to its next statement.
    int checked = 0;
    for (Label* l : root->findChildren<Label*>()) {
        // A label of several lines may be longer than its frame is wide, so one width says nothing
        // about it. Hidden and empty labels are skipped as they draw no text.
        if (l->text().isEmpty() || !l->isShownOnScreen() || l->numberOfLines() != 1)
            continue;
        // Measures the full text, not displayedText(), in the font after shrinking. A label that
        // fits only because its text was cut therefore fails. Half a point is allowed for
        // rounding.
        const double w = QFontMetricsF(l->displayedFont()).horizontalAdvance(l->text());
        if (w > l->frame().width() + 0.5)
            QFAIL(qPrintable(QStringLiteral("\"%1\" needs %2 of %3 points").arg(l->text()).arg(w).arg(l->frame().width())));
        ++checked;
    }
    for (TextField* f : root->findChildren<TextField*>()) {
        if (f->text().isEmpty() || !f->isShownOnScreen())
            continue;
        // Fields are held to textRect(), the room left for the text, instead of the whole frame
        // that is used for labels.
        const double w = QFontMetricsF(f->displayedFont()).horizontalAdvance(f->text());
        QVERIFY2(w <= f->textRect().width() + 0.5, qPrintable(f->text()));
        ++checked;
    }
    // Guards against an empty pass: if the screen failed to show, the loops would skip each text
    // and find nothing wrong.
    QVERIFY(checked > 10);
}

// What a shrinking field's fitted font depends on.
struct FieldState
{
    // The defaults are chosen together so that the field has to shrink: this text at 23 px is
    // wider than its room in 120 points. fieldShrinkFollowsItsLastChange checks that first, so a
    // change to one default can break the test's starting point.
    QString text = QStringLiteral("1234567.89");
    QString placeholder = QStringLiteral("价格");
    QRectF frame = QRectF(0, 0, 120, 29);
    QFont font = Label::systemFont(23);
    double minimumSize = 10;
    bool secure = false;
    // 0 stands for no left view at all, not for an empty one: makeField then leaves the left view
    // and its mode untouched.
    double leftViewWidth = 0;
};

// A field set up with the state, its text set last.
TextField* makeField(const FieldState& state)
{
    // The field has no parent; the callers here take it into a unique_ptr.
    auto* field = new TextField(state.frame);
    field->setFont(state.font);
    field->setAdjustsFontSizeToFitWidth(true);
    field->setMinimumFontSize(state.minimumSize);
    field->setSecureTextEntry(state.secure);
    if (state.leftViewWidth > 0) {
        field->setLeftView(new View(QRectF(0, 0, state.leftViewWidth, 29)));
        field->setLeftViewMode(TextField::ViewModeAlways);
    }
    field->setPlaceholder(state.placeholder);
    field->setText(state.text);
    return field;
}
} // namespace

// Each private slot is a test that Qt Test finds by name. A slot ending in _data fills the table
// for the slot named without that ending, which then runs once per row.
class TestControls : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void demoScreenTextsFit();
    void segmentedControl();
    void switchFlips();
    void datePicker_data();
    void datePicker();
    void dropDownList();
    void searchDisplay();
    void statusBarFollowsClock();
    void pageControlAndBadge();
    void imageViewAnimation();
    void patternBackground_data();
    void patternBackground();
    void fieldShrinkFollowsItsLastChange_data();
    void fieldShrinkFollowsItsLastChange();
    void fieldShowsAFigureFromItsFirstDigit_data();
    void fieldShowsAFigureFromItsFirstDigit();
    void figureIsNeverCut_data();
    void figureIsNeverCut();
    void figureShrinksToReadableSizes_data();
    void figureShrinksToReadableSizes();
    void figureDropsItsDecimalsAsItsWriterWroteThem_data();
    void figureDropsItsDecimalsAsItsWriterWroteThem();
    void figureTellsWhatItDraws();
};

// Qt Test calls this after each test and each data row, also after a failed one. A failed check
// leaves its test at once, so a field may still hold the keyboard, and the next test would start
// with it.
void TestControls::cleanup()
{
    if (View* v = FirstResponder::current())
        FirstResponder::resign(v);
}

// Measures the texts twice: first on the plain form, then with the date panel and an open
// drop-down list on top, whose own labels are found as descendants of the same view.
void TestControls::demoScreenTextsFit()
{
    ScreenTest st;
    auto* screen = new DemoScreen;
    st.show(screen);
    st.settle();
    checkTextsFit(screen->view());
    st.shot(QStringLiteral("controls_demo"));
    screen->showDatePanel();
    // The digit button starts at y 386, where a list of 250 points below it would reach far past
    // the 480 that showDatePanel counts as the bottom. Moved to y 96, its list runs from 126 to
    // 376.
    screen->digit->setFrame(QRectF(140, 96, 40, 30));
    screen->dropDown = new DropDownList(screen->digit, 250, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, screen);
    screen->dropDown->show();
    st.advance(1);
    checkTextsFit(screen->view());
    st.shot(QStringLiteral("controls_demo_pickers"));
}

// Checks when a choice counts as a change: by a tap on an enabled, unselected segment, but not by
// a tap on a disabled or selected one, nor when the index is set from code.
void TestControls::segmentedControl()
{
    ScreenTest st;
    auto* screen = new DemoScreen;
    st.show(screen);
    SegmentedControl* c = screen->currency;
    int changes = 0;
    c->addTarget(screen, [&] { ++changes; }, Control::ValueChanged);
    // A disabled segment cannot be chosen; the selected one sends nothing.
    st.tap(c->convertToWindow(c->rectForSegment(2).center()));
    st.tap(c->convertToWindow(c->rectForSegment(0).center()));
    QCOMPARE(c->selectedSegmentIndex(), 0);
    // One check for both taps above. The disabled segment must neither take the selection nor
    // send, and the tap on segment 0 must not announce a value that was there already.
    QCOMPARE(changes, 0);
    SegmentedControl* t = screen->type;
    t->addTarget(screen, [&] { ++changes; }, Control::ValueChanged);
    st.tap(t->convertToWindow(t->rectForSegment(1).center()));
    QCOMPARE(t->selectedSegmentIndex(), 1);
    QCOMPARE(changes, 1);
    // Set from code: no event; out of range: none selected.
    t->setSelectedSegmentIndex(0);
    // The control has two segments, so 7 is out of range. It clears the selection instead of being
    // limited to the last segment, unlike the page control, which clamps.
    t->setSelectedSegmentIndex(7);
    QCOMPARE(t->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    QCOMPARE(changes, 1);
    // Confirms the equal segment widths set up in viewDidLoad: 1.5 W over three segments and W
    // over two are both W / 2. QCOMPARE allows for rounding between doubles.
    QCOMPARE(c->frame().width() / 3, t->frame().width() / 2);
}

void TestControls::switchFlips()
{
    ScreenTest st;
    auto* screen = new DemoScreen;
    st.show(screen);
    Switch* s = screen->push;
    QCOMPARE(s->frame().size(), QSizeF(Switch::kWidth, Switch::kHeight));
    // Keeps the state read inside each event, so the check covers the number of events, their
    // order, and that isOn() has the new value by the time the target runs.
    QList<bool> seen;
    s->addTarget(screen, [&] { seen << s->isOn(); }, Control::ValueChanged);
    QVERIFY(st.tap(s));
    QVERIFY(st.tap(s));
    QCOMPARE(seen, (QList<bool>{true, false}));
    s->setOn(true);
    // Still two entries: turning the switch on from code sends no event.
    QCOMPARE(seen.size(), 2);
    s->setEnabled(false);
    // The result of the tap is not checked, as a disabled switch may refuse it. What counts is
    // that the switch stays on.
    st.tap(s);
    QVERIFY(s->isOn());
}

void TestControls::datePicker_data()
{
    QTest::addColumn<int>("mode");
    // What a component number means depends on the mode. In ModeDate 0, 1 and 2 are year, month
    // and day; in ModeDateAndTime they are day, hour and minute. Negative steps turn backwards.
    QTest::addColumn<int>("component");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QDateTime>("expected");
    // A start on the last day of a month and the last minute of a day, so that a single step
    // already meets a month's end or a wrap.
    const QDateTime start(QDate(2013, 1, 31), QTime(23, 59));
    QTest::newRow("day back") << int(DatePicker::ModeDate) << 2 << -1 << QDateTime(QDate(2013, 1, 30), QTime(23, 59));
    // January 31 plus a month would be February 31, so the day is held to the last one of the new
    // month, the 28th in 2013.
    QTest::newRow("month on, end of month") << int(DatePicker::ModeDate) << 1 << 1 << QDateTime(QDate(2013, 2, 28), QTime(23, 59));
    QTest::newRow("year on") << int(DatePicker::ModeDate) << 0 << 1 << QDateTime(QDate(2014, 1, 31), QTime(23, 59));
    // The hour goes from 23 to 0 and the date stays January 31: a wheel that wraps doesn't carry
    // into the next larger part.
    QTest::newRow("hour wraps in its day") << int(DatePicker::ModeDateAndTime) << 1 << 1 << QDateTime(QDate(2013, 1, 31), QTime(0, 59));
    // Two steps from minute 59 give 61, which wraps to 1 while the hour stays 23.
    QTest::newRow("minute wraps in its hour") << int(DatePicker::ModeDateAndTime) << 2 << 2 << QDateTime(QDate(2013, 1, 31), QTime(23, 1));
    // The day wheel of this mode does run over the month's end, from January 31 to February 1.
    // Only the hour and the minute stay within their larger part.
    QTest::newRow("day on") << int(DatePicker::ModeDateAndTime) << 0 << 1 << QDateTime(QDate(2013, 2, 1), QTime(23, 59));
}

void TestControls::datePicker()
{
    QFETCH(int, mode);
    QFETCH(int, component);
    QFETCH(int, steps);
    QFETCH(QDateTime, expected);
    DatePicker p;
    p.setDatePickerMode(DatePicker::Mode(mode));
    // The start has 30 seconds that the expected values lack. Date, hour and minute are compared
    // one by one below, so the test lays down nothing about the seconds.
    p.setDate(QDateTime(QDate(2013, 1, 31), QTime(23, 59, 30)));
    int changes = 0;
    p.addTarget(&p, [&] { ++changes; }, Control::ValueChanged);
    p.turnComponent(component, steps);
    QCOMPARE(p.date().date(), expected.date());
    QCOMPARE(p.date().time().hour(), expected.time().hour());
    QCOMPARE(p.date().time().minute(), expected.time().minute());
    // One turn sends one event, also for the row with two steps. The setDate() above came before
    // the target was added and is not counted.
    QCOMPARE(changes, 1);
    p.setDate(QDateTime()); // an invalid date is ignored
    QCOMPARE(p.date().date(), expected.date());
}

void TestControls::dropDownList()
{
    ScreenTest st;
    auto* screen = new DemoScreen;
    st.show(screen);
    const QStringList digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // A digit button high enough for its list to open on screen.
    screen->digit->setFrame(QRectF(140, 60, 40, 30));
    // The guarded pointer doubles as a check: it turns null once the list has been deleted, which
    // the test looks for after the choice and after the close.
    QPointer<DropDownList> list = new DropDownList(screen->digit, 250, digits, screen);
    list->show();
    st.advance(1);
    const QRectF a = screen->digit->frame();
    // The list hangs from the button's lower edge at the button's width: with the button at y 60
    // and 30 high, it covers y 90 to 340.
    QCOMPARE(list->frame(), QRectF(a.left(), a.bottom(), a.width(), 250));
    // The table is as high as the list, so the rows below can scroll into view.
    QCOMPARE(list->tableView()->frame(), QRectF(0, 0, a.width(), 250));
    list->tableView()->scrollToRowAtIndexPath({0, 9}, TableView::ScrollPositionBottom, false);
    // The lower edge of the last row meets the lower edge of the table: the height of ten rows
    // less the 250 that show. A table taller than the list would stop earlier and keep the last
    // rows out of reach.
    QCOMPARE(list->tableView()->contentOffset().y(), 10 * DropDownList::kRowHeight - 250);
    // Back to the top, because the tap below needs row 5 where it is shown within the list's 250
    // points.
    list->tableView()->setContentOffset(QPointF(0, 0));
    // A tap on the row of 5 picks it.
    TableView* t = list->tableView();
    st.tap(t->convertToWindow(t->rectForRowAtIndexPath({0, 5}).center()));
    // The time is moved on before the checks, as the list is not required to be gone at the moment
    // of the tap.
    st.advance(1);
    QCOMPARE(screen->digit->currentTitle(), QStringLiteral("5"));
    QCOMPARE(screen->finished, 1);
    QVERIFY(!list);
    // Closed without a choice: no title change, no call.
    list = new DropDownList(screen->digit, 250, digits, screen);
    list->show();
    list->close();
    // close() must not delete the list at once, since it is still called here. A choice that
    // arrives after the close has to be ignored: the title stays "5" and the count stays 1.
    list->pick(1);
    st.advance(1);
    QCOMPARE(screen->digit->currentTitle(), QStringLiteral("5"));
    QCOMPARE(screen->finished, 1);
    QVERIFY(!list);
}

// Follows one search from start to end: activation, typing, a change of scope, and cancel. It then
// ends a second one from code. At the end of the first, the screen must be back as it was.
void TestControls::searchDisplay()
{
    ScreenTest st;
    auto* screen = new DemoScreen;
    st.show(screen);
    SearchBar* bar = screen->search;
    // The bar was sized with its scope buttons on, so at rest it already has the height of both
    // rows; becoming active moves it without changing its size.
    QCOMPARE(bar->frame().height(), SearchBar::kBarHeight + SearchBar::kScopeBarHeight);
    const QRectF resting = bar->frame();
    QCOMPARE(bar->convertToWindow(bar->bounds().topLeft()).y(), 0.0);
    // The order of the screen's subviews without the results table, so that the comparison after
    // the search is about the screen's own views and not about whether that table is still among
    // them.
    auto stacking = [&] {
        QList<View*> order = screen->view()->subviews();
        order.removeAll(screen->display->searchResultsTableView());
        return order;
    };
    const QList<View*> order = stacking();
    // Giving the bar the keyboard is what starts the search. The checks that follow hold right
    // after this call, with no time passed.
    QVERIFY(bar->becomeFirstResponder());
    QCOMPARE(screen->events, QStringList{"begin"});
    QVERIFY(screen->display->isActive());
    QVERIFY(bar->showsCancelButton());
    // Active, it sits below the status bar, its field clear of the clock.
    QCOMPARE(bar->frame().top(), 20.0);
    QCOMPARE(bar->convertToWindow(bar->bounds().topLeft()).y(), 20.0);
    QCOMPARE(bar->frame().size(), resting.size());
    // Only the corner is converted to window coordinates; the size is taken over as it is.
    const QRectF fieldInWindow(bar->searchField()->convertToWindow(QPointF(0, 0)), bar->searchField()->frame().size());
    QVERIFY(fieldInWindow.top() >= 20);
    // The hit test goes through the whole window, so it also fails if another view, such as the
    // status bar, covers the middle of the field.
    QCOMPARE(st.window()->hitTest(fieldInWindow.center()), bar->searchField());
    // Moved down, its scope buttons lie over the screen's list, not under it.
    QVERIFY(st.window()->hitTest(QPointF(160, bar->frame().bottom() - 4))->isDescendantOfView(bar));
    st.shot(QStringLiteral("search_active"));
    TableView* results = screen->display->searchResultsTableView();
    // They have to be two tables, as DemoScreen's data source decides by this pointer which rows
    // to hand out.
    QVERIFY(results != screen->table);
    // Being active is not enough to show the results: the table stays hidden until some text is
    // typed.
    QVERIFY(results->isHidden());
    st.type(QStringLiteral("60"));
    // The text arrives a character at a time and each step asks the delegate, so typing "60" asks
    // for "6" and then for "60", both in scope 0.
    QCOMPARE(screen->searches, (QList<QPair<QString, int>>{{"6", 0}, {"60", 0}}));
    QVERIFY(!results->isHidden());
    QCOMPARE(results->numberOfRowsInSection(0), 2);
    QCOMPARE(results->cellForRowAtIndexPath({0, 1})->textLabel()->text(), QStringLiteral("60 浦发银行"));
    // The results begin where the moved bar ends, so neither covers the other.
    QCOMPARE(results->frame().top(), bar->frame().bottom());
    st.shot(QStringLiteral("search_results"));
    // Scope change: asked with the current text and the new scope.
    SegmentedControl* scopes = bar->scopeBar();
    st.tap(scopes->convertToWindow(scopes->rectForSegment(1).center()));
    QCOMPARE(screen->searches.last(), qMakePair(QStringLiteral("60"), 1));
    QCOMPARE(bar->placeholder(), QStringLiteral("请输入基金代码/名称"));
    // Cancel ends the search: keyboard away, text cleared, results hidden.
    QVERIFY(st.tap(bar->cancelButton()));
    QCOMPARE(screen->events, (QStringList{"begin", "end"}));
    QVERIFY(!screen->display->isActive());
    QVERIFY(!bar->isFirstResponder());
    QVERIFY(bar->text().isEmpty());
    QVERIFY(results->isHidden());
    QCOMPARE(bar->frame(), resting);
    // While active, the bar was in front of the list. Here it has to be back at its old place
    // among the subviews, not just back at its old frame.
    QCOMPARE(stacking(), order);
    // Deactivated from code, as a screen does after a choice.
    bar->becomeFirstResponder();
    screen->display->setActive(false, true);
    // Ending from code tells the delegate as the cancel button does. Without that, a screen that
    // puts things back in its end callback would miss this way out.
    QCOMPARE(screen->events.last(), QStringLiteral("end"));
}

void TestControls::statusBarFollowsClock()
{
    // The clock is set before the window exists, so that the status bar starts from this time. The
    // half minute makes the distance to the next change known: 30 seconds.
    Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 30)));
    {
        // The inner block ends the ScreenTest, and its window with it, before the clock is set
        // back below.
        ScreenTest st;
        auto* screen = new DemoScreen;
        st.show(screen);
        StatusBar* bar = st.window()->statusBar();
        QCOMPARE(bar->timeText(), QStringLiteral("09:30"));
        const QImage before = bar->grab().toImage();
        // 09:30:30 and 29 seconds is 09:30:59, the last second with the old text. One more second
        // brings 09:31:00.
        st.advance(29);
        QCOMPARE(bar->timeText(), QStringLiteral("09:30"));
        st.advance(1);
        QCOMPARE(bar->timeText(), QStringLiteral("09:31"));
        // Compares pixels as well, since timeText() could be right while the bar still shows its
        // old picture.
        QVERIFY(bar->grab().toImage() != before);
        st.advance(60);
        QCOMPARE(bar->timeText(), QStringLiteral("09:32"));
        // The clock set anew: the bar catches up within the minute.
        Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 5, 10)));
        // 14:05:10 and 60 seconds is 14:06:10, so the bar must read the new time, not go on
        // counting from 09:32.
        st.advance(60);
        QCOMPARE(bar->timeText(), QStringLiteral("14:06"));
    }
    Clock::resetNow();
}

void TestControls::pageControlAndBadge()
{
    ScreenTest st;
    auto* screen = new DemoScreen;
    st.show(screen);
    PageControl* dots = screen->dots;
    QList<int> pages;
    dots->addTarget(screen, [&] { pages << dots->currentPage(); }, Control::ValueChanged);
    // A tap near the right edge goes one page on. The screen starts at page 1 of 0 to 2, so the
    // first tap reaches page 2; the second finds no further page and must send no event.
    st.tap(dots->convertToWindow(QPointF(dots->frame().width() - 2, dots->frame().height() / 2)));
    st.tap(dots->convertToWindow(QPointF(dots->frame().width() - 2, dots->frame().height() / 2)));
    QCOMPARE(pages, (QList<int>{2}));
    // A page past the end is limited to the last one, index 2 of three pages.
    dots->setCurrentPage(9);
    QCOMPARE(dots->currentPage(), 2);
    QCOMPARE(PageControl::sizeForNumberOfPages(3).width() > PageControl::sizeForNumberOfPages(2).width(), true);
    screen->badge->setValue(150);
    // Above 99 the badge shows "99+" in place of the number, here for 150.
    QCOMPARE(screen->badge->displayText(), QStringLiteral("99+"));
    // The badge sits above its button and still shows.
    QVERIFY(screen->badge->isShownOnScreen());
}

void TestControls::imageViewAnimation()
{
    ScreenTest st;
    auto* screen = new DemoScreen;
    st.show(screen);
    // Makes a small image of one plain colour, so that a single pixel is enough to tell which
    // image is on show.
    auto colour = [](QRgb rgb) {
        QImage im(4, 4, QImage::Format_ARGB32);
        im.fill(rgb);
        return Image(im);
    };
    const Image still = colour(qRgb(0, 0, 255));
    auto* view = new ImageView(QRectF(10, 10, 4, 4));
    view->setImage(still);
    view->setAnimationImages({colour(qRgb(255, 0, 0)), colour(qRgb(0, 255, 0))});
    // The duration is for one pass through the images, not for each: 0.3 s over two images is 0.15
    // s per image.
    view->setAnimationDuration(0.3);
    screen->view()->addSubview(view);
    // The middle of the view in window coordinates, used directly as a pixel position in the
    // grabbed picture. This takes a point to be one pixel.
    const QPoint at = view->convertToWindow(QPointF(2, 2)).toPoint();
    auto shown = [&] { return st.grab().pixel(at); };
    QCOMPARE(shown(), qRgb(0, 0, 255));
    view->startAnimating();
    QVERIFY(view->isAnimating());
    // 0.15 s per image, round and round.
    QList<QRgb> seen;
    // The colour is read before the time moves on, so the samples are at 0, 0.15, 0.30, 0.45 and
    // 0.60 s. They alternate from red, and the third shows that the animation starts over.
    for (int i = 0; i < 5; ++i) {
        st.settle();
        seen << shown();
        st.advance(0.15);
    }
    QCOMPARE(seen, (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 0, 0)}));
    view->stopAnimating();
    st.settle();
    QVERIFY(!view->isAnimating());
    // Stopped, the view goes back to the image set with setImage(), not to the animation image it
    // was stopped on.
    QCOMPARE(shown(), qRgb(0, 0, 255));
    // A set number of passes ends by itself on the still image.
    view->setAnimationRepeatCount(2);
    view->startAnimating();
    // Two passes of 0.3 s make 0.6 s, the moment when the animation has to have ended without a
    // call to stopAnimating().
    st.advance(0.6);
    QVERIFY(!view->isAnimating());
    st.settle();
    QCOMPARE(shown(), qRgb(0, 0, 255));
}

// A pattern background repeats unbroken over the whole view, however tall:
// every pixel matches the one a pattern's height above it and a pattern's
// width to its left, and no row keeps the colour below the view.
void TestControls::patternBackground_data()
{
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<int>("patternAlpha");
    QTest::newRow("tall view") << QSize(40, 300) << QPointF() << 255;
    // At half transparency a part painted twice comes out more solid than its surroundings, a flaw
    // an opaque pattern would hide.
    QTest::newRow("half-transparent pattern") << QSize(40, 300) << QPointF() << 128;
    // An offset of 3 is one whole tile across, while 7 is one tile of 5 and 2 rows more, so the
    // pattern starts within a tile vertically.
    QTest::newRow("scrolled") << QSize(40, 300) << QPointF(3, 7) << 255;
    QTest::newRow("short view") << QSize(40, 50) << QPointF() << 255;
    QTest::newRow("one band and a row") << QSize(40, 65) << QPointF() << 255;
}

void TestControls::patternBackground()
{
    QFETCH(QSize, viewSize);
    QFETCH(QPointF, offset);
    QFETCH(int, patternAlpha);
    // 3 x 5: no period that the view's height or any band of rows divides.
    constexpr int kW = 3, kH = 5;
    QImage tile(kW, kH, QImage::Format_ARGB32_Premultiplied);
    // Red depends on the column (40, 100, 160) and green on the row (20, 60, 100, 140, 180), so
    // each of the 15 pixels has a colour of its own and a shift in either direction shows.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            tile.setPixelColor(x, y, QColor(40 + 60 * x, 20 + 40 * y, 200, patternAlpha));
    ScreenTest st;
    auto* screen = new ViewController();
    st.show(screen);
    // The holder is 20 points larger each way and its child sits at (10, 10), which leaves a black
    // edge of 10 points around the pattern. Black is thus the colour that would show wherever the
    // pattern is not painted.
    auto* holder = new View(QRectF(10, 10, viewSize.width() + 20, viewSize.height() + 20));
    holder->setBackgroundColor(QColor(Qt::black));
    screen->view()->addSubview(holder);
    auto* patterned = new View(QRectF(10, 10, viewSize.width(), viewSize.height()));
    patterned->setBackgroundColor(Color::patternImage(Image(tile)));
    patterned->setContentOffset(offset);
    holder->addSubview(patterned);
    st.settle();
    const QImage shown = holder->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect area(10, 10, viewSize.width(), viewSize.height());
    // A pixel in the black edge. It shows that the holder itself was painted and that the pattern
    // doesn't spill out of its view.
    QCOMPARE(shown.pixel(5, 5), QColor(Qt::black).rgba());
    QSet<QRgb> colours;
    // bottom() and right() of a QRect are its last row and column, hence the <=. For a height of
    // 300 the rows are 10 to 309.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb here = shown.pixel(x, y);
            // The first five rows have nothing above them within the view, so for them only the
            // comparison to the left applies.
            if (y - kH >= area.top() && here != shown.pixel(x, y - kH))
                QFAIL(qPrintable(QStringLiteral("row %1 breaks the pattern at x %2").arg(y - area.top()).arg(x - area.left())));
            if (x - kW >= area.left() && here != shown.pixel(x - kW, y))
                QFAIL(qPrintable(QStringLiteral("column %1 breaks the pattern at y %2").arg(x - area.left()).arg(y - area.top())));
            colours.insert(here);
        }
    }
    // Neighbours also match in a view of one plain colour. Finding exactly 15 colours shows that
    // the whole tile was drawn.
    QCOMPARE(colours.size(), kW * kH);
    QVERIFY(!colours.contains(QColor(Qt::black).rgba()));
}

// A field fitted once and then changed in one respect shows the font of a
// field set up in the changed state from the start.
void TestControls::fieldShrinkFollowsItsLastChange_data()
{
    // The number is the row's place in names and also the case label in the test's switch, so both
    // have to keep the same order.
    QTest::addColumn<int>("change");
    const char* names[] = {"shorter text", "emptied, placeholder shows", "wider", "narrower", "higher minimum",
                           "bold font", "secure", "left view"};
    for (int i = 0; i < int(std::size(names)); ++i)
        QTest::newRow(names[i]) << i;
}

void TestControls::fieldShrinkFollowsItsLastChange()
{
    QFETCH(int, change);
    // Two descriptions of one field: before stays as it is, and after takes the same change that
    // is made on the live field. Each case below must do both, or the two fields compared at the
    // end differ for a reason of their own.
    const FieldState before;
    FieldState after = before;
    std::unique_ptr<TextField> field(makeField(before));
    const QFont fitted = field->displayedFont();
    // Reading the font makes sure the field has been fitted once. It must have shrunk, or a fit
    // that is kept too long could not show.
    QVERIFY(fitted.pixelSize() < before.font.pixelSize());
    switch (change) {
    case 0:
        after.text = QStringLiteral("1.5");
        field->setText(after.text);
        break;
    case 1:
        after.text.clear();
        // With no text the placeholder is what the field has to fit, and its two characters need
        // less room than the ten of the figure.
        field->setText(after.text);
        break;
    case 2:
        after.frame.setWidth(200);
        field->setFrame(after.frame);
        break;
    case 3:
        after.frame.setWidth(90);
        field->setFrame(after.frame);
        break;
    case 4:
        // Raised from 10 to 21, the minimum is expected to stop the shrinking before the size
        // reached so far.
        after.minimumSize = 21;
        field->setMinimumFontSize(after.minimumSize);
        break;
    case 5:
        after.font = Label::systemFont(23, true);
        field->setFont(after.font);
        break;
    case 6:
        after.secure = true;
        // Masked, the field draws other characters than its text holds, so the width to fit
        // changes though the text does not.
        field->setSecureTextEntry(true);
        break;
    case 7:
        after.leftViewWidth = 40;
        field->setLeftView(new View(QRectF(0, 0, after.leftViewWidth, 29)));
        field->setLeftViewMode(TextField::ViewModeAlways);
        break;
    }
    std::unique_ptr<TextField> fresh(makeField(after));
    QVERIFY(fresh->displayedFont() != fitted); // the change matters
    QCOMPARE(field->displayedFont(), fresh->displayedFont());
    // The inner line edit has a font of its own to keep up to date, apart from the one the field
    // reports.
    QCOMPARE(field->editor()->font(), fresh->editor()->font());
}

// A figure wider than its field at its font, set from code as a form proposes
// a default, is read from its first digit: shrunk to fit where 10 px fits it,
// otherwise at 10 px showing its start. Edited, the caret end shows.
void TestControls::fieldShowsAFigureFromItsFirstDigit_data()
{
    // The figure has 15 characters. A width of 120 leaves 8 points for each and 70 less than 5,
    // before insets, which is what separates the rows that fit from those that don't.
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("fits");
    // The forms' fields: 120 points, 21 px, right-aligned.
    QTest::newRow("the stop price a form proposes") << 120.0 << int(Qt::AlignRight) << true;
    QTest::newRow("too wide at 10 px") << 70.0 << int(Qt::AlignRight) << false;
    QTest::newRow("too wide at 10 px, left-aligned") << 70.0 << int(Qt::AlignLeft) << false;
}

void TestControls::fieldShowsAFigureFromItsFirstDigit()
{
    QFETCH(double, width);
    QFETCH(int, alignment);
    QFETCH(bool, fits);
    const QString stop = QStringLiteral("899100000000.00");
    ScreenTest st;
    auto* screen = new ViewController;
    st.show(screen);
    auto* field = new TextField(QRectF(10, 100, width, 30));
    field->setBackground(Images::named(QStringLiteral("inputbox.png")).resizableImageWithCapInsets({1, 10, 1, 10}));
    field->setFont(Label::systemFont(21));
    field->setTextColor(kLight);
    field->setAdjustsFontSizeToFitWidth(true);
    field->setTextAlignment(Qt::AlignmentFlag(alignment));
    field->setClearButtonMode(TextField::ViewModeWhileEditing);
    field->setKeyboardType(TextField::KeyboardDecimalPad);
    screen->view()->addSubview(field);
    field->setText(stop);
    st.settle();
    // Filled in by the screen checks, so that a failure gives its reason.
    QString why;
    QVERIFY2(ScreenChecks::showsFirstCharacter(field, &why), qPrintable(why));
    const QFont shown = field->displayedFont();
    // QFontInfo gives the size of the font really used, which may differ from the one asked for.
    QVERIFY(QFontInfo(shown).pixelSize() >= Label::kLegibleFontSize);
    if (fits)
        QVERIFY2(ScreenChecks::showsLastCharacter(field, &why), qPrintable(why));
    else
        QCOMPARE(QFontInfo(shown).pixelSize(), int(Label::kLegibleFontSize));
    // The row's name goes into the picture's name, with underscores for its spaces, so that the
    // rows don't overwrite each other's picture.
    st.shot(QStringLiteral("controls_field_figure_%1")
                .arg(QString::fromUtf8(QTest::currentDataTag()))
                .replace(QLatin1Char(' '), QLatin1Char('_')));

    // Edited, the caret goes after the text and the text scrolls to it.
    QVERIFY(field->becomeFirstResponder());
    st.settle();
    QCOMPARE(field->editor()->cursorPosition(), int(stop.size()));
    // Wider than its field even at the smallest size, the text can't show both ends. With the
    // caret at the end, its start has to be out of sight.
    if (!fits)
        QVERIFY(!ScreenChecks::showsFirstCharacter(field));
    // Done, it reads from its first digit again.
    QVERIFY(field->resignFirstResponder());
    st.settle();
    QVERIFY2(ScreenChecks::showsFirstCharacter(field, &why), qPrintable(why));
    // Shrinking, scrolling and editing concern the display alone; the text held is the one that
    // was set.
    QCOMPARE(field->text(), stop);
}

void TestControls::figureIsNeverCut_data()
{
    QTest::addColumn<QString>("text");
    // The width is that of this text at the minimum size (empty: wide enough
    // for the whole text at full size).
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("shown");
    // Whether the font is smaller than the label's own. The test doesn't look at it for rows that
    // show a dash.
    QTest::addColumn<bool>("shrunk");

    QTest::newRow("fits") << "12.34" << "" << "12.34" << false;
    QTest::newRow("shrinks first") << "123456.78" << "123456.78" << "123456.78" << true;
    // The whole part has exactly twelve digits, the most a figure may have once its decimals are
    // gone.
    QTest::newRow("then drops its decimals") << "123456789012.34" << "123456789012" << "123456789012" << true;
    // A half goes to the even neighbour, so 2.5 gives 2 and not 3.
    QTest::newRow("rounds as printf") << "2.5%" << "2%" << "2%" << true;
    QTest::newRow("a rounded zero loses its sign") << "-0.40%" << "0%" << "0%" << true;
    // Each number is rounded by itself and the text around it is kept: 45666.51 becomes 45667 and
    // 12.04 becomes 12.
    QTest::newRow("every number of the figure") << "45666.51(12.04%)" << "45667(12%)" << "45667(12%)" << true;
    QTest::newRow("then reads as a dash") << "123456789012.34" << "1" << "--" << true;
    // Rounded whole, it has thirteen digits: no figure, however much room.
    QTest::newRow("rounded past twelve digits") << "999999999999.50%" << "1000000000000%" << "--" << true;
    // There are no decimals to give up here, so after shrinking the dash is the only step left.
    QTest::newRow("whole number too wide") << "123456789012" << "1234" << "--" << true;
}

void TestControls::figureIsNeverCut()
{
    QFETCH(QString, text);
    QFETCH(QString, room);
    QFETCH(QString, shown);
    QFETCH(bool, shrunk);
    constexpr int kSize = 15;
    constexpr int kMinimum = 11;
    QFont small = Label::systemFont(kMinimum);
    // Takes the width from the installed font's own metrics, so the rows hold for whatever font
    // that is. The part added after rounding up keeps a text that just fits from failing on a
    // fraction.
    const double width = room.isEmpty()
        ? std::ceil(QFontMetricsF(Label::systemFont(kSize)).horizontalAdvance(text)) + 2
        : std::ceil(QFontMetricsF(small).horizontalAdvance(room)) + 0.5;

    std::unique_ptr<Label> figure(label(text, QRectF(0, 0, width, 20), kSize));
    figure->setAdjustsFontSizeToFitWidth(true);
    figure->setMinimumFontSize(kMinimum);
    figure->setShowsFigure(true);
    QCOMPARE(figure->displayedText(), shown);
    // U+2026 is the ellipsis that marks a cut text. A figure cut like that could be read as a
    // smaller number.
    QVERIFY(!figure->displayedText().contains(QChar(0x2026)));
    if (shown != QLatin1String("--"))
        QCOMPARE(figure->displayedFont().pixelSize() < kSize, shrunk);
    QVERIFY(QFontMetricsF(figure->displayedFont()).horizontalAdvance(figure->displayedText()) <= width);

    // The same text as a name is cut where the figure is not.
    std::unique_ptr<Label> name(label(text, QRectF(0, 0, width, 20), kSize));
    name->setAdjustsFontSizeToFitWidth(true);
    name->setMinimumFontSize(kMinimum);
    // The name shows its full text exactly where the figure does: both for "12.34", neither for
    // "123456789012.34". Where the figure gives up decimals or turns into a dash, the name is cut.
    QCOMPARE(name->displayedText() == text, shown == text);
}

void TestControls::figureShrinksToReadableSizes_data()
{
    QTest::addColumn<int>("size");
    // The width is that of this text at the given size.
    QTest::addColumn<QString>("room");
    // The room text is also the text of the label. A row thus says at which size its text would
    // just fit, and the label has to shrink that far or find another way.
    QTest::addColumn<int>("roomSize");
    QTest::addColumn<double>("minimum"); // 0: none set
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("drawnSize"); // 0: any size from the minimum up

    // 18 and 15 px are the cells' sizes: three quarters are 14 and 11 px.
    QTest::newRow("18 px: decimals kept at 14 px") << 18 << "1234567.89" << 14 << 0.0 << "1234567.89" << 14;
    // The full text would fit at 12 px, but decimals are given up below 14, so 1234567.89 is
    // rounded to 1234568, which may then be drawn at a size that suits it.
    QTest::newRow("18 px: decimals dropped below 14 px") << 18 << "1234567.89" << 12 << 0.0 << "1234568" << 0;
    QTest::newRow("15 px: decimals dropped below 11 px") << 15 << "-12345.67%" << 9 << 0.0 << "-12346%" << 0;
    // Eleven digits and a point at 5 px make less room than the nine whole digits need at 10 px,
    // so dropping the decimals doesn't help.
    QTest::newRow("15 px: too wide whole at 10 px") << 15 << "123456789.89" << 5 << 0.0 << "--" << 0;
    // Without its decimals a figure shrinks on to 10 px, the least that
    // reads; one with none to drop ("1000000") as well.
    QTest::newRow("18 px: whole figure at 10 px") << 18 << "1000000" << 10 << 0.0 << "1000000" << 10;
    QTest::newRow("18 px: whole figure at 12 px") << 18 << "-1234568" << 12 << 0.0 << "-1234568" << 12;
    QTest::newRow("18 px: too wide whole at 10 px") << 18 << "1000000" << 9 << 0.0 << "--" << 0;
    // Three quarters of 12 px would be 9: decimals go at 10 px already.
    QTest::newRow("12 px: decimals dropped below 10 px") << 12 << "1234.56" << 9 << 0.0 << "1235" << 0;
    // A font below the floor does not shrink at all.
    QTest::newRow("8 px: no shrinking") << 8 << "1000000" << 7 << 0.0 << "--" << 0;
    // A minimum set is where decimals go, smaller or larger; below the
    // floor it is the floor of a whole figure too.
    QTest::newRow("a minimum set lower") << 18 << "1234567.89" << 12 << 8.0 << "1234567.89" << 12;
    QTest::newRow("a minimum set lower, whole") << 18 << "1000000" << 8 << 8.0 << "1000000" << 8;
    // There is room for the full text at 16 px, one less than the minimum of 17, so the decimals
    // go.
    QTest::newRow("a minimum set higher") << 18 << "1234567.89" << 16 << 17.0 << "1234568" << 0;
    // A minimum above 10 px holds for decimals only: a whole figure still shrinks to 10 instead of
    // turning into a dash at 17.
    QTest::newRow("a minimum set higher, whole") << 18 << "1000000" << 10 << 17.0 << "1000000" << 10;
}

void TestControls::figureShrinksToReadableSizes()
{
    QFETCH(int, size);
    QFETCH(QString, room);
    QFETCH(int, roomSize);
    QFETCH(double, minimum);
    QFETCH(QString, shown);
    QFETCH(int, drawnSize);
    const double width = std::ceil(QFontMetricsF(Label::systemFont(roomSize)).horizontalAdvance(room)) + 0.5;
    std::unique_ptr<Label> figure(label(room, QRectF(0, 0, width, 25), size));
    figure->setAdjustsFontSizeToFitWidth(true);
    // 0 means that no minimum is set, so that the label works out its own limit from the size of
    // its font.
    if (minimum > 0)
        figure->setMinimumFontSize(minimum);
    figure->setShowsFigure(true);
    QCOMPARE(figure->displayedText(), shown);
    if (drawnSize > 0)
        QCOMPARE(figure->displayedFont().pixelSize(), drawnSize);
    QVERIFY(QFontMetricsF(figure->displayedFont()).horizontalAdvance(shown) <= width);
    // The checks below are rules for all rows, also for those that name no drawn size. For 15 px
    // the limit for decimals is 11.25, rounded to 11; for 18 px it is 13.5, rounded to 14.
    const int drawn = figure->displayedFont().pixelSize();
    // Decimals are never drawn below the readable size: the minimum set, or
    // three quarters of the font.
    if (shown.contains(QLatin1Char('.')))
        QVERIFY(drawn >= (minimum > 0 ? minimum : std::round(size * 0.75)));
    // No figure below 10 px unless its font or a minimum set is smaller.
    QVERIFY(drawn >= std::min<double>(size, minimum > 0 ? std::min(minimum, 10.0) : 10.0));
}

void TestControls::figureDropsItsDecimalsAsItsWriterWroteThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("withoutDecimals");
    QTest::addColumn<QString>("shown");
    // 2.5049 written with two decimals is "2.50"; its writer, from the
    // value, writes 3 without them, where the text alone gives 2.
    QTest::newRow("from the value, not the text") << "12345672.50%" << "12345673%" << "12345673%";
    QTest::newRow("the writer's dash") << "999999999999.50%" << "--" << "--";
    QTest::newRow("an empty one is a dash") << "12345672.50%" << "" << "--";
}

void TestControls::figureDropsItsDecimalsAsItsWriterWroteThem()
{
    QFETCH(QString, text);
    QFETCH(QString, withoutDecimals);
    QFETCH(QString, shown);
    // Room for the whole figure at 11 px, which is also the limit for decimals in a 15 px font.
    // The longer text with decimals can't fit at that size, so the version without them has to be
    // used.
    const double width = std::ceil(QFontMetricsF(Label::systemFont(11)).horizontalAdvance(QStringLiteral("12345673%"))) + 0.5;
    std::unique_ptr<Label> figure(label(QString(), QRectF(0, 0, width, 20), 15));
    figure->setAdjustsFontSizeToFitWidth(true);
    figure->setShowsFigure(true);
    figure->setFigure(text, withoutDecimals);
    // The label keeps the full text as its own, whatever it has room to draw.
    QCOMPARE(figure->text(), text);
    QCOMPARE(figure->displayedText(), shown);
    // Wide enough, the text itself; a text set later drops its own decimals.
    figure->setFrame(QRectF(0, 0, 300, 20));
    QCOMPARE(figure->displayedText(), text);
    // setText() has to forget the writer's version. Rounded from the text alone, 12345672.50 goes
    // to the even 12345672, where the writer had given 12345673, so the result shows which of the
    // two was used.
    figure->setText(QStringLiteral("12345672.50%"));
    figure->setFrame(QRectF(0, 0, width, 20));
    QCOMPARE(figure->displayedText(), QStringLiteral("12345672%"));

    // A label that shows no figures draws the text as a name, cut.
    std::unique_ptr<Label> name(label(QString(), QRectF(0, 0, 30, 20), 15));
    name->setAdjustsFontSizeToFitWidth(true);
    // Giving the label a figure doesn't make it one that shows figures; that takes
    // setShowsFigure().
    name->setFigure(text, withoutDecimals);
    QVERIFY(!name->showsFigure());
    QVERIFY(name->displayedText().endsWith(QChar(0x2026)));
}

void TestControls::figureTellsWhatItDraws()
{
    // Room for "0%" at 11 px, the limit for decimals at 15 px. The longer "-0.40%" can't be drawn
    // in it, so the label has to change what it shows.
    const double narrow = std::ceil(QFontMetricsF(Label::systemFont(11)).horizontalAdvance(QStringLiteral("0%"))) + 0.5;
    std::unique_ptr<Label> figure(label(QString(), QRectF(0, 0, 200, 20), 15));
    figure->setAdjustsFontSizeToFitWidth(true);
    figure->setShowsFigure(true);
    // Made after the label is set up, so that the counts below start with the first figure.
    QSignalSpy drawn(figure.get(), &Label::displayedFigureChanged);
    figure->setFigure(QStringLiteral("-0.40%"), QStringLiteral("0%"));
    QCOMPARE(drawn.size(), 1);
    QCOMPARE(drawn.last().at(0).toString(), QStringLiteral("-0.40%"));
    // Narrowed, it draws the figure without decimals, and says so once.
    figure->setFrame(QRectF(0, 0, narrow, 20));
    QCOMPARE(drawn.size(), 2);
    QCOMPARE(drawn.last().at(0).toString(), QStringLiteral("0%"));
    // Only the position changes. The same figure is drawn in the same width, so there is nothing
    // to tell.
    figure->setFrame(QRectF(10, 0, narrow, 20));
    QCOMPARE(drawn.size(), 2);
    // Widened again; then the same figure set again, which is told too: a
    // row reused for an equal figure has its arrow set anew.
    figure->setFrame(QRectF(0, 0, 200, 20));
    QCOMPARE(drawn.size(), 3);
    QCOMPARE(drawn.last().at(0).toString(), QStringLiteral("-0.40%"));
    // Nothing changes on screen, yet the signal comes: setting a figure is told each time, a
    // change of frame only if it alters the figure drawn.
    figure->setFigure(QStringLiteral("-0.40%"), QStringLiteral("0%"));
    QCOMPARE(drawn.size(), 4);
    // A name says nothing.
    std::unique_ptr<Label> name(label(QString(), QRectF(0, 0, 200, 20), 15));
    // A label without setShowsFigure(). Its text is set and its frame narrowed as above, and the
    // signal must stay silent for both.
    QSignalSpy nameDrawn(name.get(), &Label::displayedFigureChanged);
    name->setText(QStringLiteral("-0.40%"));
    name->setFrame(QRectF(0, 0, narrow, 20));
    QCOMPARE(nameDrawn.size(), 0);
}

// The test class is declared in a .cpp file, so its Q_OBJECT code comes from the .moc file
// included at the end. That include has to stay below the class.
TESSALY_TEST_MAIN(TestControls)
#include "tst_controls.moc"
