/*
 * Drives the add and edit cash-flow form from the outside: taps, typing and pasting go in, and
 * labels, alerts, database rows and analytics events are checked. The Form fixture shows a ledger,
 * pushes the form over it and freezes the clock, while free helpers read and write the ty_cashflow
 * table directly through SQL. Both sides meet in the database file at TestDatabase::path(), so
 * rows have to be stored before a Form is built for its ledger to list them. Animations and
 * messages run on a clock the tests advance by hand, which is why many checks follow an explicit
 * advance.
 */
#include "TestEnv.h"

#include "AddCashFlowViewController.h"
#include "AlertView.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "DatePicker.h"
#include "FirstResponder.h"
#include "ImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PlaceholderTextView.h"
#include "ProgressHUD.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "SegmentedControl.h"
#include "SqliteFile.h"
#include "TYCashFlowService.h"
#include "TYCashFlowViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "TextField.h"
#include "Window.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
// Every Form runs at this moment, so "today" is 2014-06-10 in the date label, in rows saved with
// the default date and in the refusal of later days.
const QDateTime kNow(QDate(2014, 6, 10), QTime(15, 30, 0));

// Takes the demo rows out of the live set by status alone. The rows stay in the table, so
// allRows() still counts them while liveRows() does not. A failed check here ends only this
// helper, not the calling test, though Qt Test still records the failure.
void retireEveryRow()
{
    QVERIFY(SqliteFile::run(TestDatabase::path(), QStringLiteral("update ty_cashflow set status = 2"), {}));
}

// Puts a live row (status 1, currency 1) straight into the table, bypassing the form. Its
// created_date is a fixed past moment, so a test can tell an updated row from a newly inserted
// one. The returned id is the highest in the table, which is the new row's as long as ids grow
// with each insert.
int storeFlow(int type, double amount, const QString& day, double total, const QString& remark = QString())
{
    SqliteFile::run(TestDatabase::path(),
        QStringLiteral("insert into ty_cashflow (cashflow_type, amount, currency, happen_date, remarks, modified_date, "
                       "created_date, status, total_assets) values (?, ?, 1, ?, ?, '2014-01-01 08:00:00', "
                       "'2014-01-01 08:00:00', 1, ?)"),
        {type, amount, day, remark, total});
    return SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select max(id) from ty_cashflow")).toInt();
}

// The tests address these columns by position: 0 id, 1 type, 2 amount, 3 currency, 4 day, 5
// remark, 6 total assets, 7 created date. Changing the select list shifts every such index.
// Ordering by id puts the newest row last, which the rows.last() checks rely on.
QList<QVariantList> liveRows()
{
    return SqliteFile::rows(TestDatabase::path(),
        QStringLiteral("select id, cashflow_type, amount, currency, happen_date, remarks, total_assets, created_date "
                       "from ty_cashflow where status = 1 order by id"));
}

// Counts retired rows too, so comparing it before and after a refused save shows that nothing was
// inserted, not even with another status.
int allRows()
{
    return SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select count(*) from ty_cashflow")).toInt();
}

// Makes the database itself refuse one kind of write: a trigger aborts each matching statement
// before it touches a row. The event is spliced into the text because SQL keywords cannot be bound
// as parameters. The trigger name is fixed, so a database takes this helper once.
void failWrites(const char* event)
{
    QVERIFY(SqliteFile::exec(TestDatabase::path(),
        QStringLiteral("create trigger refuse before %1 on ty_cashflow begin select raise(abort, 'refused'); end")
            .arg(QLatin1String(event))));
}

// Walks the records backwards to find the newest event of that name, skipping other kinds such as
// page starts. With no match it returns a default Record, so a caller that must prove the event
// exists has to check its name.
Analytics::Record lastEvent(const QString& name)
{
    const QList<Analytics::Record> records = Analytics::records();
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->kind == "event" && it->name == name)
            return *it;
    return {};
}

// The form pushed over the ledger, as the ledger pushes it.
struct Form
{
    // Members are initialised in declaration order, and nav takes the ledger pointer, so ledger
    // has to stay above nav. st comes first and is therefore destroyed last.
    ScreenTest st;
    TYCashFlowViewController* ledger = new TYCashFlowViewController();
    NavigationController* nav = new NavigationController(ledger);
    AddCashFlowViewController* form = nullptr;

    // mode 0 adds and mode 1 edits. editRow is a position in the ledger's list, not a database id,
    // and -1 leaves the form without a target.
    explicit Form(int mode = 0, int editRow = -1)
    {
        // The clock is set before any screen exists, because the form takes its starting date from
        // it.
        Clock::setNow(kNow);
        st.show(nav);
        form = new AddCashFlowViewController();
        form->setMode(mode);
        // The form receives the ledger's own shared object, not a copy read from the database;
        // editChangesOnlyItsRow depends on that sharing. A position outside the list yields a null
        // pointer. Mode and target are both set before the push brings the form on screen.
        if (editRow >= 0)
            form->setTargetCashFlow(ledger->cashFlowArray().value(editRow));
        nav->pushViewController(form, false);
        st.settle();
    }
    // The clock is global, so the frozen time must be lifted here or it would carry over into the
    // next test.
    ~Form() { Clock::resetNow(); }
    // Text goes to whichever input has focus, so the focus check comes before typing. Existing
    // text is not cleared, which is why the edit test empties the field first.
    void typeInto(TextField* field, const QString& text)
    {
        QVERIFY(st.tap(field));
        QVERIFY(field->isFirstResponder());
        st.type(text);
    }
    // Through the clipboard and the paste shortcut, as a user pastes.
    void pasteInto(TextField* field, const QString& text)
    {
        QVERIFY(st.tap(field));
        QVERIFY(field->isFirstResponder());
        QGuiApplication::clipboard()->setText(text);
        // Takes the platform's first key combination for paste instead of a hard-coded one, so the
        // shortcut matches the system the tests run on.
        const QKeySequence paste(QKeySequence::Paste);
        QTest::keyClick(QApplication::focusWidget(), paste[0].key(), paste[0].keyboardModifiers());
        st.settle();
    }
    // Fires the button's action directly, without a mouse event, so the result does not depend on
    // what covers the button or on where it lies. It does not advance the clock itself, which lets
    // a test look at the message or alert before time moves on.
    void save()
    {
        auto* button = qobject_cast<Button*>(form->navigationItem()->rightBarButtonItem()->customView());
        QVERIFY(button);
        button->sendActionsForControlEvents(Control::TouchUpInside);
        st.settle();
    }
    // A message that is already fading out counts as gone and gives an empty string, although its
    // view may still exist. Tests that need the view removed ask for allHUDsForView instead.
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(form->view());
        return hud && !hud->isHiding() ? hud->labelText() : QString();
    }
    // Searches the whole window rather than the form's view, and gives null when no alert is
    // visible, so the same call proves both appearance and dismissal.
    AlertView* alert() const
    {
        for (AlertView* a : st.window()->findChildren<AlertView*>())
            if (a->isVisible())
                return a;
        return nullptr;
    }
    // Only compares the pointer and never follows it, so it can be asked after the form has been
    // popped.
    bool open() const { return nav->topViewController() == form; }
    TableViewCell* cell(int row) const
    {
        return form->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0));
    }
    // A finger on the view without moving clock time afterwards.
    void tapNow(View* view)
    {
        // Aims 30 points in from the left edge at half height. On a table row that falls on the
        // title side, away from the control at the right.
        const QPoint p = view->convertToWindow(QPointF(30, view->bounds().height() / 2)).toPoint();
        QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        st.settle();
    }
    // Goes the user's way through the panel: tap the date row, set the picker, confirm with the
    // done button. Each wait of 0.6 outlasts the half-second slide, so the button is in place when
    // tapped and the panel is out of the way of the next step.
    void chooseDate(const QDate& day)
    {
        QVERIFY(st.tap(cell(0)));
        st.advance(0.6);
        form->datePicker()->setDate(QDateTime(day, QTime(12, 0)));
        QVERIFY(st.tap(button("确定")));
        st.advance(0.6);
    }
    // Looks only inside the date panel and matches the normal-state title exactly; null means
    // there is no such button.
    Button* button(const QString& title) const
    {
        for (Button* b : form->datePanel()->findChildren<Button*>())
            if (b->titleForState(Control::Normal) == title)
                return b;
        return nullptr;
    }
};
} // namespace

// Each private slot is a test run by Qt Test, and a slot with the suffix _data supplies the rows
// for the slot it is named after. Messages and titles are compared as exact Chinese strings, so
// rewording the form means changing them here too.
class TestCashFlowForm : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test and again before every data row. Retired rows, refusing
    // triggers and recorded events from one case would otherwise change the outcome of the next.
    void init()
    {
        TestDatabase::installFresh();
        Analytics::clearRecords();
    }

    void addModeControls()
    {
        Form f;
        QCOMPARE(f.form->title(), QString("添加资金流水"));
        QCOMPARE(f.form->titleArray(), (QStringList{"日期", "发生金额", "类型", "币种", "资产总额"}));
        QCOMPARE(f.form->tableView()->numberOfRowsInSection(0), 5);
        // Listed in the same order as the titles, so one index ties together a row's title, its
        // control and its position in the table.
        const QList<View*> accessories = {f.form->dateTextContainerView(), f.form->amountTextFiled(), f.form->typeSegment(),
                                          f.form->currencySegment(), f.form->totalAssetsTextField()};
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(f.cell(r)->textLabel()->text(), f.form->titleArray()[r]);
            QCOMPARE(f.cell(r)->accessoryView(), accessories[r]);
            // The date panel test counts on this height: the panel stops at 44, the bottom edge of
            // row 0.
            QCOMPARE(f.form->tableView()->rectForRowAtIndexPath(IndexPath::indexPathForRow(r, 0)).height(), 44.0);
        }
        QCOMPARE(f.form->dateLabel()->text(), QString("2014-06-10"));
        QCOMPARE(f.form->amountTextFiled()->text(), QString());
        QCOMPARE(f.form->totalAssetsTextField()->text(), QString());
        QCOMPARE(f.form->typeSegment()->selectedSegmentIndex(), 0);
        QCOMPARE(f.form->currencySegment()->selectedSegmentIndex(), 0);
        QVERIFY(f.form->remarkTextView()->isPlaceholderShown());
        // Three currency segments as wide as each of the two type segments.
        QCOMPARE(f.form->currencySegment()->frame().width(), f.form->typeSegment()->frame().width() * 1.5);
        QCOMPARE(f.form->amountTextFiled()->frame().size(), QSizeF(140, 29));
        QVERIFY(f.form->navigationItem()->leftBarButtonItem());
        const QList<Analytics::Record> records = Analytics::records();
        // Opening the form has to log a page start; the list was emptied in init, so the record
        // comes from this Form.
        QVERIFY(std::any_of(records.begin(), records.end(),
                            [](const Analytics::Record& r) { return r.kind == "beginPage" && r.name == "添加现金流界面"; }));
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("input");
        // Zero can serve as the mark for refusal because no accepted amount is zero.
        QTest::addColumn<double>("stored"); // 0: refused
        // The number pad filters nothing: what is typed on a keyboard or
        // pasted reaches the field, and the save alone decides. "placed" is
        // text set from code, as the edit mode fills it.
        QTest::newRow("typed 20") << "typed" << "20" << 20.0;
        QTest::newRow("blanks around 20") << "placed" << " 20 " << 20.0;
        QTest::newRow("typed 5000.5 keeps its point") << "typed" << "5000.5" << 5000.5;
        QTest::newRow("pasted 1.5") << "pasted" << "1.5" << 1.5;
        // Half a yuan is a valid number but lies below the smallest accepted amount, so it gets
        // the same message as text that is no number.
        QTest::newRow("typed 0.5") << "typed" << "0.5" << 0.0;
        QTest::newRow("pasted 0.5") << "pasted" << "0.5" << 0.0;
        QTest::newRow("typed abc") << "typed" << "abc" << 0.0;
        QTest::newRow("00") << "typed" << "00" << 0.0;
        QTest::newRow("0") << "typed" << "0" << 0.0;
        QTest::newRow("empty") << "typed" << "" << 0.0;
        QTest::newRow("blanks only") << "placed" << "   " << 0.0;
        QTest::newRow("negative") << "placed" << "-500" << 0.0;
        // Four hundred nines exceed the range of a double, which ends near 1.8e308. The input
        // counts as no amount, unlike the three hundred digits in figuresBeyondTheBound, which
        // still fit a double and get the range message.
        QTest::newRow("too large to hold") << "typed" << QString(400, QLatin1Char('9')) << 0.0;
    }
    void amounts()
    {
        QFETCH(QString, how);
        QFETCH(QString, input);
        QFETCH(double, stored);
        // With the demo rows retired, the row saved below is the only live one and can be read as
        // rows[0].
        retireEveryRow();
        Form f;
        if (how == "placed")
            f.form->amountTextFiled()->setText(input);
        else if (how == "pasted")
            f.pasteInto(f.form->amountTextFiled(), input);
        else if (!input.isEmpty())
            f.typeInto(f.form->amountTextFiled(), input);
        // Checks that the field took the input unfiltered, so a refusal further down is the doing
        // of the save and not of the keyboard.
        QCOMPARE(f.form->amountTextFiled()->text(), input);
        // Focus is dropped first, so that finding the field focused after a refused save proves
        // the save put it there.
        f.form->amountTextFiled()->resignFirstResponder();
        const int before = allRows();
        f.save();
        if (stored == 0) {
            QCOMPARE(f.hudText(), QString("请输入现金流金额"));
            QVERIFY(f.form->amountTextFiled()->isFirstResponder());
            // Brackets the message's lifetime of about one second: still up at 0.9, then past its
            // end at 1.1, with one more second for the fade before the view must be gone.
            f.st.advance(0.9);
            QCOMPARE(f.hudText(), QString("请输入现金流金额"));
            f.st.advance(0.2);
            f.st.advance(1);
            QVERIFY(ProgressHUD::allHUDsForView(f.form->view()).isEmpty());
            QCOMPARE(allRows(), before);
            QVERIFY(f.open());
            return;
        }
        f.st.advance(1);
        QVERIFY(!f.open());
        const QList<QVariantList> rows = liveRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][2].toDouble(), stored);
        QCOMPARE(rows[0][1].toInt(), 1);
        QCOMPARE(rows[0][3].toInt(), 1);
        QCOMPARE(rows[0][4].toString(), QString("2014-06-10"));
        // An empty total-assets field stores 0.
        QCOMPARE(rows[0][6].toDouble(), 0.0);
        const Analytics::Record added = lastEvent("addNewCashFlow");
        // The event carries the field's text as entered, not the parsed number: the case " 20 "
        // stores 20 but reports the blanks as well. Total assets, in contrast, is reported with
        // two decimals, so an empty field gives "0.00".
        QCOMPARE(added.attributes.value("amount").toString(), input);
        QCOMPARE(added.attributes.value("cashFlowTypeId").toString(), QString("1"));
        QCOMPARE(added.attributes.value("currencyId").toString(), QString("1"));
        QCOMPARE(added.attributes.value("totalAssets").toString(), QString("0.00"));
        QCOMPARE(added.attributes.size(), 4);
    }

    void dates_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("today") << kNow.date() << true;
        QTest::newRow("a year back") << QDate(2013, 6, 10) << true;
        // The limit is the day, not the moment: 2014-06-10 passes and 2014-06-11 is refused.
        QTest::newRow("tomorrow") << kNow.date().addDays(1) << false;
    }
    void dates()
    {
        QFETCH(QDate, day);
        QFETCH(bool, accepted);
        retireEveryRow();
        Form f;
        f.chooseDate(day);
        QCOMPARE(f.form->dateLabel()->text(), day.toString("yyyy-MM-dd"));
        // A valid amount leaves the date as the only thing the save can object to.
        f.typeInto(f.form->amountTextFiled(), "300");
        f.save();
        if (!accepted) {
            QCOMPARE(f.hudText(), QString("日期不应晚于今天"));
            f.st.advance(1.1);
            f.st.advance(1);
            QVERIFY(ProgressHUD::allHUDsForView(f.form->view()).isEmpty());
            QVERIFY(f.open());
            QCOMPARE(liveRows().size(), 0);
            return;
        }
        f.st.advance(1);
        QVERIFY(!f.open());
        // value() gives an empty result instead of asserting when no row was stored, so a missing
        // row shows up as a failed comparison.
        QCOMPARE(liveRows().value(0).value(4).toString(), day.toString("yyyy-MM-dd"));
    }

    void typeCurrencyAndTotal()
    {
        retireEveryRow();
        Form f;
        SegmentedControl* type = f.form->typeSegment();
        SegmentedControl* currency = f.form->currencySegment();
        // A segment is tapped by a point in the window, worked out from its rectangle inside the
        // control. Segment positions start at 0 and stored type ids at 1, so segment 1 is saved as
        // type 2.
        f.st.tap(type->convertToWindow(type->rectForSegment(1).center()));
        QCOMPARE(type->selectedSegmentIndex(), 1);
        // Only the first currency can be chosen: taps on the disabled segments must leave the
        // selection at 0, and the row is saved with currency 1.
        for (int segment : {1, 2}) {
            QVERIFY(!currency->isEnabledForSegmentAtIndex(segment));
            f.st.tap(currency->convertToWindow(currency->rectForSegment(segment).center()));
            QCOMPARE(currency->selectedSegmentIndex(), 0);
        }
        f.typeInto(f.form->amountTextFiled(), "1200");
        f.typeInto(f.form->totalAssetsTextField(), "56000");
        f.save();
        f.st.advance(1);
        const QList<QVariantList> rows = liveRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][1].toInt(), 2);
        QCOMPARE(rows[0][3].toInt(), 1);
        QCOMPARE(rows[0][6].toDouble(), 56000.0);
        QCOMPARE(lastEvent("addNewCashFlow").attributes.value("cashFlowTypeId").toString(), QString("2"));
        QCOMPARE(lastEvent("addNewCashFlow").attributes.value("totalAssets").toString(), QString("56000.00"));
        // The ledger shows it as money taken out.
        QCOMPARE(f.nav->topViewController(), f.ledger);
        QCOMPARE(f.ledger->cashFlowArray().size(), 1);
        QCOMPARE(f.ledger->cashFlowArray()[0]->cashFlowTypeId(), 2);
    }

    // The first save over demo rows leaves one live row, the new one. With a real row present,
    // that row stays and the new one joins it, making two.
    void demoRowsRetireOnTheFirstAdd_data()
    {
        QTest::addColumn<bool>("realRow");
        QTest::addColumn<int>("live");
        QTest::newRow("demo rows only") << false << 1;
        QTest::newRow("a real row") << true << 2;
    }
    void demoRowsRetireOnTheFirstAdd()
    {
        QFETCH(bool, realRow);
        QFETCH(int, live);
        if (realRow) {
            retireEveryRow();
            storeFlow(1, 900, "2013-02-02", 900);
        }
        Form f;
        f.typeInto(f.form->amountTextFiled(), "700");
        f.save();
        f.st.advance(1);
        const QList<QVariantList> rows = liveRows();
        QCOMPARE(rows.size(), live);
        QCOMPARE(rows.last()[2].toDouble(), 700.0);
        // The demo rows hold ids 1 to 3, so a higher id shows that a live row is not one of them.
        for (const QVariantList& row : rows)
            QVERIFY(row[0].toInt() > 3);
    }

    void editChangesOnlyItsRow()
    {
        retireEveryRow();
        storeFlow(1, 900, "2013-02-02", 900, "开户");
        const int edited = storeFlow(2, 300, "2013-04-04", 650.25, "取出家用");
        // Edit mode on the second ledger row, the one stored last; the first row is there to prove
        // that it stays untouched.
        Form f(1, 1);
        QCOMPARE(f.form->title(), QString("编辑资金流水"));
        QCOMPARE(f.form->amountTextFiled()->text(), QString("300.00"));
        QCOMPARE(f.form->totalAssetsTextField()->text(), QString("650.25"));
        QCOMPARE(f.form->typeSegment()->selectedSegmentIndex(), 1);
        QCOMPARE(f.form->dateLabel()->text(), QString("2013-04-04"));
        QCOMPARE(f.form->remarkTextView()->text(), QString("取出家用"));
        QCOMPARE(f.form->datePicker()->date().date(), QDate(2013, 4, 4));
        // Kept from before the save, so the checks below look at the very object the ledger listed
        // and not at one loaded afterwards.
        const std::shared_ptr<TYCashFlow> listed = f.ledger->cashFlowArray().value(1);
        // Typing adds to what is there, so the prefilled "300.00" has to go before "450" is typed.
        f.form->amountTextFiled()->setText(QString());
        f.typeInto(f.form->amountTextFiled(), "450");
        f.st.tap(f.form->typeSegment()->convertToWindow(f.form->typeSegment()->rectForSegment(0).center()));
        f.save();
        // The ledger's own object holds the new values.
        QCOMPARE(listed->amount(), 450.0);
        QCOMPARE(listed->cashFlowTypeId(), 1);
        QCOMPARE(listed->cashFlowId(), edited);
        f.st.advance(1);
        QVERIFY(!f.open());
        const QList<QVariantList> rows = liveRows();
        QCOMPARE(rows.size(), 2);
        // mid(1, 7) drops the id and compares type through created date. The old created date in
        // the edited row shows that it was updated in place, not replaced by a new insert.
        QCOMPARE(rows[0].mid(1, 7), (QVariantList{1, 900.0, 1, "2013-02-02", "开户", 900.0, "2014-01-01 08:00:00"}));
        QCOMPARE(rows[1].mid(1, 7), (QVariantList{1, 450.0, 1, "2013-04-04", "取出家用", 650.25, "2014-01-01 08:00:00"}));
        QVERIFY(lastEvent("editCashFlow").name == "editCashFlow");
        QCOMPARE(f.ledger->cashFlowArray().value(1)->amount(), 450.0);
    }

    // The edit mode shows the stored figures with their cents; saving them
    // as they stand keeps the cents, and an amount under one yuan is refused.
    void editKeepsCents_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("1.5") << 1.5 << true;
        QTest::newRow("1234.56") << 1234.56 << true;
        // The field shows "0.50", and the save applies the same one-yuan minimum as in add mode,
        // even to a figure that was already stored.
        QTest::newRow("0.5") << 0.5 << false;
    }
    void editKeepsCents()
    {
        QFETCH(double, amount);
        QFETCH(bool, accepted);
        retireEveryRow();
        storeFlow(1, amount, "2013-02-02", 100.75);
        Form f(1, 0);
        QCOMPARE(f.form->amountTextFiled()->text(), QString::asprintf("%.2f", amount));
        f.save();
        if (!accepted) {
            QCOMPARE(f.hudText(), QString("请输入现金流金额"));
            f.st.advance(1.1);
            QVERIFY(f.open());
            return;
        }
        f.st.advance(1);
        QVERIFY(!f.open());
        const QList<QVariantList> rows = liveRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][2].toDouble(), amount);
        QCOMPARE(rows[0][6].toDouble(), 100.75);
    }

    // A figure past the bound of the figure labels would turn the ledger's
    // sums and the return worked out from them into dashes: it is refused by
    // the name of its row, nothing is written, and the form keeps it as typed.
    void figuresBeyondTheBound_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("total"); // the total-assets field, else the amount
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("corrected");
        const QString amount = QStringLiteral("发生金额超出可记录的范围");
        const QString assets = QStringLiteral("资产总额超出可记录的范围");
        // 1000000000000 is the smallest whole number with thirteen digits and already lies outside
        // the bound. Total assets may be negative, so the same limit is tried from below with
        // -1000000000000.
        QTest::newRow("add: amount of thirteen digits") << 0 << false << "1000000000000" << amount << "5000";
        QTest::newRow("add: amount of three hundred digits") << 0 << false << QString(300, QLatin1Char('9')) << amount
                                                             << "5000";
        QTest::newRow("add: total assets") << 0 << true << "99999999999999.5" << assets << "8000.5";
        QTest::newRow("add: total assets below the bound") << 0 << true << "-1000000000000" << assets << "8000.5";
        QTest::newRow("edit: amount") << 1 << false << "1000000000000" << amount << "450";
        QTest::newRow("edit: total assets") << 1 << true << "1000000000000.01" << assets << "700";
    }
    void figuresBeyondTheBound()
    {
        QFETCH(int, mode);
        QFETCH(bool, total);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, corrected);
        retireEveryRow();
        storeFlow(2, 300, "2013-04-04", 650.25, "取出家用");
        // In add mode the stored row is only a bystander that must not change; in edit mode it is
        // the target.
        Form f(mode, mode == 1 ? 0 : -1);
        const std::shared_ptr<TYCashFlow> listed = f.ledger->cashFlowArray().value(0);
        const QList<QVariantList> before = liveRows();
        const int rowsBefore = allRows();
        TextField* refused = total ? f.form->totalAssetsTextField() : f.form->amountTextFiled();
        TextField* other = total ? f.form->amountTextFiled() : f.form->totalAssetsTextField();
        // The other field gets an acceptable figure, so the message can only concern the field
        // under test.
        other->setText(total ? "300" : "650.25");
        refused->setText(typed);
        f.save();
        QCOMPARE(f.hudText(), message);
        QVERIFY(refused->isFirstResponder());
        if (QByteArray(QTest::currentDataTag()) == "edit: total assets") {
            f.st.advance(0.3);
            f.st.shot("cashflow_form_total_beyond_the_bound");
        }
        QCOMPARE(refused->text(), typed);
        QCOMPARE(other->text(), QString(total ? "300" : "650.25"));
        QCOMPARE(allRows(), rowsBefore);
        QCOMPARE(liveRows(), before);
        // The shared object must keep its old figures too, or the ledger would show a change that
        // was never written.
        QCOMPARE(listed->amount(), 300.0);
        QCOMPARE(listed->totalAssets(), 650.25);
        f.st.advance(1.2);
        QVERIFY(ProgressHUD::allHUDsForView(f.form->view()).isEmpty());
        QVERIFY(f.open());

        // Correcting the one field and saving again proves that a refusal does not block the form
        // for later saves.
        refused->setText(corrected);
        f.save();
        f.st.advance(1);
        QVERIFY(!f.open());
        const QList<QVariantList> rows = liveRows();
        QCOMPARE(rows.size(), mode == 1 ? 1 : 2);
        // In add mode the new row has the highest id and comes last; in edit mode there is just
        // the one row. Column 6 is total assets and column 2 the amount.
        QCOMPARE(rows.last()[total ? 6 : 2].toDouble(), corrected.toDouble());
    }

    // The edit mode fills its fields by the figure rule: a tiny loss rounded
    // away is 0.00, never "-0.00", and a figure the rule cannot show leaves
    // its field empty rather than three hundred digits or a dash to edit.
    void editFillsByTheFigureRule_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("totalAssets");
        QTest::addColumn<QString>("amountShown");
        QTest::addColumn<QString>("totalShown");
        QTest::newRow("1e300") << 1e300 << 650.25 << "" << "650.25";
        QTest::newRow("total assets -0.001") << 300.0 << -0.001 << "300.00" << "0.00";
        QTest::newRow("total assets -1e300") << 300.0 << -1e300 << "300.00" << "";
        // The stored figure has twelve digits before the point, but rounded to cents it becomes
        // 1000000000000.00, which has thirteen. The bound therefore applies to the rounded figure,
        // and the field stays empty.
        QTest::newRow("rounding past twelve digits") << 999999999999.996 << 0.0 << "" << "0.00";
        QTest::newRow("twelve digits") << 123456789012.34 << 123456789012.0 << "123456789012.34" << "123456789012.00";
    }
    void editFillsByTheFigureRule()
    {
        QFETCH(double, amount);
        QFETCH(double, totalAssets);
        QFETCH(QString, amountShown);
        QFETCH(QString, totalShown);
        retireEveryRow();
        storeFlow(1, amount, "2013-02-02", totalAssets);
        Form f(1, 0);
        QCOMPARE(f.form->amountTextFiled()->text(), amountShown);
        QCOMPARE(f.form->totalAssetsTextField()->text(), totalShown);
        if (QByteArray(QTest::currentDataTag()) == "1e300")
            f.st.shot("cashflow_form_edit_1e300");
    }

    void remarkReadsBackUnchanged()
    {
        retireEveryRow();
        storeFlow(1, 900, "2013-02-02", 900, "开户");
        Form f;
        // The quote and the SQL after it would end the string and empty the table if the remark
        // were pasted into a statement. Reading back the same text shows it travelled as data.
        const QString remark = QStringLiteral("it's'); DELETE FROM ty_cashflow; --");
        f.typeInto(f.form->amountTextFiled(), "100");
        f.form->amountTextFiled()->resignFirstResponder();
        // Dropping focus sends the keyboard away and the table takes a second to grow back; the
        // wait lets it settle before the remark is tapped.
        f.st.advance(1.1);
        QVERIFY(f.st.tap(f.form->remarkTextView()));
        QVERIFY(f.form->remarkTextView()->isFirstResponder());
        f.st.type(remark);
        QCOMPARE(f.form->remarkTextView()->text(), remark);
        f.save();
        f.st.advance(1);
        const QList<QVariantList> rows = liveRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][5].toString(), QString("开户"));
        QCOMPARE(rows[1][5].toString(), remark);
        // Three retired demo rows, the stored row and the new one make five, so nothing was
        // deleted.
        QCOMPARE(allRows(), 5);
    }

    void failedInsertKeepsTheInput()
    {
        // Only inserts are refused. The update that retires the demo rows still goes through,
        // which is why no live row is left further down.
        failWrites("insert");
        Form f; // demo rows only: they retire before the insert fails
        f.typeInto(f.form->amountTextFiled(), "700");
        f.save();
        AlertView* alert = f.alert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString("警告"));
        QCOMPARE(alert->message(), QString("添加现金流纪录失败！"));
        QCOMPARE(alert->numberOfButtons(), 1);
        QCOMPARE(alert->buttonTitleAtIndex(0), QString("好的"));
        // A successful save would have closed the form within this second, so finding it open with
        // its text shows that the failure stopped the pop.
        f.st.advance(1);
        QVERIFY(f.open());
        QCOMPARE(f.form->amountTextFiled()->text(), QString("700"));
        QCOMPARE(liveRows().size(), 0);
        QVERIFY(f.st.tap(alert->buttonAtIndex(0)));
        f.st.advance(1);
        QVERIFY(!f.alert());
        QVERIFY(f.open());
    }

    void failedUpdateKeepsTheForm()
    {
        retireEveryRow();
        storeFlow(1, 900, "2013-02-02", 900);
        Form f(1, 0);
        // The trigger has to come after retireEveryRow(), which is itself an update and would be
        // refused.
        failWrites("update");
        f.form->amountTextFiled()->setText("950");
        f.save();
        AlertView* alert = f.alert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString("警告"));
        QCOMPARE(alert->message(), QString("更新现金流纪录失败！"));
        QCOMPARE(alert->buttonTitleAtIndex(0), QString("好的"));
        f.st.advance(1);
        QVERIFY(f.open());
        QCOMPARE(liveRows().value(0).value(2).toDouble(), 900.0);
    }

    void savesOnce()
    {
        retireEveryRow();
        Form f;
        f.typeInto(f.form->amountTextFiled(), "700");
        f.save();
        // The second press comes before the test advances the second in which the form leaves,
        // like a double tap on the button. It must not store a second row.
        f.save();
        f.st.advance(1);
        QCOMPARE(liveRows().size(), 1);
    }

    void datePanel()
    {
        Form f;
        View* panel = f.form->datePanel();
        QVERIFY(panel);
        QCOMPARE(panel->tag(), 9999);
        const double height = f.form->view()->frame().height();
        // The panel waits with its top at the view's lower edge, just out of sight; both ways of
        // closing it must bring it back to this position.
        QCOMPARE(panel->frame(), QRectF(0, height, 320, DatePicker::kHeight + 50));
        QCOMPARE(f.form->datePicker()->datePickerMode(), DatePicker::ModeDate);
        QCOMPARE(f.form->datePicker()->date().date(), kNow.date());
        Button* cancel = f.button("取消");
        Button* done = f.button("确定");
        QVERIFY(cancel && done);
        // Three equal gaps around the two buttons.
        QCOMPARE(cancel->frame(), QRectF(36, 226, 106, 30));
        QCOMPARE(done->frame(), QRectF(178, 226, 106, 30));
        QVERIFY(!cancel->backgroundImageForState(Control::Normal).isNull());
        QVERIFY(!done->backgroundImageForState(Control::Highlighted).isNull());
        // The date row's tap slides the panel up to the row's bottom over half a second.
        f.tapNow(f.cell(0));
        f.st.advance(0.3);
        // Where the panel shows on its way up (its frame already holds the end).
        const int shown = panel->geometry().top();
        QVERIFY2(shown > 44 && shown < height, qPrintable(QString::number(shown)));
        QCOMPARE(panel->frame().top(), 44.0);
        f.st.advance(0.21);
        QCOMPARE(panel->geometry().top(), 44);
        f.st.shot("cashflow_form_add_date_panel");
        // Cancel keeps the label although the picker turned.
        f.form->datePicker()->turnComponent(2, -3);
        QVERIFY(f.form->datePicker()->date().date() != kNow.date());
        QVERIFY(f.st.tap(cancel));
        QCOMPARE(f.form->dateLabel()->text(), QString("2014-06-10"));
        f.st.advance(0.6);
        QCOMPARE(panel->frame().top(), height);
        // Done writes the picker's day.
        QVERIFY(f.st.tap(f.cell(0)));
        f.st.advance(0.6);
        // Read after the panel has reopened, so the check holds whichever day the picker shows by
        // then.
        const QDate picked = f.form->datePicker()->date().date();
        QVERIFY(f.st.tap(done));
        QCOMPARE(f.form->dateLabel()->text(), picked.toString("yyyy-MM-dd"));
        f.st.advance(0.6);
        QCOMPARE(panel->frame().top(), height);
    }

    void keyboardShrinksTheTable()
    {
        retireEveryRow();
        storeFlow(1, 900, "2013-02-02", 900, "开户");
        // Edit mode fills both figure fields, which the contrast check below needs in order to
        // have text to measure.
        Form f(1, 0);
        const double height = f.form->view()->frame().height();
        QCOMPARE(f.form->tableView()->frame().height(), height);
        f.tapNow(f.form->totalAssetsTextField());
        QVERIFY(FirstResponder::isKeyboardVisible());
        f.st.advance(0.5);
        // Half way through the second it takes.
        const int shown = f.form->tableView()->geometry().height();
        QVERIFY2(shown > height - FirstResponder::kKeyboardHeight && shown < height, qPrintable(QString::number(shown)));
        f.st.advance(0.6);
        QCOMPARE(f.form->tableView()->frame().height(), height - FirstResponder::kKeyboardHeight);
        f.st.shot("cashflow_form_edit_keyboard");
        // Amount and total assets read on their near-black boxes.
        const QImage shot = f.st.grab();
        for (TextField* field : {f.form->amountTextFiled(), f.form->totalAssetsTextField()}) {
            QVERIFY(!field->text().isEmpty());
            QVERIFY(ScreenChecks::showsWhole(field, f.form->tableView()));
            const double contrast = ScreenChecks::typedTextContrast(shot, field);
            QVERIFY2(contrast >= 4.5, qPrintable(QString("%1 reads at %2:1").arg(field->text()).arg(contrast)));
        }
        // Moving between fields keeps the keyboard and the table as they are.
        QVERIFY(f.st.tap(f.form->amountTextFiled()));
        f.st.advance(1.1);
        QCOMPARE(f.form->tableView()->frame().height(), height - FirstResponder::kKeyboardHeight);
        // A tap on the type row, outside any text input, must dismiss the keyboard and let the
        // table grow back to full height.
        f.tapNow(f.cell(2));
        QVERIFY(!FirstResponder::isKeyboardVisible());
        f.st.advance(1.1);
        QCOMPARE(f.form->tableView()->frame().height(), height);
    }

    // The shortened table scrolls the input being edited out from under the keyboard.
    void focusedInputStaysInSight_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("remark") << "remark";
        QTest::newRow("total assets") << "total";
    }
    void focusedInputStaysInSight()
    {
        QFETCH(QString, input);
        retireEveryRow();
        storeFlow(2, 300, "2013-04-04", 650.25, "取出家用");
        Form f(1, 0);
        // The two inputs have different classes, and the conditional operator needs one common
        // type, hence the casts to View*.
        View* focused = input == "remark" ? static_cast<View*>(f.form->remarkTextView())
                                          : static_cast<View*>(f.form->totalAssetsTextField());
        TableView* table = f.form->tableView();
        QVERIFY(f.st.tap(focused));
        QVERIFY(FirstResponder::isKeyboardVisible());
        f.st.advance(1.1);
        // Everything is converted to window coordinates, because the input sits inside the
        // scrolled table and the keyboard's edge is measured from the form's view. Half a point of
        // tolerance absorbs rounding.
        const double keyboardTop = f.form->view()->convertToWindow(
            QPointF(0, f.form->view()->bounds().height() - FirstResponder::kKeyboardHeight)).y();
        const QPointF top = focused->convertToWindow(QPointF(0, 0));
        const QPointF bottom = focused->convertToWindow(QPointF(0, focused->bounds().height()));
        QVERIFY2(bottom.y() <= keyboardTop + 0.5, qPrintable(QString("%1 > %2").arg(bottom.y()).arg(keyboardTop)));
        QVERIFY(top.y() >= table->convertToWindow(QPointF(0, table->bounds().top())).y() - 0.5);
        // Only the remark is required to have scrolled the table; for total assets it is enough
        // that the field ends up in sight.
        if (input == "remark") {
            QVERIFY(table->contentOffset().y() > 0);
            f.st.shot("cashflow_form_edit_remark_keyboard");
        }
    }

    void backButtonSavesNothing()
    {
        retireEveryRow();
        Form f;
        // The amount is one the form would accept, so an empty table afterwards shows that leaving
        // does not save, rather than that the input was refused.
        f.typeInto(f.form->amountTextFiled(), "700");
        f.form->handleBackButtonTapped();
        f.st.advance(1);
        QVERIFY(!f.open());
        QCOMPARE(liveRows().size(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included below, after the class definition.
TESSALY_TEST_MAIN(TestCashFlowForm)
#include "tst_cashflow_form.moc"
