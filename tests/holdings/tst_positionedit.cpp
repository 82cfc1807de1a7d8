/*
 * Drives the form that edits or deletes one stored holding, and checks what each action leaves in
 * the database, the daily snapshot, the analytics records, the user defaults and on screen. init()
 * resets that shared state before each test, then the test builds an Edit, which loads row 7
 * through the service and pushes the form. The checks read the database file with their own SQL,
 * so they don't lean on the service that feeds the form. The holding is read once, in the Edit
 * constructor, so a test that needs other stored figures has to write them before it builds one.
 */
#include "TestEnv.h"

#include "AlertView.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "FirstResponder.h"
#include "ProgressHUD.h"
#include "ScreenChecks.h"
#include "SqliteFile.h"
#include "TYCashFlowCell.h"
#include "TYInvestmentService.h"
#include "TYPositionEditViewController.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "TestDatabase.h"
#include "TextField.h"
#include "TradeFormRig.h"
#include "UserDefaults.h"
#include "Window.h"

namespace {
// The day init() sets the clock to, in the format of happen_date, so what a test saves lands on
// the snapshot stored under this day.
const QString kToday = QStringLiteral("20140610");

// Stores three rows of one symbol: 300 and 100 with status 1, and 50 with status 2. The snapshots
// start at 400, the sum of the first two, so a sum that took in the retired 50 would show at once.
// The market value is quantity times 40, such as 300 * 40 = 12000. A failed QVERIFY returns from
// this helper alone, but Qt Test then skips the test function because init() has failed.
void storeHolding()
{
    // One real purchase of the symbol beside the edited one, and a retired one.
    for (const QVariantList& row : QList<QVariantList>{{7, 300, 1}, {8, 100, 1}, {9, 50, 2}})
        QVERIFY(SqliteFile::run(TestDatabase::path(),
            "insert into ty_invest (id, invest_symbol, name, quantity, markect_price, markect_value, net_value, invest_type, "
            "currency, status, created_date, modified_date, buy_price, fake) values (?, 'sh601318', '中国平安', ?, 40, ?, 0, 1, "
            "1, ?, '2012-05-06 10:11:12', '2012-05-06 10:11:12', 38.5, 0)",
            {row[0], row[1], row[1].toInt() * 40.0, row[2]}));
    // Both days start with cash 0 while init() keeps a balance of 250.5, so a rewritten snapshot
    // gives itself away by its last figure even when quantity and price come out the same.
    for (const QString& day : {kToday, QStringLiteral("20140609")})
        QVERIFY(SqliteFile::run(TestDatabase::path(),
            "insert into ty_position_history (symbol, name, price, buy_price, quantity, status, invest_type, happen_date, "
            "markect_id, currency, cash) values ('sh601318', '中国平安', 40, 38.5, 400, 1, 1, ?, 1, 1, 0)", {day}));
}

// Finds the holding among the rows of status 1, as the service reads them. An id that is missing
// or retired gives a default-built TYInvestment, not an error.
TYInvestment holding(int id)
{
    for (const TYInvestment& i : TYInvestmentService::allInvestmentEntriesWithStatus(1))
        if (i.investmentId() == id)
            return i;
    return {};
}

// Columns by index: 0 quantity, 1 market value, 2 buy price, 3 modified date, 4 status. A deleted
// row gives an empty list, whose value(0).toInt() is 0, so a comparison with 300 fails instead of
// crashing.
QVariantList row7()
{
    const QList<QVariantList> rows = SqliteFile::rows(TestDatabase::path(),
        "select quantity, markect_value, buy_price, modified_date, status from ty_invest where id = 7");
    return rows.isEmpty() ? QVariantList{} : rows.first();
}

// quantity:buy_price:cash of a day's snapshot, "none" when it is gone.
QString snapshot(const QString& day = kToday)
{
    const QList<QVariantList> rows = SqliteFile::rows(TestDatabase::path(),
        QStringLiteral("select quantity, buy_price, cash from ty_position_history where symbol = 'sh601318' and happen_date = '%1'").arg(day));
    if (rows.isEmpty())
        return QStringLiteral("none");
    return QStringLiteral("%1:%2:%3").arg(rows[0][0].toString(), rows[0][1].toString(), rows[0][2].toString());
}

// Counts those of rows 1 to 4 that still have status 1: 4 after init(), 0 once a successful save
// or delete has retired them.
int liveDemoRows()
{
    return SqliteFile::scalar(TestDatabase::path(), "select count(*) from ty_invest where id <= 4 and status = 1").toInt();
}

bool hasEvent(const QString& name)
{
    const QList<Analytics::Record> records = Analytics::records();
    return std::any_of(records.begin(), records.end(), [&](const Analytics::Record& r) { return r.kind == "event" && r.name == name; });
}

// One form on screen with its rig, and shortcuts to its cells, inputs and alert. The rig is
// declared first, so it exists before the constructor body pushes the form onto it.
struct Edit
{
    TradeFormRig rig;
    TYPositionEditViewController* edit = nullptr;

    explicit Edit(int id = 7)
    {
        edit = new TYPositionEditViewController();
        // The holding is handed over before the push, so the form has its figures by the time it
        // is shown.
        edit->setInvestment(holding(id));
        rig.push(edit);
    }
    TableView* table() const { return edit->tableView(); }
    TYCashFlowCell* row(int r)
    {
        // Scrolls the row into view before asking for its cell, because a table may hold cells
        // just for the rows in sight. The result is null when there is no cell or it is of another
        // class; value() turns that into "none".
        const IndexPath ip = IndexPath::indexPathForRow(r, 0);
        table()->scrollToRowAtIndexPath(ip, TableView::ScrollPositionNone, false);
        rig.st.settle();
        return qobject_cast<TYCashFlowCell*>(table()->cellForRowAtIndexPath(ip));
    }
    QString value(int r)
    {
        TYCashFlowCell* c = row(r);
        return c ? c->dateLabel()->text() : QStringLiteral("none");
    }
    void save(const QString& quantity, const QString& price)
    {
        // Puts the texts straight into the fields, past the keyboard and whatever it would let
        // through. That is how "abc" or a negative sign can reach the form's own checks.
        edit->amountTextFiled()->setText(quantity);
        edit->buyPriceTextFiled()->setText(price);
        rig.press(edit->saveButton());
    }
    bool saveEnabled() const { return edit->navigationItem()->rightBarButtonItem()->isEnabled(); }
    AlertView* alert() const
    {
        // Searches the whole tree below the window and passes over hidden alerts, so one that was
        // dismissed but still exists doesn't count as open.
        const QList<AlertView*> alerts = rig.st.window()->findChildren<AlertView*>();
        for (AlertView* a : alerts)
            if (a->isVisible())
                return a;
        return nullptr;
    }
};
} // namespace

class TestPositionEdit : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The database has to be fresh before storeHolding() inserts its rows with fixed ids. The
        // analytics records are cleared as well, or an event from an earlier test would satisfy
        // hasEvent() here.
        TestDatabase::installFresh();
        storeHolding();
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("250.5"));
        Clock::setNow(QDateTime(QDate(2014, 6, 10), QTime(9, 15)));
        Analytics::clearRecords();
    }
    void cleanup() { Clock::resetNow(); }

    void layout()
    {
        Edit e;
        QCOMPARE(e.edit->title(), QString("中国平安"));
        QCOMPARE(e.edit->titleArray(), (QStringList{"名称", "股票代码", "数量", "交易类型", "交易价格", "市值"}));
        QCOMPARE(e.table()->numberOfRowsInSection(0), 6);
        // The cells show the stored values in display form: the symbol sh601318 loses its market
        // prefix, 38.5 gets two decimals, and the market value is 300 * 40 = 12000.00.
        QCOMPARE(e.value(0), QString("中国平安"));
        QCOMPARE(e.value(1), QString("601318"));
        QCOMPARE(e.row(2)->accessoryView(), e.edit->amountTextFiled());
        QCOMPARE(e.edit->amountTextFiled()->text(), QString("300"));
        QCOMPARE(e.edit->amountTextFiled()->keyboardType(), TextField::KeyboardNumberPad);
        QCOMPARE(e.value(3), QString("买入"));
        QCOMPARE(e.row(4)->accessoryView(), e.edit->buyPriceTextFiled());
        QCOMPARE(e.edit->buyPriceTextFiled()->text(), QString("38.50"));
        QCOMPARE(e.edit->buyPriceTextFiled()->keyboardType(), TextField::KeyboardDecimalPad);
        QCOMPARE(e.edit->buyPriceTextFiled()->frame().size(), QSizeF(120, 29));
        QCOMPARE(e.value(5), QString("12000.00"));
        QCOMPARE(e.row(0)->textLabel()->text(), QString("名称"));
        QVERIFY(began(TYPositionEditViewController::kPageName));

        const Image normal = Images::named("btn_delete.png");
        QVERIFY(!normal.isNull());
        QVERIFY(!Images::named("btn_delete_press.png").isNull());
        View* footer = e.edit->footerView();
        QCOMPARE(e.table()->tableFooterView(), footer);
        // The footer leaves 39 above and 39 below the button image, 78 in all, and the button is
        // centred in the width of 320.
        QCOMPARE(footer->frame().size(), QSizeF(320, normal.size().height() + 78));
        Button* del = e.edit->deleteButton();
        QCOMPARE(del->frame(), QRectF(QPointF((320 - normal.size().width()) / 2, 39), normal.size()));
        QCOMPARE(del->titleForState(Control::Normal), QString("删除"));
        QVERIFY(!del->backgroundImageForState(Control::Highlighted).isNull());
        // Reading the rows above has scrolled the table, so it goes back to the top before the
        // picture is taken.
        e.table()->setContentOffset(QPointF(0, 0), false);
        e.rig.st.settle();
        e.rig.st.shot("positionedit");
    }

    // Both inputs read on their near-black boxes and stay clear of the
    // keyboard: the price row lies half under it once the table is shortened.
    void inputsReadAndStayInSight_data()
    {
        QTest::addColumn<bool>("price");
        QTest::newRow("quantity") << false;
        QTest::newRow("price") << true;
    }
    void inputsReadAndStayInSight()
    {
        QFETCH(bool, price);
        Edit e;
        e.table()->setContentOffset(QPointF(0, 0), false);
        e.rig.st.settle();
        TextField* field = price ? e.edit->buyPriceTextFiled() : e.edit->amountTextFiled();
        // A real tap, not a call to focus the field, because the keyboard and the shortened table
        // are what this test is about. The half second lets the keyboard come up before anything
        // is measured.
        QVERIFY(e.rig.st.tap(field));
        e.rig.st.advance(0.5);
        QVERIFY(field->isFirstResponder());
        QVERIFY(FirstResponder::isKeyboardVisible());
        QString why;
        // The check fills in the reason, which becomes the failure message.
        QVERIFY2(ScreenChecks::showsWhole(field, e.table(), &why), qPrintable(why));
        const double contrast = ScreenChecks::typedTextContrast(e.rig.st.grab(), field);
        QVERIFY2(contrast >= 4.5, qPrintable(QString("%1 reads at %2:1").arg(field->text()).arg(contrast)));
        e.rig.st.shot(price ? "positionedit_keyboard_price" : "positionedit_keyboard_quantity");
    }

    // The type depends on the sign alone: above zero is a purchase, while zero and below count as
    // a sale. The market value keeps the sign, 500 * 40 = 20000 and -100 * 40 = -4000.
    void tradeTypeFollowsTheQuantity_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value"); // row 5 once the field has ended editing
        QTest::newRow("bought") << "500" << "买入" << "20000.00";
        QTest::newRow("sold") << "-100" << "卖出" << "-4000.00";
        QTest::newRow("zero") << "0" << "卖出" << "0.00";
    }
    void tradeTypeFollowsTheQuantity()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, type);
        QFETCH(QString, value);
        Edit e;
        QVERIFY(e.rig.st.tap(e.edit->amountTextFiled()));
        e.edit->amountTextFiled()->setText(quantity);
        e.rig.st.settle();
        // The market value row in sight above the keyboard when the editing ends.
        const IndexPath last = IndexPath::indexPathForRow(5, 0);
        e.table()->scrollToRowAtIndexPath(last, TableView::ScrollPositionBottom, false);
        e.rig.st.settle();
        // Holds on to the cell itself, so the check after the editing ends sees whether the form
        // updated the visible row without a reload. The first comparison shows that the new text
        // alone has not changed it yet: still 300 * 40.
        auto* valueRow = qobject_cast<TYCashFlowCell*>(e.table()->cellForRowAtIndexPath(last));
        QVERIFY(valueRow);
        QCOMPARE(valueRow->dateLabel()->text(), QString("12000.00"));
        QVERIFY(e.edit->amountTextFiled()->resignFirstResponder());
        e.rig.st.settle();
        QCOMPARE(valueRow->dateLabel()->text(), value);
        // The type row is read after a reload, so this proves the value the table builds, not an
        // update of a cell in place.
        e.table()->reloadData();
        QCOMPARE(e.value(3), type);
        // Nothing is stored by editing alone.
        QCOMPARE(row7().value(0).toInt(), 300);
    }

    // The quantity is checked before the price, so with both missing it is the quantity that gets
    // named. Text without digits counts as 0, the same as an empty field.
    void refusals_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("quantityField"); // which field takes the keyboard
        QTest::newRow("zero quantity") << "0" << "38.50" << "持股数量不能为0" << true;
        QTest::newRow("empty quantity, before the price") << "" << "0.00" << "持股数量不能为0" << true;
        QTest::newRow("no digits") << "abc" << "38.50" << "持股数量不能为0" << true;
        QTest::newRow("zero price") << "300" << "0.00" << "价格不能为0" << false;
        QTest::newRow("empty price") << "300" << "" << "价格不能为0" << false;
    }
    void refusals()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(bool, quantityField);
        Edit e;
        const QVariantList before = row7();
        e.save(quantity, price);
        QCOMPARE(TradeFormRig::hudText(e.edit->view()), message);
        QCOMPARE(ProgressHUD::HUDForView(e.edit->view())->mode(), int(ProgressHUD::Text));
        // The keyboard goes to the field that was refused, and the save button stays usable so the
        // user can correct it and try again.
        TextField* focused = quantityField ? e.edit->amountTextFiled() : e.edit->buyPriceTextFiled();
        QVERIFY(focused->isFirstResponder());
        QVERIFY(e.saveEnabled());
        QCOMPARE(row7(), before);
        // Still cash 0 and not 250.5, so the refused save has not touched the snapshot.
        QCOMPARE(snapshot(), QString("400:38.5:0"));
        QVERIFY(!hasEvent("editStockPositioning"));
        // The message removes itself within 1.1 seconds and the form stays on top.
        e.rig.st.advance(1.1);
        QCOMPARE(TradeFormRig::hudCount(e.edit->view()), 0);
        QCOMPARE(e.rig.nav->topViewController(), e.edit);
    }

    // The row keeps no figure past the bound of the figure labels: the
    // price, what the holding cost and its market value are refused by name.
    void figuresBeyondTheBound_data()
    {
        QTest::addColumn<double>("marketPrice");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message"); // empty: saved at once
        QTest::addColumn<bool>("quantityField");
        QTest::addColumn<QString>("correctedQuantity");
        QTest::addColumn<QString>("correctedPrice");
        // Each refused row carries a corrected pair too, because the same form must accept a good
        // input after it has refused a bad one.
        QTest::newRow("price of thirteen digits") << 40.0 << "300" << "1000000000000" << "交易价格超出可记录的范围"
                                                  << false << "300" << "41.5";
        QTest::newRow("price below the bound") << 40.0 << "300" << "-99999999999999" << "交易价格超出可记录的范围"
                                               << false << "300" << "41.5";
        // The price alone has ten digits and passes; it is the cost, 300 * 4000000000 = 1.2e12,
        // that has thirteen.
        QTest::newRow("cost of the holding") << 40.0 << "300" << "4000000000" << "持仓成本超出可记录的范围" << false
                                             << "300" << "41.5";
        // Past every double: read as 0, it would be refused as missing.
        QTest::newRow("price of 310 digits") << 40.0 << "300" << QStringLiteral("1") + QString(309, QLatin1Char('0'))
                                             << "交易价格超出可记录的范围" << false << "300" << "41.5";
        // Past the 32 bits a quantity is kept in: read as none.
        QTest::newRow("quantity past 32 bits") << 40.0 << "3000000000" << "38.5" << "数量超出可记录的范围" << true
                                               << "300" << "38.5";
        // 2000000000 still fits a signed 32-bit integer, and the cost of 7.7e10 is within the
        // bound. The market value, 600 * 2000000000 = 1.2e12, is not, and since the market price
        // can't be edited here the quantity field takes the keyboard.
        QTest::newRow("market value") << 600.0 << "2000000000" << "38.5" << "市值超出可记录的范围" << true << "500"
                                      << "38.5";
        // Past the bound before the edit: not the edit's doing.
        QTest::newRow("market price already past the bound") << 1e300 << "500" << "41.5" << "" << false << "500"
                                                             << "41.5";
    }
    void figuresBeyondTheBound()
    {
        QFETCH(double, marketPrice);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(bool, quantityField);
        QFETCH(QString, correctedQuantity);
        QFETCH(QString, correctedPrice);
        // Has to run before the Edit is built, because the form works with the market price it was
        // given at that point.
        QVERIFY(SqliteFile::run(TestDatabase::path(), "update ty_invest set markect_price = ? where id = 7", {marketPrice}));
        Edit e;
        const QVariantList before = row7();
        if (!message.isEmpty()) {
            e.save(quantity, price);
            QCOMPARE(TradeFormRig::hudText(e.edit->view()), message);
            QVERIFY((quantityField ? e.edit->amountTextFiled() : e.edit->buyPriceTextFiled())->isFirstResponder());
            QVERIFY(e.saveEnabled());
            // One row of the table is enough for a picture. The extra 0.3 seconds come on top of
            // the 1.1 below, so the message has still gone by then.
            if (QByteArray(QTest::currentDataTag()) == "cost of the holding") {
                e.rig.st.advance(0.3);
                e.rig.st.shot("positionedit_cost_beyond_the_bound");
            }
            // The refused texts stay in the fields as typed, so the user can mend them instead of
            // starting over.
            QCOMPARE(e.edit->amountTextFiled()->text(), quantity);
            QCOMPARE(e.edit->buyPriceTextFiled()->text(), price);
            QCOMPARE(row7(), before);
            QCOMPARE(snapshot(), QString("400:38.5:0"));
            QVERIFY(!hasEvent("editStockPositioning"));
            e.rig.st.advance(1.1);
            QCOMPARE(TradeFormRig::hudCount(e.edit->view()), 0);
        }
        e.save(correctedQuantity, correctedPrice);
        QCOMPARE(TradeFormRig::hudText(e.edit->view()), QString("修改成功"));
        const QVariantList saved = row7();
        QCOMPARE(saved.value(0).toInt(), correctedQuantity.toInt());
        // The expected price goes through float, matching a price kept in single precision. 41.5
        // and 38.5 are exact in a float, so nothing is rounded here.
        QCOMPARE(saved.value(2).toDouble(), double(float(correctedPrice.toDouble())));
    }

    void save()
    {
        Edit e;
        QCOMPARE(liveDemoRows(), 4);
        const QString now = TessalyWidget::stringFromDate(Clock::now(), "yyyy-MM-dd HH:mm:ss");
        e.save("500", "41.5");
        // The market value is worked out anew from the stored market price, 500 * 40 = 20000, not
        // from the buy price. The modified date is the clock's time at the save.
        QCOMPARE(row7(), (QVariantList{500, 20000.0, 41.5, now, 1}));
        // The snapshot: the live quantity of the symbol (500 + 100), the new buy price, the cash balance.
        QCOMPARE(snapshot(), QString("600:41.5:250.5"));
        // Yesterday's snapshot keeps its old figures: an edit rewrites the current day alone.
        QCOMPARE(snapshot("20140609"), QString("400:38.5:0"));
        QVERIFY(e.edit->updateResult());
        QCOMPARE(TradeFormRig::hudText(e.edit->view()), QString("修改成功"));
        ProgressHUD* hud = ProgressHUD::HUDForView(e.edit->view());
        QCOMPARE(hud->mode(), int(ProgressHUD::CustomView));
        auto* check = qobject_cast<ImageView*>(hud->customView());
        QVERIFY(check && !check->image().isNull());
        QVERIFY(!e.saveEnabled());
        // The first successful edit also retires the four demo rows and records that it did so,
        // with the day.
        QCOMPARE(liveDemoRows(), 0);
        QVERIFY(UserDefaults::boolValue(TessalyWidget::kFakeRemovedKey));
        QCOMPARE(UserDefaults::string(TessalyWidget::kFakeRemovedDateKey), kToday);
        QVERIFY(hasEvent("editStockPositioning"));
        QCOMPARE(Analytics::records().last().attributes.value("positioning count").toInt(), 500);
        // The form stays up for the success message: still on top after 0.4 seconds, gone by 0.6.
        e.rig.st.advance(0.4);
        QCOMPARE(e.rig.nav->topViewController(), e.edit);
        e.rig.st.advance(0.2);
        QCOMPARE(e.rig.nav->topViewController(), e.rig.opener);
        QVERIFY(e.rig.server.requests().isEmpty());
    }

    void failedUpdateStillRewritesTheSnapshot()
    {
        // The trigger makes SQLite abort each update of ty_invest while reads and the snapshot
        // table go on working, so just the one step of the save fails.
        QVERIFY(SqliteFile::exec(TestDatabase::path(), "create trigger keep before update on ty_invest "
                                                       "begin select raise(abort, 'kept'); end"));
        Edit e;
        e.save("500", "41.5");
        QCOMPARE(row7().value(0).toInt(), 300);
        // The quantity is still 300 + 100 because the row didn't change, but the price comes from
        // the form and the cash from the stored balance.
        QCOMPARE(snapshot(), QString("400:41.5:250.5"));
        QVERIFY(!e.edit->updateResult());
        QCOMPARE(TradeFormRig::hudText(e.edit->view()), QString("修改失败"));
        QVERIFY(!e.saveEnabled());
        QCOMPARE(liveDemoRows(), 4);
        // No key may be set after a failure, or the demo rows would count as retired while they
        // are still live.
        QVERIFY(!UserDefaults::contains(TessalyWidget::kFakeRemovedKey));
        // The save button is off while the failure message shows and comes back with its end.
        // Unlike after a success, the form isn't popped, not even two seconds later.
        e.rig.st.advance(0.6);
        QVERIFY(e.saveEnabled());
        QCOMPARE(TradeFormRig::hudCount(e.edit->view()), 0);
        e.rig.st.advance(2);
        QCOMPARE(e.rig.nav->topViewController(), e.edit);
    }

    void deleteAsksFirst()
    {
        Edit e;
        QVERIFY(e.rig.st.tap(e.edit->deleteButton()));
        AlertView* alert = e.alert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QString("警告"));
        QCOMPARE(alert->message(), QString("删除该条持仓纪录？"));
        QCOMPARE(alert->buttonTitleAtIndex(0), QString("取消"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QString("删除"));
        e.rig.st.shot("positionedit_alert");
        // Button 0 cancels: the row stays and so does the form. The same button must then be able
        // to raise the alert a second time.
        QVERIFY(e.rig.st.tap(alert->buttonAtIndex(0)));
        e.rig.st.advance(0.5);
        QVERIFY(!e.alert());
        QCOMPARE(row7().value(0).toInt(), 300);
        QCOMPARE(e.rig.nav->topViewController(), e.edit);

        QVERIFY(e.rig.st.tap(e.edit->deleteButton()));
        QVERIFY(e.alert());
        e.rig.press(e.alert()->buttonAtIndex(1));
        QVERIFY(row7().isEmpty());
        // What is left is row 8 with its 100; the 50 of the retired row don't count. The cash of
        // 250.5 shows that the snapshot was written again.
        QCOMPARE(snapshot(), QString("100:38.5:250.5"));
        QVERIFY(hasEvent("deleteStockPositioning"));
        QCOMPARE(liveDemoRows(), 0);
        e.rig.st.advance(1);
        QCOMPARE(e.rig.nav->topViewController(), e.rig.opener);
    }

    void deletingTheLastRowDropsTodaysSnapshot()
    {
        // With row 8 gone, row 7 is the last live one. Row 9 is still stored, but with status 2 it
        // must not keep the day's snapshot alive.
        QVERIFY(SqliteFile::run(TestDatabase::path(), "delete from ty_invest where id = 8", {}));
        Edit e;
        QVERIFY(e.rig.st.tap(e.edit->deleteButton()));
        e.rig.press(e.alert()->buttonAtIndex(1));
        QCOMPARE(snapshot(), QString("none"));
        QCOMPARE(snapshot("20140609"), QString("400:38.5:0"));
    }

    void failedDeleteStays()
    {
        // Aborts deletes alone. Updates would still go through, so the four live demo rows below
        // show that a failed delete doesn't even try to retire them.
        QVERIFY(SqliteFile::exec(TestDatabase::path(), "create trigger keep before delete on ty_invest "
                                                       "begin select raise(abort, 'kept'); end"));
        Edit e;
        QVERIFY(e.rig.st.tap(e.edit->deleteButton()));
        e.rig.press(e.alert()->buttonAtIndex(1));
        QCOMPARE(row7().value(0).toInt(), 300);
        // Rewritten all the same, from the rows as they stand.
        QCOMPARE(snapshot(), QString("400:38.5:250.5"));
        QCOMPARE(TradeFormRig::hudText(e.edit->view()), QString("删除失败"));
        QCOMPARE(liveDemoRows(), 4);
        e.rig.st.advance(0.6);
        QCOMPARE(TradeFormRig::hudCount(e.edit->view()), 0);
        QCOMPARE(e.rig.nav->topViewController(), e.edit);
    }

private:
    // Looks for the start of a page view, which is a record of another kind than the events
    // hasEvent() finds.
    static bool began(const QString& page)
    {
        const QList<Analytics::Record> records = Analytics::records();
        return std::any_of(records.begin(), records.end(),
                           [&](const Analytics::Record& r) { return r.kind == "beginPage" && r.name == page; });
    }
};

// The test class is declared in a .cpp file, so its moc output is included below; without it the
// class has no meta-object, and Qt Test finds the test slots through that.
TESSALY_TEST_MAIN(TestPositionEdit)
#include "tst_positionedit.moc"
