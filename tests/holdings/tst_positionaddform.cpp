/*
 * Drives the buy form from its opening to the synchronised book and checks it from three sides:
 * what the screen shows, what the fake server received and what the test database holds. A test
 * builds an Add, which opens the form on a rig with its own window and server, then scripts the
 * server's replies, fills in figures and presses save. Replies have to be scripted before the save
 * that uses them. Tests with a twin ending in _data run once per row of it and read the row
 * through QFETCH. The later tests lose the reply to a post and check that the trade is still
 * booked exactly once.
 */
#include "TestEnv.h"

#include "AlertView.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "FirstResponder.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PlaceholderTextView.h"
#include "ProgressHUD.h"
#include "ScreenChecks.h"
#include "ServerTradeBook.h"
#include "SqliteFile.h"
#include "SummaryViewController.h"
#include "TYConfiguration.h"
#include "TYCashFlowCell.h"
#include "TYPositionAddViewController.h"
#include "TYTradeFormViewController.h"
#include "TYPositionCell.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "TestDatabase.h"
#include "TradeFormRig.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// Picks in the shape setStock takes. The symbol carries a two-letter prefix, which the form leaves
// out when it shows the code: "sh600030" appears as "600030".
const QVariantMap kCiticStock{{"name", "中信证券"}, {"symbol", "sh600030"}};
const QVariantMap kFundPick{{"name", "南方高增"}, {"symbol", "sz160106"}};

// Counts the demo holdings still in force. A fresh test database gives 4 and the first valid save
// brings it to 0, so the tests use this one number to tell an accepted save from a refused one.
int liveDemoRows()
{
    return SqliteFile::scalar(TestDatabase::path(), "select count(*) from ty_invest where fake = 1 and status = 1").toInt();
}

// Marks a reply to be kept back, so the post stays open while the test looks at the form: the
// spinner, the disabled save button, the request itself. The reply comes in by value, so a
// temporary such as FakeReply::success() can be passed straight in.
FakeReply held(FakeReply reply)
{
    reply.hold = true;
    return reply;
}

// One open buy form with its rig. The rig is built first, from the opener and the beforeShown
// hook, and the form is given its stock, quantity and scope before it is pushed, so it appears
// with the pick in place. The father is left unset; tests that need the home as father set it
// themselves.
struct Add
{
    TradeFormRig rig;
    TYPositionAddViewController* form = nullptr;

    Add(const QVariantMap& stock, int quantity, int scope, ViewController* opener = nullptr,
        const std::function<void(FakeServer&)>& beforeShown = {})
        : rig(opener, beforeShown)
    {
        form = new TYPositionAddViewController();
        form->setStock(stock);
        form->setQuantity(quantity);
        form->setSecurityType(scope);
        rig.push(form);
    }
    TableView* table() const { return form->tableView(); }
    QString value(int row) const
    {
        // The cast gives null when the row holds another kind of cell, and the answer is then
        // "none", so a wrong row shows up as a failed comparison rather than a crash.
        auto* cell = qobject_cast<TYCashFlowCell*>(table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)));
        return cell ? cell->dateLabel()->text() : QStringLiteral("none");
    }
    QStringList fees() const
    {
        // The order is commission, transfer fee, tax, target price, stop-loss price. The
        // afterPrice column of opensWithThePick_data lists its texts in the same order, so the two
        // have to change together.
        return {form->commissionTextFiled()->text(), form->changeFeeTextFiled()->text(), form->taxTextFiled()->text(),
                form->earnPointTextFiled()->text(), form->cutPointTextFiled()->text()};
    }
    void save() { rig.press(form->saveButton()); }
    // The price as typed, and no charges.
    void priceWithoutCharges(const QString& price)
    {
        // The price goes in before the charges, so a charge proposed from the price would be
        // overwritten with 0. With no charges the trade's value is plain shares times price, which
        // keeps the sums of the bound tests exact.
        figure("price")->setText(price);
        for (const char* charge : {"commission", "changefee", "tax"})
            figure(charge)->setText("0");
    }
    AlertView* alert() const
    {
        // Searches the whole tree under the window and skips alerts that are hidden, since a
        // dismissed one may still exist as an object. The result is null when no alert shows,
        // which the tests use to check that the user was told nothing.
        for (AlertView* a : rig.st.window()->findChildren<AlertView*>())
            if (a->isVisible())
                return a;
        return nullptr;
    }
    // The field of a figure by the member it is posted as.
    TextField* figure(const QString& member) const
    {
        // The keys are the member names of the posted JSON, so one string from a data row can both
        // pick the field and read the posted value. A name missing from the table gives a null
        // pointer, which the callers use without a check.
        const QHash<QString, TextField*> fields{{"amount", form->amountTextFiled()},
                                                {"price", form->priceTextFiled()},
                                                {"commission", form->commissionTextFiled()},
                                                {"changefee", form->changeFeeTextFiled()},
                                                {"tax", form->taxTextFiled()},
                                                {"earnpoint", form->earnPointTextFiled()},
                                                {"cutpoint", form->cutPointTextFiled()}};
        return fields.value(member);
    }
};
} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each data row.
// Methods outside that section, such as checkHoldingBound, are plain helpers.
class TestPositionAddForm : public QObject
{
    Q_OBJECT
private:
    // The open holding of pick, booked as bookedSymbol, and a buy of the
    // row's figures on the form.
    static void checkHoldingBound(const QVariantMap& pick, int scope, const QString& bookedSymbol)
    {
        // QFETCH reads the row of the test that is running, so this helper works only when called
        // from a test whose data has these columns; both callers take theirs from
        // holdingBeyondBoundRows. A failed check returns from this helper alone, which is why the
        // callers do nothing after it.
        QFETCH(qint64, shares);
        QFETCH(double, paid);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QString, named);
        // The last argument is the holding's total cost, so the price paid per share is multiplied
        // by the shares. The holding is stored before the form is opened, so the form finds it
        // whenever it reads the book.
        QVERIFY(TradeFormRig::storeHolding(31, bookedSymbol, pick.value("name").toString(), shares,
                                           double(shares) * paid));
        // storeHolding is given no security type, so a fund's holding is marked here. The update
        // has no where clause and marks every row of the table.
        if (scope == 1)
            QVERIFY(SqliteFile::run(TestDatabase::path(), "update t_position set security_type = 'FUND'", {}));
        Add a(pick, quantity.toInt(), scope);
        a.rig.server.scriptOp("MobileUserAddTrans", held(FakeReply::success()));
        a.priceWithoutCharges(price);
        a.save();
        // An empty message marks a row whose buy stays within the bound: it has to be posted,
        // under the symbol the holding is booked as. For a fund that differs from the picked
        // symbol. The remaining checks are for refused buys only.
        if (message.isEmpty()) {
            const QJsonObject trade = TradeFormRig::onlyPost(a.rig.server, "MobileUserAddTrans");
            QCOMPARE(trade.value("symbol").toString(), bookedSymbol);
            QCOMPARE(trade.value("amount").toInt(), quantity.toInt());
            QCOMPARE(trade.value("price").toDouble(), price.toDouble());
            return;
        }
        QCOMPARE(TradeFormRig::hudText(a.form->view()), message);
        TextField* field = named == "amount" ? a.form->amountTextFiled() : a.figure(named);
        // A refusal moves the focus to the field the user has to correct, leaves the save button
        // usable and keeps the typed figures.
        QVERIFY(field->isFirstResponder());
        QVERIFY(a.form->saveButton()->isEnabled());
        QCOMPARE(a.form->amountTextFiled()->text(), quantity);
        QCOMPARE(a.figure("price")->text(), price);
        QCOMPARE(liveDemoRows(), 4);
        // A zero count taken straight after the press would prove little, as a request may still
        // be on its way. The marker is waited for first, and only then is the count read.
        QVERIFY(a.rig.server.waitForMarker());
        QCOMPARE(a.rig.server.requestCount(), 0);
        // The holding stays as the book holds it, for the home to show.
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select amount from t_position where pos_id = 31").toLongLong(),
                 shares);
    }

private slots:
    void init()
    {
        // Every row starts from a newly installed database, so a holding, a retired demo or an
        // unanswered post left by one row cannot reach the next.
        TestDatabase::installFresh();
        // A user whose id is known: the home asks the server for none.
        TYConfiguration::setUserId(3);
        // The fixed time turns up in the expected values: the demo's removal date "20140303" and
        // the posted tr_time "2014-03-03 10:15:42". A change here has to be carried over to them.
        Clock::setNow(QDateTime(QDate(2014, 3, 3), QTime(10, 15, 42)));
        Analytics::clearRecords();
    }
    // Qt Test runs this after a failed test too, so the fixed clock does not outlive the test that
    // used it.
    void cleanup() { Clock::resetNow(); }

    void opensWithThePick_data()
    {
        QTest::addColumn<QVariantMap>("stock");
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("afterPrice");
        // The expected texts belong to 300 shares at 10: the target is 10 × 1.2 = 12.00 and the
        // stop-loss 10 × 0.9 = 9.00, and the tax stays blank on a buy. A fund has 6 rows instead
        // of 10 and gets only a commission, of 0.00.
        QTest::newRow("stock") << kCiticStock << 0 << 10 << QStringList{"5.00", "3.00", "", "12.00", "9.00"};
        QTest::newRow("fund") << kFundPick << 1 << 6 << QStringList{"0.00", "", "", "", ""};
    }
    void opensWithThePick()
    {
        QFETCH(QVariantMap, stock);
        QFETCH(int, scope);
        QFETCH(int, rows);
        QFETCH(QStringList, afterPrice);
        Add a(stock, 300, scope);
        QCOMPARE(a.form->title(), QString("买入"));
        QCOMPARE(a.form->navigationItem()->title(), QString("买入"));
        QCOMPARE(a.table()->numberOfRowsInSection(0), rows);
        QCOMPARE(a.value(1), stock.value("name").toString());
        // mid(2) drops the market prefix, so "sz160106" is expected as "160106".
        QCOMPARE(a.value(2), stock.value("symbol").toString().mid(2));
        QCOMPARE(a.form->amountTextFiled()->text(), QString("300"));
        QCOMPARE(a.form->amountTextFiled()->font(), Label::systemFont(21));
        // A preset quantity proposes nothing until quantity or price change.
        QCOMPARE(a.fees(), (QStringList{"", "", "", "", ""}));
        a.rig.st.shot(scope == 0 ? "add_form_stock" : "add_form_fund");
        a.rig.fill(a.table(), a.form->priceTextFiled(), "10");
        QCOMPARE(a.fees(), afterPrice);
    }

    // Typed values read on the near-black boxes; the input being typed into
    // stays clear of the keyboard, down to the last row.
    void typedValuesReadInSight_data()
    {
        QTest::addColumn<bool>("lastRow");
        QTest::newRow("price") << false;
        QTest::newRow("stop-loss, the last row") << true;
    }
    void typedValuesReadInSight()
    {
        QFETCH(bool, lastRow);
        Add a(kCiticStock, 300, 0);
        TextField* field = a.form->priceTextFiled();
        if (lastRow) {
            // The stop-loss row is scrolled into view before it is tapped. This is the hard case
            // for the keyboard: the table is already at its end and still has to bring the field
            // clear of it.
            a.table()->setContentOffset(a.table()->maximumContentOffset(), false);
            a.rig.st.settle();
            field = a.form->cutPointTextFiled();
        }
        // Tapped at its top, where it shows.
        a.rig.st.tap(field->convertToWindow(QPointF(field->bounds().center().x(), 4)));
        a.rig.st.advance(1.0);
        a.rig.st.type("12.5");
        a.rig.st.advance(0.5);
        QVERIFY(field->isFirstResponder());
        QVERIFY(FirstResponder::isKeyboardVisible());
        QString why;
        QVERIFY2(ScreenChecks::showsWhole(field, a.table(), &why), qPrintable(why));
        const QImage shot = a.rig.st.grab();
        a.rig.st.shot(lastRow ? "add_form_keyboard_last_row" : "add_form_keyboard_price");
        // In the price row the preset quantity is measured as well, so a value the form filled in
        // is held to the same contrast as a typed one. With the table scrolled to its end that
        // field may be out of the picture, so it is left out there.
        QList<TextField*> shown{field};
        if (!lastRow)
            shown << a.form->amountTextFiled();
        for (TextField* typed : shown) {
            QVERIFY(!typed->text().isEmpty());
            const double contrast = ScreenChecks::typedTextContrast(shot, typed);
            // 4.5:1 is the minimum contrast that the WCAG guidelines ask for text of normal size
            // at level AA.
            QVERIFY2(contrast >= 4.5, qPrintable(QString("%1 reads at %2:1").arg(typed->text()).arg(contrast)));
        }
    }

    void checksBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero quantity") << "0" << "10" << "持股数量不能为0";
        QTest::newRow("no quantity") << "" << "10" << "持股数量不能为0";
        // A negative quantity is refused with the same message as zero, so the form has to test
        // for "not above zero" rather than for equality with zero.
        QTest::newRow("negative quantity") << "-100" << "10" << "持股数量不能为0";
        QTest::newRow("no price") << "300" << "" << "价格不能为0";
        QTest::newRow("zero price") << "300" << "0.00" << "价格不能为0";
    }
    void checksBeforeAnyRequest()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, message);
        Add a(kCiticStock, 300, 0);
        // The form opens with a valid 300 and the text is replaced afterwards, because setQuantity
        // takes an int and could not express an empty field.
        a.form->amountTextFiled()->setText(quantity);
        a.form->priceTextFiled()->setText(price);
        a.save();
        QCOMPARE(TradeFormRig::hudText(a.form->view()), message);
        TextField* wrong = message == "价格不能为0" ? a.form->priceTextFiled() : a.form->amountTextFiled();
        QVERIFY(wrong->isFirstResponder());
        // The refusal goes away by itself: 1.2 seconds later no HUD is left over the form.
        a.rig.st.advance(1.2);
        QCOMPARE(TradeFormRig::hudCount(a.form->view()), 0);
        // A refused save leaves the demo in place.
        QCOMPARE(liveDemoRows(), 4);
        QVERIFY(!UserDefaults::contains(TessalyWidget::kFakeRemovedKey));
        QVERIFY(a.rig.server.waitForMarker());
        QCOMPARE(a.rig.server.requestCount(), 0);
    }

    // A trade whose figure the sync would skip is never posted: the server
    // would keep a trade the book never shows.
    void figuresBeyondTheBoundAreNotPosted_data()
    {
        TradeFormRig::beyondBoundRows({{"amount", "数量"}, {"price", "买入价格"}, {"commission", "手续费"},
                                       {"changefee", "过户费"}, {"tax", "印花税"}, {"earnpoint", "目标价"},
                                       {"cutpoint", "止损价"}});
    }
    void figuresBeyondTheBoundAreNotPosted()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, member);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, named);
        QFETCH(QString, corrected);
        // toInt() gives 0 for a number too large for an int. That does no harm in the row about
        // the quantity, because the loop below writes the typed text into the field afterwards.
        Add a(kCiticStock, quantity.toInt(), 0);
        a.rig.server.scriptOp("MobileUserAddTrans", held(FakeReply::success()));
        QHash<QString, QString> figures = TradeFormRig::figuresWithinBound();
        // The other figures stay within the bound and just this one is replaced, so a refusal can
        // only be due to the member under test.
        figures[member] = typed;
        for (auto it = figures.cbegin(); it != figures.cend(); ++it)
            a.figure(it.key())->setText(it.value());
        a.form->remarkTextView()->setText("建仓");
        a.save();
        // Rows without a message are accepted at the first save. The posted number is compared
        // with the corrected column, not the typed one, so that column holds what the server
        // should receive.
        if (message.isEmpty()) {
            const QJsonObject trade = TradeFormRig::onlyPost(a.rig.server, "MobileUserAddTrans");
            QVERIFY2(!trade.isEmpty(), qPrintable(TradeFormRig::hudText(a.form->view())));
            QCOMPARE(trade.value(member).toDouble(), corrected.toDouble());
            QCOMPARE(trade.value("amount").toInt(), quantity.toInt());
            // The spinner, no refusal.
            QCOMPARE(TradeFormRig::hudCount(a.form->view()), 1);
            QCOMPARE(ProgressHUD::HUDForView(a.form->view())->mode(), int(ProgressHUD::Indeterminate));
            return;
        }
        QCOMPARE(TradeFormRig::hudText(a.form->view()), message);
        QVERIFY(a.figure(named)->isFirstResponder());
        QVERIFY(a.form->saveButton()->isEnabled());
        if (QByteArray(QTest::currentDataTag()) == "target") {
            a.rig.st.advance(0.3);
            a.rig.st.shot("add_form_target_beyond_the_bound");
        }
        // When the member under test is the amount, this check and the loop below look at the same
        // field, so that row's quantity and typed texts have to be equal.
        QCOMPARE(a.form->amountTextFiled()->text(), quantity);
        for (auto it = figures.cbegin(); it != figures.cend(); ++it)
            QCOMPARE(a.figure(it.key())->text(), it.value());
        QCOMPARE(a.form->remarkTextView()->text(), QString("建仓"));
        // A refused save leaves the demo in place.
        QCOMPARE(liveDemoRows(), 4);
        QVERIFY(a.rig.server.waitForMarker());
        QCOMPARE(a.rig.server.requestCount(), 0);
        a.rig.st.advance(1.5);
        QCOMPARE(TradeFormRig::hudCount(a.form->view()), 0);

        // The same form is corrected and saved again, which shows that a refusal leaves nothing
        // behind that blocks the next save. Only now is the trade posted and the demo retired, so
        // the 4 demo rows become 0.
        a.figure(member)->setText(corrected);
        a.save();
        QTRY_COMPARE(a.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
        const QJsonObject trade = TradeFormRig::p1(a.rig.server.requestsFor("MobileUserAddTrans").first());
        QCOMPARE(trade.value(member).toDouble(), corrected.toDouble());
        QCOMPARE(trade.value("amount").toInt(), (member == "amount" ? corrected : quantity).toInt());
        QCOMPARE(liveDemoRows(), 0);
    }

    // A buy is added to the open holding of its symbol: one that takes that
    // holding past the bound is never posted, since the sync would skip the
    // holding for good and the home would lose it.
    void buyTakingTheHoldingPastTheBound_data() { TradeFormRig::holdingBeyondBoundRows(); }
    void buyTakingTheHoldingPastTheBound() { checkHoldingBound(kCiticStock, 0, "sh600030"); }
    // A fund is picked with its market's prefix ("sz160106") and booked
    // as "of160106": its open holding is the one the buy goes into.
    void fundBuyTakingTheHoldingPastTheBound_data() { TradeFormRig::holdingBeyondBoundRows(); }
    void fundBuyTakingTheHoldingPastTheBound() { checkHoldingBound(kFundPick, 1, "of160106"); }

    // A closed holding of the symbol takes no more buys: the buy opens a new one.
    void buyAfterTheHoldingClosedOpensANewOne()
    {
        // The total cost of 9e11 is 100,000,000 shares at 9,000. The buy below is just as large,
        // so adding it to this holding would give 1.8e12; it can be posted only because the
        // holding, once set to SOLD, is left out of the sum.
        QVERIFY(TradeFormRig::storeHolding(31, "sh600030", "中信证券", 100000000, 9e11));
        QVERIFY(SqliteFile::run(TestDatabase::path(), "update t_position set status = 'SOLD', amount = 0 where pos_id = 31", {}));
        Add a(kCiticStock, 100000000, 0);
        a.rig.server.scriptOp("MobileUserAddTrans", held(FakeReply::success()));
        a.priceWithoutCharges("9000");
        a.save();
        QTRY_COMPARE(a.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
    }

    void firstValidSaveRetiresTheDemo_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void firstValidSaveRetiresTheDemo()
    {
        QFETCH(bool, online);
        QCOMPARE(liveDemoRows(), 4);
        Add a(kCiticStock, 300, 0);
        a.rig.server.scriptOp("MobileUserAddTrans", held(FakeReply::success()));
        // The connection is switched after the form has opened, so the offline row tests the save
        // alone and not the opening.
        TestEnv::setOnline(online);
        a.rig.fill(a.table(), a.form->priceTextFiled(), "10");
        a.save();
        // Compared at once, without waiting: the demo is retired by the press itself. The scripted
        // reply is held and the offline row sends nothing, so the retirement does not depend on an
        // answer from the server.
        QCOMPARE(liveDemoRows(), 0);
        QVERIFY(UserDefaults::boolValue(TessalyWidget::kFakeRemovedKey));
        QCOMPARE(UserDefaults::string(TessalyWidget::kFakeRemovedDateKey), QString("20140303"));
        QVERIFY(!TessalyWidget::shouldRemoveFakePositioning());
        if (online) {
            QTRY_COMPARE(a.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
            QVERIFY(!a.form->saveButton()->isEnabled());
            return;
        }
        // Without a connection the save ends at once: the message shows, the button can be used
        // again and no request goes out. The demo is gone all the same, because the figures were
        // valid.
        QCOMPARE(TradeFormRig::hudText(a.form->view()), QString("网络连接已断开"));
        QVERIFY(a.form->saveButton()->isEnabled());
        a.rig.st.advance(2.2);
        QCOMPARE(TradeFormRig::hudCount(a.form->view()), 0);
        QVERIFY(a.rig.server.waitForMarker());
        QCOMPARE(a.rig.server.requestCount(), 0);
    }

    void fundIsPostedAsAFund()
    {
        Add a(kFundPick, 2000, 1);
        a.rig.server.scriptOp("MobileUserAddTrans", held(FakeReply::success()));
        a.rig.fill(a.table(), a.form->priceTextFiled(), "1.0230");
        // Hidden for a fund and posted all the same.
        a.form->earnPointTextFiled()->setText("1.5");
        a.form->remarkTextView()->setText(QString(150, QLatin1Char('x')));
        a.save();
        // The second press comes while the first post is still held open. It must not send a
        // second one, or the buy would be booked twice; the counts below expect one held reply and
        // one request.
        a.save();
        QTRY_COMPARE(a.rig.server.heldCount(), 1);
        QVERIFY(a.rig.server.waitForMarker());
        QCOMPARE(a.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
        const QJsonObject t = TradeFormRig::p1(a.rig.server.requestsFor("MobileUserAddTrans").first());
        QCOMPARE(t.value("security_type").toString(), QString("FUND"));
        // The market prefix of the pick is replaced for a fund: "sz160106" goes out as "of160106".
        QCOMPARE(t.value("symbol").toString(), QString("of160106"));
        QCOMPARE(t.value("name").toString(), QString("南方高增"));
        QCOMPARE(t.value("type").toString(), QString("BUY"));
        QCOMPARE(t.value("amount").toInt(), 2000);
        QCOMPARE(t.value("price").toDouble(), 1.023);
        QCOMPARE(t.value("commission").toDouble(), 0.0);
        QCOMPARE(t.value("earnpoint").toDouble(), 1.5);
        QCOMPARE(t.value("tr_time").toString(), QString("2014-03-03 10:15:42"));
        // The remark was set to 150 characters and 99 are posted: the form cuts it without
        // refusing the save.
        QCOMPARE(t.value("remarks").toString().size(), 99);
        QCOMPARE(ProgressHUD::HUDForView(a.form->view())->mode(), int(ProgressHUD::Indeterminate));
        const auto records = Analytics::records();
        QVERIFY(std::any_of(records.begin(), records.end(), [](const Analytics::Record& r) {
            return r.name == "userAddPositioning" && r.attributes.value("positioning count").toInt() == 2000;
        }));
    }

    void afterPostAndSyncTheHomeListsIt()
    {
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("8523"));
        auto* home = new SummaryViewController();
        Add a(kCiticStock, 300, 0, home);
        QCOMPARE(a.form->father(), nullptr);
        a.form->setFather(home);
        // The holding as the server would send it after the buy: 300 shares at 10 make the total
        // cost of 3000. The times are in milliseconds; 1393812942000 is 02:15:42 UTC on 3 March
        // 2014, which is the fixed 10:15:42 at UTC+8.
        const QJsonObject position{{"pos_id", 31},          {"portfolio_id", 1},    {"symbol", "sh600030"},
                                   {"name", "中信证券"},     {"buy_cost", 10.0},     {"total_cost", 3000.0},
                                   {"amount", 300},         {"status", "LIVE"},     {"security_type", "STOCK"},
                                   {"isDeleted", 0},        {"createdTime", "1393812942000"},
                                   {"modifiedTime", "1393812942000"}};
        a.rig.server.scriptOp("MobileUserAddTrans", FakeReply::success());
        // Replies scripted for one operation are used in the order given, so the first
        // synchronisation fails and the second brings the holding. Swapping these two would let
        // the first save succeed.
        a.rig.server.scriptOp("DataSync", FakeReply::failure("DATA_SYNC_FAILED"));
        a.rig.server.scriptOp("DataSync", TradeFormRig::successWith(QJsonObject{{"position", QJsonArray{position}}}));
        a.rig.fill(a.table(), a.form->priceTextFiled(), "10");
        a.save();
        // The post is accepted, the synchronisation is not: the trade is on
        // the server, so the next save only synchronises.
        QTRY_COMPARE(TradeFormRig::hudText(a.form->view()), QString("数据同步失败，请重试"));
        QTRY_VERIFY(a.form->saveButton()->isEnabled());
        a.rig.st.advance(1.2);
        a.save();
        // Nothing changed since the post: nothing to tell.
        QVERIFY(!a.alert());
        QTRY_COMPARE(a.rig.nav->topViewController(), home);
        a.rig.st.advance(0.5);
        QCOMPARE(a.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
        QCOMPARE(a.rig.server.requestsFor("DataSync").size(), 2);
        QCOMPARE(home->stocksArray().size(), 1);
        QCOMPARE(home->stocksArray().first().symbol(), QString("sh600030"));
        // One holding makes two rows in the section, and the holding itself is row 0.
        QCOMPARE(home->tableView()->numberOfRowsInSection(0), 2);
        auto* row = qobject_cast<TYPositionCell*>(home->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        QCOMPARE(row->stockNameLabel()->text(), QString("中信证券"));
    }

    // The server books the new position's first buy and its answer is lost:
    // the next save finds it in the synchronised book and posts nothing.
    void unansweredPostIsLookedForBeforePostingAgain_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::addColumn<bool>("syncFails");
        QTest::addColumn<QStringList>("ops");
        const QString add = "MobileUserAddTrans", sync = "DataSync";
        // The ops column is the exact sequence over all saves of the test. A booked trade needs
        // one post and one sync that finds it. A trade not booked needs a sync that finds nothing,
        // a second post and a sync that fetches it. When the looking up fails as well, only the
        // sync is repeated.
        QTest::newRow("booked, reply lost") << true << false << QStringList{add, sync};
        QTest::newRow("never booked, reply lost") << false << false << QStringList{add, sync, add, sync};
        QTest::newRow("booked, reply lost, the sync lost too") << true << true << QStringList{add, sync, sync};
    }
    void unansweredPostIsLookedForBeforePostingAgain()
    {
        QFETCH(bool, booked);
        QFETCH(bool, syncFails);
        QFETCH(QStringList, ops);
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("8523"));
        auto* home = new SummaryViewController();
        Add a(kCiticStock, 300, 0, home);
        a.form->setFather(home);
        ServerTradeBook server(a.rig.server, {31, "sh600030", "中信证券", "STOCK", 0});
        const FakeReply lost = FakeReply::dropped();
        // An entry says whether the server books the post and how it replies. The first reply is
        // lost in every row; the second entry, left at its defaults, serves the second post, which
        // only the row "never booked" sends.
        server.scriptPosts({{booked, lost}, {}});
        a.rig.fill(a.table(), a.form->priceTextFiled(), "10");
        a.save();
        QTRY_COMPARE(TradeFormRig::hudText(a.form->view()), QString("网络请求超时，请稍后再试"));
        QTRY_VERIFY(a.form->saveButton()->isEnabled());
        a.rig.st.advance(1.2);
        server.setSyncFails(syncFails);
        a.save();
        // With the sync lost too, the form cannot tell whether the trade was booked. It therefore
        // posts nothing, says so and stays open, and the next save looks again. Posting here would
        // book the trade twice in this row.
        if (syncFails) {
            QTRY_COMPARE(TradeFormRig::hudText(a.form->view()), TYTradeFormViewController::kUnansweredUncheckedText);
            QTRY_VERIFY(a.form->saveButton()->isEnabled());
            QVERIFY(a.rig.server.waitForMarker());
            QCOMPARE(a.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
            QCOMPARE(a.rig.nav->topViewController(), a.form);
            a.rig.st.advance(1.2);
            server.setSyncFails(false);
            a.save();
        }
        QTRY_COMPARE(a.rig.nav->topViewController(), home);
        QVERIFY(!a.alert());
        QVERIFY(a.rig.server.waitForMarker());
        // Collected in the order of arrival and compared as a list, so a sync sent before the post
        // would fail as well as a surplus request.
        QStringList seen;
        // The home's own requests aside.
        for (const RecordedRequest& r : a.rig.server.requests())
            if (ops.contains(r.op))
                seen << r.op;
        QCOMPARE(seen, ops);
        QCOMPARE(server.trades().size(), 1);
        // The home lists the one buy: 300 shares, not 600.
        QCOMPARE(home->stocksArray().size(), 1);
        QCOMPARE(home->stocksArray().first().symbol(), QString("sh600030"));
        QCOMPARE(home->stocksArray().first().amount(), 300);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(),
                                    "select count(*) from t_transaction where symbol = 'sh600030' and is_deleted = 0")
                     .toInt(),
                 1);
    }

    // The path a user takes after "网络请求超时": 返回 to the home, which
    // syncs while the post is open and lists what the server booked, then
    // the same trade in a new form; or the same after a relaunch. The trade
    // is booked once.
    void lostReplyThenTheSameTradeInANewForm_data()
    {
        QTest::addColumn<bool>("relaunch");
        QTest::addColumn<bool>("booked");
        QTest::newRow("返回, booked") << false << true;
        QTest::newRow("返回, never booked") << false << false;
        QTest::newRow("relaunch, booked") << true << true;
        QTest::newRow("relaunch, never booked") << true << false;
    }
    void lostReplyThenTheSameTradeInANewForm()
    {
        QFETCH(bool, relaunch);
        QFETCH(bool, booked);
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("8523"));
        auto* home = new SummaryViewController();
        // Held by a pointer because the relaunch rows destroy the rig with its window and fake
        // server in the middle of the test and build another. The trade book below outlives both,
        // as a real server would.
        auto a = std::make_unique<Add>(kCiticStock, 300, 0, home);
        a->form->setFather(home);
        ServerTradeBook server(a->rig.server, {31, "sh600030", "中信证券", "STOCK", 0});
        const FakeReply lost = FakeReply::dropped();
        server.scriptPosts({{booked, lost}, {}});
        a->rig.fill(a->table(), a->form->priceTextFiled(), "10");
        a->save();
        QTRY_COMPARE(TradeFormRig::hudText(a->form->view()), QString("网络请求超时，请稍后再试"));
        QTRY_VERIFY(a->form->saveButton()->isEnabled());
        a->rig.st.advance(1.2);
        // The time is read from the request itself, and before the requests are cleared. The later
        // form is given the same time, so that its trade equals the lost one and can be recognised
        // as the same.
        const QString firstTime =
            TradeFormRig::p1(a->rig.server.requestsFor("MobileUserAddTrans").first()).value("tr_time").toString();
        a->rig.server.clearRequests();

        if (relaunch) {
            a.reset();
            home = new SummaryViewController();
            // The hook receives the new fake server before anything is shown, so the sync the home
            // sends on appearing is already answered from the same book.
            a = std::make_unique<Add>(kCiticStock, 300, 0, home,
                                      [&server](FakeServer& relaunched) { server.answerOn(relaunched); });
            a->form->setFather(home);
        } else {
            a->form->handleBackButtonTapped();
            QTRY_COMPARE(a->rig.nav->topViewController(), home);
        }
        // The home synced on appearing: it lists what the server booked.
        QTRY_COMPARE(a->rig.server.requestsFor("DataSync").size(), 1);
        if (booked) {
            QTRY_COMPARE(home->stocksArray().size(), 1);
            QCOMPARE(home->stocksArray().first().amount(), 300);
        }
        QVERIFY(a->rig.server.waitForMarker());
        // The lost post is recorded in the database, which is how it survives the relaunch. The
        // record stays even where the home's sync has already brought the trade, because no save
        // has settled it yet; it is gone after the last save.
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_unanswered_post").toInt(), 1);
        if (!relaunch) {
            // Shown again, the home syncs again only while the book may
            // still lack the trade.
            a->rig.nav->pushViewController(new ViewController(), false);
            a->rig.nav->popViewController(false);
            a->rig.st.settle();
            if (!booked)
                QTRY_COMPARE(a->rig.server.requestsFor("DataSync").size(), 2);
            QVERIFY(a->rig.server.waitForMarker());
            QCOMPARE(a->rig.server.requestsFor("DataSync").size(), booked ? 1 : 2);
            a->rig.st.advance(0.5);
            // The rig lives on in these rows, so the form is set up by hand with the steps of
            // Add's constructor. It is put into a->form so that the helpers work on the new form
            // and not on the one that was left.
            a->form = new TYPositionAddViewController();
            a->form->setStock(kCiticStock);
            a->form->setQuantity(300);
            a->form->setSecurityType(0);
            a->form->setFather(home);
            a->rig.push(a->form);
        }
        // Requests still under way are let in before the list is cleared, so the count after the
        // save covers that save alone.
        QVERIFY(a->rig.server.waitForMarker());
        a->rig.server.clearRequests();
        // The time of the first save, as the user picks it again.
        a->form->dateLabel()->setText(firstTime);
        a->rig.fill(a->table(), a->form->priceTextFiled(), "10");
        a->save();
        QTRY_COMPARE(a->rig.nav->topViewController(), home);
        QVERIFY(!a->alert());
        QVERIFY(a->rig.server.waitForMarker());
        // Where the server had booked the trade, the new form recognises it and posts nothing.
        // Where it had not, this save makes the one post that books it.
        QCOMPARE(a->rig.server.requestsFor("MobileUserAddTrans").size(), booked ? 0 : 1);
        // The user bought 300 shares once: the server, the phone and the home agree.
        QCOMPARE(server.trades().size(), 1);
        QCOMPARE(server.amount(), 300);
        QTRY_COMPARE(home->stocksArray().size(), 1);
        QCOMPARE(home->stocksArray().first().amount(), 300);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(),
                                    "select count(*) from t_transaction where symbol = 'sh600030' and is_deleted = 0")
                     .toInt(),
                 1);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_unanswered_post").toInt(), 0);
    }

    // The check of a lost reply finds the buy booked: the next save of the
    // same form adds to the holding as the book now has it. 100,000,000
    // shares at 9,000 are within the bound; as many again, bought on top,
    // take the holding's value past it.
    void laterSaveChecksTheHoldingTheCheckFound()
    {
        Add a(kCiticStock, 100000000, 0);
        ServerTradeBook server(a.rig.server, {31, "sh600030", "中信证券", "STOCK", 0});
        const FakeReply lost = FakeReply::dropped();
        server.scriptPosts({{true, lost}, {}});
        a.priceWithoutCharges("9000");
        a.save();
        QTRY_COMPARE(TradeFormRig::hudText(a.form->view()), QString("网络请求超时，请稍后再试"));
        QTRY_VERIFY(a.form->saveButton()->isEnabled());
        a.rig.st.advance(1.2);
        // One share more makes the form differ from the trade as sent. The check then finds the
        // lost trade booked with 100,000,000 shares, and the alert has to name that number, not
        // the one now in the field.
        a.form->amountTextFiled()->setText("100000001");
        a.save();
        QTRY_VERIFY(a.alert());
        QVERIFY2(a.alert()->message().contains("买入 100000000股"), qPrintable(a.alert()->message()));
        QTRY_VERIFY(a.form->saveButton()->isEnabled());
        a.alert()->dismissWithClickedButtonIndex(0, false);
        a.rig.st.settle();
        a.rig.server.clearRequests();
        // The lost trade is settled, so this save counts as a further buy: 100,000,000 shares held
        // plus 100,000,001 typed, at 9,000, come to about 1.8e12. It is refused from the local
        // book, with no request sent.
        a.save();
        QCOMPARE(TradeFormRig::hudText(a.form->view()), QString("持仓市值超出可记录的范围"));
        QVERIFY(a.form->priceTextFiled()->isFirstResponder());
        QVERIFY(a.form->saveButton()->isEnabled());
        QVERIFY(a.rig.server.waitForMarker());
        QCOMPARE(a.rig.server.requestCount(), 0);
        QCOMPARE(server.trades().size(), 1);
    }

    // The check of a lost reply finds the buy not booked, and the sync has
    // brought another device's buy of the same stock: the typed buy is
    // judged again against the holding as the sync left it, and 100,000,000
    // shares at 9,000 on top of 12,000,000 take its value past the bound.
    // Without that buy, the typed one is posted.
    void aBuyNotBookedIsJudgedAgainAfterTheCheck_data()
    {
        QTest::addColumn<int>("boughtElsewhere");
        QTest::addColumn<QString>("refused"); // empty: the buy is posted
        // Valued at the typed price, 112,000,000 shares × 9,000 make 1.008e12, against 9e11 for
        // the typed buy alone. At what was paid, the other buy would add only 12,000,000 × 10 =
        // 1.2e8.
        QTest::newRow("12,000,000 bought elsewhere") << 12000000 << "持仓市值超出可记录的范围";
        QTest::newRow("none bought elsewhere") << 0 << "";
    }
    void aBuyNotBookedIsJudgedAgainAfterTheCheck()
    {
        QFETCH(int, boughtElsewhere);
        QFETCH(QString, refused);
        Add a(kCiticStock, 100000000, 0);
        ServerTradeBook server(a.rig.server, {31, "sh600030", "中信证券", "STOCK", 0});
        server.scriptPosts({{false, FakeReply::dropped()}, {}});
        a.priceWithoutCharges("9000");
        a.save();
        QTRY_COMPARE(TradeFormRig::hudText(a.form->view()), QString("网络请求超时，请稍后再试"));
        QTRY_VERIFY(a.form->saveButton()->isEnabled());
        a.rig.st.advance(1.2);
        // Booked straight into the server's book, with no request from this phone. The form can
        // learn of it only through the sync its next save makes, which is after the first
        // judgement of the typed buy.
        if (boughtElsewhere > 0)
            server.book(QJsonObject{{"symbol", "sh600030"},  {"name", "中信证券"},      {"type", "BUY"},
                                    {"amount", boughtElsewhere}, {"price", 10.0},     {"security_type", "STOCK"},
                                    {"tr_time", "2014-03-03 10:00:00"}});
        a.rig.server.clearRequests();
        a.save();
        if (!refused.isEmpty()) {
            QTRY_COMPARE(TradeFormRig::hudText(a.form->view()), refused);
            QVERIFY(a.form->priceTextFiled()->isFirstResponder());
            QTRY_VERIFY(a.form->saveButton()->isEnabled());
            QVERIFY(a.rig.server.waitForMarker());
            // The save got as far as the sync and stopped there. The one trade the server holds is
            // the buy made elsewhere.
            QCOMPARE(a.rig.server.requestsFor("DataSync").size(), 1);
            QVERIFY(a.rig.server.requestsFor("MobileUserAddTrans").isEmpty());
            QCOMPARE(a.rig.nav->topViewController(), a.form);
            QCOMPARE(server.trades().size(), 1);
            // The record of the lost post is gone although the buy was refused: the sync showed
            // that the trade had not been booked, so nothing remains to be looked up.
            QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_unanswered_post").toInt(), 0);
            return;
        }
        QTRY_COMPARE(a.rig.nav->topViewController(), a.rig.opener);
        QVERIFY(a.rig.server.waitForMarker());
        QCOMPARE(a.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
        QCOMPARE(server.trades().size(), 1);
        QCOMPARE(server.amount(), 100000000);
    }

    // A change made after the server took the trade cannot be posted without
    // booking the trade twice: the user is told, and the trade stays as sent.
    void changeAfterTheAcceptedPostIsNotDroppedSilently()
    {
        Add a(kCiticStock, 100, 0);
        a.rig.server.scriptOp("MobileUserAddTrans", FakeReply::success());
        // The post succeeds and the first sync fails, which leaves the form open with a trade the
        // server has already taken. The second sync succeeds with an empty result, which is enough
        // for the form to close.
        a.rig.server.scriptOp("DataSync", FakeReply::failure("DATA_SYNC_FAILED"));
        a.rig.server.scriptOp("DataSync", TradeFormRig::successWith(QJsonObject{}));
        a.rig.fill(a.table(), a.form->priceTextFiled(), "10");
        a.save();
        QTRY_COMPARE(TradeFormRig::hudText(a.form->view()), QString("数据同步失败，请重试"));
        QTRY_VERIFY(a.form->saveButton()->isEnabled());
        a.rig.st.advance(1.2);
        a.form->amountTextFiled()->setText("200");
        a.form->priceTextFiled()->setText("11");
        a.save();
        QVERIFY(a.alert());
        QCOMPARE(a.alert()->message(), TYTradeFormViewController::kKeptAsFirstSentText);
        QTRY_COMPARE(a.rig.nav->topViewController(), a.rig.opener);
        a.rig.st.advance(0.5);
        // The one post still carries 100 shares at 10, not the 200 at 11 typed later; the second
        // save added only a sync.
        QCOMPARE(a.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
        const QJsonObject sent = TradeFormRig::p1(a.rig.server.requestsFor("MobileUserAddTrans").first());
        QCOMPARE(sent.value("amount").toInt(), 100);
        QCOMPARE(sent.value("price").toDouble(), 10.0);
        QCOMPARE(a.rig.server.requestsFor("DataSync").size(), 2);
        // The form has closed by now, and the alert has to remain over the screen that follows, or
        // the user could miss that the change was not taken.
        QVERIFY(a.alert());
        a.rig.st.shot("add_form_kept_as_first_sent");
    }
};

// Supplies main(). The moc file is included after it because a class with Q_OBJECT that is defined
// in a .cpp file needs its generated code in the same translation unit.
TESSALY_TEST_MAIN(TestPositionAddForm)
#include "tst_positionaddform.moc"
