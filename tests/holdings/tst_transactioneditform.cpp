/*
 * Drives the form that edits a stored trade, from opening it to the posted request and the sync
 * that follows. A test builds a trade, opens the form on it through a rig with a navigation
 * controller and a scripted server, changes fields, presses save, and then looks at the message on
 * screen, the requests received, the opener's record and sometimes the database. The form and the
 * test share one record, which is how writes made before the server answers become visible.
 * Replies have to be scripted before save is pressed.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "DatePicker.h"
#include "FirstResponder.h"
#include "Label.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PlaceholderTextView.h"
#include "ProgressHUD.h"
#include "SegmentedControl.h"
#include "ScreenChecks.h"
#include "ServerTradeBook.h"
#include "SqliteFile.h"
#include "TYCashFlowCell.h"
#include "TYDatePickerPanel.h"
#include "TYSyncOwed.h"
#include "TYSyncService.h"
#include "TYTransactionEditViewController.h"
#include "TableView.h"
#include "TestDatabase.h"
#include "TradeFormRig.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// Marks a reply to be kept back until the server is told to release it, so a test can look at the
// form while its request is still open.
FakeReply held(FakeReply reply)
{
    reply.hold = true;
    return reply;
}

// The figures are relied on further down: 400 shares at 10.25 are worth 4100, and 6.00, 0.50 and
// 4.10 make 10.60 of charges. Changing one means changing the holdings the tests store and the
// texts they expect. The fund differs in symbol, name and price.
TYTransactionEntity trade(const QString& securityType, const QString& type)
{
    TYTransactionEntity t;
    t.setTrans_id(501);
    t.setPortfolio_id(1);
    t.setSymbol(securityType == "FUND" ? "of160106" : "sz000002");
    t.setName(securityType == "FUND" ? "南方高增" : "万科Ａ");
    t.setAmount(400);
    t.setPrice(securityType == "FUND" ? 1.023 : 10.25);
    t.setType(type);
    t.setSecurity_type(securityType);
    t.setTr_time("2013-05-20 09:30:00");
    t.setTax(4.1);
    t.setChangefee(0.5);
    t.setCommission(6);
    t.setEarnpoint(12.3);
    t.setCutpoint(9.22);
    t.setCreatedTime("1369013400000");
    t.setModifiedTime("1369013400000");
    t.setPosId(77);
    t.setRemarks("首笔");
    return t;
}

// One opened form with everything around it. The rig is declared first and so is destroyed last.
// The form pointer is a plain one and dangles once the form has been left and destroyed, so after
// a successful save tests go on with the rig and the record only, or hold the form in a QPointer.
struct Edit
{
    TradeFormRig rig;
    std::shared_ptr<TYTransactionEntity> record;
    TYTransactionEditViewController* form = nullptr;

    explicit Edit(const TYTransactionEntity& t)
        : record(std::make_shared<TYTransactionEntity>(t))
    {
        // The form gets its trade before it is pushed, and it holds the same shared record as the
        // test, not a copy of its own.
        form = new TYTransactionEditViewController();
        form->setTransaction(record);
        rig.push(form);
    }
    TableView* table() const { return form->tableView(); }
    // The order is quantity, price, commission, transfer fee, tax, target, stop-loss. The expected
    // lists and the indexes into them depend on it.
    QStringList fields() const
    {
        return {form->amountTextFiled()->text(), form->buyPriceTextFiled()->text(), form->commissionTextFiled()->text(),
                form->changeFeeTextFiled()->text(), form->taxTextFiled()->text(), form->earnPointTextFiled()->text(),
                form->cutPointTextFiled()->text()};
    }
    void save() { rig.press(form->saveButton()); }
    // Shares and price as typed, and no charges.
    void typeWithoutCharges(const QString& quantity, const QString& price)
    {
        // Setting text directly does not propose defaults as typing does: the save test sets a
        // price of 9.5 this way and the stored commission of 6.00 is still posted. With no
        // charges, a trade's value is simply quantity times price.
        form->amountTextFiled()->setText(quantity);
        figure("price")->setText(price);
        for (const char* charge : {"commission", "changefee", "tax"})
            figure(charge)->setText("0");
    }
    // The field of a figure by the member it is posted as.
    TextField* figure(const QString& member) const
    {
        // An unknown member yields a null pointer, which the callers use unchecked, so the names
        // here have to match those in the data rows.
        const QHash<QString, TextField*> fields{{"amount", form->amountTextFiled()},
                                                {"price", form->buyPriceTextFiled()},
                                                {"commission", form->commissionTextFiled()},
                                                {"changefee", form->changeFeeTextFiled()},
                                                {"tax", form->taxTextFiled()},
                                                {"earnpoint", form->earnPointTextFiled()},
                                                {"cutpoint", form->cutPointTextFiled()}};
        return fields.value(member);
    }
};
} // namespace

class TestTransactionEditForm : public QObject
{
    Q_OBJECT
private slots:
    // The clock is pinned to a time with 42 seconds, which lets the picker test show that seconds
    // are dropped. Analytics records are cleared because the save test counts its event and
    // expects exactly one.
    void init()
    {
        TestDatabase::installFresh();
        Clock::setNow(QDateTime(QDate(2014, 3, 3), QTime(10, 15, 42)));
        Analytics::clearRecords();
    }
    void cleanup() { Clock::resetNow(); }

    void opensWithTheStoredTrade_data()
    {
        QTest::addColumn<QString>("securityType");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QString>("price");
        // The row count depends on the kind of trade, but the seven fields do not: the test
        // expects every figure in its field even when the table has only 5 or 7 rows.
        QTest::newRow("stock buy") << "STOCK" << "BUY" << 9 << 0 << "10.25";
        QTest::newRow("stock sell") << "STOCK" << "SELL" << 7 << 1 << "10.25";
        // Four decimals, or the stored price would be rounded by any edit.
        QTest::newRow("fund") << "FUND" << "BUY" << 5 << 0 << "1.0230";
    }
    void opensWithTheStoredTrade()
    {
        QFETCH(QString, securityType);
        QFETCH(QString, type);
        QFETCH(int, rows);
        QFETCH(int, segment);
        QFETCH(QString, price);
        Edit e(trade(securityType, type));
        QCOMPARE(e.table()->numberOfRowsInSection(0), rows);
        QCOMPARE(e.fields(), (QStringList{"400", price, "6.00", "0.50", "4.10", "12.30", "9.22"}));
        QCOMPARE(e.form->dateLabel()->text(), QString("2013-05-20 09:30:00"));
        QCOMPARE(e.form->remarkTextView()->text(), QString("首笔"));
        // The title leaves out the two-letter market prefix: "sz000002" shows as "000002".
        QCOMPARE(e.form->navigationItem()->titleView()->findChild<Label*>("titleSymbol")->text(), e.record->symbol().mid(2));
        auto* typeRow = qobject_cast<TYCashFlowCell*>(e.table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(1, 0)));
        QCOMPARE(typeRow->textLabel()->text(), QString("交易类型"));
        QCOMPARE(typeRow->accessoryView(), e.form->typeSegment());
        // The kind is shown and stays what it is.
        SegmentedControl* c = e.form->typeSegment();
        QCOMPARE(c->selectedSegmentIndex(), segment);
        // With two segments, 1 - segment is the other one. The tap must change neither the
        // selection nor the number of rows.
        e.rig.st.tap(c->convertToWindow(c->rectForSegment(1 - segment).center()));
        QCOMPARE(c->selectedSegmentIndex(), segment);
        QCOMPARE(e.table()->numberOfRowsInSection(0), rows);
        if (securityType == "FUND")
            e.rig.st.shot("edit_form_fund");
    }

    // The stored figures by the figure rule: a tiny loss rounded away is 0.00,
    // never "-0.00"; one the rule cannot show leaves its field to its
    // placeholder, never 309 digits or a dash to edit.
    void storedFiguresByTheRule_data()
    {
        QTest::addColumn<QString>("securityType");
        QTest::addColumn<QString>("member");
        QTest::addColumn<double>("value");
        QTest::addColumn<QStringList>("fields"); // quantity, price, commission, transfer fee, tax, target, stop
        const QStringList stored{"400", "10.25", "6.00", "0.50", "4.10", "12.30", "9.22"};
        // Copies the stored texts and replaces one. The list holds the stock's price, which is
        // enough for the fund rows too, since they replace index 1, the only figure in which the
        // fund differs.
        auto with = [&](int i, const QString& text) {
            QStringList f = stored;
            f[i] = text;
            return f;
        };
        QTest::newRow("transfer fee -0.001") << "STOCK" << "changefee" << -0.001 << with(3, "0.00");
        QTest::newRow("commission -0.004") << "STOCK" << "commission" << -0.004 << with(2, "0.00");
        QTest::newRow("tax -1e308") << "STOCK" << "tax" << -1e308 << with(4, "");
        QTest::newRow("stop -0.001") << "STOCK" << "cutpoint" << -0.001 << with(6, "0.00");
        QTest::newRow("target 1e308") << "STOCK" << "earnpoint" << 1e308 << with(5, "");
        QTest::newRow("price 1e308") << "STOCK" << "price" << 1e308 << with(1, "");
        // Below 1e12 as stored, but two decimals would round it to 1000000000000.00, thirteen
        // digits, so the field stays empty. The next row has twelve digits before the point and is
        // shown in full.
        QTest::newRow("price rounding past twelve digits") << "STOCK" << "price" << 999999999999.996 << with(1, "");
        QTest::newRow("price of twelve digits") << "STOCK" << "price" << 123456789012.34 << with(1, "123456789012.34");
        QTest::newRow("fund price 1e308") << "FUND" << "price" << 1e308 << with(1, "");
        QTest::newRow("fund price -0.00001") << "FUND" << "price" << -0.00001 << with(1, "0.0000");
        QTest::newRow("count 1e13") << "STOCK" << "amount" << 1e13 << with(0, "");
        // A negative count is not shown at all, unlike the tiny negative charges, which round to
        // 0.00.
        QTest::newRow("count -100") << "STOCK" << "amount" << -100.0 << with(0, "");
    }
    void storedFiguresByTheRule()
    {
        QFETCH(QString, securityType);
        QFETCH(QString, member);
        QFETCH(double, value);
        QFETCH(QStringList, fields);
        TYTransactionEntity t = trade(securityType, "BUY");
        const QMetaObject& meta = TYTransactionEntity::staticMetaObject;
        // Sets the figure by property name, converting the double to the property's type. A
        // misspelt member gives an invalid property, the write returns false and the row stops
        // here instead of testing an unchanged trade.
        QVERIFY(meta.property(meta.indexOfProperty(member.toLatin1().constData())).writeOnGadget(&t, value));
        Edit e(t);
        QCOMPARE(e.fields(), fields);
        e.rig.st.shot(QStringLiteral("edit_form_stored_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        // A price the form cannot show is never posted back as it stood.
        if (member == "price" && fields[1].isEmpty()) {
            e.save();
            QCOMPARE(TradeFormRig::hudText(e.form->view()), QString("交易价格输入有误"));
            // The marker is awaited before counting, because a count read straight after the tap
            // could be zero just because nothing had arrived yet. The marker itself is not part of
            // the count.
            QVERIFY(e.rig.server.waitForMarker());
            QCOMPARE(e.rig.server.requestCount(), 0);
        }
    }

    // The stored values read on their near-black boxes, and the input being
    // typed into stays clear of the keyboard.
    void valuesReadInSight_data()
    {
        QTest::addColumn<bool>("lastRow");
        QTest::newRow("price") << false;
        QTest::newRow("stop-loss, the last row") << true;
    }
    void valuesReadInSight()
    {
        QFETCH(bool, lastRow);
        Edit e(trade("STOCK", "BUY"));
        TextField* field = e.form->buyPriceTextFiled();
        if (lastRow) {
            // The stop-loss row is at the bottom, so the table is first scrolled to its end
            // without animation and left to settle; the tap position computed below depends on
            // where the field then is.
            e.table()->setContentOffset(e.table()->maximumContentOffset(), false);
            e.rig.st.settle();
            field = e.form->cutPointTextFiled();
        }
        e.rig.st.tap(field->convertToWindow(QPointF(field->bounds().center().x(), 4)));
        e.rig.st.advance(1.0);
        QVERIFY(field->isFirstResponder());
        QVERIFY(FirstResponder::isKeyboardVisible());
        QString why;
        QVERIFY2(ScreenChecks::showsWhole(field, e.table(), &why), qPrintable(why));
        // One image serves for all contrast readings, so both fields are judged on the same frame
        // with the keyboard up. The quantity field is measured only when the table has not been
        // scrolled.
        const QImage shot = e.rig.st.grab();
        e.rig.st.shot(lastRow ? "edit_form_keyboard_last_row" : "edit_form_keyboard_price");
        QList<TextField*> shown{field};
        if (!lastRow)
            shown << e.form->amountTextFiled();
        for (TextField* typed : shown) {
            const double contrast = ScreenChecks::typedTextContrast(shot, typed);
            QVERIFY2(contrast >= 4.5, qPrintable(QString("%1 reads at %2:1").arg(typed->text()).arg(contrast)));
        }
    }

    // The text "(null)" counts as no remark. The form clears it in the shared record already on
    // opening, before any save, and an empty string is what gets posted.
    void nullRemarkIsClearedInTheRecord()
    {
        TYTransactionEntity t = trade("STOCK", "BUY");
        t.setRemarks("(null)");
        Edit e(t);
        QCOMPARE(e.form->remarkTextView()->text(), QString());
        QCOMPARE(e.record->remarks(), QString(""));
        e.save();
        QTRY_COMPARE(e.rig.server.requestsFor("MobileUserUpdateTrans").size(), 1);
        QCOMPARE(TradeFormRig::p1(e.rig.server.requestsFor("MobileUserUpdateTrans").first()).value("remarks").toString(), QString(""));
    }

    void pickerStartsAtTheTradeTime()
    {
        Edit e(trade("STOCK", "BUY"));
        DatePicker* picker = e.form->datePicker();
        QVERIFY(picker);
        QCOMPARE(picker->date(), QDateTime(QDate(2013, 5, 20), QTime(9, 30)));
        QVERIFY(e.rig.tapRow(e.table(), 0));
        e.rig.st.advance(0.5);
        // Done with untouched wheels must write back the very time that was stored. The second
        // round turns a wheel first and then cancels, which must leave the label as it was.
        e.rig.st.tap(e.form->datePickerPanel()->doneButton());
        QCOMPARE(e.form->dateLabel()->text(), QString("2013-05-20 09:30:00"));
        QVERIFY(e.rig.tapRow(e.table(), 0));
        e.rig.st.advance(0.5);
        picker->turnComponent(0, 1);
        e.rig.st.tap(e.form->datePickerPanel()->cancelButton());
        QCOMPARE(e.form->dateLabel()->text(), QString("2013-05-20 09:30:00"));
    }

    // A time that cannot be parsed stays on the label as it is, while the picker falls back to the
    // pinned clock cut to the minute: 10:15:42 becomes 10:15.
    void unreadableTimeStartsThePickerNow()
    {
        TYTransactionEntity t = trade("STOCK", "BUY");
        t.setTr_time("(null)");
        Edit e(t);
        QCOMPARE(e.form->dateLabel()->text(), QString("(null)"));
        QCOMPARE(e.form->datePicker()->date(), QDateTime(QDate(2014, 3, 3), QTime(10, 15)));
    }

    void editingPriceProposesDefaults_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("fields");
        // 400 shares at 20 are worth 8000. With no rate set the commission becomes the 5.00
        // minimum in place of 6.00. A purchase gets 24.00 and 18.00 and keeps its tax; a sale gets
        // 8.00 of tax and keeps its target and stop-loss. The Shenzhen transfer fee stays at 0.50.
        QTest::newRow("buy: target and stop-loss") << "BUY" << QStringList{"400", "20", "5.00", "0.50", "4.10", "24.00", "18.00"};
        QTest::newRow("sell: stamp tax") << "SELL" << QStringList{"400", "20", "5.00", "0.50", "8.00", "12.30", "9.22"};
    }
    void editingPriceProposesDefaults()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, fields);
        Edit e(trade("STOCK", type));
        TextField* price = e.form->buyPriceTextFiled();
        // Filling with nothing only puts the cursor in the field. The clear button then removes
        // the old price; without that the typed digits would join "10.25".
        e.rig.fill(e.table(), price, "");
        e.rig.st.tap(price->convertToWindow(price->clearButtonRect().center()));
        QCOMPARE(price->text(), QString());
        e.rig.st.type("20");
        QCOMPARE(e.fields(), fields);
    }

    void checksBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero quantity") << "0" << "10.00" << "交易数量输入有误";
        QTest::newRow("no quantity") << "" << "10.00" << "交易数量输入有误";
        QTest::newRow("zero price") << "400" << "0.00" << "交易价格输入有误";
        QTest::newRow("letters for a price") << "400" << "abc" << "交易价格输入有误";
    }
    void checksBeforeAnyRequest()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, message);
        Edit e(trade("STOCK", "BUY"));
        e.form->amountTextFiled()->setText(quantity);
        e.form->buyPriceTextFiled()->setText(price);
        // Gives the commission field the focus, so the test can tell that a refused save does not
        // take the keyboard away.
        e.rig.fill(e.table(), e.form->commissionTextFiled(), "");
        e.save();
        QCOMPARE(TradeFormRig::hudText(e.form->view()), message);
        QCOMPARE(TradeFormRig::hudCount(e.rig.nav->navigationBar()), 0);
        // The keyboard stays where it was.
        QVERIFY(e.form->commissionTextFiled()->isFirstResponder());
        // The refusal goes away by itself, and the record still has its old quantity and price
        // because the checks run before anything is written to it.
        e.rig.st.advance(1.2);
        QCOMPARE(TradeFormRig::hudCount(e.form->view()), 0);
        QCOMPARE(e.record->amount(), 400);
        QCOMPARE(e.record->price(), 10.25);
        QVERIFY(e.rig.server.waitForMarker());
        QCOMPARE(e.rig.server.requestCount(), 0);
    }

    // An edit whose figure the sync would skip is never posted, nor written
    // into the opener's record: the server would keep a trade the book never
    // shows again.
    void figuresBeyondTheBoundAreNotPosted_data()
    {
        // Pairs the name each figure is posted under with its label on the form. The names are the
        // same as the keys of figure().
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
        QFETCH(QString, corrected);
        Edit e(trade("STOCK", "BUY"));
        // The held answer keeps the form open with its spinner, so an accepted row can be examined
        // before the form would be left.
        e.rig.server.scriptOp("MobileUserUpdateTrans", held(FakeReply::success()));
        const TYTransactionEntity before = *e.record;
        // Starts from acceptable figures and puts one out of line. When that one is the quantity,
        // this loop overwrites the text set just before it, so a refused quantity row needs the
        // same text in both columns.
        QHash<QString, QString> figures = TradeFormRig::figuresWithinBound();
        figures[member] = typed;
        e.form->amountTextFiled()->setText(quantity);
        for (auto it = figures.cbegin(); it != figures.cend(); ++it)
            e.figure(it.key())->setText(it.value());
        e.save();
        // An empty message marks a row that must be accepted. There the corrected column is the
        // number the typed text has to be posted as.
        if (message.isEmpty()) {
            const QJsonObject t = TradeFormRig::onlyPost(e.rig.server, "MobileUserUpdateTrans");
            QVERIFY2(!t.isEmpty(), qPrintable(TradeFormRig::hudText(e.form->view())));
            QCOMPARE(t.value(member).toDouble(), corrected.toDouble());
            QCOMPARE(t.value("amount").toInt(), quantity.toInt());
            // The spinner, no refusal.
            QCOMPARE(TradeFormRig::hudCount(e.form->view()), 1);
            QCOMPARE(ProgressHUD::HUDForView(e.form->view())->mode(), int(ProgressHUD::Indeterminate));
            // The record already has the new quantity although the server has not answered.
            QCOMPARE(e.record->amount(), quantity.toInt());
            return;
        }
        QCOMPARE(TradeFormRig::hudText(e.form->view()), message);
        QVERIFY(e.form->saveButton()->isEnabled());
        if (QByteArray(QTest::currentDataTag()) == "charges carry the value past the bound") {
            e.rig.st.advance(0.3);
            e.rig.st.shot("edit_form_value_beyond_the_bound");
        }
        QCOMPARE(e.form->amountTextFiled()->text(), quantity);
        for (auto it = figures.cbegin(); it != figures.cend(); ++it)
            QCOMPARE(e.figure(it.key())->text(), it.value());
        // Comparing the JSON of the record with that of the copy taken before the save covers all
        // the converted fields at once, so a partly written edit would show.
        QCOMPARE(TYSyncService::convertEntity2JSON(*e.record), TYSyncService::convertEntity2JSON(before));
        QVERIFY(e.rig.server.waitForMarker());
        QCOMPARE(e.rig.server.requestCount(), 0);
        e.rig.st.advance(1.5);
        QCOMPARE(TradeFormRig::hudCount(e.form->view()), 0);

        // Only the refused figure is changed, on the same form. That the save now goes through
        // shows that the refusal left the form usable and that this figure alone was the cause.
        e.figure(member)->setText(corrected);
        e.save();
        QTRY_COMPARE(e.rig.server.requestsFor("MobileUserUpdateTrans").size(), 1);
        const QJsonObject t = TradeFormRig::p1(e.rig.server.requestsFor("MobileUserUpdateTrans").first());
        const QString posted = member == "amount" ? corrected : quantity;
        QCOMPARE(t.value(member).toDouble(), corrected.toDouble());
        QCOMPARE(t.value("amount").toInt(), posted.toInt());
        QCOMPARE(e.record->amount(), posted.toInt());
    }

    // An edit takes the trade's place in its holding: one that takes the
    // holding past the bound is never posted, nor written into the
    // opener's record, since the sync would skip the holding for good.
    void editTakingTheHoldingPastTheBound_data() { TradeFormRig::holdingBeyondBoundRows(); }
    void editTakingTheHoldingPastTheBound()
    {
        QFETCH(qint64, shares);
        QFETCH(double, paid);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QString, named);
        const TYTransactionEntity edited = trade("STOCK", "BUY");
        // The holding with the trade that is edited: 400 shares at 10.25
        // and 10.60 of charges.
        QVERIFY(TradeFormRig::storeHolding(edited.posId(), edited.symbol(), edited.name(), shares + 400,
                                           double(shares) * paid + 4100 + 10.6));
        Edit e(edited);
        e.rig.server.scriptOp("MobileUserUpdateTrans", held(FakeReply::success()));
        const TYTransactionEntity before = *e.record;
        e.typeWithoutCharges(quantity, price);
        e.save();
        if (message.isEmpty()) {
            const QJsonObject t = TradeFormRig::onlyPost(e.rig.server, "MobileUserUpdateTrans");
            QCOMPARE(t.value("amount").toInt(), quantity.toInt());
            QCOMPARE(t.value("price").toDouble(), price.toDouble());
            return;
        }
        QCOMPARE(TradeFormRig::hudText(e.form->view()), message);
        QVERIFY(e.form->saveButton()->isEnabled());
        QCOMPARE(e.form->amountTextFiled()->text(), quantity);
        QCOMPARE(e.figure("price")->text(), price);
        QCOMPARE(TYSyncService::convertEntity2JSON(*e.record), TYSyncService::convertEntity2JSON(before));
        QVERIFY(e.rig.server.waitForMarker());
        // Besides posting nothing, a refused edit must not touch the stored holding. The amount is
        // read as a 64-bit number, as the row's share count is one.
        QCOMPARE(e.rig.server.requestCount(), 0);
        // The holding stays as the book holds it, for the home to show.
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(),
                                    QStringLiteral("select amount from t_position where pos_id = %1").arg(edited.posId()))
                     .toLongLong(),
                 shares + 400);
        Q_UNUSED(named);
    }

    // An edited sale books its profit in place of the stored one's: one
    // that takes the holding's profit past the bound is never posted.
    void editedSaleTakingTheProfitPastTheBound_data() { TradeFormRig::saleProfitBeyondBoundRows(); }
    void editedSaleTakingTheProfitPastTheBound()
    {
        QFETCH(qint64, shares);
        QFETCH(double, paid);
        QFETCH(double, profit);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, message);
        const TYTransactionEntity edited = trade("STOCK", "SELL");
        // The holding as the book holds it, with what the stored sale of
        // 400 at 10.25 (10.60 of charges) realised.
        const double storedSale = 400 * 10.25 - 10.6 - 400 * paid;
        QVERIFY(TradeFormRig::storeHolding(edited.posId(), edited.symbol(), edited.name(), shares,
                                           double(shares) * paid, profit + storedSale));
        Edit e(edited);
        e.rig.server.scriptOp("MobileUserUpdateTrans", held(FakeReply::success()));
        const TYTransactionEntity before = *e.record;
        e.typeWithoutCharges(quantity, price);
        e.save();
        if (message.isEmpty()) {
            const QJsonObject t = TradeFormRig::onlyPost(e.rig.server, "MobileUserUpdateTrans");
            QCOMPARE(t.value("type").toString(), QString("SELL"));
            QCOMPARE(t.value("amount").toInt(), quantity.toInt());
            QCOMPARE(t.value("price").toDouble(), price.toDouble());
            return;
        }
        QCOMPARE(TradeFormRig::hudText(e.form->view()), message);
        QVERIFY(e.form->saveButton()->isEnabled());
        QCOMPARE(e.form->amountTextFiled()->text(), quantity);
        QCOMPARE(e.figure("price")->text(), price);
        QCOMPARE(TYSyncService::convertEntity2JSON(*e.record), TYSyncService::convertEntity2JSON(before));
        QVERIFY(e.rig.server.waitForMarker());
        QCOMPARE(e.rig.server.requestCount(), 0);
    }

    void savePostsTheWholeRecordThenSynchronises()
    {
        Edit e(trade("STOCK", "BUY"));
        e.rig.server.scriptOp("MobileUserUpdateTrans", FakeReply::success());
        // The server's version of the edited trade, returned by the sync. The database check at
        // the end reads its 800 shares, so it passes only if the sync result has been stored.
        const QJsonObject row{{"trans_id", 501}, {"portfolio_id", 1}, {"symbol", "sz000002"}, {"name", "万科Ａ"},
                              {"amount", 800}, {"price", 9.5}, {"type", "BUY"}, {"security_type", "STOCK"},
                              {"tr_time", "2013-05-21 10:00:00"}, {"posId", 77}, {"isDeleted", 0},
                              {"createdTime", "1369013400000"}, {"modifiedTime", "1393812000000"}};
        e.rig.server.scriptOp("DataSync", TradeFormRig::successWith(QJsonObject{{"transaction", QJsonArray{row}}}));
        e.form->amountTextFiled()->setText("800");
        e.form->buyPriceTextFiled()->setText("9.5");
        e.form->taxTextFiled()->setText("");
        // 120 characters, of which the form keeps the first 99, both in the record and in the
        // request.
        const QString remark = QString(120, QChar(u'注'));
        e.form->remarkTextView()->setText(remark);
        e.form->dateLabel()->setText("2013-05-21 10:00:00");
        e.save();
        // Save is disabled while the request is open, so a second press cannot post the edit
        // twice.
        QVERIFY(!e.form->saveButton()->isEnabled());
        // Written into the opener's record before the answer.
        QCOMPARE(e.record->amount(), 800);
        QCOMPARE(e.record->remarks(), remark.left(99));
        // Returning to the opener marks the end of the whole chain. From here on the test avoids
        // the form, which may already be destroyed.
        QTRY_COMPARE(e.rig.nav->topViewController(), e.rig.opener);

        const QJsonObject t = TradeFormRig::p1(e.rig.server.requestsFor("MobileUserUpdateTrans").first());
        QCOMPARE(e.rig.server.requestsFor("MobileUserUpdateTrans").first().p2, TradeFormRig::kToken);
        QCOMPARE(t.value("trans_id").toInt(), 501);
        QCOMPARE(t.value("posId").toInt(), 77);
        QCOMPARE(t.value("symbol").toString(), QString("sz000002"));
        QCOMPARE(t.value("type").toString(), QString("BUY"));
        QCOMPARE(t.value("createdTime").toString(), QString("1369013400000"));
        QCOMPARE(t.value("amount").toInt(), 800);
        QCOMPARE(t.value("price").toDouble(), 9.5);
        QCOMPARE(t.value("tax").toDouble(), 0.0);
        QCOMPARE(t.value("commission").toDouble(), 6.0);
        QCOMPARE(t.value("cutpoint").toDouble(), 9.22);
        QCOMPARE(t.value("tr_time").toString(), QString("2013-05-21 10:00:00"));
        QCOMPARE(t.value("remarks").toString(), remark.left(99));
        QCOMPARE(e.rig.server.requestsFor("DataSync").size(), 1);
        QCOMPARE(SqliteFile::scalar(TestDatabase::path(), "select amount from t_transaction where tr_id = 501").toInt(), 800);
        // Kept in a local so that begin and end come from the same container.
        const auto records = Analytics::records();
        QCOMPARE(std::count_if(records.begin(), records.end(),
                               [](const Analytics::Record& r) { return r.kind == "event" && r.name == "userUpdateTransaction"; }),
                 1);
    }

    void failuresLeaveTheEditInTheRecord_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("message");
        QTest::newRow("offline") << true << "网络连接已断开";
        QTest::newRow("refused") << false << "TRADE_NOT_FOUND";
    }
    // Unlike a failed check, a failed request leaves the new quantity in the record, and the form
    // stays open with save enabled for another try. Offline nothing is sent at all; a refusal
    // shows the server's own text. The untouched fund price goes out as 1.023, which two decimals
    // would have cut to 1.02.
    void failuresLeaveTheEditInTheRecord()
    {
        QFETCH(bool, offline);
        QFETCH(QString, message);
        Edit e(trade("FUND", "BUY"));
        e.rig.server.scriptOp("MobileUserUpdateTrans", FakeReply::failure("TRADE_NOT_FOUND"));
        TestEnv::setOnline(!offline);
        e.form->amountTextFiled()->setText("250");
        e.save();
        QTRY_COMPARE(TradeFormRig::hudText(e.form->view()), message);
        QTRY_VERIFY(e.form->saveButton()->isEnabled());
        QCOMPARE(e.rig.nav->topViewController(), e.form);
        QCOMPARE(e.record->amount(), 250);
        QCOMPARE(e.record->price(), 1.023);
        QCOMPARE(e.rig.server.requestsFor("MobileUserUpdateTrans").size(), offline ? 0 : 1);
        if (!offline)
            QCOMPARE(TradeFormRig::p1(e.rig.server.requestsFor("MobileUserUpdateTrans").first()).value("price").toDouble(), 1.023);
        QVERIFY(e.rig.server.requestsFor("DataSync").isEmpty());
        // The offline message is given more time to disappear than the refusal.
        e.rig.st.advance(offline ? 2.2 : 1.2);
        QCOMPARE(TradeFormRig::hudCount(e.form->view()), 0);
    }

    // A change the server accepted is owed to the book: the edit's save
    // syncs first. Answered, the edit is posted; lost, the user hears that
    // the book lacks the change and nothing is posted; left with 返回 before
    // the reply, they hear over the screen on show that the edit, named as
    // the book holds the trade, was not saved.
    void anOwedChangeIsSyncedBeforeTheEdit_data()
    {
        QTest::addColumn<QString>("sync");
        QTest::newRow("answered") << "answered";
        QTest::newRow("lost") << "lost";
        QTest::newRow("left before its reply") << "left";
    }
    void anOwedChangeIsSyncedBeforeTheEdit()
    {
        QFETCH(QString, sync);
        Edit e(trade("STOCK", "BUY"));
        ServerTradeBook book(e.rig.server, {77, "sz000002", "万科Ａ", "STOCK", 400});
        using Sync = ServerTradeBook::Sync;
        // The first answer is for the sync that settles the owed change, the second for the one
        // that follows a posted edit. That is why the answered case counts two DataSync requests.
        book.scriptSyncs({sync == "lost" ? Sync::Lost : sync == "left" ? Sync::Held : Sync::Answered, Sync::Answered});
        TYSyncOwed::owe();
        // In the case where the user leaves, the form is destroyed during the test. The QPointer
        // turns null then, which the test waits for; the plain pointer in Edit would dangle.
        QPointer<TYTransactionEditViewController> form = e.form;
        form->amountTextFiled()->setText("300");
        e.save();
        const auto owed = [] { return SqliteFile::scalar(TestDatabase::path(), "select count(*) from t_sync_owed").toInt(); };
        if (sync == "answered") {
            QTRY_COMPARE(e.rig.nav->topViewController(), e.rig.opener);
            QCOMPARE(TradeFormRig::onlyPost(e.rig.server, "MobileUserUpdateTrans").value("amount").toInt(), 300);
            QCOMPARE(e.rig.server.requestsFor("DataSync").size(), 2);
            QCOMPARE(owed(), 0);
            return;
        }
        if (sync == "lost") {
            // The form stays open with the typed 300, and the debt remains recorded for a later
            // sync.
            QTRY_COMPARE(TradeFormRig::hudText(form->view()), TYTradeFormViewController::kOwedUnsyncedText);
            QTRY_VERIFY(form->saveButton()->isEnabled());
            QCOMPARE(e.rig.nav->topViewController(), form);
            QCOMPARE(form->amountTextFiled()->text(), QString("300"));
            QCOMPARE(owed(), 1);
        } else {
            // Waiting for the held request makes sure the sync is really under way when the user
            // goes back. The reply is released only after the form is gone, so the message has to
            // appear on the navigation controller's view.
            QTRY_COMPARE(e.rig.server.heldCount(), 1);
            form->handleBackButtonTapped();
            e.rig.st.advance(0.5);
            QTRY_VERIFY(form.isNull());
            e.rig.server.releaseHeld();
            View* shown = e.rig.nav->view();
            QTRY_COMPARE(TradeFormRig::hudText(shown), TYTradeFormViewController::kLeftUnsavedEditText);
            // The message describes the trade with its stored 400 shares, not the 300 that were
            // typed. The late reply still settles the debt, so the owed count drops to zero.
            QCOMPARE(ProgressHUD::HUDForView(shown)->detailsLabelText(), QString("万科Ａ 买入 400股，价格10.25"));
            e.rig.st.advance(1.5);
            QCOMPARE(TradeFormRig::hudCount(shown), 0);
            QCOMPARE(owed(), 0);
        }
        QVERIFY(e.rig.server.waitForMarker());
        QVERIFY(e.rig.server.requestsFor("MobileUserUpdateTrans").isEmpty());
    }
};

TESSALY_TEST_MAIN(TestTransactionEditForm)
#include "tst_transactioneditform.moc"
