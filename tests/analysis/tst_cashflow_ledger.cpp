/*
 * Drives the cash-flow ledger screen as a user would and compares what it shows with the rows
 * stored in the ty_cashflow table. A test first shapes the table, usually by retiring the demo
 * rows and storing its own, and then builds a Ledger, whose constructor puts the screen in a
 * window at once. Rows have to be stored before that, or the screen has to be covered and
 * uncovered again to read them. Taps, drags and clock steps go through ScreenTest, and results are
 * read back from the cells, the pushed form, the analytics records and the database itself.
 */
#include "TestEnv.h"

#include "AddCashFlowViewController.h"
#include "Analytics.h"
#include "AppDelegate.h"
#include "Application.h"
#include "RevealController.h"
#include "ScreenChecks.h"
#include "SideMenuApp.h"
#include "SideMenuController.h"
#include "TYConfiguration.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "Device.h"
#include "ImageView.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PanGestureRecognizer.h"
#include "ScreenTest.h"
#include "SqliteFile.h"
#include "TYCashFlowCell.h"
#include "TYCashFlowViewController.h"
#include "TYChartViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "Touch.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QFontMetricsF>

namespace {
// One ty_cashflow row as a test writes it. The last two fields have defaults, so a brace list may
// stop early: {1, 500, "2013-01-05", 500} leaves fake at 0.
struct Flow
{
    // 2 is listed as 取出 in red and 1 as 投入 in green. The first case of rows_data stores a 7 as
    // well, which is listed as 投入 too.
    int type;
    double amount;
    // Written to happen_date as it stands, in the form yyyy-MM-dd. The ledger lists its rows by
    // this day, oldest first, whatever the order of insertion.
    QString day;
    double total = 0;
    // At 0 the row counts as the user's own. One such row beside the demo rows is enough to keep
    // the mask away, as noMaskWithARealRow checks.
    int fake = 0;
};
} // namespace

// The macro specialises a Qt template and has to stand at global scope, which is why the unnamed
// namespace closes before it and opens again after it. It lets lists of Flow travel through the
// QTest data tables.
Q_DECLARE_METATYPE(Flow)

namespace {

// Takes the rows out of the ledger by status and leaves them in the table. Counts over the whole
// table therefore still include the three demo rows, which swipeDeletes relies on when it expects
// 5 rows after storing 2.
void retireEveryRow()
{
    // A failed QVERIFY returns from this helper and not from the test that called it. The test is
    // marked as failed but runs on to its next statement.
    QVERIFY(SqliteFile::run(TestDatabase::path(), QStringLiteral("update ty_cashflow set status = 2"), {}));
}

// Inserts the rows with status 1, so they are live at once. The id is left to the database, and a
// test that needs it reads it from the ledger's array.
void storeFlows(const QList<Flow>& flows)
{
    for (const Flow& f : flows)
        QVERIFY(SqliteFile::run(TestDatabase::path(),
            QStringLiteral("insert into ty_cashflow (cashflow_type, amount, currency, happen_date, remarks, modified_date, "
                           "created_date, status, total_assets, fake) values (?, ?, 1, ?, '', '2014-01-01 00:00:00', "
                           "'2014-01-01 00:00:00', 1, ?, ?)"),
            {f.type, f.amount, f.day, f.total, f.fake}));
}

// Reads the database file directly and not through the screen, so a test can tell a stored change
// from one that has merely reached the table view.
int liveRows()
{
    return SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select count(*) from ty_cashflow where status = 1")).toInt();
}

// True when at least one matching record exists since init cleared the list. It checks neither how
// often nor in which order things were recorded.
bool recorded(const QString& kind, const QString& name)
{
    // Held in a local so that begin and end belong to one and the same list.
    const QList<Analytics::Record> records = Analytics::records();
    return std::any_of(records.begin(), records.end(),
                       [&](const Analytics::Record& r) { return r.kind == kind && r.name == name; });
}

// Every image view and button on screen shows a loaded image.
void verifyImagesLoaded(View* root)
{
    // findChildren searches the whole tree below root but leaves out root itself. Hidden image
    // views are passed over, because they may rightly hold no image.
    for (ImageView* image : root->findChildren<ImageView*>())
        if (image->isShownOnScreen())
            QVERIFY2(!image->image().isNull(), qPrintable(QString("%1 at %2,%3 %4x%5").arg(image->parentWidget()->metaObject()->className()).arg(image->frame().x()).arg(image->frame().y()).arg(image->frame().width()).arg(image->frame().height())));
    // A button with a title can do without an image, so the check is limited to buttons without
    // one.
    for (Button* button : root->findChildren<Button*>())
        if (button->isShownOnScreen() && button->titleForState(Control::Normal).isEmpty())
            QVERIFY2(!button->imageForState(Control::Normal).isNull(),
                     qPrintable(QString("button at %1,%2").arg(button->frame().x()).arg(button->frame().y())));
}

// The ledger in its navigation controller; the navigation view carries a pan
// like the side menu's.
struct Ledger
{
    // Members are built in the order they are declared. The window helper comes first, so it
    // outlives the destructor's body, and ledger has to stay above nav, whose initialiser uses it.
    ScreenTest st;
    TYCashFlowViewController* ledger = new TYCashFlowViewController();
    NavigationController* nav = new NavigationController(ledger);
    PanGestureRecognizer* sidePan = new PanGestureRecognizer();

    Ledger()
    {
        // Attached before the screen is shown, because the ledger makes itself this recogniser's
        // delegate when it appears; sidePanGate looks for that right after construction.
        nav->view()->addGestureRecognizer(sidePan);
        st.show(nav);
    }
    // The device object is shared and outlives this struct, so the orientation is put back to 1
    // for the next test.
    ~Ledger() { Device::currentDevice()->setOrientation(1); }
    TableView* table() const { return ledger->tableView(); }
    TableViewCell* cell(int row) const { return table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)); }
    QRectF rowRect(int row) const { return table()->rectForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)); }
    // rowRect is in the table's own points, while taps and drags take window points, hence the
    // conversion.
    QPointF rowCentreInWindow(int row) const { return table()->convertToWindow(rowRect(row).center()); }
    // A row as the user reads it: type|amount|date|total|amount colour.
    QString rendered(int row) const
    {
        // qobject_cast gives null for a missing cell and for a cell of another class alike. Such a
        // row reads "none", and the comparison fails with a readable text.
        auto* c = qobject_cast<TYCashFlowCell*>(cell(row));
        if (!c)
            return QStringLiteral("none");
        // A withdrawal of 1234.56 with a total of 1234.5 reads
        // "取出|1234.6|2014-03-02|1234.50|#d9492d": one decimal for the amount, two for the total.
        // text() is the label's text before it is fitted to its width; figuresAreNeverCut asks for
        // displayedText() instead.
        return QStringList{c->typeLabel()->text(), c->amountLabel()->text(), c->dateLabel()->text(),
                           c->totalAssetLabel()->text(), c->amountLabel()->textColor().name()}
            .join(QLatin1Char('|'));
    }
    // Null as long as something other than the form is on top, so checking the result also checks
    // that the form was pushed.
    AddCashFlowViewController* form() const { return qobject_cast<AddCashFlowViewController*>(nav->topViewController()); }
    // Index 0 is the add button and 1 the chart button. Other indexes have no item, and value()
    // would hand back a null pointer that is used at once.
    Button* barButton(int index) const
    {
        return qobject_cast<Button*>(ledger->navigationItem()->rightBarButtonItems().value(index)->customView());
    }
    void back()
    {
        nav->popViewController(false);
        st.settle();
    }
};
} // namespace

// QTest runs each private slot as a test and calls init before it. A slot ending in _data is no
// test of its own but fills the table for its namesake, which then runs once per row with init
// before each run.
class TestCashFlowLedger : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestDatabase::installFresh();
        Analytics::clearRecords();
        // The hook is static state that sidePanGate sets. Clearing it here keeps a test that
        // stopped halfway from leaving its menu state to the next.
        TessalyWidget::setSideBarVisibleHook({});
    }

    void barAndTitle()
    {
        Ledger l;
        QCOMPARE(l.ledger->title(), QString("资金流水"));
        QVERIFY(l.ledger->navigationItem()->leftBarButtonItem());
        const QList<BarButtonItem*> right = l.ledger->navigationItem()->rightBarButtonItems();
        QCOMPARE(right.size(), 2);
        // The add button stands at the far right, the chart button beside it.
        QCOMPARE(l.barButton(0)->imageForState(Control::Normal).name(), QString("icon_add_list.png"));
        QCOMPARE(l.barButton(1)->imageForState(Control::Normal).name(), QString("icon_bygraph.png"));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!l.barButton(i)->imageForState(Control::Normal).isNull());
            // The buttons carry no size of their own in the bar: the frame has to equal the
            // image's size.
            QCOMPARE(l.barButton(i)->frame().size(), l.barButton(i)->imageForState(Control::Normal).size());
            QVERIFY(!l.barButton(i)->backgroundImageForState(Control::Highlighted).isNull());
        }
        QCOMPARE(l.table()->frame(), QRectF(0, 0, 320, 416));
        QCOMPARE(l.table()->rectForHeaderInSection(0).height(), 21.0);
        QVERIFY(recorded("beginPage", "现金流列表界面"));
        // Asked before the tap, since the end of the page may be recorded no sooner than the form
        // covers the ledger.
        QVERIFY(!recorded("endPage", "现金流列表界面"));
        QVERIFY(l.st.tap(l.barButton(0)));
        l.st.advance(1);
        QVERIFY(l.form());
        QCOMPARE(l.form()->mode(), 0);
        QVERIFY(recorded("endPage", "现金流列表界面"));
    }

    // With no live row the table still holds one placeholder row, 153 high instead of 44, and the
    // add button sits inside its cell.
    void emptyLedger()
    {
        retireEveryRow();
        Ledger l;
        QCOMPARE(l.table()->numberOfRowsInSection(0), 1);
        QCOMPARE(l.rowRect(0).height(), 153.0);
        Button* add = l.ledger->btnCashEmpty();
        QVERIFY(add);
        QCOMPARE(add->alpha(), 1.0);
        QCOMPARE(add->superview(), l.cell(0)->contentView());
        QCOMPARE(add->frame(), QRectF(0, 30, 320, add->imageForState(Control::Normal).size().height()));
        QVERIFY(add->frame().bottom() <= 153);
        QVERIFY(!add->imageForState(Control::Highlighted).isNull());
        QVERIFY(!l.ledger->mask());
        // Neither swiped nor selected: a tap on the row above the button opens nothing.
        QVERIFY(!l.table()->showDeleteConfirmationForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        // The button starts 30 points into the cell, so a point 10 below the row's top hits the
        // row and misses the button.
        l.st.tap(l.table()->convertToWindow(QPointF(160, l.rowRect(0).top() + 10)));
        l.st.advance(1);
        QCOMPARE(l.nav->topViewController(), l.ledger);
        QVERIFY(!l.table()->indexPathForSelectedRow().isValid());
        // The chart needs a cash flow.
        QVERIFY(l.st.tap(l.barButton(1)));
        l.st.advance(1);
        // Either controller could have done the presenting, so both are asked.
        QVERIFY(!l.nav->presentedViewController());
        QVERIFY(!l.ledger->presentedViewController());
        QVERIFY(l.st.tap(add));
        l.st.advance(1);
        QVERIFY(l.form());
        QCOMPARE(l.form()->mode(), 0);
        QVERIFY(!l.form()->targetCashFlow());
    }

    void rows_data()
    {
        // The expected strings stand in screen order, not in storage order: the first case stores
        // its 2014 row first and expects it last. Each string has the layout that Ledger::rendered
        // produces.
        QTest::addColumn<QList<Flow>>("flows");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("in and out, oldest first")
            << QList<Flow>{{2, 1234.56, "2014-03-02", 1234.5}, {1, 10000, "2013-05-02", 10000}, {7, 20, "2013-06-01", 0}}
            << QStringList{"投入|10000.0|2013-05-02|10000.00|#4baa25", "投入|20.0|2013-06-01|0.00|#4baa25",
                           "取出|1234.6|2014-03-02|1234.50|#d9492d"};
        // Rounding at both ends: 0.04 shown to one decimal is 0.0, and 99999999.999 to two
        // decimals carries over to 100000000.00.
        QTest::newRow("one withdrawal") << QList<Flow>{{2, 0.04, "2014-01-01", 99999999.999}}
                                        << QStringList{"取出|0.0|2014-01-01|100000000.00|#d9492d"};
        // Stored figures the rule cannot show, and a total that rounds to nothing.
        QTest::newRow("figures past the rule") << QList<Flow>{{1, 1e300, "2014-01-01", -0.001}, {2, 5, "2014-01-02", 1e13}}
                                               << QStringList{"投入|--|2014-01-01|0.00|#4baa25", "取出|5.0|2014-01-02|--|#d9492d"};
    }
    // Shows the ledger while it is empty and stores the rows behind its back, so they can reach
    // the list only by the reload when the screen appears again.
    void rows()
    {
        QFETCH(QList<Flow>, flows);
        QFETCH(QStringList, rows);
        retireEveryRow();
        Ledger l;
        // The dashed button, made for the empty list, fades once there are rows.
        QCOMPARE(l.ledger->btnCashEmpty()->alpha(), 1.0);
        storeFlows(flows);
        // A plain screen covers the ledger, and back() uncovers it, which sets off the reload.
        l.nav->pushViewController(new ViewController(), false);
        l.st.settle();
        l.back();
        QCOMPARE(l.ledger->btnCashEmpty()->alpha(), 0.0);
        QCOMPARE(l.table()->numberOfRowsInSection(0), rows.size());
        QStringList shown;
        for (int r = 0; r < rows.size(); ++r) {
            shown << l.rendered(r);
            QCOMPARE(l.rowRect(r).height(), 44.0);
            QCOMPARE(l.cell(r)->selectionStyle(), TableViewCell::SelectionStyleGray);
        }
        QCOMPARE(shown, rows);
    }

    // The amount and the total are figures: too wide, they shrink to three
    // quarters of their 18 px with their decimals, then lose their decimals
    // and shrink on to 10 px, then read as a dash; never "123456789…", which
    // reads as another number. The amount's column is 50 points wide.
    void figuresAreNeverCut_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("amountShown");
        QTest::addColumn<QString>("totalShown");
        // Ten digits and more are wider than the amount's 50 points at 10 px.
        QTest::newRow("1,234,567,890.5") << 1234567890.5 << 1234567.891 << "--" << "1234568";
        // The total 99999999.999 rounds to nine digits, which still fit whole in its column. The
        // amount rounds to 100000000000, twelve digits, and becomes a dash.
        QTest::newRow("99,999,999,999.9") << 99999999999.9 << 99999999.999 << "--" << "100000000";
        // Rounded whole, thirteen digits: no figure at any width.
        QTest::newRow("999,999,999,999.9") << 999999999999.9 << 999999999999.9 << "--" << "--";
        // The total's column is wider than the amount's: 268000.00 keeps its decimals there, while
        // 250000.75 has to give them up and rounds to 250001.
        QTest::newRow("250,000.75") << 250000.75 << 268000.0 << "250001" << "268000.00";
        QTest::newRow("12,345.6") << 12345.6 << 12345.678 << "12345.6" << "12345.68";
        // A million and more: whole, smaller than 14 px ("1000000" needs 54 px there).
        QTest::newRow("999,999.9") << 999999.9 << 1000000.0 << "1000000" << "1000000";
        QTest::newRow("1,000,000") << 1000000.0 << 1000000.0 << "1000000" << "1000000";
        QTest::newRow("2,000,000") << 2000000.0 << 3000000.0 << "2000000" << "3000000";
        QTest::newRow("1,234,567.8") << 1234567.8 << 1234567.8 << "1234568" << "1234568";
        // The minus sign needs width too, yet seven digits with a sign still fit.
        QTest::newRow("-1,234,567.8") << -1234567.8 << 1234567.8 << "-1234568" << "1234568";
        QTest::newRow("12,345,678.9") << 12345678.9 << 12345678.9 << "12345679" << "12345679";
        QTest::newRow("99,999,999") << 99999999.0 << 99999999.0 << "99999999" << "99999999";
        QTest::newRow("-99,999,999.4") << -99999999.4 << 99999999.4 << "-99999999" << "99999999";
        // Nine digits are the longest amount in this table that is still written out; ten digits
        // end as a dash.
        QTest::newRow("99,999,999.9") << 99999999.9 << 99999999.9 << "100000000" << "100000000";
    }
    void figuresAreNeverCut()
    {
        QFETCH(double, amount);
        QFETCH(double, total);
        QFETCH(QString, amountShown);
        QFETCH(QString, totalShown);
        retireEveryRow();
        // The type follows the sign, so a negative amount is stored as a withdrawal.
        storeFlows({{amount < 0 ? 2 : 1, amount, "2014-01-01", total}});
        Ledger l;
        auto* c = qobject_cast<TYCashFlowCell*>(l.cell(0));
        QVERIFY(c);
        // Both figures pass the same checks. They look at the text and font really drawn after
        // shrinking, as the label's own text and font would not tell. Three quarters of 18 px is
        // 13.5, and pixelSize() is a whole number, so 14 is the floor asked for with decimals.
        for (Label* figure : {c->amountLabel(), c->totalAssetLabel()}) {
            const QString drawn = figure->displayedText();
            QVERIFY(!drawn.contains(QChar(0x2026)));
            QVERIFY2(QFontMetricsF(figure->displayedFont()).horizontalAdvance(drawn) <= figure->bounds().width(),
                     qPrintable(drawn));
            // Decimals are kept down to 14 px, a whole figure down to 10 px.
            QVERIFY2(figure->displayedFont().pixelSize() >= (drawn.contains(QLatin1Char('.')) ? 14 : 10), qPrintable(drawn));
        }
        QCOMPARE(c->amountLabel()->displayedText(), amountShown);
        QCOMPARE(c->totalAssetLabel()->displayedText(), totalShown);
        // Inside its column: clear of the date beside it.
        QVERIFY(c->amountLabel()->frame().right() <= c->dateLabel()->frame().left());
        ScreenChecks::verifyLabelsFit(l.nav->view(), ScreenChecks::LabelText::EachLine);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (tag == QLatin1String("999,999,999,999.9"))
            l.st.shot("ledger_twelve_digits");
        // remove() changes the string it is called on and tag is const, hence the copy.
        // "1,000,000" gives the picture name ledger_amount_1000000.
        if (tag == QLatin1String("1,000,000") || tag == QLatin1String("99,999,999"))
            l.st.shot(QStringLiteral("ledger_amount_") + QString(tag).remove(QLatin1Char(',')));
    }

    void rowTapEditsTheListedObject()
    {
        retireEveryRow();
        storeFlows({{1, 500, "2013-01-05", 500}, {2, 200, "2013-02-05", 300}});
        Ledger l;
        l.st.tap(l.rowCentreInWindow(1));
        l.st.advance(1);
        AddCashFlowViewController* form = l.form();
        QVERIFY(form);
        QCOMPARE(form->mode(), 1);
        QVERIFY(form->targetCashFlow());
        // Compares pointers, not contents: the form has to edit the very object the ledger lists,
        // not an equal copy.
        QCOMPARE(form->targetCashFlow().get(), l.ledger->cashFlowArray().value(1).get());
        QCOMPARE(form->targetCashFlow()->amount(), 200.0);
    }

    void swipeDeletes()
    {
        retireEveryRow();
        storeFlows({{1, 500, "2013-01-05", 500}, {2, 200, "2013-02-05", 300}});
        Ledger l;
        // Taken before the deletion, after which another entry stands at index 0.
        const int first = l.ledger->cashFlowArray().value(0)->cashFlowId();
        // A horizontal swipe across a row offers its delete button; the side pan stays out of it.
        const QPointF from = l.rowCentreInWindow(0) + QPointF(120, 0);
        l.st.drag(from, from - QPointF(200, 0));
        l.st.advance(1);
        QCOMPARE(l.table()->indexPathShowingDeleteConfirmation(), IndexPath::indexPathForRow(0, 0));
        Button* del = l.cell(0)->deleteConfirmationButton();
        QVERIFY(del);
        QCOMPARE(del->titleForState(Control::Normal), QString("删除"));
        QVERIFY(l.st.tap(del));
        QVERIFY(recorded("event", "deleteCashFlow"));
        // Deleting sets the status to 2 and keeps the row, so the whole table still counts 5:
        // three demo rows and the two stored here.
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select status from ty_cashflow where id = %1").arg(first)).toInt(), 2);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select count(*) from ty_cashflow")).toInt(), 5);
        QCOMPARE(l.table()->numberOfRowsInSection(0), 1);
        QCOMPARE(l.rendered(0), QString("取出|200.0|2013-02-05|300.00|#d9492d"));
        // Deleting the last row brings the empty row and its button back at once.
        QVERIFY(l.table()->showDeleteConfirmationForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        QVERIFY(l.st.tap(l.cell(0)->deleteConfirmationButton()));
        QCOMPARE(liveRows(), 0);
        // The count alone proves little, as the placeholder also makes one row. The height of 153
        // on the next line tells it from a real row.
        QCOMPARE(l.table()->numberOfRowsInSection(0), 1);
        QCOMPARE(l.rowRect(0).height(), 153.0);
        QVERIFY(l.ledger->btnCashEmpty());
        QCOMPARE(l.ledger->btnCashEmpty()->alpha(), 1.0);
        QVERIFY(l.ledger->btnCashEmpty()->isShownOnScreen());
    }

    void failedDeleteChangesNothing()
    {
        retireEveryRow();
        storeFlows({{1, 500, "2013-01-05", 500}});
        Ledger l;
        // Created after the setup, because retireEveryRow is itself an update and would be
        // refused. A deletion is an update of the status, so the trigger stops it too.
        QVERIFY(SqliteFile::exec(TestDatabase::path(),
            QStringLiteral("create trigger no_update before update on ty_cashflow begin select raise(abort, 'refused'); end")));
        QVERIFY(l.table()->showDeleteConfirmationForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        QVERIFY(l.st.tap(l.cell(0)->deleteConfirmationButton()));
        QCOMPARE(liveRows(), 1);
        QCOMPARE(l.table()->numberOfRowsInSection(0), 1);
        QCOMPARE(l.rendered(0), QString("投入|500.0|2013-01-05|500.00|#4baa25"));
    }

    void chartButtonPresentsTheChart()
    {
        retireEveryRow();
        storeFlows({{1, 500, "2013-01-05", 500}});
        Ledger l;
        LogCapture log;
        QVERIFY(l.st.tap(l.barButton(1)));
        l.st.advance(2);
        auto* chart = qobject_cast<TYChartViewController*>(l.nav->presentedViewController());
        QVERIFY(chart);
        QCOMPARE(chart->modalTransitionStyle(), int(ViewController::FlipHorizontal));
        QCOMPARE(chart->nibName(), QString("TYChartViewController"));
        QVERIFY(log.contains("点击了chart现金流图表"));
        QVERIFY(recorded("event", "showHorizontalCashFlow"));
        // One flow is live, yet the chart is expected to hold two entries, one more than the
        // ledger lists.
        QCOMPARE(chart->cashFlowArray().size(), 2);
    }

    void demoMask()
    {
        Ledger l; // a fresh installation: the three demo rows only
        View* mask = l.ledger->mask();
        QVERIFY(mask);
        QCOMPARE(mask->superview(), l.ledger->view());
        QCOMPARE(mask->frame(), QRectF(QPointF(0, 0), l.ledger->view()->frame().size()));
        QCOMPARE(mask->alpha(), 0.7);
        auto labels = mask->findChildren<Label*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0]->text(), QString("请输入您的资金流水记录\n以便追踪从开户至今的盈亏"));
        QCOMPARE(labels[0]->frame(), QRectF(0, 150, 320, 50));
        // A tap anywhere on it opens the form in add mode.
        l.st.tap(QPointF(60, 400));
        l.st.advance(1);
        AddCashFlowViewController* form = l.form();
        QVERIFY(form);
        QCOMPARE(form->mode(), 0);
        // Typed text goes to the first responder, so the field has to take the focus first.
        form->amountTextFiled()->becomeFirstResponder();
        l.st.type("800");
        form->handleRightBarButtonItemTapped();
        l.st.advance(1);
        QCOMPARE(l.nav->topViewController(), l.ledger);
        // The mask object still exists after the save; it has merely left the view tree.
        QVERIFY(!l.ledger->mask()->superview());
        QCOMPARE(l.table()->numberOfRowsInSection(0), 1);
        // Type and amount alone are compared, since the test enters neither a date nor a total.
        QCOMPARE(l.rendered(0).section('|', 0, 1), QString("投入|800.0"));
    }

    void noMaskWithARealRow()
    {
        storeFlows({{1, 500, "2013-01-05", 500}});
        Ledger l;
        QVERIFY(!l.ledger->mask());
        // The demo rows are not retired here: three of them and the stored one make four.
        QCOMPARE(l.table()->numberOfRowsInSection(0), 4);
    }

    void sidePanGate_data()
    {
        // The side pan is turned away in one situation: menu closed and touch on a row, where a
        // swipe has to reach the row's delete button. The placeholder row counts as a row as well.
        QTest::addColumn<bool>("menuOpen");
        QTest::addColumn<bool>("onRow");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("receives");
        QTest::newRow("menu open, on a row") << true << true << false << true;
        QTest::newRow("closed, on a row") << false << true << false << false;
        QTest::newRow("closed, below the rows") << false << false << false << true;
        QTest::newRow("closed, on the empty row") << false << true << true << false;
        QTest::newRow("closed, below the empty row") << false << false << true << true;
    }
    void sidePanGate()
    {
        QFETCH(bool, menuOpen);
        QFETCH(bool, onRow);
        QFETCH(bool, empty);
        QFETCH(bool, receives);
        retireEveryRow();
        if (!empty)
            storeFlows({{1, 500, "2013-01-05", 500}, {2, 200, "2013-02-05", 300}});
        Ledger l;
        QCOMPARE(l.sidePan->delegate(), l.ledger);
        TessalyWidget::setSideBarVisibleHook([menuOpen] { return menuOpen; });
        // Row 1 is the last of two stored rows, row 0 the lone placeholder. A point 30 below the
        // last row's bottom is still on the table but on no row.
        const QPointF at = onRow ? l.rowCentreInWindow(empty ? 0 : 1)
                                 : l.table()->convertToWindow(QPointF(160, l.rowRect(empty ? 0 : 1).bottom() + 30));
        // The touch is built by hand and passed straight to the delegate method; no gesture runs.
        const Touch touch(l.st.window(), l.ledger->view(), at, at, Touch::Began, 1);
        QCOMPARE(l.ledger->shouldReceiveTouch(l.sidePan, touch), receives);
        // The screen lets the recognisers go while another screen is on top.
        l.nav->pushViewController(new ViewController(), false);
        l.st.settle();
        QVERIFY(!l.sidePan->delegate());
        TessalyWidget::setSideBarVisibleHook({});
    }

    void readFailureShowsTheEmptyRow()
    {
        // Replaces the database that init installed. The ledger then has to look exactly as it
        // does without live rows.
        TestDatabase::installEmpty();
        Ledger l;
        QCOMPARE(l.table()->numberOfRowsInSection(0), 1);
        QCOMPARE(l.rowRect(0).height(), 153.0);
        QCOMPARE(l.ledger->btnCashEmpty()->alpha(), 1.0);
        QVERIFY(!l.ledger->mask());
    }

    // Row 3 of the side menu, as the app builds it.
    void inTheSideMenu()
    {
        retireEveryRow();
        storeFlows({{1, 500, "2013-01-05", 500}});
        TYConfiguration::setToken(QStringLiteral("t"));
        SideMenuApp menu;
        auto* ledger = menu.openRow<TYCashFlowViewController>(3);
        QVERIFY(ledger);
        QVERIFY(ledger->revealBlock());
        QCOMPARE(ledger->cashFlowArray().size(), 1);
        menu.verifySwipeAndMenuButton(ledger);
    }

    void looks()
    {
        {
            // Each picture has its own scope, so one ledger is gone before the table changes and
            // the next one reads the new state: demo rows, nothing, five flows.
            Ledger l;
            ScreenChecks::verifyLabelsFit(l.nav->view(), ScreenChecks::LabelText::EachLine);
            verifyImagesLoaded(l.ledger->view());
            verifyImagesLoaded(l.nav->navigationBar());
            l.st.shot("ledger_demo_mask");
        }
        TestDatabase::installFresh();
        retireEveryRow();
        {
            Ledger l;
            ScreenChecks::verifyLabelsFit(l.nav->view(), ScreenChecks::LabelText::EachLine);
            verifyImagesLoaded(l.ledger->view());
            verifyImagesLoaded(l.nav->navigationBar());
            l.st.shot("ledger_empty");
        }
        storeFlows({{1, 10000, "2013-05-02", 10000}, {1, 5000, "2013-07-15", 15320.5}, {2, 3000, "2013-10-21", 12800},
                    {1, 250000.75, "2014-02-10", 268000}, {2, 1234.56, "2014-03-02", 1234.5}});
        {
            Ledger l;
            ScreenChecks::verifyLabelsFit(l.nav->view(), ScreenChecks::LabelText::EachLine);
            verifyImagesLoaded(l.ledger->view());
            verifyImagesLoaded(l.nav->navigationBar());
            l.st.shot("ledger_rows");
        }
    }
};

// The test class is defined in a source file, so the moc output has to be included below for its
// meta-object code to be compiled.
TESSALY_TEST_MAIN(TestCashFlowLedger)
#include "tst_cashflow_ledger.moc"
