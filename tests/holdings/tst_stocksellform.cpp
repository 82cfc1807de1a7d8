#include "TestEnv.h"

#include "AlertView.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "DatePicker.h"
#include "FirstResponder.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LocalizedStrings.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PanGestureRecognizer.h"
#include "Touch.h"
#include "PlaceholderTextView.h"
#include "ProgressHUD.h"
#include "SegmentedControl.h"
#include "ScreenChecks.h"
#include "ServerTradeBook.h"
#include "SqliteFile.h"
#include "SummaryViewController.h"
#include "SyncReplies.h"
#include "TYCashFlowCell.h"
#include "TYConfiguration.h"
#include "TYDatePickerPanel.h"
#include "TYStockSellViewController.h"
#include "TYSyncOwed.h"
#include "TYTradeFormViewController.h"
#include "TableView.h"
#include "TestDatabase.h"
#include "TradeFormRig.h"
#include "UserDefaults.h"
#include "TessalyWidget.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QDateTime kBuilt(QDate(2014, 3, 3), QTime(10, 15, 42));

struct Holding
{
    int id;
    QString symbol;
    QString name;
    QString type;
    int amount;
};

const Holding kStock{11, QStringLiteral("sh600030"), QStringLiteral("中信证券"), QStringLiteral("STOCK"), 1000};
const Holding kMoutai{13, QStringLiteral("sh600519"), QStringLiteral("贵州茅台"), QStringLiteral("STOCK"), 10};
const Holding kFund{12, QStringLiteral("of160106"), QStringLiteral("南方高增"), QStringLiteral("FUND"), 500};

void store(const Holding& h)
{
    QVERIFY(SqliteFile::run(TestDatabase::path(),
        QStringLiteral("insert into t_position (pos_id, portfolio_id, symbol, name, buy_cost, amount, profit, security_type, "
                       "status, is_deleted, price, assets) values (?, 1, ?, ?, 10, ?, 0, ?, 'LIVE', 0, 10, ?)"),
        {h.id, h.symbol, h.name, h.amount, h.type, h.amount * 10.0}));
}

// What the server's book holds after the trade: the holding with its new amount.
QJsonObject syncPayload(const Holding& h, int amount)
{
    const QJsonObject position{{"pos_id", h.id},          {"portfolio_id", 1},   {"symbol", h.symbol},
                               {"name", h.name},          {"buy_cost", 10.0},    {"total_cost", 10.0 * amount},
                               {"amount", amount},        {"status", "LIVE"},    {"security_type", h.type},
                               {"isDeleted", 0},          {"createdTime", "1393725600000"},
                               {"modifiedTime", "1393812000000"}};
    return QJsonObject{{"position", QJsonArray{position}}};
}

FakeReply held(FakeReply reply)
{
    reply.hold = true;
    return reply;
}

qint64 storedAmount(int posId)
{
    return SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select amount from t_position where pos_id = %1").arg(posId))
        .toLongLong();
}

// The undeleted trades of the local book for a symbol.
int storedTrades(const QString& symbol)
{
    return SqliteFile::scalar(TestDatabase::path(),
                              QStringLiteral("select count(*) from t_transaction where symbol = '%1' and is_deleted = 0")
                                  .arg(symbol))
        .toInt();
}

int rowsOf(const char* table)
{
    return SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select count(*) from %1").arg(QLatin1String(table)))
        .toInt();
}

// The shares of the holding the home lists for symbol; -1 when it lists none.
qint64 homeShows(const SummaryViewController* home, const QString& symbol)
{
    for (const TYPositionEntity& p : home->stocksArray())
        if (p.symbol() == symbol)
            return p.amount();
    return -1;
}

// The operations the server saw, in order.
QStringList operations(const FakeServer& server)
{
    QStringList ops;
    for (const RecordedRequest& r : server.requests())
        ops << r.op;
    return ops;
}

// The form on its opener, for one stored holding.
struct Sell
{
    TradeFormRig rig;
    TYStockSellViewController* form = nullptr;

    explicit Sell(const Holding& h, ViewController* opener = nullptr,
                  const std::function<void(FakeServer&)>& beforeShown = {})
        : rig(opener, beforeShown)
    {
        form = new TYStockSellViewController();
        form->setPosId(h.id);
        rig.push(form);
    }
    TableView* table() const { return form->tableView(); }
    void chooseType(int segment)
    {
        SegmentedControl* c = form->typeSegment();
        table()->scrollToRowAtIndexPath(IndexPath::indexPathForRow(2, 0), TableView::ScrollPositionNone, false);
        rig.st.settle();
        rig.st.tap(c->convertToWindow(c->rectForSegment(segment).center()));
    }
    QStringList fees() const
    {
        return {form->commissionTextFiled()->text(), form->changeFeeTextFiled()->text(), form->taxTextFiled()->text(),
                form->earnPointTextFiled()->text(), form->cutPointTextFiled()->text()};
    }
    View* bar() const { return rig.nav->navigationBar(); }
    void save() { rig.press(form->saveButton()); }
    // What the 持仓数量 row shows, brought into view.
    QString heldShown()
    {
        table()->scrollToRowAtIndexPath(IndexPath::indexPathForRow(1, 0), TableView::ScrollPositionNone, false);
        rig.st.settle();
        auto* cell = qobject_cast<TYCashFlowCell*>(table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(1, 0)));
        return cell ? cell->dateLabel()->text() : QStringLiteral("no row");
    }
    // Shares and price as typed, and no charges.
    void typeWithoutCharges(const QString& quantity, const QString& price);
    // The alert laid over the window, or null.
    AlertView* alert() const
    {
        for (AlertView* a : rig.st.window()->findChildren<AlertView*>())
            if (a->isVisible())
                return a;
        return nullptr;
    }
};

// The field of a figure by the member it is posted as.
TextField* figureField(TYStockSellViewController* form, const QString& member)
{
    const QHash<QString, TextField*> fields{{"amount", form->amountTextFiled()},
                                            {"price", form->buyPriceTextFiled()},
                                            {"commission", form->commissionTextFiled()},
                                            {"changefee", form->changeFeeTextFiled()},
                                            {"tax", form->taxTextFiled()},
                                            {"earnpoint", form->earnPointTextFiled()},
                                            {"cutpoint", form->cutPointTextFiled()}};
    return fields.value(member);
}

void Sell::typeWithoutCharges(const QString& quantity, const QString& price)
{
    form->amountTextFiled()->setText(quantity);
    figureField(form, "price")->setText(price);
    for (const char* charge : {"commission", "changefee", "tax"})
        figureField(form, charge)->setText("0");
}

// The inputs of the form by name, as the rows show them.
View* input(TYStockSellViewController* form, const QString& name)
{
    if (name == "quantity")
        return form->amountTextFiled();
    if (name == "price")
        return form->buyPriceTextFiled();
    if (name == "commission")
        return form->commissionTextFiled();
    if (name == "stop-loss")
        return form->cutPointTextFiled();
    return form->remarkTextView();
}
} // namespace

class TestStockSellForm : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestDatabase::installFresh();
        Clock::setNow(kBuilt);
        Analytics::clearRecords();
    }
    void cleanup() { Clock::resetNow(); }

    void rowsFollowTheTradeType_data()
    {
        QTest::addColumn<bool>("fund");
        QTest::addColumn<QStringList>("afterTyping");
        QTest::addColumn<int>("sellRows");
        QTest::addColumn<QStringList>("afterSell");
        QTest::addColumn<QStringList>("afterBuy");
        QTest::newRow("stock") << false << QStringList{"5.00", "10.00", "", "12.00", "9.00"} << 8
                               << QStringList{"5.00", "10.00", "10.00", "12.00", "9.00"}
                               << QStringList{"5.00", "10.00", "", "12.00", "9.00"};
        // A fund pays no commission, and the switch leaves every field alone.
        QTest::newRow("fund") << true << QStringList{"0.00", "", "", "", ""} << 6
                              << QStringList{"0.00", "", "", "", ""} << QStringList{"0.00", "", "", "", ""};
    }
    void rowsFollowTheTradeType()
    {
        QFETCH(bool, fund);
        QFETCH(QStringList, afterTyping);
        QFETCH(int, sellRows);
        QFETCH(QStringList, afterSell);
        QFETCH(QStringList, afterBuy);
        const Holding h = fund ? kFund : kStock;
        store(h);
        Sell s(h);
        const int buyRows = fund ? 6 : 10;
        QCOMPARE(s.table()->numberOfRowsInSection(0), buyRows);
        QCOMPARE(s.form->typeSegment()->selectedSegmentIndex(), 0);
        QCOMPARE(s.form->position().symbol(), h.symbol);
        // The title: the name over the short code.
        View* title = s.form->navigationItem()->titleView();
        QVERIFY(title);
        QCOMPARE(title->findChild<Label*>("titleName")->text(), h.name);
        QCOMPARE(title->findChild<Label*>("titleSymbol")->text(), h.symbol.mid(2));
        auto* held = qobject_cast<TYCashFlowCell*>(s.table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(1, 0)));
        QCOMPARE(held->textLabel()->text(), QString("持仓数量"));
        QCOMPARE(held->dateLabel()->text(), QString::number(h.amount));
        // Opening the form proposes nothing.
        QCOMPARE(s.fees(), (QStringList{"", "", "", "", ""}));

        s.rig.fill(s.table(), s.form->amountTextFiled(), "1000");
        s.rig.fill(s.table(), s.form->buyPriceTextFiled(), "10.00");
        QCOMPARE(s.fees(), afterTyping);
        s.chooseType(1);
        QCOMPARE(s.form->typeSegment()->selectedSegmentIndex(), 1);
        QCOMPARE(s.table()->numberOfRowsInSection(0), sellRows);
        QCOMPARE(s.fees(), afterSell);
        s.chooseType(0);
        QCOMPARE(s.table()->numberOfRowsInSection(0), buyRows);
        QCOMPARE(s.fees(), afterBuy);
    }

    void typedFeesGiveWayToTheNextDefaults()
    {
        store(kStock);
        Sell s(kStock);
        s.rig.fill(s.table(), s.form->amountTextFiled(), "1000");
        s.rig.fill(s.table(), s.form->commissionTextFiled(), "");
        TextField* commission = s.form->commissionTextFiled();
        s.rig.st.tap(commission->convertToWindow(commission->clearButtonRect().center()));
        QCOMPARE(commission->text(), QString());
        s.rig.st.type("1.23");
        QCOMPARE(s.form->commissionTextFiled()->text(), QString("1.23"));
        s.rig.fill(s.table(), s.form->buyPriceTextFiled(), "2");
        QCOMPARE(s.form->commissionTextFiled()->text(), QString("5.00"));
        // Each character typed proposes anew: the price field still has the cursor after its "2".
        s.rig.st.type("5");
        QCOMPARE(s.form->buyPriceTextFiled()->text(), QString("25"));
        QCOMPARE(s.form->earnPointTextFiled()->text(), QString("30.00"));
    }

    void checksBeforeAnyRequest_data()
    {
        QTest::addColumn<bool>("fund");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message"); // empty: the trade is posted
        QTest::newRow("no quantity") << false << 0 << "" << "10.00" << "交易数量输入有误";
        QTest::newRow("zero quantity") << false << 0 << "0" << "10.00" << "交易数量输入有误";
        QTest::newRow("letters") << false << 0 << "abc" << "10.00" << "交易数量输入有误";
        QTest::newRow("one above the holding") << false << 1 << "1001" << "10.00" << "交易数量输入有误";
        QTest::newRow("fund sell above the holding") << true << 1 << "501" << "1.00" << "交易数量输入有误";
        QTest::newRow("zero price") << false << 0 << "100" << "0.00" << "价格不能为0";
        QTest::newRow("no price") << false << 0 << "100" << "" << "价格不能为0";
        QTest::newRow("the whole holding") << false << 1 << "1000" << "10.00" << "";
        QTest::newRow("buy above the holding") << false << 0 << "5000" << "10.00" << "";
    }
    void checksBeforeAnyRequest()
    {
        QFETCH(bool, fund);
        QFETCH(int, type);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, message);
        const Holding h = fund ? kFund : kStock;
        store(h);
        Sell s(h);
        s.rig.server.scriptOp("MobileUserAddTrans", held(FakeReply::success()));
        if (type == 1)
            s.chooseType(1);
        if (!quantity.isEmpty())
            s.rig.fill(s.table(), s.form->amountTextFiled(), quantity);
        if (!price.isEmpty())
            s.rig.fill(s.table(), s.form->buyPriceTextFiled(), price);
        // The keyboard is elsewhere when save is tapped.
        s.rig.fill(s.table(), s.form->commissionTextFiled(), "1");
        s.save();
        if (message.isEmpty()) {
            QTRY_COMPARE(s.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
            QCOMPARE(TradeFormRig::hudCount(s.bar()), 0);
            return;
        }
        QCOMPARE(TradeFormRig::hudText(s.bar()), message);
        QCOMPARE(TradeFormRig::hudCount(s.form->view()), 0);
        double waited = 0;
        if (QByteArray(QTest::currentDataTag()) == "one above the holding") {
            waited = 0.3;
            s.rig.st.advance(waited);
            s.rig.st.shot("sell_form_quantity_refused");
        }
        TextField* wrong = message == "价格不能为0" ? s.form->buyPriceTextFiled() : s.form->amountTextFiled();
        QVERIFY(wrong->isFirstResponder());
        QVERIFY(s.form->saveButton()->isEnabled());
        s.rig.st.advance(0.9 - waited);
        QCOMPARE(TradeFormRig::hudCount(s.bar()), 1);
        s.rig.st.advance(0.5);
        QCOMPARE(TradeFormRig::hudCount(s.bar()), 0);
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(s.rig.server.requestCount(), 0);
    }

    // A trade whose figure the sync would skip is never posted: the server
    // would keep a trade the book never shows.
    void figuresBeyondTheBoundAreNotPosted_data()
    {
        TradeFormRig::beyondBoundRows({{"amount", "交易数量"}, {"price", "交易价格"}, {"commission", "佣金"},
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
        store(kStock);
        Sell s(kStock);
        s.rig.server.scriptOp("MobileUserAddTrans", held(FakeReply::success()));
        QHash<QString, QString> figures = TradeFormRig::figuresWithinBound();
        figures[member] = typed;
        s.form->amountTextFiled()->setText(quantity);
        for (auto it = figures.cbegin(); it != figures.cend(); ++it)
            figureField(s.form, it.key())->setText(it.value());
        s.form->remarkTextView()->setText("大单");
        s.save();
        if (message.isEmpty()) {
            const QJsonObject trade = TradeFormRig::onlyPost(s.rig.server, "MobileUserAddTrans");
            QVERIFY2(!trade.isEmpty(), qPrintable(TradeFormRig::hudText(s.bar())));
            QCOMPARE(trade.value(member).toDouble(), corrected.toDouble());
            QCOMPARE(trade.value("amount").toInt(), quantity.toInt());
            QCOMPARE(TradeFormRig::hudCount(s.bar()), 0);
            return;
        }
        QCOMPARE(TradeFormRig::hudText(s.bar()), message);
        QVERIFY(figureField(s.form, named)->isFirstResponder());
        QVERIFY(s.form->saveButton()->isEnabled());
        if (QByteArray(QTest::currentDataTag()) == "value of the trade") {
            s.rig.st.advance(0.3);
            s.rig.st.shot("sell_form_value_beyond_the_bound");
        }
        // The form as typed.
        QCOMPARE(s.form->amountTextFiled()->text(), quantity);
        for (auto it = figures.cbegin(); it != figures.cend(); ++it)
            QCOMPARE(figureField(s.form, it.key())->text(), it.value());
        QCOMPARE(s.form->remarkTextView()->text(), QString("大单"));
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(s.rig.server.requestCount(), 0);
        s.rig.st.advance(1.5);
        QCOMPARE(TradeFormRig::hudCount(s.bar()), 0);

        figureField(s.form, member)->setText(corrected);
        s.save();
        QTRY_COMPARE(s.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
        const QJsonObject trade = TradeFormRig::p1(s.rig.server.requestsFor("MobileUserAddTrans").first());
        QCOMPARE(trade.value(member).toDouble(), corrected.toDouble());
        QCOMPARE(trade.value("amount").toInt(), (member == "amount" ? corrected : quantity).toInt());
        QCOMPARE(TradeFormRig::hudCount(s.bar()), 0);
    }

    // A buy within the bound by itself that takes its holding past it is
    // never posted: the sync would skip the holding for good, and the home
    // would lose it while the trade log lists its trades.
    void buyTakingTheHoldingPastTheBound_data() { TradeFormRig::holdingBeyondBoundRows(); }
    void buyTakingTheHoldingPastTheBound()
    {
        QFETCH(qint64, shares);
        QFETCH(double, paid);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QString, named);
        QVERIFY(TradeFormRig::storeHolding(kStock.id, kStock.symbol, kStock.name, shares, double(shares) * paid));
        Sell s(kStock);
        s.rig.server.scriptOp("MobileUserAddTrans", held(FakeReply::success()));
        s.typeWithoutCharges(quantity, price);
        s.save();
        if (message.isEmpty()) {
            const QJsonObject trade = TradeFormRig::onlyPost(s.rig.server, "MobileUserAddTrans");
            QCOMPARE(trade.value("type").toString(), QString("BUY"));
            QCOMPARE(trade.value("amount").toInt(), quantity.toInt());
            QCOMPARE(trade.value("price").toDouble(), price.toDouble());
            return;
        }
        QCOMPARE(TradeFormRig::hudText(s.bar()), message);
        TextField* field = named == "amount" ? s.form->amountTextFiled() : figureField(s.form, named);
        QVERIFY(field->isFirstResponder());
        QVERIFY(s.form->saveButton()->isEnabled());
        if (QByteArray(QTest::currentDataTag()) == "a second buy that doubles the cost") {
            s.rig.st.advance(0.3);
            s.rig.st.shot("sell_form_holding_beyond_the_bound");
        }
        QCOMPARE(s.form->amountTextFiled()->text(), quantity);
        QCOMPARE(figureField(s.form, "price")->text(), price);
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(s.rig.server.requestCount(), 0);
        // The holding stays as the book holds it, for the home to show.
        QCOMPARE(storedAmount(kStock.id), shares);
        // A sale of the same shares takes nothing past the bound.
        s.rig.st.advance(1.5);
        s.chooseType(1);
        s.form->amountTextFiled()->setText("100");
        figureField(s.form, "price")->setText(price);
        s.save();
        QTRY_COMPARE(s.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
        QCOMPARE(TradeFormRig::p1(s.rig.server.requestsFor("MobileUserAddTrans").first()).value("type").toString(),
                 QString("SELL"));
    }

    // A sale within the bound by itself that takes the profit its holding
    // has realised past it is never posted: the sync would skip the holding
    // for good, as it would one past the bound by a buy.
    void saleTakingTheProfitPastTheBound_data() { TradeFormRig::saleProfitBeyondBoundRows(); }
    void saleTakingTheProfitPastTheBound()
    {
        QFETCH(qint64, shares);
        QFETCH(double, paid);
        QFETCH(double, profit);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QVERIFY(TradeFormRig::storeHolding(kStock.id, kStock.symbol, kStock.name, shares, double(shares) * paid, profit));
        Sell s(kStock);
        s.rig.server.scriptOp("MobileUserAddTrans", held(FakeReply::success()));
        s.chooseType(1);
        s.typeWithoutCharges(quantity, price);
        s.save();
        if (message.isEmpty()) {
            const QJsonObject trade = TradeFormRig::onlyPost(s.rig.server, "MobileUserAddTrans");
            QCOMPARE(trade.value("type").toString(), QString("SELL"));
            QCOMPARE(trade.value("amount").toInt(), quantity.toInt());
            QCOMPARE(trade.value("price").toDouble(), price.toDouble());
            return;
        }
        QCOMPARE(TradeFormRig::hudText(s.bar()), message);
        QVERIFY(figureField(s.form, "price")->isFirstResponder());
        QVERIFY(s.form->saveButton()->isEnabled());
        if (QByteArray(QTest::currentDataTag()) == "a second sale at a mistyped price") {
            s.rig.st.advance(0.3);
            s.rig.st.shot("sell_form_profit_beyond_the_bound");
        }
        QCOMPARE(s.form->amountTextFiled()->text(), quantity);
        QCOMPARE(figureField(s.form, "price")->text(), price);
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(s.rig.server.requestCount(), 0);
        QCOMPARE(storedAmount(kStock.id), shares);
        // The price put right, the sale is posted.
        s.rig.st.advance(1.5);
        figureField(s.form, "price")->setText("10");
        s.save();
        QTRY_COMPARE(s.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
        QCOMPARE(TradeFormRig::p1(s.rig.server.requestsFor("MobileUserAddTrans").first()).value("price").toDouble(), 10.0);
    }

    // With a price near the bound the defaults propose no figure past it:
    // the transfer fee and the target of that price are left empty.
    void defaultsOfAHugePrice()
    {
        store(kStock);
        Sell s(kStock);
        s.rig.fill(s.table(), s.form->amountTextFiled(), "1000000");
        s.rig.fill(s.table(), s.form->buyPriceTextFiled(), "999000000000");
        QCOMPARE(s.fees(), (QStringList{"5.00", "", "", "", "899100000000.00"}));
        s.table()->scrollToRowAtIndexPath(IndexPath::indexPathForRow(9, 0), TableView::ScrollPositionBottom, false);
        s.rig.st.settle();
        s.rig.st.shot("sell_form_defaults_of_a_huge_price");
        // The proposed stop price shows whole, from its first digit: at
        // 13 px, scrolled to its end, "899100000000.00" lost half its "8" to
        // the field's left edge and read "399100000000.00".
        QString why;
        QVERIFY2(ScreenChecks::showsFirstCharacter(s.form->cutPointTextFiled(), &why), qPrintable(why));
        QVERIFY2(ScreenChecks::showsLastCharacter(s.form->cutPointTextFiled(), &why), qPrintable(why));
        s.save();
        QCOMPARE(TradeFormRig::hudText(s.bar()), QString("交易金额超出可记录的范围"));
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(s.rig.server.requestCount(), 0);
    }

    void offlineSendsNothing()
    {
        store(kStock);
        Sell s(kStock);
        s.rig.fill(s.table(), s.form->amountTextFiled(), "100");
        s.rig.fill(s.table(), s.form->buyPriceTextFiled(), "10");
        TestEnv::setOnline(false);
        s.save();
        QCOMPARE(TradeFormRig::hudText(s.form->view()), QString("网络连接已断开"));
        QVERIFY(s.form->saveButton()->isEnabled());
        QVERIFY(!s.form->amountTextFiled()->isFirstResponder());
        s.rig.st.advance(1.9);
        QCOMPARE(TradeFormRig::hudCount(s.form->view()), 1);
        s.rig.st.advance(0.5);
        QCOMPARE(TradeFormRig::hudCount(s.form->view()), 0);
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(s.rig.server.requestCount(), 0);
        // Logged before the network test.
        QCOMPARE(Analytics::records().last().name, QString("buyStockInTransactionView"));
    }

    void savePostsTheFieldsThenSynchronises()
    {
        store(kStock);
        Sell s(kStock);
        s.rig.server.scriptOp("MobileUserAddTrans", held(FakeReply::success()));
        s.rig.server.scriptOp("DataSync", TradeFormRig::successWith(syncPayload(kStock, 700)));
        // Typed while buying, then hidden by the switch to sell: still posted.
        s.rig.fill(s.table(), s.form->amountTextFiled(), "300");
        s.rig.fill(s.table(), s.form->buyPriceTextFiled(), "12.5");
        QCOMPARE(s.fees(), (QStringList{"5.00", "3.75", "", "15.00", "11.25"}));
        // Typed over, as a user clearing a field and typing anew leaves them.
        s.form->earnPointTextFiled()->setText("0");
        s.form->cutPointTextFiled()->setText("8.88");
        s.chooseType(1);
        s.form->commissionTextFiled()->setText("6.5");
        s.form->changeFeeTextFiled()->setText("");
        const QString remark = QString(140, QLatin1Char('r')) + QStringLiteral("备注备注备注备注备注");
        s.form->remarkTextView()->setText(remark);
        // Clock time moves on; the trade keeps the moment the form was built.
        s.rig.st.advance(30);

        // Two taps before the server answers post once.
        s.save();
        s.save();
        QVERIFY(!s.form->saveButton()->isEnabled());
        QTRY_COMPARE(s.rig.server.heldCount(), 1);
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(s.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
        QCOMPARE(ProgressHUD::HUDForView(s.form->view())->mode(), int(ProgressHUD::Indeterminate));

        const RecordedRequest post = s.rig.server.requestsFor("MobileUserAddTrans").first();
        QCOMPARE(post.p2, TradeFormRig::kToken);
        const QJsonObject t = TradeFormRig::p1(post);
        QCOMPARE(t.value("symbol").toString(), kStock.symbol);
        QCOMPARE(t.value("name").toString(), kStock.name);
        QCOMPARE(t.value("security_type").toString(), QString("STOCK"));
        QCOMPARE(t.value("type").toString(), QString("SELL"));
        QCOMPARE(t.value("amount").toDouble(), 300.0);
        QCOMPARE(t.value("price").toDouble(), 12.5);
        QCOMPARE(t.value("tax").toDouble(), 3.75);
        QCOMPARE(t.value("commission").toDouble(), 6.5);
        QCOMPARE(t.value("changefee").toDouble(), 0.0);
        QCOMPARE(t.value("earnpoint").toDouble(), 0.0);
        QCOMPARE(t.value("cutpoint").toDouble(), 8.88);
        QCOMPARE(t.value("tr_time").toString(), QString("2014-03-03 10:15:42"));
        QCOMPARE(t.value("remarks").toString(), remark.left(99));
        QCOMPARE(t.value("portfolio_id").toInt(), 1);
        QCOMPARE(t.value("posId").toInt(), 0);
        QCOMPARE(Analytics::records().last().name, QString("sellStockInTransactionView"));
        QCOMPARE(Analytics::records().last().attributes, (QVariantMap{{"amount", 300}, {"price", 12}}));
        QCOMPARE(storedAmount(kStock.id), 1000);

        s.rig.server.releaseHeld();
        QTRY_COMPARE(s.rig.nav->topViewController(), s.rig.opener);
        QCOMPARE(s.rig.server.requestsFor("DataSync").size(), 1);
        QCOMPARE(s.rig.server.requestsFor("DataSync").first().p2, TradeFormRig::kToken);
        QCOMPARE(storedAmount(kStock.id), 700);
    }

    void failedPostKeepsTheInput()
    {
        store(kStock);
        Sell s(kStock);
        s.rig.server.scriptOp("MobileUserAddTrans", FakeReply::failure("REQUEST_TIMEOUT_ERROR"));
        s.rig.fill(s.table(), s.form->amountTextFiled(), "100");
        s.rig.fill(s.table(), s.form->buyPriceTextFiled(), "10");
        s.save();
        QTRY_COMPARE(TradeFormRig::hudText(s.form->view()), QString("网络请求超时，请稍后再试"));
        QTRY_VERIFY(s.form->saveButton()->isEnabled());
        QCOMPARE(TradeFormRig::hudCount(s.form->view()), 1);
        s.rig.st.advance(1.2);
        QCOMPARE(TradeFormRig::hudCount(s.form->view()), 0);
        QCOMPARE(s.form->amountTextFiled()->text(), QString("100"));
        QCOMPARE(s.rig.nav->topViewController(), s.form);
        QVERIFY(s.rig.server.requestsFor("DataSync").isEmpty());
        // Nothing reached the server's book: saving again posts again.
        s.save();
        QTRY_COMPARE(s.rig.server.requestsFor("MobileUserAddTrans").size(), 2);
    }

    // The server books a trade and its answer is lost on the way back: the
    // form says the request timed out and keeps 保存. The next save looks for
    // that trade in the synchronised book before it posts it again.
    void unansweredPostIsLookedForBeforePostingAgain_data()
    {
        QTest::addColumn<bool>("booked");       // the first post reached the server's book
        QTest::addColumn<bool>("refused");      // its reply came back: a refusal (nothing booked)
        QTest::addColumn<bool>("syncFails");    // the sync of the next save is lost as well
        QTest::addColumn<bool>("earlierTwin");  // the book held a trade of the same figures before
        QTest::addColumn<QStringList>("ops");   // what the server sees, up to the form's end
        const QString add = "MobileUserAddTrans", sync = "DataSync";
        QTest::newRow("booked, reply lost") << true << false << false << false << QStringList{add, sync};
        QTest::newRow("never booked, reply lost") << false << false << false << false
                                                  << QStringList{add, sync, add, sync};
        QTest::newRow("booked, reply lost, the sync lost too")
            << true << false << true << false << QStringList{add, sync, sync};
        QTest::newRow("refused by the server") << false << true << false << false << QStringList{add, add, sync};
        // The same figures booked earlier are not the trade posted: only a
        // trade new since the post is.
        QTest::newRow("never booked, an earlier trade alike") << false << false << false << true
                                                              << QStringList{add, sync, add, sync};
        QTest::newRow("booked, an earlier trade alike") << true << false << false << true << QStringList{add, sync};
    }
    void unansweredPostIsLookedForBeforePostingAgain()
    {
        QFETCH(bool, booked);
        QFETCH(bool, refused);
        QFETCH(bool, syncFails);
        QFETCH(bool, earlierTwin);
        QFETCH(QStringList, ops);
        const QString time = "2014-03-03 10:15:42";
        Holding h = kMoutai;
        if (earlierTwin)
            h.amount += 10;
        store(h);
        Sell s(h);
        // The earlier trade is part of the holding.
        ServerTradeBook server(s.rig.server, {h.id, h.symbol, h.name, h.type, kMoutai.amount});
        if (earlierTwin) {
            const QJsonObject twin{{"symbol", h.symbol}, {"name", h.name},        {"type", "BUY"},
                                   {"amount", 10},       {"price", 2000.0},       {"security_type", "STOCK"},
                                   {"tr_time", time}};
            server.book(twin);
            // On the phone as well, from an earlier sync.
            QVERIFY(syncFromServer(s.rig.server, QJsonDocument(server.payload()).toJson()));
            s.rig.server.clearRequests();
            QCOMPARE(storedTrades(h.symbol), 1);
        }
        const FakeReply lost = FakeReply::dropped();
        server.scriptPosts({{booked, refused ? FakeReply::failure("INVALID_REQUEST") : lost}, {}});
        s.rig.fill(s.table(), s.form->amountTextFiled(), "10");
        s.rig.fill(s.table(), s.form->buyPriceTextFiled(), "2000");
        s.save();
        if (refused)
            QTRY_COMPARE(TradeFormRig::hudText(s.form->view()), LocalizedStrings::localizedString("INVALID_REQUEST"));
        else
            QTRY_COMPARE(TradeFormRig::hudText(s.form->view()), QString("网络请求超时，请稍后再试"));
        QTRY_VERIFY(s.form->saveButton()->isEnabled());
        QCOMPARE(s.rig.nav->topViewController(), s.form);
        s.rig.st.advance(1.2);

        server.setSyncFails(syncFails);
        s.save();
        if (syncFails) {
            // Nothing tells whether the trade is booked: nothing is posted,
            // the user hears so and can save again later.
            QTRY_COMPARE(TradeFormRig::hudText(s.form->view()), TYTradeFormViewController::kUnansweredUncheckedText);
            QTRY_VERIFY(s.form->saveButton()->isEnabled());
            QCOMPARE(TradeFormRig::hudCount(s.form->view()), 1);
            s.rig.st.advance(0.3);
            s.rig.st.shot("sell_form_unanswered_unchecked");
            QVERIFY(s.rig.server.waitForMarker());
            QCOMPARE(s.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
            QCOMPARE(s.rig.nav->topViewController(), s.form);
            QCOMPARE(s.form->amountTextFiled()->text(), QString("10"));
            s.rig.st.advance(1.2);
            QCOMPARE(TradeFormRig::hudCount(s.form->view()), 0);
            server.setSyncFails(false);
            s.save();
        }
        // The form ends as a save ends: back on its opener, nothing to tell.
        QTRY_COMPARE(s.rig.nav->topViewController(), s.rig.opener);
        QVERIFY(!s.alert());
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(operations(s.rig.server), ops);
        // The user bought 10 shares once: the server's book and the phone's agree.
        QCOMPARE(server.trades().size(), earlierTwin ? 2 : 1);
        QCOMPARE(storedTrades(h.symbol), earlierTwin ? 2 : 1);
        QCOMPARE(storedAmount(h.id), h.amount + 10);
        QCOMPARE(server.amount(), h.amount + 10);
        for (const RecordedRequest& post : s.rig.server.requestsFor("MobileUserAddTrans")) {
            const QJsonObject t = TradeFormRig::p1(post);
            QCOMPARE(t.value("amount").toInt(), 10);
            QCOMPARE(t.value("price").toDouble(), 2000.0);
            QCOMPARE(t.value("tr_time").toString(), time);
        }
    }

    // The server books a trade and its answer is lost. Whatever the user
    // does next (返回 and a new form, a relaunch, or the same form), the next
    // save looks for it in the synced book first: the same trade is not
    // posted again; another (the quantity corrected) is posted only on a
    // further 保存, after the user has heard what was booked.
    void lostReplyIsLookedForWhateverTheUserDoesNext_data()
    {
        QTest::addColumn<QString>("then");     // "back": 返回, then a new form; "relaunch"; "stay"
        QTest::addColumn<bool>("booked");      // the lost post reached the server's book
        QTest::addColumn<QString>("quantity"); // typed at the next save
        QTest::addColumn<QStringList>("ops");  // what the server sees after the lost post
        QTest::addColumn<QList<int>>("trades"); // the shares of each trade booked in the end
        const QString add = "MobileUserAddTrans", sync = "DataSync";
        const QStringList looked{sync}, posted{sync, add, sync};
        QTest::newRow("返回, the same trade, booked") << "back" << true << "10" << looked << QList<int>{10};
        QTest::newRow("返回, the same trade, never booked") << "back" << false << "10" << posted << QList<int>{10};
        QTest::newRow("relaunch, the same trade, booked") << "relaunch" << true << "10" << looked << QList<int>{10};
        QTest::newRow("relaunch, the same trade, never booked")
            << "relaunch" << false << "10" << posted << QList<int>{10};
        QTest::newRow("the same form, 10 -> 11, booked") << "stay" << true << "11" << posted << QList<int>{10, 11};
        QTest::newRow("返回, 10 -> 11, booked") << "back" << true << "11" << posted << QList<int>{10, 11};
        QTest::newRow("relaunch, 10 -> 11, booked") << "relaunch" << true << "11" << posted << QList<int>{10, 11};
        QTest::newRow("the same form, 10 -> 11, never booked") << "stay" << false << "11" << posted << QList<int>{11};
    }
    void lostReplyIsLookedForWhateverTheUserDoesNext()
    {
        QFETCH(QString, then);
        QFETCH(bool, booked);
        QFETCH(QString, quantity);
        QFETCH(QStringList, ops);
        QFETCH(QList<int>, trades);
        store(kMoutai);
        auto s = std::make_unique<Sell>(kMoutai);
        ServerTradeBook server(s->rig.server, {kMoutai.id, kMoutai.symbol, kMoutai.name, kMoutai.type, kMoutai.amount});
        const FakeReply lost = FakeReply::dropped();
        server.scriptPosts({{booked, lost}, {}});
        s->rig.fill(s->table(), s->form->amountTextFiled(), "10");
        s->rig.fill(s->table(), s->form->buyPriceTextFiled(), "2000");
        s->save();
        QTRY_COMPARE(TradeFormRig::hudText(s->form->view()), QString("网络请求超时，请稍后再试"));
        QTRY_VERIFY(s->form->saveButton()->isEnabled());
        s->rig.st.advance(1.2);
        QCOMPARE(s->rig.server.requestsFor("MobileUserAddTrans").size(), 1);
        const QString firstPost = s->rig.server.requestsFor("MobileUserAddTrans").first().p1;
        s->rig.server.clearRequests();

        if (then == "back") {
            s->form->handleBackButtonTapped();
            QTRY_COMPARE(s->rig.nav->topViewController(), s->rig.opener);
            s->rig.st.advance(0.5);
            s->form = new TYStockSellViewController();
            s->form->setPosId(kMoutai.id);
            s->rig.push(s->form);
        } else if (then == "relaunch") {
            // A new run over the same database and settings: nothing of the
            // first form's run is left but what the book keeps.
            s.reset();
            s = std::make_unique<Sell>(kMoutai);
            server.answerOn(s->rig.server);
        }
        if (then != "stay") {
            // The time of the first save, as the user picks it again.
            s->form->dateLabel()->setText(QJsonDocument::fromJson(firstPost.toUtf8()).object().value("tr_time").toString());
            s->rig.fill(s->table(), s->form->amountTextFiled(), quantity);
            s->rig.fill(s->table(), s->form->buyPriceTextFiled(), "2000");
        } else {
            s->form->amountTextFiled()->setText(quantity);
        }
        s->save();
        if (booked && quantity != "10") {
            // What was booked is named, and nothing is posted on this press.
            QTRY_VERIFY(s->alert());
            const QString told = s->alert()->message();
            QCOMPARE(told, TYTradeFormViewController::earlierTradeBookedText(
                               firstPost));
            for (const QString& part : QStringList{"贵州茅台", "买入", "10股", "2000", "2014-03-03 10:15"})
                QVERIFY2(told.contains(part), qPrintable(told));
            QTRY_VERIFY(s->form->saveButton()->isEnabled());
            s->rig.st.advance(0.5);
            s->rig.st.shot("sell_form_earlier_trade_booked");
            QVERIFY(s->rig.server.waitForMarker());
            QVERIFY(s->rig.server.requestsFor("MobileUserAddTrans").isEmpty());
            QCOMPARE(s->rig.nav->topViewController(), s->form);
            QCOMPARE(server.trades().size(), 1);
            s->alert()->dismissWithClickedButtonIndex(0, false);
            s->rig.st.settle();
            s->save();
        }
        QTRY_COMPARE(s->rig.nav->topViewController(), s->rig.opener);
        QVERIFY(!s->alert());
        QVERIFY(s->rig.server.waitForMarker());
        QCOMPARE(operations(s->rig.server), ops);
        // The server's book and the phone's hold what the user meant, once.
        QList<int> amounts;
        int bought = 0;
        for (const QJsonObject& t : server.trades()) {
            amounts << t.value("amount").toInt();
            bought += t.value("amount").toInt();
        }
        QCOMPARE(amounts, trades);
        QCOMPARE(storedTrades(kMoutai.symbol), trades.size());
        QCOMPARE(storedAmount(kMoutai.id), kMoutai.amount + bought);
        QCOMPARE(server.amount(), kMoutai.amount + bought);
        // Nothing is left to look for.
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_unanswered_post").toInt(), 0);
    }

    // The check of a lost reply finds the trade booked: the form then holds
    // the holding as the book has it after that trade, shows it and checks
    // every later save against it, not against what it was opened with.
    void theCheckReadsTheHoldingAgain_data()
    {
        QTest::addColumn<int>("held");        // before the lost trade
        QTest::addColumn<int>("lostType");    // of the lost trade: 0 buy, 1 sell
        QTest::addColumn<int>("lost");        // its shares
        QTest::addColumn<int>("thenType");    // of the trade saved after the alert that names it
        QTest::addColumn<QString>("then");    // its shares
        QTest::addColumn<QString>("refused"); // what that save says; empty: it is posted
        // The whole holding sold: the server closes it, and nothing is
        // posted into the closed holding.
        QTest::newRow("all 700 sold, then a sale of 699")
            << 700 << 1 << 700 << 1 << "699" << TYStockSellViewController::kClosedHoldingText;
        QTest::newRow("a buy of 10 onto 40, then a buy of 11") << 40 << 0 << 10 << 0 << "11" << "";
        // Beyond the 40 the form was opened with, within the 50 now held.
        QTest::newRow("a buy of 10 onto 40, then a sale of 45") << 40 << 0 << 10 << 1 << "45" << "";
    }
    void theCheckReadsTheHoldingAgain()
    {
        QFETCH(int, held);
        QFETCH(int, lostType);
        QFETCH(int, lost);
        QFETCH(int, thenType);
        QFETCH(QString, then);
        QFETCH(QString, refused);
        const Holding h{14, QStringLiteral("sh600036"), QStringLiteral("招商银行"), QStringLiteral("STOCK"), held};
        store(h);
        Sell s(h);
        ServerTradeBook server(s.rig.server, {h.id, h.symbol, h.name, h.type, held});
        const FakeReply lostReply = FakeReply::dropped();
        server.scriptPosts({{true, lostReply}, {}});
        QCOMPARE(s.heldShown(), QString::number(held));
        if (lostType == 1)
            s.chooseType(1);
        s.typeWithoutCharges(QString::number(lost), "10");
        s.save();
        QTRY_COMPARE(TradeFormRig::hudText(s.form->view()), QString("网络请求超时，请稍后再试"));
        QTRY_VERIFY(s.form->saveButton()->isEnabled());
        s.rig.st.advance(1.2);
        const int booked = held + (lostType == 1 ? -lost : lost);
        QCOMPARE(server.amount(), qint64(booked));

        // One share less than the lost trade: another trade, checked against
        // the holding the form was opened with.
        s.form->amountTextFiled()->setText(QString::number(lost - 1));
        s.save();
        // What was booked is named; nothing is posted on this press.
        QTRY_VERIFY(s.alert());
        QCOMPARE(s.alert()->message(), TYTradeFormViewController::earlierTradeBookedText(
                                           s.rig.server.requestsFor("MobileUserAddTrans").first().p1));
        QVERIFY2(s.alert()->message().contains(QStringLiteral("%1 %2股").arg(lostType == 1 ? "卖出" : "买入").arg(lost)),
                 qPrintable(s.alert()->message()));
        QTRY_VERIFY(s.form->saveButton()->isEnabled());
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(s.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
        QCOMPARE(storedAmount(h.id), qint64(booked));
        QCOMPARE(s.form->position().amount(), qint64(booked));
        s.alert()->dismissWithClickedButtonIndex(0, false);
        s.rig.st.advance(0.5);
        QCOMPARE(TradeFormRig::hudCount(s.form->view()), 0);
        QCOMPARE(s.heldShown(), QString::number(booked));
        if (thenType == lostType)
            s.rig.st.shot(lostType == 1 ? "sell_form_sold_holding_after_the_check"
                                        : "sell_form_bought_holding_after_the_check");
        s.rig.server.clearRequests();

        if (thenType != lostType)
            s.chooseType(thenType);
        s.form->amountTextFiled()->setText(then);
        s.save();
        if (!refused.isEmpty()) {
            QCOMPARE(TradeFormRig::hudText(s.bar()), refused);
            // A closed holding has no count to correct.
            QCOMPARE(s.form->amountTextFiled()->isFirstResponder(),
                     refused != TYStockSellViewController::kClosedHoldingText);
            QVERIFY(s.form->saveButton()->isEnabled());
            s.rig.st.advance(0.3);
            s.rig.st.shot("sell_form_sale_past_the_synced_holding");
            QVERIFY(s.rig.server.waitForMarker());
            QCOMPARE(s.rig.server.requestCount(), 0);
            QCOMPARE(s.rig.nav->topViewController(), s.form);
            QCOMPARE(server.trades().size(), 1);
            QCOMPARE(server.amount(), qint64(booked));
            return;
        }
        QTRY_COMPARE(s.rig.nav->topViewController(), s.rig.opener);
        QVERIFY(!s.alert());
        QVERIFY(s.rig.server.waitForMarker());
        const QJsonObject posted = TradeFormRig::onlyPost(s.rig.server, "MobileUserAddTrans");
        QCOMPARE(posted.value("type").toString(), QString(thenType == 1 ? "SELL" : "BUY"));
        QCOMPARE(posted.value("amount").toInt(), then.toInt());
        QCOMPARE(server.trades().size(), 2);
        QCOMPARE(storedAmount(h.id), server.amount());
    }

    // The check of a lost reply finds the sale not booked, and the sync has
    // brought another device's sale of the same holding: the typed sale
    // passes the checks of a first save again, against the holding as the
    // sync left it, before it is posted.
    void theCheckJudgesTheTypedTradeAgain_data()
    {
        QTest::addColumn<int>("soldElsewhere"); // of the 10 held, while the answer was lost
        QTest::addColumn<QString>("refused");   // what the save says; empty: the sale of 4 is posted
        QTest::newRow("all 10 sold elsewhere") << 10 << TYStockSellViewController::kClosedHoldingText;
        QTest::newRow("7 of 10 sold elsewhere") << 7 << "交易数量输入有误";
        QTest::newRow("6 of 10 sold elsewhere") << 6 << "";
    }
    void theCheckJudgesTheTypedTradeAgain()
    {
        QFETCH(int, soldElsewhere);
        QFETCH(QString, refused);
        store(kMoutai);
        Sell s(kMoutai);
        ServerTradeBook server(s.rig.server, {kMoutai.id, kMoutai.symbol, kMoutai.name, kMoutai.type, kMoutai.amount});
        server.scriptPosts({{false, FakeReply::dropped()}, {}});
        s.chooseType(1);
        s.typeWithoutCharges("4", "2000");
        s.save();
        QTRY_COMPARE(TradeFormRig::hudText(s.form->view()), QString("网络请求超时，请稍后再试"));
        QTRY_VERIFY(s.form->saveButton()->isEnabled());
        s.rig.st.advance(1.2);
        server.book(QJsonObject{{"symbol", kMoutai.symbol}, {"name", kMoutai.name},        {"type", "SELL"},
                                {"amount", soldElsewhere},   {"price", 2100.0},             {"security_type", "STOCK"},
                                {"tr_time", "2014-03-03 10:00:00"}});
        const qint64 left = kMoutai.amount - soldElsewhere;
        s.rig.server.clearRequests();

        s.save();
        if (!refused.isEmpty()) {
            QTRY_COMPARE(TradeFormRig::hudText(s.bar()), refused);
            QCOMPARE(s.form->amountTextFiled()->isFirstResponder(),
                     refused != TYStockSellViewController::kClosedHoldingText);
            QTRY_VERIFY(s.form->saveButton()->isEnabled());
            QCOMPARE(TradeFormRig::hudCount(s.form->view()), 0);
            QVERIFY(!s.alert());
            QCOMPARE(s.heldShown(), QString::number(left));
            s.rig.st.advance(0.3);
            s.rig.st.shot("sell_form_sale_judged_after_the_check");
            QVERIFY(s.rig.server.waitForMarker());
            QCOMPARE(operations(s.rig.server), QStringList{"DataSync"});
            QCOMPARE(s.rig.nav->topViewController(), s.form);
            QCOMPARE(server.trades().size(), 1);
            QCOMPARE(server.amount(), left);
            QCOMPARE(storedAmount(kMoutai.id), left);
            QCOMPARE(rowsOf("t_unanswered_post"), 0);
            return;
        }
        QTRY_COMPARE(s.rig.nav->topViewController(), s.rig.opener);
        QVERIFY(!s.alert());
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(operations(s.rig.server), (QStringList{"DataSync", "MobileUserAddTrans", "DataSync"}));
        QCOMPARE(server.trades().size(), 2);
        QCOMPARE(server.amount(), left - 4);
        QCOMPARE(storedAmount(kMoutai.id), left - 4);
    }

    // 返回 while the post is out: its answer comes when no form is left to
    // hear it. An answer, accepted or refused, settles the post all the
    // same, so the next, unrelated trade is posted on its first 保存 with
    // nothing to tell; without an answer the post stays open and is looked
    // for first.
    void postAnsweredAfterTheFormWent_data()
    {
        QTest::addColumn<QString>("answer");  // "accepted", "refused" or "none"
        QTest::addColumn<QStringList>("ops"); // what the server sees at the next form's save
        QTest::addColumn<QList<int>>("trades"); // the shares of each trade booked in the end
        const QString add = "MobileUserAddTrans", sync = "DataSync";
        QTest::newRow("accepted") << "accepted" << QStringList{add, sync} << QList<int>{10, 20};
        QTest::newRow("refused") << "refused" << QStringList{add, sync} << QList<int>{20};
        QTest::newRow("no answer, never booked") << "none" << QStringList{sync, add, sync} << QList<int>{20};
    }
    void postAnsweredAfterTheFormWent()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, ops);
        QFETCH(QList<int>, trades);
        const auto openPosts = [] {
            return SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_unanswered_post").toInt();
        };
        store(kMoutai);
        Sell s(kMoutai);
        ServerTradeBook server(s.rig.server, {kMoutai.id, kMoutai.symbol, kMoutai.name, kMoutai.type, kMoutai.amount});
        FakeReply reply = answer == "accepted" ? FakeReply::success()
            : answer == "refused"              ? FakeReply::failure("INVALID_REQUEST")
                                               : FakeReply();
        reply.drop = answer == "none";
        reply.hold = true;
        server.scriptPosts({{answer == "accepted", reply}, {}});
        s.typeWithoutCharges("10", "2000");
        s.save();
        QTRY_COMPARE(s.rig.server.heldCount(), 1);
        QCOMPARE(openPosts(), 1);
        const QPointer<TYStockSellViewController> first = s.form;
        s.form->handleBackButtonTapped();
        QTRY_COMPARE(s.rig.nav->topViewController(), s.rig.opener);
        s.rig.st.advance(0.5);
        QTRY_VERIFY(first.isNull());
        s.rig.server.releaseHeld();
        if (answer == "none") {
            QVERIFY(s.rig.server.waitForMarker());
            QCOMPARE(openPosts(), 1);
        } else {
            QTRY_COMPARE(openPosts(), 0);
        }
        // The accepted trade brings its own sync; nothing is owed after it.
        QTRY_COMPARE(storedTrades(kMoutai.symbol), answer == "accepted" ? 1 : 0);
        QTRY_COMPARE(rowsOf("t_sync_owed"), 0);
        QVERIFY(s.rig.server.waitForMarker());
        s.rig.server.clearRequests();

        s.form = new TYStockSellViewController();
        s.form->setPosId(kMoutai.id);
        s.rig.push(s.form);
        s.typeWithoutCharges("20", "1900");
        s.save();
        QTRY_COMPARE(s.rig.nav->topViewController(), s.rig.opener);
        QVERIFY(!s.alert());
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(operations(s.rig.server), ops);
        QList<int> amounts;
        for (const QJsonObject& t : server.trades())
            amounts << t.value("amount").toInt();
        QCOMPARE(amounts, trades);
        QCOMPARE(openPosts(), 0);
    }

    // 返回 while the post is out, and the home's own sync on appearing
    // brings nothing of it: the answer comes with no form left to hear it.
    // Accepted, it brings the sync the form would have sent: with nothing
    // more from the user the book holds the trade, the home on screen shows
    // it, and so does the next launch's. With that sync lost too, the next
    // launch's home syncs for it. A refused answer syncs nothing.
    void answerAfterTheFormWentReachesTheBook_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("itsSyncLost"); // the sync the answer brings is lost
        QTest::newRow("accepted") << true << false;
        QTest::newRow("accepted, its sync lost") << true << true;
        QTest::newRow("refused") << false << false;
    }
    void answerAfterTheFormWentReachesTheBook()
    {
        QFETCH(bool, accepted);
        QFETCH(bool, itsSyncLost);
        // A user whose id is known: the home asks the server for none.
        TYConfiguration::setUserId(3);
        store(kMoutai);
        auto* home = new SummaryViewController();
        auto s = std::make_unique<Sell>(kMoutai, home);
        ServerTradeBook server(s->rig.server, {kMoutai.id, kMoutai.symbol, kMoutai.name, kMoutai.type, kMoutai.amount});
        server.scriptPosts(
            {{accepted, held(accepted ? FakeReply::success() : FakeReply::failure("INVALID_REQUEST"))}, {}});
        s->typeWithoutCharges("10", "2700");
        s->save();
        QTRY_COMPARE(s->rig.server.heldCount(), 1);
        QCOMPARE(homeShows(home, kMoutai.symbol), 10);

        server.setSyncFails(true);
        s->form->handleBackButtonTapped();
        QTRY_COMPARE(s->rig.nav->topViewController(), home);
        // The home syncs while the post is out; that sync is lost.
        QTRY_COMPARE(TradeFormRig::hudText(home->view()), QString("网络请求超时，请稍后再试"));
        s->rig.st.advance(1.5);
        QCOMPARE(s->rig.server.requestsFor("DataSync").size(), 1);
        QCOMPARE(homeShows(home, kMoutai.symbol), 10);

        server.setSyncFails(itsSyncLost);
        s->rig.server.releaseHeld();
        if (accepted && !itsSyncLost) {
            QTRY_COMPARE(storedTrades(kMoutai.symbol), 1);
            QTRY_COMPARE(homeShows(home, kMoutai.symbol), 20);
            QCOMPARE(storedAmount(kMoutai.id), 20);
        } else if (accepted) {
            QTRY_COMPARE(s->rig.server.requestsFor("DataSync").size(), 2);
        }
        QVERIFY(s->rig.server.waitForMarker());
        QCOMPARE(s->rig.server.requestsFor("DataSync").size(), accepted ? 2 : 1);
        QCOMPARE(rowsOf("t_unanswered_post"), 0);
        // A trade booked that no sync has brought is owed to the book.
        QCOMPARE(rowsOf("t_sync_owed"), itsSyncLost ? 1 : 0);
        s->rig.st.shot(accepted && !itsSyncLost ? "home_after_an_answer_with_no_form" : "home_without_the_trade");

        // The next launch, on the same book and settings.
        server.setSyncFails(false);
        s.reset();
        home = new SummaryViewController();
        TradeFormRig relaunched(home, [&server](FakeServer& next) { server.answerOn(next); });
        const int shares = accepted ? 20 : 10;
        QTRY_COMPARE(homeShows(home, kMoutai.symbol), shares);
        QVERIFY(relaunched.server.waitForMarker());
        // Only a trade still owed is synced for.
        QCOMPARE(relaunched.server.requestsFor("DataSync").size(), itsSyncLost ? 1 : 0);
        QVERIFY(relaunched.server.requestsFor("MobileUserAddTrans").isEmpty());
        QCOMPARE(homeShows(home, kMoutai.symbol), shares);
        QCOMPARE(storedTrades(kMoutai.symbol), accepted ? 1 : 0);
        QCOMPARE(storedAmount(kMoutai.id), shares);
        QCOMPARE(server.trades().size(), accepted ? 1 : 0);
        QCOMPARE(rowsOf("t_sync_owed"), 0);
    }

    // The answer to a post from a form already left is still out when the
    // next form saves: that save waits for it before it looks for the post,
    // the answer (a refusal) settles only the post it answers, and the
    // later post, whose answer is then lost, is still looked for before it
    // goes again. The same trade at the same minute (the date picker sets
    // no seconds) is posted with the same text, and is told apart all the
    // same.
    void lateAnswerLeavesALaterPostOpen_data()
    {
        QTest::addColumn<QString>("quantity"); // of the later form's trade; the first is 10 @ 2000
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("minutesLater"); // its time after the first one's
        QTest::newRow("another trade") << "20" << "1900" << 0;
        QTest::newRow("the same trade at the same time") << "10" << "2000" << 0;
        QTest::newRow("the same trade a minute later") << "10" << "2000" << 1;
    }
    void lateAnswerLeavesALaterPostOpen()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(int, minutesLater);
        store(kMoutai);
        Sell s(kMoutai);
        ServerTradeBook server(s.rig.server, {kMoutai.id, kMoutai.symbol, kMoutai.name, kMoutai.type, kMoutai.amount});
        const FakeReply lostReply = FakeReply::dropped();
        server.scriptPosts({{false, held(FakeReply::failure("INVALID_REQUEST"))}, {true, held(lostReply)}, {}});
        s.form->dateLabel()->setText("2014-03-03 09:30:00");
        s.typeWithoutCharges("10", "2000");
        s.save();
        QTRY_COMPARE(s.rig.server.heldCount(), 1);
        s.form->handleBackButtonTapped();
        QTRY_COMPARE(s.rig.nav->topViewController(), s.rig.opener);
        s.rig.st.advance(0.5);
        s.form = new TYStockSellViewController();
        s.form->setPosId(kMoutai.id);
        s.rig.push(s.form);
        s.form->dateLabel()->setText(QStringLiteral("2014-03-03 09:%1:00").arg(30 + minutesLater));
        s.typeWithoutCharges(quantity, price);
        s.save();
        QVERIFY(s.rig.server.waitForMarker());
        QVERIFY(s.rig.server.requestsFor("DataSync").isEmpty());
        s.rig.server.releaseHeldAt(0);
        // Looked for once the answer came, not found: the second trade is posted.
        QTRY_COMPARE(s.rig.server.requestsFor("MobileUserAddTrans").size(), 2);
        QTRY_COMPARE(s.rig.server.heldCount(), 1);
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_unanswered_post").toInt(), 1);
        s.rig.server.releaseHeld();
        QTRY_COMPARE(TradeFormRig::hudText(s.form->view()), QString("网络请求超时，请稍后再试"));
        QTRY_VERIFY(s.form->saveButton()->isEnabled());
        s.rig.st.advance(1.2);
        s.rig.server.clearRequests();
        s.save();
        QTRY_COMPARE(s.rig.nav->topViewController(), s.rig.opener);
        QVERIFY(!s.alert());
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(operations(s.rig.server), QStringList{"DataSync"});
        QCOMPARE(server.trades().size(), 1);
        QCOMPARE(server.trades().first().value("tr_time").toString(),
                 QStringLiteral("2014-03-03 09:%1:00").arg(30 + minutesLater));
        QCOMPARE(storedAmount(kMoutai.id), kMoutai.amount + quantity.toInt());
        QCOMPARE(rowsOf("t_unanswered_post"), 0);
    }

    // Form 1's post (10 @ 2000 at 09:30) is out when the user leaves; form
    // 2 is filled with the same trade and time, and its save waits for form
    // 1's answer before its check goes out. The check judges the post it
    // went out for: booked (accepted, even when the server's book does not
    // hold it yet, or its answer lost), the form ends as its save would
    // have, with the trade in the book; refused, the typed trade is posted.
    // Either way the server holds the one trade meant.
    void theCheckJudgesThePostItWentOutFor_data()
    {
        QTest::addColumn<QString>("answer"); // "accepted", "lost" or "refused"
        QTest::addColumn<int>("posts");      // the server sees in all
        // The server books the post only after the check's reply and the
        // answer's own sync were read from its book.
        QTest::addColumn<bool>("slowServer");
        QTest::newRow("accepted") << "accepted" << 1 << false;
        QTest::newRow("accepted, booked late") << "accepted" << 1 << true;
        QTest::newRow("lost") << "lost" << 1 << false;
        QTest::newRow("refused") << "refused" << 2 << false;
    }
    void theCheckJudgesThePostItWentOutFor()
    {
        QFETCH(QString, answer);
        QFETCH(int, posts);
        QFETCH(bool, slowServer);
        store(kMoutai);
        Sell s(kMoutai);
        ServerTradeBook server(s.rig.server, {kMoutai.id, kMoutai.symbol, kMoutai.name, kMoutai.type, kMoutai.amount});
        FakeReply first = answer == "accepted" ? FakeReply::success()
            : answer == "refused"              ? FakeReply::failure("INVALID_REQUEST")
                                               : FakeReply::dropped();
        first.hold = true;
        server.scriptPosts({{answer != "refused" && !slowServer, first}, {}});
        // The check's sync is held; what follows is answered.
        server.scriptSyncs({ServerTradeBook::Sync::Held, ServerTradeBook::Sync::Answered});
        const QString time = QStringLiteral("2014-03-03 09:30:00");
        s.form->dateLabel()->setText(time);
        s.typeWithoutCharges("10", "2000");
        s.save();
        QTRY_COMPARE(s.rig.server.heldCount(), 1);
        s.form->handleBackButtonTapped();
        s.rig.st.advance(0.5);
        QCOMPARE(s.rig.nav->topViewController(), s.rig.opener);

        s.form = new TYStockSellViewController();
        s.form->setPosId(kMoutai.id);
        s.rig.push(s.form);
        s.form->dateLabel()->setText(time);
        s.typeWithoutCharges("10", "2000");
        s.save();
        QVERIFY(s.rig.server.waitForMarker());
        QVERIFY(s.rig.server.requestsFor("DataSync").isEmpty());
        QCOMPARE(s.rig.server.heldCount(), 1);
        s.rig.server.releaseHeldAt(0);
        // The answer's own sync (not after a refusal) and the check's.
        QTRY_COMPARE(s.rig.server.requestsFor("DataSync").size(), answer == "refused" ? 1 : 2);
        QVERIFY(s.rig.server.waitForMarker());
        if (slowServer)
            server.book(TradeFormRig::p1(s.rig.server.requestsFor("MobileUserAddTrans").first()));
        s.rig.server.releaseHeld();
        QTRY_COMPARE(s.rig.nav->topViewController(), s.rig.opener);
        s.rig.st.advance(1.5);
        QVERIFY(!s.alert());
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(s.rig.server.requestsFor("MobileUserAddTrans").size(), posts);
        QCOMPARE(server.trades().size(), 1);
        if (slowServer)
            // Neither reply held it; the next sync brings it.
            return;
        QCOMPARE(server.trades().first().value("tr_time").toString(), time);
        QCOMPARE(storedTrades(kMoutai.symbol), 1);
        QCOMPARE(storedAmount(kMoutai.id), 20);
        QCOMPARE(rowsOf("t_unanswered_post"), 0);
        QCOMPARE(rowsOf("t_sync_owed"), 0);
    }

    // A save waits for a sync (a trade owed to the book, or an earlier post
    // left unanswered) and the user leaves with 返回 before its reply: the
    // typed trade is not posted, and they hear so over the screen on show,
    // the trade named, whether the reply lands during the slide or after
    // the form has gone. The earlier post found booked with the typed
    // trade is the trade saved: nothing is said.
    void aSaveLeftBeforeItsSyncIsSaid_data()
    {
        QTest::addColumn<QString>("waitsFor"); // "owed", "open post" or "open post, same trade"
        QTest::addColumn<bool>("formGone");
        QTest::newRow("owed, during the slide") << "owed" << false;
        QTest::newRow("owed, form gone") << "owed" << true;
        QTest::newRow("open post, form gone") << "open post" << true;
        QTest::newRow("open post of the same trade, form gone") << "open post, same trade" << true;
        QTest::newRow("open post of the same trade, during the slide") << "open post, same trade" << false;
    }
    void aSaveLeftBeforeItsSyncIsSaid()
    {
        QFETCH(QString, waitsFor);
        QFETCH(bool, formGone);
        store(kMoutai);
        Sell s(kMoutai);
        ServerTradeBook server(s.rig.server, {kMoutai.id, kMoutai.symbol, kMoutai.name, kMoutai.type, kMoutai.amount});
        int posts = 0;
        if (waitsFor == "owed") {
            TYSyncOwed::owe();
        } else {
            // The first post is booked, its answer lost.
            server.scriptPosts({{true, FakeReply::dropped()}, {}});
            s.typeWithoutCharges(waitsFor == "open post" ? "5" : "100", "22.3");
            s.save();
            QTRY_COMPARE(TradeFormRig::hudText(s.form->view()), QString("网络请求超时，请稍后再试"));
            QTRY_VERIFY(s.form->saveButton()->isEnabled());
            s.rig.st.advance(1.2);
            posts = 1;
        }
        server.scriptSyncs({ServerTradeBook::Sync::Held, ServerTradeBook::Sync::Answered});
        s.typeWithoutCharges("100", "22.3");
        s.save();
        QTRY_COMPARE(s.rig.server.heldCount(), 1);
        QPointer<TYStockSellViewController> form = s.form;
        form->handleBackButtonTapped();
        if (formGone) {
            s.rig.st.advance(0.5);
            QTRY_VERIFY(form.isNull());
        }
        s.rig.server.releaseHeld();
        QVERIFY(s.rig.server.waitForMarker());
        s.rig.st.settle();
        View* shown = s.rig.nav->view();
        if (waitsFor == "open post, same trade") {
            QCOMPARE(TradeFormRig::hudCount(shown), 0);
        } else {
            QTRY_COMPARE(TradeFormRig::hudText(shown), QString("交易未保存"));
            QCOMPARE(ProgressHUD::HUDForView(shown)->detailsLabelText(), QString("贵州茅台 买入 100股，价格22.3"));
            s.rig.st.advance(0.5);
            s.rig.st.shot("sellform_left_before_its_sync_" + QString(formGone ? "gone" : "sliding"));
            s.rig.st.advance(1);
            QCOMPARE(TradeFormRig::hudCount(shown), 0);
        }
        QCOMPARE(s.rig.nav->topViewController(), s.rig.opener);
        QCOMPARE(s.rig.server.requestsFor("MobileUserAddTrans").size(), posts);
        QCOMPARE(rowsOf("t_sync_owed"), 0);
    }

    // What the user typed after the lost reply decides what is looked for.
    void unansweredPostThenTheFormChanged_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<bool>("keptAsFirstSent");
        QTest::addColumn<int>("bought");
        QTest::addColumn<bool>("toldWhatWasBooked"); // on the first save, nothing posted
        const QString add = "MobileUserAddTrans", sync = "DataSync";
        // Another count is another trade: the user first hears what was
        // booked; a further save posts it, as typed.
        QTest::newRow("another quantity") << "15" << "" << QStringList{add, sync, add, sync} << false << 25 << true;
        // Only the remark: the same trade, booked as first sent; the user
        // hears that the change is not saved.
        QTest::newRow("only the remark") << "10" << "补仓" << QStringList{add, sync} << true << 10 << false;
    }
    void unansweredPostThenTheFormChanged()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, remark);
        QFETCH(QStringList, ops);
        QFETCH(bool, keptAsFirstSent);
        QFETCH(int, bought);
        QFETCH(bool, toldWhatWasBooked);
        store(kMoutai);
        Sell s(kMoutai);
        ServerTradeBook server(s.rig.server, {kMoutai.id, kMoutai.symbol, kMoutai.name, kMoutai.type, kMoutai.amount});
        const FakeReply lost = FakeReply::dropped();
        server.scriptPosts({{true, lost}, {}});
        s.rig.fill(s.table(), s.form->amountTextFiled(), "10");
        s.rig.fill(s.table(), s.form->buyPriceTextFiled(), "2000");
        s.save();
        QTRY_COMPARE(TradeFormRig::hudText(s.form->view()), QString("网络请求超时，请稍后再试"));
        QTRY_VERIFY(s.form->saveButton()->isEnabled());
        s.rig.st.advance(1.2);
        s.form->amountTextFiled()->setText(quantity);
        s.form->remarkTextView()->setText(remark);
        s.save();
        if (toldWhatWasBooked) {
            QTRY_VERIFY(s.alert());
            QCOMPARE(s.alert()->message(), TYTradeFormViewController::earlierTradeBookedText(
                                               s.rig.server.requestsFor("MobileUserAddTrans").first().p1));
            QVERIFY(s.rig.server.waitForMarker());
            QCOMPARE(s.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
            QCOMPARE(s.rig.nav->topViewController(), s.form);
            s.alert()->dismissWithClickedButtonIndex(0, false);
            s.rig.st.settle();
            QTRY_VERIFY(s.form->saveButton()->isEnabled());
            s.save();
        }
        QTRY_COMPARE(s.rig.nav->topViewController(), s.rig.opener);
        QCOMPARE(s.alert() != nullptr, keptAsFirstSent);
        if (keptAsFirstSent)
            QCOMPARE(s.alert()->message(), TYTradeFormViewController::kKeptAsFirstSentText);
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(operations(s.rig.server), ops);
        QCOMPARE(storedAmount(kMoutai.id), kMoutai.amount + bought);
        QCOMPARE(storedTrades(kMoutai.symbol), ops.count("MobileUserAddTrans"));
        QCOMPARE(TradeFormRig::p1(s.rig.server.requestsFor("MobileUserAddTrans").last()).value("amount").toInt(),
                 quantity.toInt());
    }

    void acceptedTradeIsNeverPostedTwice_data()
    {
        QTest::addColumn<bool>("offlineAtReply");
        // Fields changed after the accepted post: the change cannot be
        // posted without booking the trade twice, and the user is told.
        QTest::addColumn<bool>("changed");
        QTest::newRow("synchronisation failed") << false << false;
        QTest::newRow("synchronisation failed, then fields changed") << false << true;
        QTest::newRow("offline when the post was accepted") << true << false;
        QTest::newRow("offline when the post was accepted, then remark changed") << true << true;
    }
    void acceptedTradeIsNeverPostedTwice()
    {
        QFETCH(bool, offlineAtReply);
        QFETCH(bool, changed);
        store(kStock);
        Sell s(kStock);
        s.rig.server.scriptOp("MobileUserAddTrans", held(FakeReply::success()));
        s.rig.server.scriptOp("DataSync", FakeReply::failure("DATA_SYNC_FAILED"));
        s.rig.server.scriptOp("DataSync", TradeFormRig::successWith(syncPayload(kStock, 1100)));
        s.rig.fill(s.table(), s.form->amountTextFiled(), "100");
        s.rig.fill(s.table(), s.form->buyPriceTextFiled(), "10");
        s.save();
        QTRY_COMPARE(s.rig.server.heldCount(), 1);
        if (offlineAtReply)
            TestEnv::setOnline(false);
        s.rig.server.releaseHeld();
        if (offlineAtReply) {
            QTRY_COMPARE(TradeFormRig::hudText(s.form->view()), QString("网络连接已断开"));
            QTRY_VERIFY(s.form->saveButton()->isEnabled());
            QVERIFY(s.rig.server.waitForMarker());
            QVERIFY(s.rig.server.requestsFor("DataSync").isEmpty());
            TestEnv::setOnline(true);
            s.rig.server.clearScripts();
            s.rig.server.scriptOp("DataSync", TradeFormRig::successWith(syncPayload(kStock, 1100)));
        } else {
            QTRY_COMPARE(TradeFormRig::hudText(s.form->view()), QString("数据同步失败，请重试"));
            QTRY_VERIFY(s.form->saveButton()->isEnabled());
        }
        s.rig.st.advance(2.5);
        QCOMPARE(s.rig.nav->topViewController(), s.form);

        if (changed && offlineAtReply) {
            s.form->remarkTextView()->setText("补仓");
        } else if (changed) {
            // What was measured: quantity 100 to 200, price 10 to 11.
            s.form->amountTextFiled()->setText("200");
            s.form->buyPriceTextFiled()->setText("11");
        }
        s.save();
        if (changed) {
            QVERIFY(s.alert());
            QCOMPARE(s.alert()->message(), TYTradeFormViewController::kKeptAsFirstSentText);
            QVERIFY(s.alert()->message().contains("交易日志"));
        } else {
            QVERIFY(!s.alert());
        }
        QTRY_COMPARE(s.rig.nav->topViewController(), s.rig.opener);
        s.rig.st.advance(0.5);
        QCOMPARE(s.rig.server.requestsFor("MobileUserAddTrans").size(), 1);
        QCOMPARE(TradeFormRig::p1(s.rig.server.requestsFor("MobileUserAddTrans").first()).value("amount").toInt(), 100);
        QCOMPARE(storedAmount(kStock.id), 1100);
        // Still there over the opener until the user has read it.
        QCOMPARE(s.alert() != nullptr, changed);
        if (changed)
            s.rig.st.shot("sell_form_kept_as_first_sent");
    }

    // What is typed reads on the near-black box, with the keyboard up.
    void typedValuesRead()
    {
        store(kStock);
        Sell s(kStock);
        s.rig.fill(s.table(), s.form->amountTextFiled(), "1000");
        s.rig.fill(s.table(), s.form->buyPriceTextFiled(), "10.5");
        s.rig.st.advance(0.5);
        QVERIFY(FirstResponder::isKeyboardVisible());
        const QImage shot = s.rig.st.grab();
        s.rig.st.shot("sell_form_typed_keyboard");
        for (TextField* field : {s.form->amountTextFiled(), s.form->buyPriceTextFiled()}) {
            QVERIFY2(ScreenChecks::showsWhole(field, s.table()), qPrintable(field->text()));
            const double contrast = ScreenChecks::typedTextContrast(shot, field);
            QVERIFY2(contrast >= 4.5, qPrintable(QString("%1 reads at %2:1").arg(field->text()).arg(contrast)));
        }
    }

    // The keyboard never hides the input being typed into: where it was
    // tapped with the keyboard down, and where editing moved to while it was up.
    void editedInputStaysInSight_data()
    {
        QTest::addColumn<QString>("first");  // tapped with the keyboard down; empty: none
        QTest::addColumn<QString>("edited"); // then tapped
        QTest::addColumn<bool>("toTheEnd");  // the table scrolled to its end before any tap
        QTest::newRow("price") << "" << "price" << false;
        QTest::newRow("stop-loss, the last row") << "" << "stop-loss" << true;
        QTest::newRow("remark, below the rows") << "" << "remark" << true;
        QTest::newRow("price after quantity") << "quantity" << "price" << false;
    }
    void editedInputStaysInSight()
    {
        QFETCH(QString, first);
        QFETCH(QString, edited);
        QFETCH(bool, toTheEnd);
        store(kStock);
        Sell s(kStock);
        if (toTheEnd) {
            s.table()->setContentOffset(s.table()->maximumContentOffset(), false);
            s.rig.st.settle();
        }
        // As a user taps: on the part of the input that shows above the keyboard.
        const auto tapTop = [&s](View* control) {
            const QPointF top = control->convertToWindow(QPointF(control->bounds().center().x(), 4));
            const double keyboardTop = FirstResponder::isKeyboardVisible() ? FirstResponder::keyboardShownFrame().top() : 480;
            QVERIFY(top.y() > 64 && top.y() < keyboardTop);
            s.rig.st.tap(top);
            s.rig.st.advance(1.0);
        };
        if (!first.isEmpty())
            tapTop(input(s.form, first));
        View* control = input(s.form, edited);
        tapTop(control);
        QVERIFY(FirstResponder::isFirstResponder(control));
        QVERIFY(FirstResponder::isKeyboardVisible());
        QCOMPARE(s.table()->frame().height(), 416 - FirstResponder::kKeyboardHeight);
        QString why;
        QVERIFY2(ScreenChecks::showsWhole(control, s.table(), &why), qPrintable(why));
        // And it still takes what is typed.
        s.rig.st.type("7");
        auto* field = qobject_cast<TextField*>(control);
        QCOMPARE(field ? field->text() : s.form->remarkTextView()->text(), QString("7"));
        s.rig.st.shot("sell_form_in_sight_" + QString(QTest::currentDataTag()).section(',', 0, 0).replace(' ', '_'));
    }

    // A detail screen whose holding went in a sync hands over a pos_id that
    // is no longer stored: no trade without a symbol is posted.
    void holdingNoLongerStored()
    {
        Sell s(kStock); // never stored
        QVERIFY(s.form->position().symbol().isEmpty());
        s.rig.fill(s.table(), s.form->amountTextFiled(), "100");
        s.rig.fill(s.table(), s.form->buyPriceTextFiled(), "10");
        s.save();
        QCOMPARE(TradeFormRig::hudText(s.bar()), TYStockSellViewController::kNoHoldingText);
        QVERIFY(s.form->saveButton()->isEnabled());
        s.rig.st.advance(1.5);
        QCOMPARE(TradeFormRig::hudCount(s.bar()), 0);
        QVERIFY(s.rig.server.waitForMarker());
        QCOMPARE(s.rig.server.requestCount(), 0);
        QCOMPARE(s.rig.nav->topViewController(), s.form);
    }

    void datePanel()
    {
        store(kStock);
        Sell s(kStock);
        TYDatePickerPanel* panel = s.form->datePickerPanel();
        QVERIFY(panel);
        DatePicker* picker = s.form->datePicker();
        QCOMPARE(panel->tag(), 9999);
        QCOMPARE(s.form->view()->viewWithTag(9999), panel);
        QCOMPARE(picker->datePickerMode(), DatePicker::ModeDateAndTime);
        const double h = picker->frame().height();
        QCOMPARE(panel->frame(), QRectF(0, 416, 320, h + 50));
        // Three equal gaps around the two buttons.
        const QRectF cancel = panel->cancelButton()->frame();
        const QRectF done = panel->doneButton()->frame();
        QCOMPARE(cancel.size(), QSizeF(106, 30));
        QCOMPARE(done.size(), QSizeF(106, 30));
        QCOMPARE(cancel.top(), std::floor(h + 10));
        QCOMPARE(cancel.left(), done.left() - cancel.right());
        QCOMPARE(cancel.left(), 320 - done.right());
        QCOMPARE(panel->cancelButton()->currentTitle(), QString("取消"));
        QCOMPARE(panel->doneButton()->currentTitle(), QString("确定"));
        for (Button* b : {panel->cancelButton(), panel->doneButton()}) {
            QVERIFY(!b->backgroundImageForState(Control::Normal).isNull());
            QVERIFY(!b->backgroundImageForState(Control::Highlighted).isNull());
        }
        QCOMPARE(s.form->dateLabel()->text(), QString("2014-03-03 10:15:42"));
        auto* dateRow = qobject_cast<TYCashFlowCell*>(s.table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        QCOMPARE(dateRow->accessoryView(), s.form->dateTextContainerView());
        auto* arrow = s.form->dateTextContainerView()->findChild<ImageView*>();
        QCOMPARE(arrow->frame(), QRectF(157, 0, 8, 30));
        QVERIFY(!arrow->image().isNull());

        // Opening takes the keyboard away and slides the panel to the row's bottom in 0.5 s.
        s.rig.fill(s.table(), s.form->amountTextFiled(), "1");
        QVERIFY(s.rig.tapRow(s.table(), 0));
        QVERIFY(!s.form->amountTextFiled()->isFirstResponder());
        s.rig.st.advance(0.5);
        QCOMPARE(panel->frame().top(), 44.0);
        s.rig.st.shot("sell_form_picker");

        // "取消" keeps the label; the wheel stays where it was turned.
        picker->turnComponent(1, 2);
        const QDateTime turned = picker->date();
        QCOMPARE(turned, QDateTime(QDate(2014, 3, 3), QTime(12, 15)));
        s.rig.st.tap(panel->cancelButton());
        s.rig.st.advance(0.5);
        QCOMPARE(panel->frame().top(), 416.0);
        QCOMPARE(s.form->dateLabel()->text(), QString("2014-03-03 10:15:42"));
        QVERIFY(s.rig.tapRow(s.table(), 0));
        s.rig.st.advance(0.5);
        QCOMPARE(picker->date(), turned);
        s.rig.st.tap(panel->doneButton());
        s.rig.st.advance(0.5);
        QCOMPARE(panel->frame().top(), 416.0);
        QCOMPARE(s.form->dateLabel()->text(), QString("2014-03-03 12:15:00"));
    }

    void panelSlidesOverHalfASecond()
    {
        store(kStock);
        Sell s(kStock);
        TYDatePickerPanel* panel = s.form->datePickerPanel();
        const QPoint row = s.table()->convertToWindow(QPointF(30, 22)).toPoint();
        QTest::mousePress(s.rig.st.window(), Qt::LeftButton, Qt::NoModifier, row);
        QTest::mouseRelease(s.rig.st.window(), Qt::LeftButton, Qt::NoModifier, row);
        s.rig.st.settle();
        // The frame is the end state at once; what is drawn moves there.
        QCOMPARE(panel->frame().top(), 44.0);
        s.rig.st.advance(0.25);
        QVERIFY2(panel->geometry().top() > 44 && panel->geometry().top() < 416, qPrintable(QString::number(panel->geometry().top())));
        s.rig.st.advance(0.2);
        QVERIFY(panel->geometry().top() > 44);
        s.rig.st.advance(0.1);
        QCOMPARE(panel->geometry().top(), 44);
    }

    void keyboardMakesRoom()
    {
        store(kStock);
        Sell s(kStock);
        QCOMPARE(s.table()->frame(), QRectF(0, 0, 320, 416));
        s.rig.fill(s.table(), s.form->amountTextFiled(), "300");
        QVERIFY(FirstResponder::isKeyboardVisible());
        QCOMPARE(s.table()->frame(), QRectF(0, 0, 320, 416 - FirstResponder::kKeyboardHeight));
        // Moving to another field keeps the keyboard and the table as they are.
        s.rig.fill(s.table(), s.form->buyPriceTextFiled(), "10.5");
        QCOMPARE(s.table()->frame().height(), 416 - FirstResponder::kKeyboardHeight);
        s.rig.st.shot("sell_form_keyboard");
        s.form->resignFocus();
        s.rig.st.settle();
        QVERIFY(!FirstResponder::isKeyboardVisible());
        QCOMPARE(s.table()->frame(), QRectF(0, 0, 320, 416));
    }

    void looksAsDrawn()
    {
        store(kStock);
        Sell s(kStock);
        Button* save = s.form->saveButton();
        QCOMPARE(save->frame().size(), Images::named("icon_save_nav.png").size());
        QVERIFY(!save->imageForState(Control::Normal).isNull());
        QVERIFY(!save->backgroundImageForState(Control::Highlighted).isNull());
        QVERIFY(s.form->navigationItem()->leftBarButtonItem());
        TextField* quantity = s.form->amountTextFiled();
        QCOMPARE(quantity->frame().size(), QSizeF(120, 29));
        QCOMPARE(quantity->keyboardType(), TextField::KeyboardNumberPad);
        QCOMPARE(quantity->placeholder(), QString("输入股数"));
        QCOMPARE(s.form->taxTextFiled()->keyboardType(), TextField::KeyboardDecimalPad);
        QCOMPARE(s.form->cutPointTextFiled()->placeholder(), QString("输入止损价格"));
        QVERIFY(!quantity->background().isNull());
        QCOMPARE(s.form->footerView()->frame().height(), 120.0);
        QCOMPARE(s.form->remarkTextView()->frame(), QRectF(10, 10, 300, 100));
        QCOMPARE(s.form->remarkTextView()->placeholder(), QString("备注（选填）"));
        // Every title and value fits its row.
        for (TableViewCell* c : s.table()->visibleCells()) {
            auto* cell = qobject_cast<TYCashFlowCell*>(c);
            for (Label* label : {cell->textLabel(), cell->dateLabel()}) {
                if (!label->isShownOnScreen() || label->text().isEmpty())
                    continue;
                const QFontMetricsF fm(label->displayedFont());
                QVERIFY2(fm.horizontalAdvance(label->text()) <= label->bounds().width() + 0.5, qPrintable(label->text()));
            }
            if (cell->accessoryView())
                QVERIFY(cell->accessoryView()->frame().left() > cell->textLabel()->convertRectToView(cell->textLabel()->bounds(), cell).right());
        }
        QCOMPARE(s.form->navigationItem()->titleView()->frame().size(), QSizeF(100, 44));
    }

    void sideMenuPanWhileShown()
    {
        store(kStock);
        TradeFormRig rig;
        auto* pan = new PanGestureRecognizer();
        rig.nav->view()->addGestureRecognizer(pan);
        auto* form = new TYStockSellViewController();
        form->setPosId(kStock.id);
        rig.push(form);
        QCOMPARE(pan->delegate(), form);
        QVERIFY(form->shouldReceiveTouch(pan, Touch()));
        QCOMPARE(Analytics::records().last().kind, QString("beginPage"));
        QCOMPARE(Analytics::records().last().name, QString("卖出持仓界面"));
        QVERIFY(rig.st.tap(form->navigationItem()->leftBarButtonItem()->customView()));
        rig.st.advance(0.5);
        QCOMPARE(rig.nav->topViewController(), rig.opener);
        QVERIFY(pan->delegate() == nullptr);
        const auto records = Analytics::records();
        QVERIFY(std::any_of(records.begin(), records.end(), [](const Analytics::Record& r) {
            return r.kind == "endPage" && r.name == "卖出持仓界面";
        }));
    }
};

TESSALY_TEST_MAIN(TestStockSellForm)
#include "tst_stocksellform.moc"
