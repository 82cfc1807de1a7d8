/*
 * Drives the form that edits the cash balance, from the typed text to the stored text, the request
 * to the server and the figure shown on the home. A save first checks the text; a refused one
 * changes nothing, while an accepted one is stored as typed, retires the demo rows, records an
 * event and only then waits for the server. Success returns to the screen before, failure leaves
 * the form open with a message. init() resets the database, the stored balance, the clock and the
 * analytics records, which the tests share. Replies have to be scripted on the rig's server before
 * the save that should receive them.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "FirstResponder.h"
#include "ProgressHUD.h"
#include "ScreenChecks.h"
#include "SqliteFile.h"
#include "SummaryViewController.h"
#include "TYCashFlowCell.h"
#include "TYConfiguration.h"
#include "TYPositionCell.h"
#include "TYStockCashEditViewController.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "TestDatabase.h"
#include "TextField.h"
#include "TradeFormRig.h"
#include "UserDefaults.h"

#include <QScopeGuard>

namespace {
// The demo rows have the ids 1 to 4 in a fresh database, so this is 4 until a save retires them
// and 0 afterwards.
int liveDemoRows()
{
    return SqliteFile::scalar(TestDatabase::path(), "select count(*) from ty_invest where id <= 4 and status = 1").toInt();
}

// Searches from the end, so the newest of several events with the same name is found; null means
// there is none.
const Analytics::Record* lastEvent(const QList<Analytics::Record>& records, const QString& name)
{
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->kind == "event" && it->name == name)
            return &*it;
    return nullptr;
}

// The edit pushed over a plain screen, as the home pushes it.
struct CashEdit
{
    TradeFormRig rig;
    TYStockCashEditViewController* edit = nullptr;

    // The default argument is evaluated at each call, so a form built later in a test opens with
    // the balance stored by then, not the one from init().
    explicit CashEdit(const QString& stored = UserDefaults::string(TessalyWidget::kStockCashKey))
    {
        edit = new TYStockCashEditViewController();
        edit->setCurrentAmount(stored);
        rig.push(edit);
    }
    TYCashFlowCell* row(int r) const
    {
        // No scrolling is needed, as the table has just two rows. The cast gives null for a
        // missing cell or one of another class.
        return qobject_cast<TYCashFlowCell*>(edit->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(r, 0)));
    }
    void save(const QString& text)
    {
        // Sets the text past the keyboard, so letters, spaces and hundreds of digits reach the
        // form as they would by pasting.
        edit->amountTextFiled()->setText(text);
        rig.press(edit->saveButton());
    }
};
} // namespace

class TestStockCashEdit : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestDatabase::installFresh();
        // The balance the tests start from. A refused save is recognised by this very text being
        // still there.
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("8523"));
        Clock::setNow(QDateTime(QDate(2014, 6, 10), QTime(9, 15)));
        Analytics::clearRecords();
    }
    void cleanup() { Clock::resetNow(); }

    void layout()
    {
        CashEdit c;
        QCOMPARE(c.edit->title(), QString("现金余额"));
        QCOMPARE(c.edit->cellTitleArray(), (QStringList{"名称", "数量"}));
        QCOMPARE(c.edit->tableView()->numberOfRowsInSection(0), 2);
        QCOMPARE(c.row(0)->textLabel()->text(), QString("名称"));
        QCOMPARE(c.row(0)->dateLabel()->text(), QString("现金"));
        QVERIFY(!c.row(0)->accessoryView());
        QCOMPARE(c.row(1)->textLabel()->text(), QString("数量"));
        QCOMPARE(c.row(1)->accessoryView(), c.edit->amountTextFiled());
        TextField* field = c.edit->amountTextFiled();
        QCOMPARE(field->frame().size(), QSizeF(140, 29));
        QCOMPARE(field->keyboardType(), TextField::KeyboardDecimalPad);
        // Only the horizontal part of the alignment is compared, because the flags may carry a
        // vertical one too.
        QCOMPARE(field->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QVERIFY(!field->background().isNull());
        Button* save = c.edit->saveButton();
        QVERIFY(save);
        QCOMPARE(save->frame().size(), Images::named("icon_save_nav.png").size());
        QVERIFY(!save->imageForState(Control::Normal).isNull());
        QVERIFY(c.edit->navigationItem()->leftBarButtonItem());
        // The value column starts where the forms put it.
        QCOMPARE(c.row(0)->dateLabel()->frame().x(), 2 * 93 + 33.0);
        // From here on the test works with the keyboard up, and the half second lets it arrive
        // before the picture and the measurements.
        QVERIFY(c.rig.st.tap(field));
        QVERIFY(field->isFirstResponder());
        c.rig.st.advance(0.5);
        c.rig.st.shot("cashedit_keyboard");
        // The balance shown and typed reads on its box, above the keyboard.
        QVERIFY(FirstResponder::isKeyboardVisible());
        QString why;
        QVERIFY2(ScreenChecks::showsWhole(field, c.edit->tableView(), &why), qPrintable(why));
        const double contrast = ScreenChecks::typedTextContrast(c.rig.st.grab(), field);
        QVERIFY2(contrast >= 4.5, qPrintable(QString("8523.00 reads at %1:1").arg(contrast)));
        // The page view runs while the screen shows.
        const auto page = [](const QString& kind) {
            const auto records = Analytics::records();
            return std::any_of(records.begin(), records.end(), [&kind](const Analytics::Record& r) {
                return r.kind == kind && r.name == "修改持仓现金界面";
            });
        };
        // At this point the page view has begun but not ended; the end is recorded once the form
        // has been left, which the last check of the test confirms.
        QVERIFY(page("beginPage"));
        QVERIFY(!page("endPage"));
        // Back goes without saving.
        QVERIFY(c.rig.st.tap(c.edit->navigationItem()->leftBarButtonItem()->customView()));
        c.rig.st.advance(1);
        QCOMPARE(c.rig.nav->topViewController(), c.rig.opener);
        QVERIFY(c.rig.server.requests().isEmpty());
        QVERIFY(page("endPage"));
    }

    // The stored text is shown with two decimals, and what is no number is shown as 0.00. A figure
    // past the bound leaves the field empty: 999999999999.999 has twelve digits before the point,
    // but rounded to two decimals it would be 1000000000000.00, with thirteen.
    void opensWithTheStoredBalance_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole number") << "8523" << "8523.00";
        QTest::newRow("typed with decimals") << "120.5" << "120.50";
        QTest::newRow("empty") << "" << "0.00";
        QTest::newRow("not a number") << "inf" << "0.00";
        // By the figure rule: no "-0.00", and no three hundred digits to edit.
        QTest::newRow("a tiny loss") << "-0.001" << "0.00";
        QTest::newRow("past the bound") << QString(300, QLatin1Char('9')) << "";
        QTest::newRow("rounding past twelve digits") << "999999999999.999" << "";
    }
    void opensWithTheStoredBalance()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        CashEdit c(stored);
        QCOMPARE(c.edit->amountTextFiled()->text(), shown);
    }

    // The request always carries six decimals, while the stored text stays as typed, spaces
    // included. An empty field is a valid balance of 0.
    void savesAsTyped_data()
    {
        // The request is compared as text, not as a parsed number, so that its decimals, its sign
        // and the decimal point are checked too.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("p1");
        QTest::addColumn<double>("eventValue");
        QTest::newRow("decimals") << "120.5" << "{\"por_id\":1,\"balance\":120.500000}" << 120.5;
        QTest::newRow("empty") << "" << "{\"por_id\":1,\"balance\":0.000000}" << 0.0;
        QTest::newRow("spaces around") << " 12 " << "{\"por_id\":1,\"balance\":12.000000}" << 12.0;
        QTest::newRow("large") << "123456789.125" << "{\"por_id\":1,\"balance\":123456789.125000}" << 123456789.125;
        // Too small to tell from 0, a balance is 0, of no sign.
        QTest::newRow("a loss too small to tell from 0")
            << QStringLiteral("-0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1")
            << "{\"por_id\":1,\"balance\":0.000000}" << 0.0;
    }
    void savesAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, p1);
        QFETCH(double, eventValue);
        // A locale that writes decimal commas must not reach the request.
        const QLocale before;
        // With a German default locale, a number formatted by locale would come out as 120,500000
        // and break the JSON. The old default is copied first, and the guard puts it back even
        // when a failed check returns early, so later tests don't inherit it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        CashEdit c;
        c.rig.server.scriptOp("MobileSaveUserBalance", FakeReply::success());
        c.save(typed);
        // Stored before the request went out, exactly as typed.
        QCOMPARE(UserDefaults::string(TessalyWidget::kStockCashKey), typed);
        // For the empty row the comparison above can't tell an empty text from a missing key,
        // since a null QString equals an empty one. This check can.
        QVERIFY(UserDefaults::contains(TessalyWidget::kStockCashKey));
        const Analytics::Record* event = lastEvent(Analytics::records(), "editStockCashValue");
        QVERIFY(event);
        QCOMPARE(event->attributes.value("cash value").toDouble(), eventValue);
        // The request reaches the server through the event loop, so the test has to keep trying
        // instead of looking once.
        QTRY_COMPARE(c.rig.server.requestsFor("MobileSaveUserBalance").size(), 1);
        const RecordedRequest r = c.rig.server.requestsFor("MobileSaveUserBalance").first();
        QCOMPARE(r.p1, p1);
        QCOMPARE(r.p2, TradeFormRig::kToken);
    }

    // A balance past the bound of the figure labels would turn the home's
    // total into a dash: it is neither kept nor posted.
    void balanceBeyondTheBound_data()
    {
        // Three hundred nines still fit a double and are refused by size. Three hundred and ten
        // don't fit, as the largest double is about 1.8e308, so reading them as a number fails and
        // the form needs to tell that apart from a plain 0.
        QTest::addColumn<QString>("typed");
        QTest::newRow("thirteen digits") << "1000000000000";
        QTest::newRow("below the bound") << "-1000000000000.5";
        QTest::newRow("three hundred digits") << QString(300, QLatin1Char('9'));
        // Past every double: read as 0 by the reader of plain decimals.
        QTest::newRow("three hundred and ten digits") << QString(310, QLatin1Char('9'));
        QTest::newRow("a negative of four hundred digits with decimals")
            << QStringLiteral("-") + QString(400, QLatin1Char('1')) + QStringLiteral(".25");
    }
    void balanceBeyondTheBound()
    {
        QFETCH(QString, typed);
        CashEdit c;
        c.rig.server.scriptOp("MobileSaveUserBalance", FakeReply::success());
        c.save(typed);
        // The message names the cash as out of range, which is another text than the one for input
        // that can't be read as a figure.
        QCOMPARE(TradeFormRig::hudText(c.edit->view()), QString("现金超出可记录的范围"));
        QVERIFY(c.edit->amountTextFiled()->isFirstResponder());
        if (QByteArray(QTest::currentDataTag()) == "thirteen digits") {
            c.rig.st.advance(0.3);
            c.rig.st.shot("cashedit_beyond_the_bound");
        }
        QCOMPARE(c.edit->amountTextFiled()->text(), typed);
        QCOMPARE(UserDefaults::string(TessalyWidget::kStockCashKey), QString("8523"));
        // A refused save doesn't count as the first save: the demo rows stay live and no event is
        // recorded.
        QCOMPARE(liveDemoRows(), 4);
        QVERIFY(!lastEvent(Analytics::records(), "editStockCashValue"));
        // The count of 0 means something only after the server has caught up; taken at once, it
        // could miss a request still on its way.
        QVERIFY(c.rig.server.waitForMarker());
        QCOMPARE(c.rig.server.requestCount(), 0);
        c.rig.st.advance(1.2);
        QCOMPARE(TradeFormRig::hudCount(c.edit->view()), 0);
        QCOMPARE(c.rig.nav->topViewController(), c.edit);

        // The same form accepts a good balance afterwards. Exactly one request in total also
        // confirms that the refused text was never posted.
        c.save("120.5");
        QCOMPARE(UserDefaults::string(TessalyWidget::kStockCashKey), QString("120.5"));
        QTRY_COMPARE(c.rig.server.requestsFor("MobileSaveUserBalance").size(), 1);
        QCOMPARE(c.rig.server.requestsFor("MobileSaveUserBalance").first().p1, QString("{\"por_id\":1,\"balance\":120.500000}"));
    }

    // The form checks the text with its reader of plain decimals; the home
    // and the return read the kept text with one that takes an exponent.
    // A text the two would read as different figures is refused like any
    // wrong input; any other is kept, posted and shown as the one figure
    // that was checked.
    void oneFigureFromTheCheckToTheHome_data()
    {
        // A null text marks a refusal and an empty one would not, so isNull() decides in the test,
        // not isEmpty().
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // on the home after the save; null: refused
        QTest::newRow("exponent past the bound") << "1e13" << QString();
        QTest::newRow("exponent past the bound, capital") << "2E12" << QString();
        QTest::newRow("exponent of three hundred") << "5e300" << QString();
        QTest::newRow("exponent past every double") << "2e400" << QString();
        // 2e3 would be a harmless 2000, but it is refused all the same: the exponent, not the
        // size, is what the two readers disagree on.
        QTest::newRow("exponent within the bound") << "2e3" << QString();
        QTest::newRow("thousands comma") << "1,000" << QString();
        QTest::newRow("a unit after the figure") << "12元" << QString();
        QTest::newRow("inf") << "inf" << QString();
        QTest::newRow("nan") << "nan" << QString();
        QTest::newRow("decimals") << "1234.5" << "1234.50";
        // The sign of a negative zero must not reach the home, while the stored text keeps it as
        // typed.
        QTest::newRow("negative zero") << "-0" << "0.00";
        QTest::newRow("spaces around") << " 12 " << "12.00";
        QTest::newRow("a loss") << "-250.75" << "-250.75";
        QTest::newRow("empty") << "" << "0.00";
        QTest::newRow("too small to tell from 0")
            << QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1") << "0.00";
    }
    void oneFigureFromTheCheckToTheHome()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Goes through the real home instead of the CashEdit helper, because the point is what the
        // home makes of the stored text after the return.
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
        auto* home = new SummaryViewController();
        TYConfiguration::setUserId(9);
        TradeFormRig rig(home);
        rig.server.scriptOp("MobileSaveUserBalance", FakeReply::success("ok"));
        TableView* table = home->tableView();
        QVERIFY(rig.tapRow(table, 1));
        rig.st.advance(1);
        auto* edit = qobject_cast<TYStockCashEditViewController*>(rig.nav->topViewController());
        QVERIFY(edit);
        edit->amountTextFiled()->setText(typed);
        rig.press(edit->saveButton());
        // Finds the cash row anew at each call, after scrolling to it, so the label read is that
        // of the cell shown now and not of one from before the edit.
        const auto cashShown = [&] {
            table->scrollToRowAtIndexPath(IndexPath::indexPathForRow(1, 0), TableView::ScrollPositionNone, false);
            rig.st.settle();
            auto* row = qobject_cast<TYPositionCell*>(table->cellForRowAtIndexPath(IndexPath::indexPathForRow(1, 0)));
            return row ? row->stockMarkectValueLabel()->text() : QString("no row");
        };
        if (shown.isNull()) {
            // A refusal: the text stays for correction, the keyboard is on the field, and neither
            // storage, analytics nor the server has seen it.
            QCOMPARE(TradeFormRig::hudText(edit->view()), QString("现金输入有误"));
            QVERIFY(edit->amountTextFiled()->isFirstResponder());
            QCOMPARE(edit->amountTextFiled()->text(), typed);
            QCOMPARE(UserDefaults::string(TessalyWidget::kStockCashKey), QString("8523"));
            QVERIFY(!lastEvent(Analytics::records(), "editStockCashValue"));
            QVERIFY(rig.server.waitForMarker());
            QCOMPARE(rig.server.requestCount(), 0);
            rig.st.advance(1.2);
            QCOMPARE(TradeFormRig::hudCount(edit->view()), 0);
            QCOMPARE(rig.nav->topViewController(), edit);
            // Back on the home, the balance is the one kept before.
            QVERIFY(rig.st.tap(edit->navigationItem()->leftBarButtonItem()->customView()));
            rig.st.advance(1);
            QCOMPARE(rig.nav->topViewController(), home);
            QCOMPARE(cashShown(), QString("8523.00"));
            return;
        }
        QCOMPARE(UserDefaults::string(TessalyWidget::kStockCashKey), typed);
        QTRY_COMPARE(rig.server.requestsFor("MobileSaveUserBalance").size(), 1);
        // The posted figure is compared as a number, because the request has six decimals and the
        // label two, such as 1234.500000 and 1234.50.
        const double posted = TradeFormRig::p1(rig.server.requestsFor("MobileSaveUserBalance").first()).value("balance").toDouble();
        QCOMPARE(posted, shown.toDouble());
        // The spinner goes when the server has answered; only after that does the form start its
        // way back to the home.
        QTRY_COMPARE(TradeFormRig::hudCount(edit->view()), 0);
        rig.st.advance(1);
        QCOMPARE(rig.nav->topViewController(), home);
        // The home reads the kept text afresh: the figure checked and posted.
        QCOMPARE(cashShown(), shown);
        QCOMPARE(home->tillNowProfitLabel()->text(), shown);
    }

    // The retiring happens once. The first save sets a flag and the day, and a later save has to
    // respect them.
    void firstSaveRetiresTheDemoRows()
    {
        QCOMPARE(liveDemoRows(), 4);
        QVERIFY(TessalyWidget::shouldRemoveFakePositioning());
        {
            // The inner block ends the first form and its server before the second one is built,
            // so the two never run side by side and the second starts with no requests counted.
            CashEdit c;
            // A failing reply on purpose: the retired rows must not depend on the server accepting
            // the balance.
            c.rig.server.scriptOp("MobileSaveUserBalance", FakeReply::failure("USER_NOT_FOUND"));
            c.save("100");
            // Retired before the server answers, whatever it answers.
            QCOMPARE(liveDemoRows(), 0);
            QVERIFY(UserDefaults::boolValue(TessalyWidget::kFakeRemovedKey));
            QCOMPARE(UserDefaults::string(TessalyWidget::kFakeRemovedDateKey), QString("20140610"));
            QVERIFY(!TessalyWidget::shouldRemoveFakePositioning());
            QTRY_COMPARE(c.rig.server.requestsFor("MobileSaveUserBalance").size(), 1);
        }
        // A later save leaves the rows and both keys alone.
        QVERIFY(SqliteFile::run(TestDatabase::path(), "update ty_invest set status = 1", {}));
        Clock::setNow(QDateTime(QDate(2014, 6, 12), QTime(9, 15)));
        CashEdit c;
        c.save("200");
        QCOMPARE(liveDemoRows(), 4);
        QCOMPARE(UserDefaults::string(TessalyWidget::kFakeRemovedDateKey), QString("20140610"));
        QTRY_COMPARE(c.rig.server.requestsFor("MobileSaveUserBalance").size(), 1);
    }

    // The whole way of a user: from the home into the form, typing a new balance, saving, waiting,
    // and back to a home that shows it.
    void successReturnsToTheHome()
    {
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
        auto* home = new SummaryViewController();
        TYConfiguration::setUserId(9);
        TradeFormRig rig(home);
        FakeReply held = FakeReply::success("ok");
        // The reply is held back until releaseHeld(), which gives the test time to look at the
        // form while it waits.
        held.hold = true;
        rig.server.scriptOp("MobileSaveUserBalance", held);
        // The cash row (the only row after the add cell) opens the edit.
        TableView* table = home->tableView();
        QCOMPARE(table->numberOfRowsInSection(0), 2);
        QVERIFY(rig.tapRow(table, 1));
        auto* cashRow = qobject_cast<TYPositionCell*>(table->cellForRowAtIndexPath(IndexPath::indexPathForRow(1, 0)));
        QVERIFY(cashRow);
        QCOMPARE(cashRow->stockMarkectValueLabel()->text(), QString("8523.00"));
        rig.st.advance(1);
        auto* edit = qobject_cast<TYStockCashEditViewController*>(rig.nav->topViewController());
        QVERIFY(edit);
        QCOMPARE(edit->amountTextFiled()->text(), QString("8523.00"));
        QVERIFY(rig.st.tap(edit->amountTextFiled()));
        // Selecting the whole text makes the typed figure replace 8523.00; without it the digits
        // would be added to the old ones.
        edit->amountTextFiled()->selectAll();
        rig.st.type("1500.25");
        QCOMPARE(edit->amountTextFiled()->text(), QString("1500.25"));
        rig.press(edit->saveButton());
        // Saving puts the keyboard away, unlike a refusal, which brings it to the field.
        QVERIFY(!edit->amountTextFiled()->isFirstResponder());
        // The spinner stands while the server has not answered.
        QTRY_COMPARE(rig.server.heldCount(), 1);
        QCOMPARE(TradeFormRig::hudCount(edit->view()), 1);
        QCOMPARE(ProgressHUD::HUDForView(edit->view())->mode(), int(ProgressHUD::Indeterminate));
        QCOMPARE(rig.nav->topViewController(), edit);
        // Until this call the form had to stay on top. The answer removes the spinner first and
        // then leads back to the home.
        rig.server.releaseHeld();
        QTRY_COMPARE(TradeFormRig::hudCount(edit->view()), 0);
        rig.st.advance(1);
        QCOMPARE(rig.nav->topViewController(), home);
        table->scrollToRowAtIndexPath(IndexPath::indexPathForRow(1, 0), TableView::ScrollPositionNone, false);
        rig.st.settle();
        // The cell is fetched again after the return, because the home may have rebuilt its rows
        // and the earlier pointer need not be the one on screen.
        cashRow = qobject_cast<TYPositionCell*>(table->cellForRowAtIndexPath(IndexPath::indexPathForRow(1, 0)));
        QCOMPARE(cashRow->stockMarkectValueLabel()->text(), QString("1500.25"));
        QCOMPARE(home->tillNowProfitLabel()->text(), QString("1500.25"));
    }

    // A known error code is shown as its translation, an unknown one as the code itself. A dropped
    // connection brings no code at all and gets the text for a timeout.
    void failureKeepsTheScreen_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server error") << false << "USER_NOT_FOUND" << "用户不存在";
        QTest::newRow("unknown key shows itself") << false << "BALANCE_LOCKED" << "BALANCE_LOCKED";
        QTest::newRow("dropped connection") << true << "" << "网络请求超时，请稍后再试";
    }
    void failureKeepsTheScreen()
    {
        QFETCH(bool, drop);
        QFETCH(QString, code);
        QFETCH(QString, shown);
        CashEdit c;
        FakeReply reply = FakeReply::failure(code);
        // With drop set, the code no longer matters, which is why that row leaves it empty.
        reply.drop = drop;
        c.rig.server.scriptOp("MobileSaveUserBalance", reply);
        c.save("77.7");
        QTRY_COMPARE(TradeFormRig::hudText(c.edit->view()), shown);
        // The spinner went; only the text stands.
        QCOMPARE(TradeFormRig::hudCount(c.edit->view()), 1);
        QCOMPARE(ProgressHUD::HUDForView(c.edit->view())->mode(), int(ProgressHUD::Text));
        // The message still stands after 0.9 seconds and is gone by 1.4, without taking the form
        // with it.
        c.rig.st.advance(0.9);
        QCOMPARE(TradeFormRig::hudCount(c.edit->view()), 1);
        c.rig.st.advance(0.5);
        QCOMPARE(TradeFormRig::hudCount(c.edit->view()), 0);
        QCOMPARE(c.rig.nav->topViewController(), c.edit);
        QCOMPARE(c.edit->amountTextFiled()->text(), QString("77.7"));
        // The new balance is kept on the device even though the server didn't take it, since it is
        // stored before the request goes out.
        QCOMPARE(UserDefaults::string(TessalyWidget::kStockCashKey), QString("77.7"));
        // Another try goes out.
        c.rig.server.clearScripts();
        c.rig.server.scriptOp("MobileSaveUserBalance", FakeReply::success());
        c.rig.st.advance(0.5);
        c.rig.press(c.edit->saveButton());
        QTRY_VERIFY(c.rig.server.requestsFor("MobileSaveUserBalance").size() >= 2);
        QTRY_COMPARE(TradeFormRig::hudCount(c.edit->view()), 0);
        c.rig.st.advance(1);
        QCOMPARE(c.rig.nav->topViewController(), c.rig.opener);
    }

    // Leaves the form while its request is still open, then lets the failure arrive. The late
    // answer must not put a message on the screen the user has gone back to.
    void replyAfterLeavingIsDropped()
    {
        CashEdit c;
        FakeReply held = FakeReply::failure("USER_NOT_FOUND");
        held.hold = true;
        c.rig.server.scriptOp("MobileSaveUserBalance", held);
        c.save("5");
        // The reply must be held at the server before the form is left; otherwise the test could
        // leave before the request was even made.
        QTRY_COMPARE(c.rig.server.heldCount(), 1);
        QPointer<TYStockCashEditViewController> edit(c.edit);
        QVERIFY(c.rig.st.tap(c.edit->navigationItem()->leftBarButtonItem()->customView()));
        c.rig.st.advance(1);
        QCOMPARE(c.rig.nav->topViewController(), c.rig.opener);
        c.rig.server.releaseHeld();
        // Gives the late reply time to arrive and be handled, as the missing message would
        // otherwise prove nothing.
        QVERIFY(c.rig.server.waitForMarker());
        c.rig.st.settle();
        QCOMPARE(TradeFormRig::hudCount(c.rig.opener->view()), 0);
        // Leaving doesn't undo the save: the balance stored before the request stays.
        QCOMPARE(UserDefaults::string(TessalyWidget::kStockCashKey), QString("5"));
    }
};

TESSALY_TEST_MAIN(TestStockCashEdit)
#include "tst_stockcashedit.moc"
