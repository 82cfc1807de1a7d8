/*
 * Runs the cash flow ledger against a freshly installed SQLite database and checks what is stored,
 * the order in which it is read back, and the return and profit worked out from it. Before each
 * test the database is replaced and the clock is stopped, so tests share no rows and stored times
 * can be compared as exact texts. Ordinary writes go through the service, while holdings and rows
 * the service would not write go straight into the tables. Several tests reach one result by two
 * ways and demand the same answer: records and payments, a held connection and none given, the
 * main thread and a worker.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "LogCapture.h"
#include "SqliteFile.h"
#include "TYCashFlowService.h"
#include "TYDataBaseManager.h"
#include "TYPositionService.h"
#include "TYXirrService.h"
#include "TessalyWidget.h"
#include "TestDatabase.h"
#include "UserDefaults.h"

#include <QThread>

namespace {
// The time of day matters: flows entered for 10 June lie at the start of the day, so a closing
// flow stamped 14:30:05 comes after them.
const QDateTime kNow(QDate(2014, 6, 10), QTime(14, 30, 5));

// Keeps the order of the list, so one comparison checks both which flows were read and how they
// were sorted. Id 0 is the closing flow, which has no row in the table.
QList<qint32> ids(const QList<TYCashFlow>& flows)
{
    QList<qint32> out;
    for (const TYCashFlow& f : flows)
        out.append(f.cashFlowId());
    return out;
}

// Leaves the id unset, as for a flow not stored yet; a test that updates or sorts by id has to set
// it itself. Type 1 is money in, type 2 money out.
TYCashFlow entry(int type, double amount, const QDate& day, const QString& remarks = QString())
{
    TYCashFlow f;
    f.setCashFlowTypeId(type);
    f.setCurrencyId(1);
    f.setAmount(amount);
    f.setHappenDate(day.startOfDay());
    f.setTotalAssets(amount * 2);
    f.setRemarks(remarks);
    return f;
}

// The stored row: type, amount, happen_date, remarks, status, created_date, modified_date
QVariantList storedRow(qint32 id)
{
    // Goes to the file and not through the service, so the comparison sees the stored texts, such
    // as "2014-06-10", and not dates already parsed.
    const auto rows = SqliteFile::rows(TestDatabase::path(),
        QStringLiteral("select cashflow_type, amount, happen_date, remarks, status, created_date, modified_date "
                       "from ty_cashflow where id = %1").arg(id));
    // An unknown id gives an empty list, which fails a comparison of the whole row. A caller that
    // picks one column by index needs the row to exist.
    return rows.isEmpty() ? QVariantList() : rows.first();
}

// Only status, deletion mark, amount and price vary, since these decide whether a holding counts
// and what it is worth: 300 at 11.0 adds 3300. QVERIFY returns from the function it stands in, so
// a failed insert is recorded here but does not end the calling test.
void insertPosition(int id, const char* status, int deleted, int amount, double price)
{
    QVERIFY(SqliteFile::run(TestDatabase::path(),
        QStringLiteral("insert into t_position (pos_id, portfolio_id, symbol, name, status, is_deleted, amount, price) "
                       "values (?, 1, 'sh600030', 'x', ?, ?, ?, ?)"),
        {id, QString::fromLatin1(status), deleted, amount, price}));
}
// The shipped rows taken as the user's own: a synced holding makes the book
// real, and demo rows would then be left out.
void ownTheShippedRows()
{
    // There is no where clause, so every flow in the table at the time of the call loses its demo
    // mark.
    QVERIFY(SqliteFile::run(TestDatabase::path(), QStringLiteral("update ty_cashflow set fake = 0"), {}));
}

// A payment as a comparable text: day and the exact bits of the amount.
QStringList described(const QList<TessalyDate>& payments)
{
    QStringList out;
    // Seventeen significant digits tell any two doubles apart, so equal texts mean equal amounts,
    // while whole ones stay readable: -10000 prints as "-10000".
    for (const TessalyDate& p : payments)
        out.append(QStringLiteral("%1-%2-%3 %4").arg(p.getYear()).arg(p.getMonth()).arg(p.getDay()).arg(p.getPayment(), 0, 'g', 17));
    return out;
}

// A stored row as the ledger may hold it: type, amount, day text, status.
struct StoredFlow
{
    int type;
    double amount;
    // Kept as text and not as a date, because some rows hold days that no date can express, such
    // as "2014-2-30".
    QString day;
    // 1 is a live flow, 2 a deleted one.
    int status;
};
} // namespace

// Needed for the list to serve as a test data column; it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(QList<StoredFlow>)

class TestCashFlowService : public QObject
{
    Q_OBJECT
private slots:
    void init();

    // Qt Test runs these slots in the order declared. One whose name ends in _data is no test but
    // fills the table for the slot it is named after.
    void freshInstallReadsTheDemoRows();
    void closingFlowOnAFreshInstall();
    void closingFlowAddsLiveHoldings();
    void addUpdateDelete();
    void remarksRoundTrip_data();
    void remarksRoundTrip();
    void removeFakeDataRetiresIdsOneToThree();
    void readersOrderByDayMoneyInFirst();
    void storedDaysReadAsThePatternReaderGivesThem_data();
    void storedDaysReadAsThePatternReaderGivesThem();
    void sortedOrderPlacesEveryFlow_data();
    void sortedOrderPlacesEveryFlow();
    void paymentsOfTheDemoBook();
    void paymentsAreTheSeriesAsPayments_data();
    void paymentsAreTheSeriesAsPayments();
    void bookChangedBetweenReturnAndProfit();
    void demoFlowsLeaveTheFiguresOfARealBook_data();
    void demoFlowsLeaveTheFiguresOfARealBook();
    void missingOrEmptyDatabase_data();
    void missingOrEmptyDatabase();
    void brokenDatabaseLogsEachReadOnce_data();
    void brokenDatabaseLogsEachReadOnce();
    void bookReturnOnAWorkerThread();
    void readAskedToStopTakesNoFurtherRow();
};

// Qt Test calls this before every test function and again before every data row, so no row sees
// flows, holdings or clock changes left by the one before.
void TestCashFlowService::init()
{
    TestDatabase::installFresh();
    // Time stands still, so stored "now" texts are exact.
    Clock::setSpeed(1e-9);
    // A test that needs a later modification time moves the clock on itself.
    Clock::setNow(kNow);
}

void TestCashFlowService::freshInstallReadsTheDemoRows()
{
    const QList<TYCashFlow> flows = TYCashFlowService::allCashflowEntriesWithStatus(1);
    QCOMPARE(ids(flows), (QList<qint32>{1, 2, 3}));
    const TYCashFlow& first = flows.first();
    QCOMPARE(first.cashFlowTypeId(), 1);
    QCOMPARE(first.amount(), 10000.0);
    QCOMPARE(first.currencyId(), 1);
    QVERIFY(first.fake());
    QVERIFY(first.isActive());
    QCOMPARE(first.totalAssets(), 10000.0);
    // Only the day is stored, so a flow read back lies at the local start of that day.
    QCOMPARE(first.happenDate(), QDate(2013, 3, 1).startOfDay());
    QCOMPARE(first.remarks(), QStringLiteral("示例：首次转入"));
    QVERIFY(!TYCashFlowService::cashFlowWithId(1));
    // The earliest live flow, here the one of 1 March 2013. Once no live flow is left there is
    // none, as the next test checks.
    QCOMPARE(TYCashFlowService::initialCashFlow()->cashFlowId(), 1);
    QCOMPARE(TYCashFlowService::allCashFlowTypes().size(), 2);
}

void TestCashFlowService::closingFlowOnAFreshInstall()
{
    // After this the cash is 8523; with no holding in the table that is the whole closing value.
    TessalyWidget::initialUserDefaults();
    const QList<TYCashFlow> series = TYCashFlowService::allCashFlows();
    // The series is the live flows followed by one made up on reading: id 0, money out, dated now,
    // as if the whole book were paid out today.
    QCOMPARE(ids(series), (QList<qint32>{1, 2, 3, 0}));
    const TYCashFlow closing = series.last();
    QCOMPARE(closing.cashFlowTypeId(), 2);
    QCOMPARE(closing.amount(), 8523.0);
    QCOMPARE(closing.happenDate(), kNow);
    // The demo book opens with money put in, so its return is a rate.
    TYXirrError error = TYXirrError::TooFewPayments;
    // The variable starts at TooFewPayments, so finding None afterwards shows that the call wrote
    // it.
    TYXirrService::calculateXirr(&error);
    QCOMPARE(error, TYXirrError::None);
    // Profit is money out less money in, with the closing value as money out: 8523 - 10000 - 5000
    // + 3000 = -3477.
    QCOMPARE(TYXirrService::calculatePal(series), 8523.0 - 10000.0 - 5000.0 + 3000.0);

    // Without live flows the closing flow stands alone: no rate, profit = closing value.
    QVERIFY(TYCashFlowService::removeFakeData());
    QCOMPARE(ids(TYCashFlowService::allCashFlows()), (QList<qint32>{0}));
    // 502 is an error value and not a rate: a single payment has nothing to be measured against.
    QCOMPARE(TYXirrService::calculateXirr(&error), 502.0);
    QCOMPARE(error, TYXirrError::TooFewPayments);
    QCOMPARE(TYXirrService::calculatePal(TYCashFlowService::allCashFlows()), 8523.0);
    QVERIFY(!TYCashFlowService::initialCashFlow());
}

void TestCashFlowService::closingFlowAddsLiveHoldings()
{
    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("1000.5"));
    insertPosition(1, "LIVE", 0, 300, 11.0);
    insertPosition(2, "LIVE", 0, 200, 2.5);
    insertPosition(3, "LIVE", 1, 100, 99.0); // deleted
    insertPosition(4, "SOLD", 0, 100, 99.0);
    // Only live holdings that are not deleted count, at amount times price, plus the cash: 4800.5
    // in all. The deleted and the sold one would each add 9900 if they slipped in.
    QCOMPARE(TYCashFlowService::allCashFlows().last().amount(), 3300.0 + 500.0 + 1000.5);
    // Reading writes nothing.
    QCOMPARE(SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select count(*) from ty_cashflow")).toInt(), 3);
}

void TestCashFlowService::addUpdateDelete()
{
    // Captures from here on, so it has to exist before the flow is added for the statement to be
    // found in it.
    LogCapture log;
    QVERIFY(TYCashFlowService::addCashFlow(entry(1, 2500.25, QDate(2014, 6, 10), QStringLiteral("工资"))));
    // addCashFlow() tells only whether it worked; the new row is found as the one with the largest
    // id.
    const qint32 id = SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select max(id) from ty_cashflow")).toInt();
    // Created and modified times are the same text because the clock does not move between them.
    QCOMPARE(storedRow(id), (QVariantList{1, 2500.25, "2014-06-10", "工资", 1, "2014-06-10 14:30:05", "2014-06-10 14:30:05"}));
    // The statement is logged with placeholders, not the values.
    QVERIFY(log.contains(QStringLiteral("INSERT INTO ty_cashflow(cashflow_type,amount,currency,happen_date,remarks,"
                                        "modified_date,created_date,status,total_assets) VALUES(?,?,?,?,?,?,?,?,?)")));
    QVERIFY(!log.contains(QStringLiteral("工资")));

    // Today's deposit sorts before the closing flow, which carries the time.
    QCOMPARE(ids(TYCashFlowService::allCashFlows()), (QList<qint32>{1, 2, 3, id, 0}));

    // A day later, so the update can be seen to move the modified time to 11 June while the
    // created time stays at 10 June.
    Clock::setNow(kNow.addDays(1));
    TYCashFlow changed = entry(2, 800, QDate(2014, 6, 9), QStringLiteral("改"));
    // The update finds its row by this id, which entry() does not fill in.
    changed.setCashFlowId(id);
    QVERIFY(TYCashFlowService::udpateCashFlow(changed));
    QCOMPARE(storedRow(id), (QVariantList{2, 800.0, "2014-06-09", "改", 1, "2014-06-10 14:30:05", "2014-06-11 14:30:05"}));

    QVERIFY(TYCashFlowService::deleteCashFlow(id));
    // Deleting keeps the row and sets its status to 2. It then leaves the live list and the
    // series, but can still be read by asking for status 2.
    QCOMPARE(storedRow(id).at(4), QVariant(2));
    QVERIFY(!ids(TYCashFlowService::allCashflowEntriesWithStatus(1)).contains(id));
    QVERIFY(!ids(TYCashFlowService::allCashFlows()).contains(id));
    QCOMPARE(ids(TYCashFlowService::allCashflowEntriesWithStatus(2)), QList<qint32>{id});
}

void TestCashFlowService::remarksRoundTrip_data()
{
    QTest::addColumn<QString>("remarks");
    QTest::newRow("quotes") << QStringLiteral("O'Neil's \"bonus\"");
    // Pasted into the statement, this text would end it and empty the ledger; bound as a value it
    // is stored as it stands.
    QTest::newRow("SQL text") << QStringLiteral("x'); delete from ty_cashflow; --");
    QTest::newRow("percent and question mark") << QStringLiteral("%d %@ ? 100%");
    // A null string, which has to come back as null and not as an empty text.
    QTest::newRow("absent") << QString();
}

void TestCashFlowService::remarksRoundTrip()
{
    QFETCH(QString, remarks);
    QVERIFY(TYCashFlowService::addCashFlow(entry(1, 100, QDate(2014, 1, 2), remarks)));
    const QList<TYCashFlow> flows = TYCashFlowService::allCashflowEntriesWithStatus(1);
    QCOMPARE(flows.size(), 4);
    // The new flow is the last one because its day, 2 January 2014, is later than those of the
    // three shipped rows.
    QCOMPARE(flows.last().remarks(), remarks);
    // QString treats null and empty as equal, so the comparison above would not notice one turned
    // into the other.
    QCOMPARE(flows.last().remarks().isNull(), remarks.isNull());

    // A record read from the ledger carries its id, so it can be changed and handed straight back
    // to the update. The added quote puts a single quote through the update as well as the insert.
    TYCashFlow edited = flows.last();
    edited.setRemarks(remarks + QStringLiteral("'"));
    QVERIFY(TYCashFlowService::udpateCashFlow(edited));
    QCOMPARE(TYCashFlowService::allCashflowEntriesWithStatus(1).last().remarks(), remarks + QStringLiteral("'"));
}

void TestCashFlowService::removeFakeDataRetiresIdsOneToThree()
{
    // Ids decide, not the demo mark.
    QVERIFY(SqliteFile::run(TestDatabase::path(), QStringLiteral("update ty_cashflow set fake = 0 where id = 2"), {}));
    // Gets id 4, the first one that removeFakeData() leaves alone.
    QVERIFY(TYCashFlowService::addCashFlow(entry(1, 100, QDate(2014, 1, 2))));
    QVERIFY(TYCashFlowService::removeFakeData());
    // With the clock stopped, the untouched row 4 shows the same modified time as the retired
    // ones; the status is what tells them apart.
    QCOMPARE(SqliteFile::rows(TestDatabase::path(), QStringLiteral("select id, status, modified_date from ty_cashflow order by id")),
             (QList<QVariantList>{{1, 2, "2014-06-10 14:30:05"}, {2, 2, "2014-06-10 14:30:05"},
                                  {3, 2, "2014-06-10 14:30:05"}, {4, 1, "2014-06-10 14:30:05"}}));
    QCOMPARE(ids(TYCashFlowService::allCashflowEntriesWithStatus(1)), QList<qint32>{4});
}

void TestCashFlowService::readersOrderByDayMoneyInFirst()
{
    // Retired rows stay in the table and keep their ids, so the flows added next get 4 to 7, as
    // noted beside them.
    QVERIFY(TYCashFlowService::removeFakeData());
    QVERIFY(TYCashFlowService::addCashFlow(entry(2, 50, QDate(2014, 2, 1))));    // 4
    QVERIFY(TYCashFlowService::addCashFlow(entry(1, 5000, QDate(2014, 2, 1))));  // 5
    QVERIFY(TYCashFlowService::addCashFlow(entry(1, 100, QDate(2014, 1, 15))));  // 6
    QVERIFY(TYCashFlowService::addCashFlow(entry(1, 700, QDate(2014, 2, 1))));   // 7
    // 15 January comes first (6). On 1 February money in goes before money out, and within money
    // in the lower id goes first whatever the amount: 5, 7, then 4.
    QCOMPARE(ids(TYCashFlowService::allCashflowEntriesWithStatus(1)), (QList<qint32>{6, 5, 7, 4}));
    // Descending is the exact reverse, ties included: 7 now stands before 5.
    QCOMPARE(ids(TYCashFlowService::sortedCashFlows(TYCashFlowService::allCashflowEntriesWithStatus(1), false)),
             (QList<qint32>{4, 7, 5, 6}));
}

void TestCashFlowService::storedDaysReadAsThePatternReaderGivesThem_data()
{
    // The rows carry texts only. What each should read as is worked out in the test by Qt's own
    // pattern reader, so a new text needs no expected value.
    QTest::addColumn<QStringList>("texts");
    QStringList summer;
    // Shanghai kept summer time from 1986 to 1991 and in the 1940s.
    for (const QDate& first : {QDate(1986, 4, 1), QDate(1940, 5, 25), QDate(1919, 3, 30), QDate(1991, 9, 10)})
        for (int i = 0; i < 30; ++i)
            summer << first.addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
    // Thirty days from each of four starts. Where a clock change skips midnight, the day has no
    // 00:00 and a reader that assumes one gives another result than Qt.
    QTest::newRow("days where the clocks jump") << summer;
    QTest::newRow("ordinary and far days") << QStringList{"2014-01-31", "1900-12-31", "2038-01-19", "2099-12-31", "0999-05-05"};
    // Near misses that a reader picking digits at fixed places could accept: single digits,
    // impossible days and months, other separators, blanks at either end, full-width digits, a
    // trailing letter.
    QTest::newRow("not quite the pattern")
        << QStringList{"2014-2-30", "2014-02-30", "2014/01/02", " 2014-01-02", "2014-01-02 ", "2014-1-2", "20140102",
                       "２０１４-01-02", "2014-13-01", "", "abcd-ef-gh", "2014-01-02x"};
}

void TestCashFlowService::storedDaysReadAsThePatternReaderGivesThem()
{
    QFETCH(QStringList, texts);
    // Leaves the inserted texts as the only live flows, so the row counts below can be compared
    // with the number of texts.
    QVERIFY(TYCashFlowService::removeFakeData());
    // Written past the service, which takes a date and so could not store most of the odd texts.
    for (const QString& text : texts)
        QVERIFY(SqliteFile::run(TestDatabase::path(),
                                QStringLiteral("insert into ty_cashflow (cashflow_type, amount, happen_date, status) "
                                               "values (1, 10, ?, 1)"),
                                {text}));
    const auto rows = SqliteFile::rows(TestDatabase::path(),
                                       QStringLiteral("select id, happen_date from ty_cashflow where status = 1"));
    QCOMPARE(rows.size(), texts.size());
    // The service returns flows sorted by day, not in the order inserted, so each one is matched
    // to its text by id.
    QHash<qint32, QString> textOf;
    for (const QVariantList& row : rows)
        textOf.insert(row.at(0).toInt(), row.at(1).toString());
    const QList<TYCashFlow> flows = TYCashFlowService::allCashflowEntriesWithStatus(1);
    QCOMPARE(flows.size(), texts.size());
    for (const TYCashFlow& f : flows) {
        const QString text = textOf.value(f.cashFlowId());
        const QDateTime expected = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd"));
        // Comparing two QDateTime values compares moments, so validity and time spec are checked
        // separately.
        QVERIFY2(f.happenDate() == expected && f.happenDate().isValid() == expected.isValid()
                     && f.happenDate().timeSpec() == expected.timeSpec(),
                 qPrintable(text + QStringLiteral(": ") + f.happenDate().toString(Qt::ISODateWithMs) + QStringLiteral(" vs ")
                            + expected.toString(Qt::ISODateWithMs)));
    }
}

void TestCashFlowService::sortedOrderPlacesEveryFlow_data()
{
    QTest::addColumn<bool>("ascending");
    // Positions in the list handed in, not ids.
    QTest::addColumn<QList<qsizetype>>("expected");
    // The flows below: a day's money in first, then by time, then by id.
    QTest::newRow("ascending") << true << QList<qsizetype>{2, 1, 3, 0, 4};
    QTest::newRow("descending") << false << QList<qsizetype>{4, 0, 3, 1, 2};
}

void TestCashFlowService::sortedOrderPlacesEveryFlow()
{
    QFETCH(bool, ascending);
    QFETCH(QList<qsizetype>, expected);
    const QDate day(2014, 2, 1);
    QList<TYCashFlow> flows{entry(2, 50, day), entry(1, 5000, day), entry(1, 100, QDate(2014, 1, 15)),
                            entry(1, 700, day), entry(2, 80, day)};
    // Matched by position: flow 0 gets id 4 and flow 4 gets id 0, as a closing flow has.
    const QList<qint32> idOf{4, 5, 6, 7, 0};
    for (qsizetype i = 0; i < flows.size(); ++i)
        flows[i].setCashFlowId(idOf.at(i));
    // Flows 0 and 4 are both money out on the same day. By id alone flow 4 would go first; its
    // time of 14:00 puts it after flow 0, which lies at the start of the day.
    flows[4].setHappenDate(QDateTime(day, QTime(14, 0)));
    QCOMPARE(TYCashFlowService::sortedOrder(flows, ascending), expected);
    QList<qint32> sortedIds;
    for (const qsizetype at : expected)
        sortedIds.append(flows.at(at).cashFlowId());
    // The sorted list has to be the flows taken at the positions from sortedOrder(), so the two
    // cannot drift apart.
    QCOMPARE(ids(TYCashFlowService::sortedCashFlows(flows, ascending)), sortedIds);
    QVERIFY(TYCashFlowService::sortedOrder({}, ascending).isEmpty());
}

void TestCashFlowService::paymentsOfTheDemoBook()
{
    TessalyWidget::initialUserDefaults();
    // Without this the live holding would make the book real, the three shipped flows would drop
    // out, and only the closing payment would remain.
    ownTheShippedRows();
    insertPosition(1, "LIVE", 0, 300, 11.0);
    // Money put in is negative and money taken out positive. The closing payment is the cash plus
    // the holding: 8523 + 300 * 11 = 11823.
    QCOMPARE(described(TYCashFlowService::allCashFlowPayments()),
             (QStringList{"2013-3-1 -10000", "2013-7-15 -5000", "2013-10-21 3000", "2014-6-10 11823"}));
}

void TestCashFlowService::paymentsAreTheSeriesAsPayments_data()
{
    QTest::addColumn<QList<StoredFlow>>("stored");
    QTest::newRow("demo book only") << QList<StoredFlow>{};
    QList<StoredFlow> summer;
    // Shanghai kept summer time from 1986 to 1991 and in the 1940s; some
    // of its clock changes fell on midnight.
    for (const QDate& first : {QDate(1986, 4, 10), QDate(1940, 5, 28), QDate(1919, 4, 10), QDate(1991, 9, 12)})
        for (int i = 0; i < 8; ++i)
            summer.append({i % 3 == 2 ? 2 : 1, 100.0 + i, first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")), 1});
    // Eight days from each of four starts. In each run the days at i = 2 and 5 are money out, of
    // 102 and 105.
    QTest::newRow("days where the clocks jump") << summer;
    QList<StoredFlow> odd;
    for (const char* text : {"2014-2-30", "2014/01/02", " 2014-01-02", "2014-1-2", "20140102", "", "abcd-ef-gh",
                                "2014-01-02x", "(null)"})
        odd.append({1, 10.5, QString::fromUtf8(text), 1});
    // None of these reads as a day by the pattern, yet each still has to give a payment: with nine
    // texts the series has 3 + 9 + 1 = 13 entries.
    QTest::newRow("texts off the pattern") << odd;
    // Covers equal days in both directions, flows dated today next to the closing one, and a type
    // that is neither 1 nor 2. The deleted flow of 1e9 would swamp the figures if it were read.
    QTest::newRow("one day both ways, deleted rows, today")
        << QList<StoredFlow>{{2, 300, "2014-01-02", 1}, {1, 0.1, "2014-01-02", 1}, {1, 0.2, "2014-01-02", 1},
                             {2, 1e9, "2014-01-01", 2}, {1, 7, "2014-06-10", 1}, {2, 3, "2014-06-10", 1},
                             {3, 42, "2014-01-03", 1}};
}

void TestCashFlowService::paymentsAreTheSeriesAsPayments()
{
    QFETCH(QList<StoredFlow>, stored);
    TessalyWidget::initialUserDefaults();
    ownTheShippedRows();
    insertPosition(1, "LIVE", 0, 300, 11.0);
    insertPosition(2, "SOLD", 0, 100, 99.0);
    for (const StoredFlow& f : stored)
        QVERIFY(SqliteFile::run(TestDatabase::path(),
                                QStringLiteral("insert into ty_cashflow (cashflow_type, amount, happen_date, status, remarks) "
                                               "values (?, ?, ?, 1, 'x')"),
                                {f.type, f.amount, f.day}));
    // Every row went in with status 1; those meant to be otherwise are changed here. The shipped
    // rows hold ids 1 to 3 and the inserts followed in order, so entry i has id 4 + i.
    for (int i = 0; i < stored.size(); ++i) {
        if (stored.at(i).status != 1)
            QVERIFY(SqliteFile::run(TestDatabase::path(), QStringLiteral("update ty_cashflow set status = ? where id = ?"),
                                    {stored.at(i).status, 4 + i}));
    }

    // The return reads only what the payments use; it must come to what the
    // records of the series give, in the same order, to the last bit.
    const QList<TYCashFlow> series = TYCashFlowService::allCashFlows();
    const QStringList expected = described(TYXirrService::convertCashFlow2TessalyDate(series));
    const auto live = std::count_if(stored.cbegin(), stored.cend(), [](const StoredFlow& f) { return f.status == 1; });
    // The shipped flows, the live stored ones and the closing flow. This guards the comparisons
    // below against passing on two lists that are both too short.
    QCOMPARE(expected.size(), qsizetype(3 + live + 1));
    QCOMPARE(described(TYCashFlowService::allCashFlowPayments()), expected);
    TYXirrError fromRecords = TYXirrError::None;
    // Starts with another value than the one above, so the two can only agree at the end if at
    // least one was written by its call.
    TYXirrError fromPayments = TYXirrError::NoList;
    const double xirr = TYXirrService::xirrForCashFlows(series, &fromRecords);
    QCOMPARE(TYXirrService::calculateXirr(&fromPayments), xirr);
    QCOMPARE(fromPayments, fromRecords);

    // On a connection the caller holds: the same, read after read.
    auto db = TYDataBaseManager::openConnection();
    QVERIFY(db);
    // The connection stays with the test and serves several reads in a row, so none of them may
    // leave it unusable for the next.
    QCOMPARE(described(TYCashFlowService::allCashFlowPayments(*db)), expected);
    const QList<TYCashFlow> shared = TYCashFlowService::allCashFlows(*db);
    QCOMPARE(ids(shared), ids(series));
    QCOMPARE(described(TYXirrService::convertCashFlow2TessalyDate(shared)), expected);
    QCOMPARE(ids(TYCashFlowService::allCashflowEntriesWithStatus(2, *db)),
             ids(TYCashFlowService::allCashflowEntriesWithStatus(2)));
}

void TestCashFlowService::bookChangedBetweenReturnAndProfit()
{
    // The profit reads the book afresh: nothing of the return's read is kept.
    TessalyWidget::initialUserDefaults();
    // The user's own flows: a holding below makes the book real, which
    // would drop demo rows from the figures as well.
    QVERIFY(TYCashFlowService::removeFakeData());
    QVERIFY(TYCashFlowService::addCashFlow(entry(1, 9000, QDate(2013, 5, 2))));
    // 8523 - 9000 = -477. The withdrawal then lifts the profit to 523, and the holding worth 25
    // lifts it to 548.
    const double before = TYXirrService::calculatePal(TYCashFlowService::allCashFlows());
    const double xirrBefore = TYXirrService::calculateXirr();
    QVERIFY(TYCashFlowService::addCashFlow(entry(2, 1000, QDate(2014, 1, 2))));
    QCOMPARE(TYXirrService::calculatePal(TYCashFlowService::allCashFlows()), before + 1000.0);
    QVERIFY(TYXirrService::calculateXirr() != xirrBefore);
    insertPosition(1, "LIVE", 0, 10, 2.5);
    QCOMPARE(TYXirrService::calculatePal(TYCashFlowService::allCashFlows()), before + 1000.0 + 25.0);
}

void TestCashFlowService::demoFlowsLeaveTheFiguresOfARealBook_data()
{
    // What is done to the book first: "deleted" adds a holding marked deleted, "fakeRemoved" sets
    // the flag that demo holdings are gone, any other text is the status of an added holding, and
    // an empty one changes nothing.
    QTest::addColumn<QString>("book");
    QTest::addColumn<bool>("userFlow");
    QTest::addColumn<bool>("real");
    QTest::newRow("fresh installation") << QString() << false << false;
    QTest::newRow("a deleted holding only") << QStringLiteral("deleted") << false << false;
    QTest::newRow("a synced live holding") << QStringLiteral("LIVE") << false << true;
    QTest::newRow("a synced sold holding") << QStringLiteral("SOLD") << false << true;
    QTest::newRow("demo holdings retired") << QStringLiteral("fakeRemoved") << false << true;
    QTest::newRow("a user's flow beside the demo rows") << QStringLiteral("LIVE") << true << true;
    // A flow of the user's does not make the book real by itself, so the demo flows still count
    // next to it.
    QTest::newRow("a user's flow on a fresh book") << QString() << true << false;
}

// Once the book is real, the shipped demo flows enter no figure: not the
// series, not its payments, not the return or the profit.
void TestCashFlowService::demoFlowsLeaveTheFiguresOfARealBook()
{
    QFETCH(QString, book);
    QFETCH(bool, userFlow);
    QFETCH(bool, real);
    TessalyWidget::initialUserDefaults();
    if (book == QLatin1String("deleted"))
        insertPosition(1, "LIVE", 1, 100, 10.0);
    else if (book == QLatin1String("fakeRemoved"))
        UserDefaults::setBool(TessalyWidget::kFakeRemovedKey, true);
    else if (!book.isEmpty())
        insertPosition(1, book.toLatin1().constData(), 0, 100, 10.0);
    qint32 own = -1;
    if (userFlow) {
        QVERIFY(TYCashFlowService::addCashFlow(entry(1, 4000, QDate(2014, 1, 6))));
        own = SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select max(id) from ty_cashflow")).toInt();
    }
    // Real means a holding that is not deleted, live or sold, or the flag that the demo holdings
    // were removed.
    QCOMPARE(TessalyWidget::isBookReal(), real);
    // This connection is handed out closed and has to be opened before a read is given it.
    const auto db = TYDataBaseManager::connection();
    QVERIFY(db->open());
    QCOMPARE(TessalyWidget::isBookReal(*db), real);

    // A real book drops ids 1 to 3. The user's flow of January 2014 is later than the demo ones
    // and earlier than the closing flow, so appending keeps the expected order.
    QList<qint32> expected = real ? QList<qint32>{} : QList<qint32>{1, 2, 3};
    if (userFlow)
        expected << own;
    expected << 0;
    QCOMPARE(ids(TYCashFlowService::allCashFlows()), expected);
    QCOMPARE(ids(TYCashFlowService::allCashFlows(*db)), expected);
    QCOMPARE(TYCashFlowService::allCashFlowPayments().size(), expected.size());
    QCOMPARE(TYCashFlowService::allCashFlowPayments(*db).size(), expected.size());
    // The ledger itself still lists them, under its invitation.
    QCOMPARE(TYCashFlowService::allCashflowEntriesWithStatus(1).size(), 3 + (userFlow ? 1 : 0));

    // Cash 8523 plus a live holding's 1000: the closing value.
    const double closing = 8523.0 + (book == QLatin1String("LIVE") ? 1000.0 : 0.0);
    TYXirrError error = TYXirrError::None;
    TYXirrService::calculateXirr(&error);
    const double pal = TYXirrService::calculatePal(TYCashFlowService::allCashFlows());
    if (real && !userFlow) {
        // The closing flow alone: no flow of the user's to measure against.
        QCOMPARE(error, TYXirrError::TooFewPayments);
        QCOMPARE(pal, closing);
    } else {
        QCOMPARE(error, TYXirrError::None);
        // On a fresh book with the user's flow this is 8523 - 12000 - 4000 = -7477; with a live
        // holding in place of the demo flows it is 9523 - 4000 = 5523.
        QCOMPARE(pal, closing - (real ? 0.0 : 10000.0 + 5000.0 - 3000.0) - (userFlow ? 4000.0 : 0.0));
    }
}

void TestCashFlowService::missingOrEmptyDatabase_data()
{
    TestDatabase::addBrokenDatabaseRows();
}

void TestCashFlowService::missingOrEmptyDatabase()
{
    QFETCH(bool, fileExists);
    // Replaces the database that init() has just installed, either by a file in which the
    // statements fail or by no file at all.
    TestDatabase::installBroken(fileExists);
    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("8523"));
    LogCapture log;
    QVERIFY(TYCashFlowService::allCashflowEntriesWithStatus(1).isEmpty());
    QVERIFY(!TYCashFlowService::addCashFlow(entry(1, 100, QDate(2014, 1, 2))));
    QVERIFY(!TYCashFlowService::udpateCashFlow(entry(1, 100, QDate(2014, 1, 2))));
    QVERIFY(!TYCashFlowService::deleteCashFlow(1));
    QVERIFY(!TYCashFlowService::removeFakeData());
    QVERIFY(TYCashFlowService::allCashFlowTypes().isEmpty());
    // The closing flow is still there: the return is an error value, the profit the cash.
    QCOMPARE(ids(TYCashFlowService::allCashFlows()), QList<qint32>{0});
    QCOMPARE(TYXirrService::calculateXirr(), 502.0);
    // With a file the connection opens and the statement fails; without one the opening itself
    // fails, which is logged in other words.
    if (fileExists) {
        QVERIFY(log.contains(QStringLiteral("ERROR WHEN EXCUTE: UPDATE ty_cashflow SET status = ? ,modified_date = ? WHERE id = ?")));
    } else {
        QVERIFY(log.contains(QStringLiteral("ERROR: Failed to open database")));
        QVERIFY(log.contains(QStringLiteral("Failed to open database")));
        // SQLite creates a missing file on opening unless told otherwise, so this checks that the
        // failed calls did not leave an empty database behind.
        QVERIFY(!QFileInfo::exists(TestDatabase::path()));
    }
}

void TestCashFlowService::brokenDatabaseLogsEachReadOnce_data()
{
    TestDatabase::addBrokenDatabaseRows();
}

void TestCashFlowService::brokenDatabaseLogsEachReadOnce()
{
    // The series reads flows and holdings: each failure is told once per
    // read, whether the two share a connection or each tried its own.
    QFETCH(bool, fileExists);
    TestDatabase::installBroken(fileExists);
    UserDefaults::setValue(QStringLiteral("kSTOCKCASH"), QStringLiteral("8523"));
    // The text that marks one failed read in each case, so the counts below hold for both.
    const QString line = fileExists ? QStringLiteral("ERROR WHEN EXCUTE: ") : QStringLiteral("Failed to open database");
    {
        LogCapture log;
        QCOMPARE(ids(TYCashFlowService::allCashFlows()), QList<qint32>{0});
        // One for the flows and one for the holdings.
        QCOMPARE(log.count(line), 2);
    }
    {
        LogCapture log;
        QCOMPARE(described(TYCashFlowService::allCashFlowPayments()), QStringList{"2014-6-10 8523"});
        QCOMPARE(log.count(line), 2);
    }
    // Only a database that opens can give a connection to hold, so the case without a file stops
    // here.
    if (fileExists) {
        // A held connection tells a failed read as a connection of its own does.
        QStringList own;
        {
            LogCapture log;
            QVERIFY(TYPositionService::positionWithStatus(QStringLiteral("LIVE")).isEmpty());
            own = log.lines().filter(line);
        }
        LogCapture held;
        auto db = TYDataBaseManager::openConnection();
        QVERIFY(db);
        QVERIFY(TYPositionService::positionWithStatus(QStringLiteral("LIVE"), *db).isEmpty());
        QCOMPARE(held.lines(), own);
        QCOMPARE(held.count(QStringLiteral("ERROR WHEN EXCUTE: select DISTINCT * from t_position where status = ? "
                                           "and is_deleted = 0 ['LIVE']")),
                 1);
        QCOMPARE(ids(TYCashFlowService::allCashFlows(*db)), QList<qint32>{0});
        // One from the holdings read on its own and two from the series, all on the same
        // connection.
        QCOMPARE(held.count(line), 3);
    }
}

void TestCashFlowService::bookReturnOnAWorkerThread()
{
    TessalyWidget::initialUserDefaults();
    insertPosition(1, "LIVE", 0, 300, 11.0);
    // Thirty flows five days apart, from 1 November 2013 to 26 March 2014, every fourth one money
    // out. The holding makes the book real, so the rate rests on these and the closing flow.
    for (int i = 0; i < 30; ++i)
        QVERIFY(TYCashFlowService::addCashFlow(entry(i % 4 == 3 ? 2 : 1, 1000 + i, QDate(2013, 11, 1).addDays(i * 5))));

    const double xirrOnMain = TYXirrService::calculateXirr();
    const double profitOnMain = TYXirrService::calculatePal(TYCashFlowService::allCashFlows());
    // Makes sure the comparison at the end is between two rates and not between two equal error
    // values.
    QVERIFY(!TYXirrService::isXirrError(xirrOnMain));

    double xirrOnWorker = 0.0;
    double profitOnWorker = 0.0;
    bool onOtherThread = false;
    // Qt ties a database connection to the thread that opened it, so the reads in here cannot lean
    // on one from the main thread. The results are captured by reference and looked at only after
    // wait() has returned.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        onOtherThread = QThread::currentThread() != qApp->thread();
        xirrOnWorker = TYXirrService::calculateXirr();
        profitOnWorker = TYXirrService::calculatePal(TYCashFlowService::allCashFlows());
    }));
    worker->start();
    QVERIFY(worker->wait(60000));
    QVERIFY(onOtherThread);
    QCOMPARE(xirrOnWorker, xirrOnMain);
    QCOMPARE(profitOnWorker, profitOnMain);
}

// A long ledger's read is left between two rows once its caller asks: the
// page that waits for it waits for one row, not for the rest.
void TestCashFlowService::readAskedToStopTakesNoFurtherRow()
{
    for (int day = 0; day < 20; ++day)
        QVERIFY(TYCashFlowService::addCashFlow(entry(1, 100 + day, QDate(2014, 1, 2).addDays(day))));
    auto db = TYDataBaseManager::openConnection();
    QVERIFY(db);
    const QString sql = QStringLiteral("select id from ty_cashflow where status = ? order by id");
    // Turns the current row into one list entry; executeQuery() applies it to each row it takes.
    const auto id = [](const TYResultSet& row) { return row.intForColumn(QStringLiteral("id")); };
    const QList<qint32> whole = TYDataBaseManager::executeQuery(*db, sql, {1}, id);
    // The twenty added here and the three shipped ones, well beyond the point where the second
    // read stops.
    QVERIFY(whole.size() > 20);
    int looks = 0;
    // The request is asked before each row is taken. It says no five times, letting five rows
    // through, and yes on the sixth look.
    const QList<qint32> stopped = TYDataBaseManager::executeQuery(
        *db, sql, {1}, id, TYDataBaseManager::CallLog{}, TYStopRequest([&looks] { return ++looks > 5; }));
    QCOMPARE(stopped, whole.mid(0, 5));
    // Six and not more: after the first yes it is not asked again.
    QCOMPARE(looks, 6);
}

// The test class is declared in this source file and not in a header, so its moc output has to be
// included below for Q_OBJECT to work.
TESSALY_TEST_MAIN(TestCashFlowService)
#include "tst_cashflow_service.moc"
