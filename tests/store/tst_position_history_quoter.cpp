/*
 * Drives a position history quoter against a local fake server and checks what its delegate hears.
 * Each test builds a quoter from a list of holdings, sets a recorder as delegate, starts the load
 * and then waits until the recorder's list or the server's counts reach the expected state. The
 * handler installed before each test answers by the request's op, and some tests replace it to
 * fail or to hold a reply. The reports live in a list owned by the test, not by the recorder, and
 * the delegate must be set before the start, because an empty list is answered inside the start
 * call.
 */
#include "TestEnv.h"

#include "ActivityIndicator.h"
#include "FakeServer.h"
#include "LogCapture.h"
#include "TYPositionHistoryQuoter.h"

#include <QPointer>

namespace {
struct Report
{
    QString kind; // "finish" or "fail"
    QStringList positions;
    QList<TYSecurity> result;
    QString error;
    // Compared by address only, to tell whether the pointer given at the start comes back with the
    // report.
    ActivityIndicator* indicator = nullptr;
};

// Records into a list that outlives it, so a test can also tell what a
// destroyed delegate would have heard.
class Recorder : public QObject, public TYPositionHistoryQuoterDelegate
{
public:
    // Keeps the bare pointer, so the list must be declared before the recorder and outlive it.
    explicit Recorder(QList<Report>* reports)
        : m_reports(reports)
    {
    }
    void positionHistoryQuoterDidFinishLoadData(TYPositionHistoryQuoter*, const QList<TYInvestment>& positions,
                                                const QList<TYSecurity>& result, ActivityIndicator* indicator) override
    {
        m_reports->append({QStringLiteral("finish"), symbols(positions), result, QString(), indicator});
    }
    void positionHistoryQuoterFailLoadData(TYPositionHistoryQuoter*, const QList<TYInvestment>& positions,
                                           const QString& error, ActivityIndicator* indicator) override
    {
        m_reports->append({QStringLiteral("fail"), symbols(positions), {}, error, indicator});
    }

private:
    // Keeps the order of the holdings, so comparing the symbols also checks that the quoter hands
    // back its list unsorted.
    static QStringList symbols(const QList<TYInvestment>& positions)
    {
        QStringList out;
        for (const TYInvestment& p : positions)
            out.append(p.symbol());
        return out;
    }
    QList<Report>* m_reports;
};

// The type decides which request the quoter sends: 1 leads to a stock request, 2 to a fund
// request.
TYInvestment holding(const char* symbol, int type)
{
    TYInvestment i;
    i.setSymbol(QString::fromLatin1(symbol));
    i.setInvestmentTypeId(type);
    return i;
}

// Two day bars whose closing price is zjcj. The symbol is read from fdm, so this reply yields
// sh600030 bars whichever holding asked for it.
const QByteArray kStockReply = R"({"kList":[{"date":20140102,"fdm":"sh600030","zjcj":11.0},
                                            {"date":20140103,"fdm":"sh600030","zjcj":11.5}]})";
// A fund row holds a date and two figures. The expected close is the last one, 3.1 for the first
// row and not 1.023, and the row names no symbol, so that has to come from the request.
const QByteArray kFundReply = R"({"jzdata":["2014-01-02,1.0230,3.1000","2014-01-03,1.0240,3.2000"]})";

// Turns each bar into one line of text such as sh600030@20140102=11. Sorting removes the order in
// which the replies came in, which is not fixed when two requests run side by side.
QStringList barKeys(const QList<TYSecurity>& bars)
{
    QStringList out;
    for (const TYSecurity& s : bars)
        out.append(s.symbol() + QLatin1Char('@') + s.dateString() + QLatin1Char('=') + QString::number(s.closePrice()));
    out.sort();
    return out;
}
} // namespace

class TestPositionHistoryQuoter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void stockAndFundFinishOnceWithBothBars();
    void failingRequestReportsFailureAndNoFinish();
    void emptyList_data();
    void emptyList();
    void destroyedDelegateHearsNothing();

private:
    // Shared by all tests, which is why init() drops the scripts and requests left by the test
    // before.
    FakeServer m_server;
};

void TestPositionHistoryQuoter::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.useAsMakerServer();
}

void TestPositionHistoryQuoter::init()
{
    m_server.clearScripts();
    m_server.clearRequests();
    // One reply per op of the endpoint: stocks and funds ask differently.
    m_server.setHandler([](const RecordedRequest& r) -> std::optional<FakeReply> {
        // With no value returned, the handler declines the request, so a wrong path or op does not
        // get a bar reply by accident.
        if (!r.path.endsWith(QLatin1String("/tessaly/kchart.jsp")))
            return std::nullopt;
        const QString op = r.queryItems().queryItemValue(QStringLiteral("op"));
        if (op == QLatin1String("StocksHistoryData"))
            return FakeReply::raw(kStockReply, "application/json");
        if (op == QLatin1String("FundsHistoryData"))
            return FakeReply::raw(kFundReply, "application/json");
        return std::nullopt;
    });
}

void TestPositionHistoryQuoter::stockAndFundFinishOnceWithBothBars()
{
    QList<Report> reports;
    Recorder recorder(&reports);
    ActivityIndicator indicator;
    TYPositionHistoryQuoter quoter({holding("sh600030", 1), holding("of000001", 2)});
    // The counter stands at the number of holdings even before the start and drops to 0 as the
    // replies are handled.
    QCOMPARE(quoter.counter(), 2);
    quoter.setDelegate(&recorder);
    quoter.startQuoteProcessWithIndicator(&indicator);
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports[0].kind, QStringLiteral("finish"));
    QCOMPARE(reports[0].positions, (QStringList{"sh600030", "of000001"}));
    QCOMPARE(reports[0].indicator, &indicator);
    QCOMPARE(barKeys(reports[0].result), (QStringList{"of000001@20140102=3.1", "of000001@20140103=3.2",
                                                      "sh600030@20140102=11", "sh600030@20140103=11.5"}));
    QCOMPARE(barKeys(quoter.quoteResultArray()), barKeys(reports[0].result));
    QCOMPARE(quoter.counter(), 0);

    // One day-bar request per holding, as stock or fund.
    QStringList queries;
    for (const RecordedRequest& r : m_server.requests())
        queries.append(r.query);
    queries.sort();
    const QString tail = QStringLiteral("&num=269&date=&type=dwjz&bAnda=b&fast=true");
    // The fund is asked for without its "of" prefix and with period n, the stock with its full
    // symbol and period DAY. The rest of the query is the same for both. Sorted, the fund query
    // comes first because F precedes S.
    QCOMPARE(queries, (QStringList{"op=FundsHistoryData&fullcode=000001&period=n" + tail,
                                   "op=StocksHistoryData&fullcode=sh600030&period=DAY" + tail}));

    // A second start loads afresh and carries no indicator.
    m_server.clearRequests();
    quoter.startQuoteProcess();
    QTRY_COMPARE(reports.size(), 2);
    QCOMPARE(reports[1].kind, QStringLiteral("finish"));
    QCOMPARE(reports[1].indicator, nullptr);
    // Four bars again, not eight: the second start drops the results of the first instead of
    // adding to them.
    QCOMPARE(reports[1].result.size(), 4);
    QCOMPARE(m_server.requestCount(), 2);
    QCOMPARE(reports.size(), 2);
}

void TestPositionHistoryQuoter::failingRequestReportsFailureAndNoFinish()
{
    FakeReply broken = FakeReply::raw("busy");
    broken.status = 503;
    // Replaces the handler from init(). The reply is captured by value because the server keeps
    // the handler after this function's locals are gone.
    m_server.setHandler([broken](const RecordedRequest& r) -> std::optional<FakeReply> {
        if (r.queryItems().queryItemValue(QStringLiteral("fullcode")) == QLatin1String("sz000002"))
            return broken;
        return FakeReply::raw(kStockReply, "application/json");
    });
    QList<Report> reports;
    Recorder recorder(&reports);
    TYPositionHistoryQuoter quoter({holding("sh600030", 1), holding("sz000002", 1)});
    quoter.setDelegate(&recorder);
    LogCapture log;
    quoter.startQuoteProcess();
    QTRY_COMPARE(m_server.requestCount(), 2);
    // Of two holdings only sz000002 fails, so one report is expected, and its error text has to
    // carry the HTTP status 503.
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports[0].kind, QStringLiteral("fail"));
    QVERIFY2(reports[0].error.contains(QStringLiteral("503")), qPrintable(reports[0].error));
    QCOMPARE(reports[0].positions, (QStringList{"sh600030", "sz000002"}));
    QVERIFY(log.contains(QStringLiteral("error msg: ") + reports[0].error));
    // The other holding's reply arrives and is kept, but the counter stays up.
    QTRY_COMPARE(quoter.quoteResultArray().size(), 2);
    // Two holdings minus one good reply leaves 1. The failure does not count down, so the counter
    // cannot reach 0 and no finish follows the failure.
    QCOMPARE(quoter.counter(), 1);
    QCOMPARE(reports.size(), 1);
}

// Pins the difference between the two start methods when there are no holdings: one reports a
// finish with no bars, the other stays silent.
void TestPositionHistoryQuoter::emptyList_data()
{
    QTest::addColumn<bool>("withIndicator");
    QTest::addColumn<int>("reports");
    QTest::newRow("startQuoteProcess finishes at once") << false << 1;
    QTest::newRow("with an indicator nothing is called") << true << 0;
}

void TestPositionHistoryQuoter::emptyList()
{
    QFETCH(bool, withIndicator);
    QFETCH(int, reports);
    QList<Report> heard;
    Recorder recorder(&heard);
    ActivityIndicator indicator;
    TYPositionHistoryQuoter quoter(QList<TYInvestment>{});
    quoter.setDelegate(&recorder);
    if (withIndicator)
        quoter.startQuoteProcessWithIndicator(&indicator);
    else
        quoter.startQuoteProcess();
    // Synchronously, without a request.
    QCOMPARE(heard.size(), reports);
    if (reports) {
        QCOMPARE(heard[0].kind, QStringLiteral("finish"));
        QVERIFY(heard[0].result.isEmpty());
        QCOMPARE(heard[0].indicator, nullptr);
    }
    // Gives a queued report or a late request the chance to show up before the counts are checked
    // again.
    QCoreApplication::processEvents();
    QCOMPARE(heard.size(), reports);
    QCOMPARE(m_server.requestCount(), 0);
}

void TestPositionHistoryQuoter::destroyedDelegateHearsNothing()
{
    FakeReply held = FakeReply::raw(kStockReply, "application/json");
    // The server keeps the reply back until releaseHeld(), which leaves a sure moment to destroy
    // the delegate while the request is under way.
    held.hold = true;
    m_server.setHandler([held](const RecordedRequest&) -> std::optional<FakeReply> { return held; });
    QList<Report> reports;
    auto* recorder = new Recorder(&reports);
    TYPositionHistoryQuoter quoter({holding("sh600030", 1)});
    quoter.setDelegate(recorder);
    quoter.startQuoteProcess();
    QTRY_COMPARE(m_server.heldCount(), 1);
    // Must come after the request has reached the server and before the release. Otherwise the
    // reply could be handled while the delegate still exists, and the test would prove nothing.
    delete recorder;
    m_server.releaseHeld();
    QTRY_COMPARE(quoter.counter(), 0); // the reply was handled
    // The bars are collected even though nobody is left to be told about them.
    QCOMPARE(quoter.quoteResultArray().size(), 2);
    QVERIFY(reports.isEmpty());
}

TESSALY_TEST_MAIN(TestPositionHistoryQuoter)
#include "tst_position_history_quoter.moc"
