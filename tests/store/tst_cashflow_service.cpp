#include "TestEnv.h"

#include "Clock.h"
#include "LogCapture.h"
#include "SqliteFile.h"
#include "TYCashFlowService.h"
#include "TYXirrService.h"
#include "TessalyWidget.h"
#include "TestDatabase.h"
#include "UserDefaults.h"

#include <QThread>

namespace {
const QDateTime kNow(QDate(2014, 6, 10), QTime(14, 30, 5));

QList<qint32> ids(const QList<TYCashFlow>& flows)
{
    QList<qint32> out;
    for (const TYCashFlow& f : flows)
        out.append(f.cashFlowId());
    return out;
}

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
    const auto rows = SqliteFile::rows(TestDatabase::path(),
        QStringLiteral("select cashflow_type, amount, happen_date, remarks, status, created_date, modified_date "
                       "from ty_cashflow where id = %1").arg(id));
    return rows.isEmpty() ? QVariantList() : rows.first();
}

void insertPosition(int id, const char* status, int deleted, int amount, double price)
{
    QVERIFY(SqliteFile::run(TestDatabase::path(),
        QStringLiteral("insert into t_position (pos_id, portfolio_id, symbol, name, status, is_deleted, amount, price) "
                       "values (?, 1, 'sh600030', 'x', ?, ?, ?, ?)"),
        {id, QString::fromLatin1(status), deleted, amount, price}));
}
} // namespace

class TestCashFlowService : public QObject
{
    Q_OBJECT
private slots:
    void init();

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
    void missingOrEmptyDatabase_data();
    void missingOrEmptyDatabase();
    void bookReturnOnAWorkerThread();
};

void TestCashFlowService::init()
{
    TestDatabase::installFresh();
    // Time stands still, so stored "now" texts are exact.
    Clock::setSpeed(1e-9);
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
    QCOMPARE(first.happenDate(), QDate(2013, 3, 1).startOfDay());
    QCOMPARE(first.remarks(), QStringLiteral("示例：首次转入"));
    QVERIFY(!TYCashFlowService::cashFlowWithId(1));
    QCOMPARE(TYCashFlowService::initialCashFlow()->cashFlowId(), 1);
    QCOMPARE(TYCashFlowService::allCashFlowTypes().size(), 2);
}

void TestCashFlowService::closingFlowOnAFreshInstall()
{
    TessalyWidget::initialUserDefaults();
    const QList<TYCashFlow> series = TYCashFlowService::allCashFlows();
    QCOMPARE(ids(series), (QList<qint32>{1, 2, 3, 0}));
    const TYCashFlow closing = series.last();
    QCOMPARE(closing.cashFlowTypeId(), 2);
    QCOMPARE(closing.amount(), 8523.0);
    QCOMPARE(closing.happenDate(), kNow);
    // The demo book opens with money put in, so its return is a rate.
    TYXirrError error = TYXirrError::TooFewPayments;
    TYXirrService::calculateXirr(&error);
    QCOMPARE(error, TYXirrError::None);
    QCOMPARE(TYXirrService::calculatePal(series), 8523.0 - 10000.0 - 5000.0 + 3000.0);

    // Without live flows the closing flow stands alone: no rate, profit = closing value.
    QVERIFY(TYCashFlowService::removeFakeData());
    QCOMPARE(ids(TYCashFlowService::allCashFlows()), (QList<qint32>{0}));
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
    QCOMPARE(TYCashFlowService::allCashFlows().last().amount(), 3300.0 + 500.0 + 1000.5);
    // Reading writes nothing.
    QCOMPARE(SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select count(*) from ty_cashflow")).toInt(), 3);
}

void TestCashFlowService::addUpdateDelete()
{
    LogCapture log;
    QVERIFY(TYCashFlowService::addCashFlow(entry(1, 2500.25, QDate(2014, 6, 10), QStringLiteral("工资"))));
    const qint32 id = SqliteFile::scalar(TestDatabase::path(), QStringLiteral("select max(id) from ty_cashflow")).toInt();
    QCOMPARE(storedRow(id), (QVariantList{1, 2500.25, "2014-06-10", "工资", 1, "2014-06-10 14:30:05", "2014-06-10 14:30:05"}));
    // The statement is logged with placeholders, not the values.
    QVERIFY(log.contains(QStringLiteral("INSERT INTO ty_cashflow(cashflow_type,amount,currency,happen_date,remarks,"
                                        "modified_date,created_date,status,total_assets) VALUES(?,?,?,?,?,?,?,?,?)")));
    QVERIFY(!log.contains(QStringLiteral("工资")));

    // Today's deposit sorts before the closing flow, which carries the time.
    QCOMPARE(ids(TYCashFlowService::allCashFlows()), (QList<qint32>{1, 2, 3, id, 0}));

    Clock::setNow(kNow.addDays(1));
    TYCashFlow changed = entry(2, 800, QDate(2014, 6, 9), QStringLiteral("改"));
    changed.setCashFlowId(id);
    QVERIFY(TYCashFlowService::udpateCashFlow(changed));
    QCOMPARE(storedRow(id), (QVariantList{2, 800.0, "2014-06-09", "改", 1, "2014-06-10 14:30:05", "2014-06-11 14:30:05"}));

    QVERIFY(TYCashFlowService::deleteCashFlow(id));
    QCOMPARE(storedRow(id).at(4), QVariant(2));
    QVERIFY(!ids(TYCashFlowService::allCashflowEntriesWithStatus(1)).contains(id));
    QVERIFY(!ids(TYCashFlowService::allCashFlows()).contains(id));
    QCOMPARE(ids(TYCashFlowService::allCashflowEntriesWithStatus(2)), QList<qint32>{id});
}

void TestCashFlowService::remarksRoundTrip_data()
{
    QTest::addColumn<QString>("remarks");
    QTest::newRow("quotes") << QStringLiteral("O'Neil's \"bonus\"");
    QTest::newRow("SQL text") << QStringLiteral("x'); delete from ty_cashflow; --");
    QTest::newRow("percent and question mark") << QStringLiteral("%d %@ ? 100%");
    QTest::newRow("absent") << QString();
}

void TestCashFlowService::remarksRoundTrip()
{
    QFETCH(QString, remarks);
    QVERIFY(TYCashFlowService::addCashFlow(entry(1, 100, QDate(2014, 1, 2), remarks)));
    const QList<TYCashFlow> flows = TYCashFlowService::allCashflowEntriesWithStatus(1);
    QCOMPARE(flows.size(), 4);
    QCOMPARE(flows.last().remarks(), remarks);
    QCOMPARE(flows.last().remarks().isNull(), remarks.isNull());

    TYCashFlow edited = flows.last();
    edited.setRemarks(remarks + QStringLiteral("'"));
    QVERIFY(TYCashFlowService::udpateCashFlow(edited));
    QCOMPARE(TYCashFlowService::allCashflowEntriesWithStatus(1).last().remarks(), remarks + QStringLiteral("'"));
}

void TestCashFlowService::removeFakeDataRetiresIdsOneToThree()
{
    // Ids decide, not the demo mark.
    QVERIFY(SqliteFile::run(TestDatabase::path(), QStringLiteral("update ty_cashflow set fake = 0 where id = 2"), {}));
    QVERIFY(TYCashFlowService::addCashFlow(entry(1, 100, QDate(2014, 1, 2))));
    QVERIFY(TYCashFlowService::removeFakeData());
    QCOMPARE(SqliteFile::rows(TestDatabase::path(), QStringLiteral("select id, status, modified_date from ty_cashflow order by id")),
             (QList<QVariantList>{{1, 2, "2014-06-10 14:30:05"}, {2, 2, "2014-06-10 14:30:05"},
                                  {3, 2, "2014-06-10 14:30:05"}, {4, 1, "2014-06-10 14:30:05"}}));
    QCOMPARE(ids(TYCashFlowService::allCashflowEntriesWithStatus(1)), QList<qint32>{4});
}

void TestCashFlowService::readersOrderByDayMoneyInFirst()
{
    QVERIFY(TYCashFlowService::removeFakeData());
    QVERIFY(TYCashFlowService::addCashFlow(entry(2, 50, QDate(2014, 2, 1))));    // 4
    QVERIFY(TYCashFlowService::addCashFlow(entry(1, 5000, QDate(2014, 2, 1))));  // 5
    QVERIFY(TYCashFlowService::addCashFlow(entry(1, 100, QDate(2014, 1, 15))));  // 6
    QVERIFY(TYCashFlowService::addCashFlow(entry(1, 700, QDate(2014, 2, 1))));   // 7
    QCOMPARE(ids(TYCashFlowService::allCashflowEntriesWithStatus(1)), (QList<qint32>{6, 5, 7, 4}));
    QCOMPARE(ids(TYCashFlowService::sortedCashFlows(TYCashFlowService::allCashflowEntriesWithStatus(1), false)),
             (QList<qint32>{4, 7, 5, 6}));
}

void TestCashFlowService::storedDaysReadAsThePatternReaderGivesThem_data()
{
    QTest::addColumn<QStringList>("texts");
    QStringList summer;
    // Shanghai kept summer time from 1986 to 1991 and in the 1940s.
    for (const QDate& first : {QDate(1986, 4, 1), QDate(1940, 5, 25), QDate(1919, 3, 30), QDate(1991, 9, 10)})
        for (int i = 0; i < 30; ++i)
            summer << first.addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
    QTest::newRow("days where the clocks jump") << summer;
    QTest::newRow("ordinary and far days") << QStringList{"2014-01-31", "1900-12-31", "2038-01-19", "2099-12-31", "0999-05-05"};
    QTest::newRow("not quite the pattern")
        << QStringList{"2014-2-30", "2014-02-30", "2014/01/02", " 2014-01-02", "2014-01-02 ", "2014-1-2", "20140102",
                       "２０１４-01-02", "2014-13-01", "", "abcd-ef-gh", "2014-01-02x"};
}

void TestCashFlowService::storedDaysReadAsThePatternReaderGivesThem()
{
    QFETCH(QStringList, texts);
    QVERIFY(TYCashFlowService::removeFakeData());
    for (const QString& text : texts)
        QVERIFY(SqliteFile::run(TestDatabase::path(),
                                QStringLiteral("insert into ty_cashflow (cashflow_type, amount, happen_date, status) "
                                               "values (1, 10, ?, 1)"),
                                {text}));
    const auto rows = SqliteFile::rows(TestDatabase::path(),
                                       QStringLiteral("select id, happen_date from ty_cashflow where status = 1"));
    QCOMPARE(rows.size(), texts.size());
    QHash<qint32, QString> textOf;
    for (const QVariantList& row : rows)
        textOf.insert(row.at(0).toInt(), row.at(1).toString());
    const QList<TYCashFlow> flows = TYCashFlowService::allCashflowEntriesWithStatus(1);
    QCOMPARE(flows.size(), texts.size());
    for (const TYCashFlow& f : flows) {
        const QString text = textOf.value(f.cashFlowId());
        const QDateTime expected = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd"));
        QVERIFY2(f.happenDate() == expected && f.happenDate().isValid() == expected.isValid()
                     && f.happenDate().timeSpec() == expected.timeSpec(),
                 qPrintable(text + QStringLiteral(": ") + f.happenDate().toString(Qt::ISODateWithMs) + QStringLiteral(" vs ")
                            + expected.toString(Qt::ISODateWithMs)));
    }
}

void TestCashFlowService::missingOrEmptyDatabase_data()
{
    TestDatabase::addBrokenDatabaseRows();
}

void TestCashFlowService::missingOrEmptyDatabase()
{
    QFETCH(bool, fileExists);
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
    if (fileExists) {
        QVERIFY(log.contains(QStringLiteral("ERROR WHEN EXCUTE: UPDATE ty_cashflow SET status = ? ,modified_date = ? WHERE id = ?")));
    } else {
        QVERIFY(log.contains(QStringLiteral("ERROR: Failed to open database")));
        QVERIFY(log.contains(QStringLiteral("Failed to open database")));
        QVERIFY(!QFileInfo::exists(TestDatabase::path()));
    }
}

void TestCashFlowService::bookReturnOnAWorkerThread()
{
    TessalyWidget::initialUserDefaults();
    insertPosition(1, "LIVE", 0, 300, 11.0);
    for (int i = 0; i < 30; ++i)
        QVERIFY(TYCashFlowService::addCashFlow(entry(i % 4 == 3 ? 2 : 1, 1000 + i, QDate(2013, 11, 1).addDays(i * 5))));

    const double xirrOnMain = TYXirrService::calculateXirr();
    const double profitOnMain = TYXirrService::calculatePal(TYCashFlowService::allCashFlows());
    QVERIFY(!TYXirrService::isXirrError(xirrOnMain));

    double xirrOnWorker = 0.0;
    double profitOnWorker = 0.0;
    bool onOtherThread = false;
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

TESSALY_TEST_MAIN(TestCashFlowService)
#include "tst_cashflow_service.moc"
