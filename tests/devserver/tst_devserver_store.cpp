// The app's own store code (gateway, synchronisation, database, feed
// parsers) against the stand-in, started as the run command starts it.
#include "DevServerProcess.h"
#include "HttpRequestOperation.h"
#include "PrintObject.h"
#include "TYConfiguration.h"
#include "TYDataBaseManager.h"
#include "TYHttpService.h"
#include "TYMessageSendEntity.h"
#include "TYPFAnalyzeService.h"
#include "TYPortfolioService.h"
#include "TYPositionService.h"
#include "TYStockHistoryService.h"
#include "TYStockQuoteService.h"
#include "TYSyncService.h"
#include "TYTransactionService.h"
#include "TYPushEntity.h"
#include "TYUserInfo.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
const QString kDemoPhone = QStringLiteral("13800138000");
const QString kDemoPassword = QStringLiteral("demo-pass-1");

// The outcome of one operation. A default Answer, with done false, means that no reply has come,
// and it is also what the helpers return on a time-out.
struct Answer
{
    bool done = false;
    bool success = false;
    // On success this carries the reply's payload, which the tests parse; on refusal it holds the
    // server's error key, such as INSUFFICIENT_AMOUNT.
    QString returnCode;
};

// Keeps the latest reply under its operation's name. Two requests for the same operation cannot be
// told apart, so whoever sends one removes the old entry first and waits for the new one.
class Collector : public QObject, public TYHttpServiceDelegate
{
public:
    QHash<QString, Answer> answers;
    void serviceDidReceiveResponseForService(TYHttpService*, const QString& returnCode, const QString& operation,
                                             bool success) override
    {
        answers.insert(operation, {true, success, returnCode});
    }
};
} // namespace

// One server process lives through all tests, while init() gives the app a new home before each.
// What a test changes on the server therefore stays for the later ones, and Qt Test runs the slots
// in declaration order, so a new or moved test must respect the book its neighbours expect.
class TestDevServerStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void signInAndSyncFillTheLocalBook();
    void postedTradeComesBackWithItsHolding();
    void feedsAndKLinesAgree();
    void suggestionsAndMarketListReadBack();
    void chatAnswerArrives();
    void communityPortfoliosParse();
    void registrationWithThePrintedCode();
    // This one leaves an extra holding in the demo account, so it has to run after the test that
    // counts exactly five.
    void oldHoldingsUploadBecomesTheBook();
    void remainingOperationsAnswer_data();
    void remainingOperationsAnswer();

private:
    // Sends through the gateway and waits for the reply, spinning the event loop meanwhile.
    Answer send(const QString& op, const QString& p1, const QString& p2);
    void signIn();
    Answer syncAndApply();
    QString get(const QString& url);
    // The n-th verification code the stand-in printed for the phone, once it has printed n.
    QString printedCode(const QString& phone, int n);

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    Collector m_collector;
};

void TestDevServerStore::initTestCase()
{
    // The directory must be valid before the server is started, since its state file goes there.
    QVERIFY(m_dir.isValid());
    // The market's day is pinned, so quotes and K-lines taken a moment apart never straddle midnight.
    QVERIFY2(m_server.start({QStringLiteral("--demo"), QStringLiteral("--feeds"), QStringLiteral("--today"),
                             QStringLiteral("2024-06-28"), QStringLiteral("--reply-delay-ms"),
                             QStringLiteral("0"), QStringLiteral("--demo-password"), kDemoPassword,
                             QStringLiteral("--state"), m_dir.filePath(QStringLiteral("state.sqlite"))}),
             m_server.output().constData());
    m_server.useAsMakerServer(true);
}

void TestDevServerStore::init()
{
    // A fresh installation of the app for each test: its own database and defaults.
    TestEnv::freshHome();
    // The local database is created first and then brought up to date, because the delta works on
    // the copy that the first call puts in place.
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    TYDataBaseManager::performDatabaseDelta();
    // Replies from the previous test would otherwise count as done for this one.
    m_collector.answers.clear();
}

void TestDevServerStore::cleanupTestCase()
{
    QCOMPARE(m_server.stop(), 0);
}

Answer TestDevServerStore::send(const QString& op, const QString& p1, const QString& p2)
{
    // Without this, a second call for the same operation would find the earlier reply already done
    // and return it at once.
    m_collector.answers.remove(op);
    auto* service = new TYHttpService();
    service->setDelegate(&m_collector);
    service->sendRequest(kTYServiceURL(), op, p1, p2, 3.0);
    // value() gives a default Answer while there is no entry, so the condition stays false until
    // the delegate is called. On a time-out the caller gets success false and an empty returnCode.
    if (!QTest::qWaitFor([&] { return m_collector.answers.value(op).done; }, TESSALY_TEST_WAIT_MS))
        return {};
    return m_collector.answers.value(op);
}

// Does what the sign-in screen would do to the app's state: it logs in through the gateway and
// stores token, user id and nickname. Later calls depend on this, since they read the token from
// TYConfiguration.
void TestDevServerStore::signIn()
{
    TYUserInfo info;
    info.setUserName(kDemoPhone);
    info.setPwd(kDemoPassword);
    // No token exists yet, so the literal word "token" goes in its place, as it does for the other
    // operations used before a sign-in.
    const Answer a = send(QStringLiteral("MobileLogin"),
                          QString::fromUtf8(PrintObject::getJSON(info, PrintObject::kPrettyPrinted)),
                          QStringLiteral("token"));
    QVERIFY2(a.success, qPrintable(a.returnCode));
    // After a success returnCode is the payload, and parseResponseString() turns it into JSON.
    const QJsonValue reply = TYSyncService::parseResponseString(a.returnCode);
    const QString token = reply[QStringLiteral("tessalytoken")].toString();
    QCOMPARE(token.size(), 64);
    TYConfiguration::setToken(token);
    TYConfiguration::setUserId(reply[QStringLiteral("userId")].toInt());
    TYConfiguration::setUserNickName(reply[QStringLiteral("displayName")].toString());
}

// Like send(), but TYSyncService builds the request itself, including the date to synchronise
// from. A success here means both that the server answered and that the reply went into the local
// database.
Answer TestDevServerStore::syncAndApply()
{
    m_collector.answers.remove(QStringLiteral("DataSync"));
    TYSyncService::sendDataSyncRequestWithDelegate(&m_collector);
    if (!QTest::qWaitFor([&] { return m_collector.answers.value(QStringLiteral("DataSync")).done; }, TESSALY_TEST_WAIT_MS))
        return {};
    const Answer a = m_collector.answers.value(QStringLiteral("DataSync"));
    // A refused reply is returned as it is, with the server's key. A good reply that cannot be
    // stored becomes a failure with its own text, so the two can be told apart in the test's
    // message.
    if (a.success && !TYSyncService::applyDataSyncResponse(a.returnCode))
        return {true, false, QStringLiteral("not applied")};
    return a;
}

// Fetches a feed with the app's own request class and blocks until it ends. A failure is logged
// and gives empty text, which the callers' checks on the parsed result then catch.
QString TestDevServerStore::get(const QString& url)
{
    QString text;
    bool done = false;
    auto* op = new HttpRequestOperation(QUrl(url));
    // Both outcomes must set done; if the failure block did not, a failed request would use up the
    // whole wait.
    op->setCompletionBlock([&](HttpRequestOperation*, const QString& t) { text = t; done = true; },
                           [&](HttpRequestOperation*, const QString& e) { qWarning("GET failed: %s", qPrintable(e)); done = true; });
    op->start();
    if (!QTest::qWaitFor([&] { return done; }, TESSALY_TEST_WAIT_MS))
        return {};
    return text;
}

// Searches everything the server has printed so far, so earlier codes for the same phone stay in
// the list and n counts from 1 across the whole run. An empty result means "not printed yet",
// which lets callers poll.
QString TestDevServerStore::printedCode(const QString& phone, int n)
{
    QStringList codes;
    const QRegularExpression re(QStringLiteral("verification code for %1: (\\d{6})").arg(phone));
    for (auto it = re.globalMatch(QString::fromUtf8(m_server.output())); it.hasNext();)
        codes << it.next().captured(1);
    // With one code printed, n = 1 gives codes.at(0) and n = 2 gives an empty string.
    return codes.size() >= n ? codes.at(n - 1) : QString();
}

void TestDevServerStore::signInAndSyncFillTheLocalBook()
{
    signIn();
    QVERIFY(TYConfiguration::userId() >= 1000);
    QCOMPARE(TYConfiguration::userNickName(), QStringLiteral("演示用户"));
    // A fresh installation asks for everything since 1980, which is why the first synchronisation
    // brings the whole book.
    QCOMPARE(TYSyncService::clientFromDateString(), QStringLiteral("1980-01-01 00:00:00"));
    const Answer a = syncAndApply();
    QVERIFY2(a.success, qPrintable(a.returnCode));

    // The demo book: five holdings held, two closed (one symbol closed and bought again), fourteen trades.
    const QList<TYPositionEntity> live = TYPositionService::positionWithStatus(QStringLiteral("LIVE"));
    const QList<TYPositionEntity> sold = TYPositionService::positionWithStatus(QStringLiteral("SOLD"));
    QCOMPARE(live.size(), 5);
    QCOMPARE(sold.size(), 2);
    int trades = 0;
    // Counted symbol by symbol through the local database, so a trade stored under a symbol that
    // allSymbols() does not list would be missed and the sum would fall short of 14.
    for (const QVariantMap& s : TYTransactionService::allSymbols())
        trades += int(TYTransactionService::transactionsForSymbol(s.value(QStringLiteral("symbol")).toString(), false).size());
    QCOMPARE(trades, 14);
    // Each holding's trades add up to it.
    for (const TYPositionEntity& p : live + sold) {
        // Recomputes the holding from its own trades: a BUY adds its amount, anything else
        // subtracts it. The trades are found by pos_id, so one linked to the wrong holding breaks
        // two sums.
        int held = 0;
        for (const TYTransactionEntity& t : TYTransactionService::transactionsWithPosId(p.pos_id()))
            held += t.type() == QLatin1String("BUY") ? t.amount() : -t.amount();
        QCOMPARE(held, p.amount());
        // This holds for closed holdings too, as the loop runs over both lists.
        QVERIFY(p.total_cost() > 0);
    }
    // The same symbol exists under both statuses, so a lookup by symbol alone would be ambiguous;
    // the status has to be passed.
    QVERIFY(TYPositionService::positionWithSymbol(QStringLiteral("sz000002"), QStringLiteral("SOLD")).has_value());
    QVERIFY(TYPositionService::positionWithSymbol(QStringLiteral("sz000002"), QStringLiteral("LIVE")).has_value());
    QVERIFY(TYPFAnalyzeService::allWeekRateEntities().size() >= 50);
    QVERIFY(TYPFAnalyzeService::allMonthRateEntities().size() >= 12);
    QVERIFY(!TYPFAnalyzeService::allYearRateEntities().isEmpty());
    const std::optional<TYPortfolioAnalysisEntity> stats = TYPFAnalyzeService::pfAnalysisEntityForPFId(1);
    QVERIFY(stats.has_value());
    // The two rates may add up to less than 100 but not to more; the 0.0001 allows for rounding.
    QVERIFY(stats->win_rate() + stats->lost_rate() <= 100.0001);
    // Applying the reply has moved the start date on, so the next request asks only for what is
    // new.
    QVERIFY(TYSyncService::clientFromDateString() != QStringLiteral("1980-01-01 00:00:00"));
}

void TestDevServerStore::postedTradeComesBackWithItsHolding()
{
    signIn();
    QVERIFY(syncAndApply().success);
    // Remembered to show that posting a trade does not move the date; only applying a
    // synchronisation does.
    const QString watermark = TYSyncService::clientFromDateString();

    // The remark mixes an apostrophe with Chinese text, so it has to survive JSON, the request's
    // encoding and the local SQL unchanged. The 1.0 and 5.0 are charges that enter the holding's
    // cost.
    const TYTransactionEntity trade = TYSyncService::wrapTransactionEntitySymbol(
        QStringLiteral("招商银行"), QStringLiteral("sh600036"), QStringLiteral("STOCK"), 300, 31.5, 28.35, 37.8, 0,
        1.0, 5.0, QStringLiteral("BUY"), QStringLiteral("2024-03-04 10:15:00"), QStringLiteral("它's 测试"));
    const Answer posted = send(QStringLiteral("MobileUserAddTrans"), TYSyncService::convertEntity2JSON(trade),
                               TYConfiguration::getToken());
    // A posted trade is not written to the local database here; it appears only once the
    // synchronisation below has been applied.
    QVERIFY2(posted.success, qPrintable(posted.returnCode));
    // The next synchronisation starts from the watermark and brings the new trade with its holding.
    QCOMPARE(TYSyncService::clientFromDateString(), watermark);
    QVERIFY(syncAndApply().success);
    const std::optional<TYPositionEntity> holding =
        TYPositionService::positionWithSymbol(QStringLiteral("sh600036"), QStringLiteral("LIVE"));
    QVERIFY(holding.has_value());
    QCOMPARE(holding->amount(), 300);
    // 300 × 31.5 = 9450, and the charges of 1.0 and 5.0 bring the cost to 9456.
    QCOMPARE(holding->total_cost(), 300 * 31.5 + 6.0);
    const QList<TYTransactionEntity> trades = TYTransactionService::transactionsWithPosId(holding->pos_id());
    QCOMPARE(trades.size(), 1);
    QCOMPARE(trades.first().remarks(), QStringLiteral("它's 测试"));
    QCOMPARE(trades.first().tr_time(), QStringLiteral("2024-03-04 10:15:00"));

    // A sale of more than is held is refused and changes nothing.
    const TYTransactionEntity tooMuch = TYSyncService::wrapTransactionEntitySymbol(
        QStringLiteral("招商银行"), QStringLiteral("sh600036"), QStringLiteral("STOCK"), 400, 33.0, 0, 0, 13.2, 1.0,
        5.0, QStringLiteral("SELL"), QStringLiteral("2024-03-05 10:15:00"), QString());
    const Answer refused = send(QStringLiteral("MobileUserAddTrans"), TYSyncService::convertEntity2JSON(tooMuch),
                                TYConfiguration::getToken());
    // The holding has 300 shares and the sale asks for 400. The refusal arrives as an ordinary
    // reply with success false and the key in returnCode, not as a time-out.
    QVERIFY(!refused.success);
    QCOMPARE(refused.returnCode, QStringLiteral("INSUFFICIENT_AMOUNT"));
    // Synchronising again shows the server's view: had it booked the sale in spite of the refusal,
    // the amount would no longer be 300.
    QVERIFY(syncAndApply().success);
    QCOMPARE(TYPositionService::positionWithSymbol(QStringLiteral("sh600036"), QStringLiteral("LIVE"))->amount(), 300);

    // Deleting the trade through the gateway removes the holding on the next synchronisation.
    const Answer deleted = send(QStringLiteral("MobileUserDeleteTrans"), TYSyncService::convertEntity2JSON(trades.first()),
                                TYConfiguration::getToken());
    QVERIFY2(deleted.success, qPrintable(deleted.returnCode));
    QVERIFY(syncAndApply().success);
    QVERIFY(!TYPositionService::positionWithSymbol(QStringLiteral("sh600036"), QStringLiteral("LIVE")).has_value());
    // The holding is gone from the database, but the copy fetched earlier still carries its
    // pos_id, so leftover trades can be looked for.
    QVERIFY(TYTransactionService::transactionsWithPosId(holding->pos_id()).isEmpty());
}

// Takes one stock and one fund through three routes, K-line, single quote and list quote, and
// expects the same price from each. The synchronisation comes first because the list quote is
// written to the local holdings.
void TestDevServerStore::feedsAndKLinesAgree()
{
    signIn();
    QVERIFY(syncAndApply().success);
    for (const QString& symbol : {QStringLiteral("sh600030"), QStringLiteral("of000001")}) {
        // Funds and stocks use different parsers and quote symbols, and the prefix alone decides
        // between them.
        const bool fund = symbol.startsWith(QLatin1String("of"));
        const QString reply = get(TYStockHistoryService::kLineUrlForSymbol(symbol, 4, !fund, 60).toString());
        const QList<TYSecurity> bars = fund ? TYStockHistoryService::parseFundHistoryDataWithJSONString(reply, symbol)
                                            : TYStockHistoryService::parseHistoryDataWithJSONString(reply);
        QCOMPARE(bars.size(), 60);
        // The feed must already be in date order, because the last bar is taken as the newest
        // below. Only the dates are compared with the sorted copy.
        const QList<TYSecurity> sorted = TYStockHistoryService::sortResultByPropertyName(bars, QStringLiteral("dateString"));
        for (int i = 0; i < bars.size(); ++i)
            QCOMPARE(bars.at(i).dateString(), sorted.at(i).dateString());
        const double lastClose = bars.last().closePrice();
        QVERIFY(lastClose > 0);
        // The check that low and high enclose open and close is made for stocks only.
        if (!fund) {
            for (const TYSecurity& b : bars) {
                QVERIFY(b.lowPrice() <= std::min(b.openPrice(), b.closePrice()));
                QVERIFY(b.highPrice() >= std::max(b.openPrice(), b.closePrice()));
            }
        }

        // The single quote names the same price as the last bar.
        const QString quoteSymbol = fund ? QStringLiteral("s_jj") + symbol.mid(2) : symbol;
        const TYSecurity quote = TYStockQuoteService::parseTencentQuoteContent(
            get(TYStockQuoteService::quoteUrlStringWithTencentAPI(quoteSymbol, 0)), fund ? 2 : 1);
        // The quote and the bar reach the app as text through different parsers, so a difference
        // below 0.0001 is accepted.
        QVERIFY(qAbs(quote.markectPrice() - lastClose) < 1e-4);

        // The list quote prices the holding at the same figure.
        TYStockQuoteService::updatePositionWithQuoteContent(get(TYStockQuoteService::quoteUrlStringWith(
            TYStockQuoteService::stockSymbolStringForInvests(TYPositionService::positionWithStatus(QStringLiteral("LIVE"))), 0)));
        const std::optional<TYPositionEntity> held = TYPositionService::positionWithSymbol(symbol, QStringLiteral("LIVE"));
        QVERIFY(held.has_value());
        QCOMPARE(held->price(), lastClose);
        // The value of the holding must follow the new price, not one stored earlier.
        QCOMPARE(held->assets(), lastClose * held->amount());
    }
}

// These feeds are read without signing in, so the test needs no token and no local book.
void TestDevServerStore::suggestionsAndMarketListReadBack()
{
    // The GBK replies decode: the names come back as the Chinese the catalogue holds.
    QList<QVariantMap> found;
    bool done = false;
    // zxzq is the first letter of each syllable of 中信证券 in pinyin. The second argument selects the
    // kind of security: with 0 this finds a stock, with 1 the search below finds a fund.
    TYStockQuoteService::requestSuggestionsForText(QStringLiteral("zxzq"), 0, this, [&](const QList<QVariantMap>& list) {
        found = list;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, TESSALY_TEST_WAIT_MS);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().value(QStringLiteral("symbol")).toString(), QStringLiteral("sh600030"));
    QCOMPARE(found.first().value(QStringLiteral("name")).toString(), QStringLiteral("中信证券"));

    // The flag is shared by all three requests and must be cleared before each, or the wait would
    // end at once with the previous list.
    done = false;
    TYStockQuoteService::requestSuggestionsForText(QStringLiteral("华夏"), 1, this, [&](const QList<QVariantMap>& list) {
        found = list;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, TESSALY_TEST_WAIT_MS);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().value(QStringLiteral("symbol")).toString(), QStringLiteral("of000001"));

    QList<TYSecurity> red;
    done = false;
    TYStockQuoteService::requestRedStocks(this, [&](const QList<TYSecurity>& list) {
        red = list;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, TESSALY_TEST_WAIT_MS);
    // The size is checked before the order: an empty list would pass the loop below without a
    // single comparison.
    QVERIFY(red.size() >= 20);
    // Each entry is compared with the one before it, from the highest rate down; equal neighbours
    // are allowed.
    for (int i = 1; i < red.size(); ++i)
        QVERIFY(red.at(i - 1).floatRate() >= red.at(i).floatRate());
    QVERIFY(!red.first().name().isEmpty());
    QVERIFY(red.first().markectPrice() > 0);
}

// Sends a question to partner 3 and reads the conversation back. The exact count below relies on
// no earlier test having sent a message for this account.
void TestDevServerStore::chatAnswerArrives()
{
    signIn();
    const qint32 me = TYConfiguration::userId();
    TYMessageSendEntity message;
    message.setType(1);
    message.setSenderId(me);
    message.setReceiverId(3);
    message.setSenderName(QStringLiteral("演示用户"));
    message.setContent(QStringLiteral("请问怎么导出交易记录？"));
    const Answer sent = send(QStringLiteral("MobileSendMessage"), TYSyncService::convertEntity2JSON(message),
                             TYConfiguration::getToken());
    QVERIFY2(sent.success, qPrintable(sent.returnCode));

    // The query is written out by hand, with the user id and the other values as JSON strings.
    const QString query = QStringLiteral("{\"userId\":\"%1\",\"clientType\":\"%2\",\"maxTime\":\"%3\"}").arg(me).arg(0).arg(QString());
    const Answer a = send(QStringLiteral("MobileQueryMessage"), query, TYConfiguration::getToken());
    QVERIFY2(a.success, qPrintable(a.returnCode));
    const QList<TYChatMessage> messages =
        TYSyncService::parseChatSyncResponse(TYSyncService::parseResponseString(a.returnCode)[QStringLiteral("customerService")]);
    // The welcome note, the question and the answer, in send order.
    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages.at(1).content(), QStringLiteral("请问怎么导出交易记录？"));
    // Ownership tells the two sides apart: the question was sent with this account's id, so it
    // reads back as the user's own.
    QVERIFY(messages.at(1).isOwner());
    QCOMPARE(messages.at(2).senderId(), 3);
    QVERIFY(messages.at(2).content().contains(QStringLiteral("请问怎么导出")));
    // For a reply the target is the partner who sent it, 3, and not the user who received it.
    QCOMPARE(messages.at(2).targetId(), 3);

    // Asking again from the newest partner message brings nothing new.
    const QString again = QStringLiteral("{\"userId\":\"%1\",\"clientType\":\"0\",\"maxTime\":\"%2\"}").arg(me).arg(messages.at(2).sendTimeString());
    const Answer b = send(QStringLiteral("MobileQueryMessage"), again, TYConfiguration::getToken());
    QVERIFY(b.success);
    QVERIFY(TYSyncService::parseChatSyncResponse(TYSyncService::parseResponseString(b.returnCode)[QStringLiteral("customerService")]).isEmpty());
}

void TestDevServerStore::communityPortfoliosParse()
{
    signIn();
    const QString token = TYConfiguration::getToken();
    // The list's two operations answer plain JSON, parsed without unescaping.
    const Answer list = send(QStringLiteral("MobileGetMyPortfolioList"),
                             QStringLiteral("{\"pageSize\":10,\"pageNo\":1,\"privacy\":\"PUBLIC\"}"), token);
    QVERIFY2(list.success, qPrintable(list.returnCode));
    // The payload is read straight by QJsonDocument here; parseResponseString() is kept for the
    // operations whose payload is escaped.
    const QJsonValue page = QJsonDocument::fromJson(list.returnCode.toUtf8()).object().value(QStringLiteral("items"));
    const QList<TYPortfolioEntity> portfolios = TYPortfolioService::parsePortfolioListString(page);
    QCOMPARE(portfolios.size(), 10);
    QVERIFY(portfolios.first().hasTrader());
    const Answer page2 = send(QStringLiteral("MobileGetMyPortfolioList"),
                              QStringLiteral("{\"pageSize\":10,\"pageNo\":2,\"privacy\":\"PUBLIC\"}"), token);
    QVERIFY(page2.success);
    // Ten on the first page and two on the second make twelve public portfolios. A last page is
    // short rather than padded or refused.
    QCOMPARE(QJsonDocument::fromJson(page2.returnCode.toUtf8()).object().value(QStringLiteral("items")).toArray().size(), 2);

    const Answer mine = send(QStringLiteral("MobileGetMyPortfolio"), QStringLiteral("{\"category\":\"INVESTOR\"}"), token);
    QVERIFY(mine.success);
    const int assigned = TYSyncService::parseResponseString(mine.returnCode)[QStringLiteral("por_id")].toInt();
    QCOMPARE(assigned, 101);

    // Fetches one portfolio anew on each call, so the checks after a subscription see the server's
    // present state. The list parser is reused by wrapping the single object in an array; if
    // nothing parses, a default entity comes back and the caller's comparison fails instead of
    // last() on an empty list.
    auto portfolio = [&](int id) {
        const Answer a = send(QStringLiteral("MobileGetPortfolio"), QStringLiteral("{\"por_id\":\"%1\"}").arg(id), token);
        const QJsonValue one = QJsonDocument::fromJson(a.returnCode.toUtf8()).object();
        const QList<TYPortfolioEntity> parsed = TYPortfolioService::parsePortfolioListString(QJsonArray{one});
        return parsed.isEmpty() ? TYPortfolioEntity() : parsed.last();
    };
    const TYPortfolioEntity free = portfolio(101);
    QCOMPARE(free.por_id(), 101);
    QVERIFY(free.holdings().size() >= 1);
    QCOMPARE(free.orders().size(), 2);
    QVERIFY(free.rates().size() >= 10);
    QVERIFY(free.hasPfAnalysis());
    QVERIFY(free.hasLastTransaction());
    QVERIFY(free.hasTrader());
    // Not yet subscribed, which gives the check after the subscription its meaning.
    QVERIFY(!free.subscribed());

    // Subscribing: free at once, the paid one only when paid for.
    const Answer paid = send(QStringLiteral("MobileSubscribePortfolio"),
                             QStringLiteral("{\"portfolioId\":105,\"period\":12,\"paidAmount\":0}"), token);
    QVERIFY(!paid.success);
    QCOMPARE(paid.returnCode, QStringLiteral("PAYMENT_REQUIRED"));
    // The portfolio has a price and the request offered 0, hence the refusal. The next line shows
    // that the refused request left no subscription behind.
    QVERIFY(portfolio(105).price() > 0);
    QVERIFY(!portfolio(105).subscribed());
    const Answer subscribed = send(QStringLiteral("MobileSubscribePortfolio"),
                                   QStringLiteral("{\"portfolioId\":101,\"period\":12,\"paidAmount\":0}"), token);
    QVERIFY2(subscribed.success, qPrintable(subscribed.returnCode));
    QVERIFY(portfolio(101).subscribed());

    // The busy portfolio pages its closed holdings and trades by twenty.
    for (const QString& op : {QStringLiteral("MobileGetPortfolioHistoryHoldings"), QStringLiteral("MobileGetPortfolioTrans")}) {
        // Three full pages mean at least 60 rows of each kind. The last page is not tried here.
        for (int pageNo = 1; pageNo <= 3; ++pageNo) {
            const Answer a = send(op, QStringLiteral("{\"pfid\":\"103\",\"pageNo\":\"%1\",\"pageSize\":\"20\"}").arg(pageNo), token);
            QVERIFY2(a.success, qPrintable(a.returnCode));
            const QJsonValue items = TYSyncService::parseResponseString(a.returnCode)[QStringLiteral("items")];
            // Both operations page alike but their rows differ, so the operation's name picks the
            // parser.
            const int rows = op.endsWith(QLatin1String("Trans"))
                ? int(TYSyncService::parseTransactionSyncResponse(items).size())
                : int(TYSyncService::parsePositionSyncResponse(items).size());
            QCOMPARE(rows, 20);
        }
    }
    const Answer missing = send(QStringLiteral("MobileGetPortfolio"), QStringLiteral("{\"por_id\":\"99999\"}"), token);
    QCOMPARE(missing.returnCode, QStringLiteral("PORTFOLIO_NOT_FOUND"));
}

// Takes a new phone number through its whole life: code, registration, sign-in, password change
// and recovery. The steps build on one another, as each needs the account, token or password the
// one before it left.
void TestDevServerStore::registrationWithThePrintedCode()
{
    const QString phone = QStringLiteral("13712345678");
    const QString password = QStringLiteral("my-new-pass");
    TYUserInfo ask;
    ask.setUserName(phone);
    QVERIFY(send(QStringLiteral("SendCode"), QString::fromUtf8(PrintObject::getJSON(ask, PrintObject::kPrettyPrinted)),
                 QStringLiteral("token"))
                .success);
    // No text message: the code is on the stand-in's console.
    QString code;
    // The assignment sits inside the condition on purpose: each poll reads the output again and
    // keeps the code once it appears. The reply to SendCode may arrive before the printed line
    // does.
    QTRY_VERIFY_WITH_TIMEOUT(!(code = printedCode(phone, 1)).isEmpty(), TESSALY_TEST_WAIT_MS);

    TYUserInfo reg;
    reg.setUserName(phone);
    reg.setPwd(password);
    // A code sure to be wrong: 000000, or 111111 in the one case where 000000 was really issued.
    reg.setCode(code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000"));
    reg.setRefSource(QStringLiteral("test"));
    const Answer wrong = send(QStringLiteral("MobileRegister"),
                              QString::fromUtf8(PrintObject::getJSON(reg, PrintObject::kPrettyPrinted)), QStringLiteral("token"));
    QCOMPARE(wrong.returnCode, QStringLiteral("VERIFY_CODE_ERROR"));
    // The same code still works after the failed attempt, so a wrong guess does not use it up.
    reg.setCode(code);
    const Answer ok = send(QStringLiteral("MobileRegister"),
                           QString::fromUtf8(PrintObject::getJSON(reg, PrintObject::kPrettyPrinted)), QStringLiteral("token"));
    QVERIFY2(ok.success, qPrintable(ok.returnCode));
    const QString token = TYSyncService::parseResponseString(ok.returnCode)[QStringLiteral("tessalytoken")].toString();
    QCOMPARE(token.size(), 64);
    // The code is spent; the number now has an account.
    const Answer again = send(QStringLiteral("MobileRegister"),
                              QString::fromUtf8(PrintObject::getJSON(reg, PrintObject::kPrettyPrinted)), QStringLiteral("token"));
    QCOMPARE(again.returnCode, QStringLiteral("USER_ALREADY_EXISTS"));

    TYUserInfo login;
    login.setUserName(phone);
    login.setPwd(password);
    const Answer signedIn = send(QStringLiteral("MobileLogin"),
                                 QString::fromUtf8(PrintObject::getJSON(login, PrintObject::kPrettyPrinted)), QStringLiteral("token"));
    QVERIFY(signedIn.success);
    const QString second = TYSyncService::parseResponseString(signedIn.returnCode)[QStringLiteral("tessalytoken")].toString();
    // Signing in hands out a new token instead of repeating the one from the registration.
    QVERIFY(second != token);
    login.setPwd(QStringLiteral("not-the-pass"));
    QCOMPARE(send(QStringLiteral("MobileLogin"), QString::fromUtf8(PrintObject::getJSON(login, PrintObject::kPrettyPrinted)),
                  QStringLiteral("token"))
                 .returnCode,
             QStringLiteral("LOGIN_FAILED"));

    // The password changed with the token, then recovered with a new code.
    TYUserInfo change;
    change.setPwd(password);
    change.setNewpwd(QStringLiteral("changed-pass"));
    QVERIFY(send(QStringLiteral("MobileResetPassword"), QString::fromUtf8(PrintObject::getJSON(change, PrintObject::kPrettyPrinted)),
                 second)
                .success);
    QVERIFY(send(QStringLiteral("SendCode"), QString::fromUtf8(PrintObject::getJSON(ask, PrintObject::kPrettyPrinted)),
                 QStringLiteral("token"))
                .success);
    QString secondCode;
    // The first code stays in the output, so the second must be asked for by number; asking for 1
    // would return the spent code.
    QTRY_VERIFY_WITH_TIMEOUT(!(secondCode = printedCode(phone, 2)).isEmpty(), TESSALY_TEST_WAIT_MS);
    // Recovery rests on the phone and the code: no old password is sent and no token is needed.
    // The reply brings a token, like a registration.
    TYUserInfo recover;
    recover.setUserName(phone);
    recover.setNewpwd(QStringLiteral("recovered-pass"));
    recover.setCode(secondCode);
    recover.setRefSource(QStringLiteral("test"));
    const Answer recovered = send(QStringLiteral("MobileForgetPassword"),
                                  QString::fromUtf8(PrintObject::getJSON(recover, PrintObject::kPrettyPrinted)), QStringLiteral("token"));
    QVERIFY2(recovered.success, qPrintable(recovered.returnCode));
    QCOMPARE(TYSyncService::parseResponseString(recovered.returnCode)[QStringLiteral("tessalytoken")].toString().size(), 64);
    // The login entity still carries the phone number, so only the password is replaced.
    login.setPwd(QStringLiteral("recovered-pass"));
    QVERIFY(send(QStringLiteral("MobileLogin"), QString::fromUtf8(PrintObject::getJSON(login, PrintObject::kPrettyPrinted)),
                 QStringLiteral("token"))
                .success);

    // Neither the password nor a token ever reaches the console.
    const QByteArray console = m_server.output();
    QVERIFY(!console.contains(password.toUtf8()));
    QVERIFY(!console.contains("changed-pass") && !console.contains("recovered-pass"));
    QVERIFY(!console.contains(token.toUtf8()));
    QVERIFY(!console.contains(second.toUtf8()));
    // The demo password was given on the command line, and one appearance of it in the output is
    // accepted; a second would fail.
    QVERIFY(!console.contains(kDemoPassword.toUtf8()) || console.count(kDemoPassword.toUtf8()) == 1);
}

// Plays a phone that still has a holding in the old ty_invest table: the row is uploaded, the
// server turns it into part of the book, and the next synchronisation brings it back as a live
// holding.
void TestDevServerStore::oldHoldingsUploadBecomesTheBook()
{
    signIn();
    QVERIFY(syncAndApply().success);
    // A holding the older version kept on the phone, uploaded the way the first load does it.
    QVERIFY(TYDataBaseManager::executeUpdate(
        QStringLiteral("insert into ty_invest (invest_symbol, name, quantity, invest_type, status, created_date, "
                       "buy_price, fake) values (?, ?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("sz000651"), QStringLiteral("格力电器"), 300, 1, 1, QStringLiteral("2024-02-01 10:00:00"), 35.2, 0}));
    // The import does not go through send(), so the old entry is removed and the reply awaited by
    // hand.
    m_collector.answers.remove(QStringLiteral("MobileUserImportTransactions"));
    // The return value says only whether the task was started; the server's verdict comes later
    // through the collector.
    QVERIFY(TYDataBaseManager::performDataImportTask(&m_collector));
    QVERIFY(QTest::qWaitFor([&] { return m_collector.answers.value(QStringLiteral("MobileUserImportTransactions")).done; }, TESSALY_TEST_WAIT_MS));
    const Answer a = m_collector.answers.value(QStringLiteral("MobileUserImportTransactions"));
    QVERIFY2(a.success, qPrintable(a.returnCode));
    QVERIFY(syncAndApply().success);
    const std::optional<TYPositionEntity> holding =
        TYPositionService::positionWithSymbol(QStringLiteral("sz000651"), QStringLiteral("LIVE"));
    QVERIFY(holding.has_value());
    QCOMPARE(holding->amount(), 300);
    // Only the day of created_date is kept: 2024-02-01 10:00:00 becomes 2024-02-01.
    QCOMPARE(holding->start_time(), QStringLiteral("2024-02-01"));
}

void TestDevServerStore::remainingOperationsAnswer_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("p1");
    QTest::addColumn<QString>("payloadKey"); // a key the percent-escaped payload must hold, or empty

    TYPushEntity push;
    push.setPushAppId(QStringLiteral("app-1"));
    push.setPushUserId(QStringLiteral("user-1"));
    push.setPushChannelId(QStringLiteral("channel-1"));
    push.setPushDeviceToken(QStringLiteral("0a1b2c"));
    push.setPushTag(QString(""));
    QTest::newRow("user id after a start with a token") << "RemoteLogin" << "tessaly" << "userId";
    // %f writes six decimals, so the balance goes out as the JSON number 120.500000, not as a
    // string.
    QTest::newRow("cash balance") << "MobileSaveUserBalance" << QString::asprintf("{\"por_id\":1,\"balance\":%f}", 120.5)
                                  << "";
    QTest::newRow("rates refresh") << "MobileRefreshUserRate" << "{\"por_id\":1}" << "";
    QTest::newRow("positions rebuilt") << "MobileUserReGenPositions" << "{\"por_id\":1}" << "";
    QTest::newRow("push channel") << "MobileSavePushInfo" << TYSyncService::convertEntity2JSON(push) << "";
    // Same operation as in the community test, asked for the other category; here only the
    // presence of por_id is checked.
    QTest::newRow("role's portfolio, trader") << "MobileGetMyPortfolio" << "{\"category\":\"MASTER\"}" << "por_id";
}

// Runs once for each row, with a fresh home and a new sign-in every time.
void TestDevServerStore::remainingOperationsAnswer()
{
    QFETCH(QString, op);
    QFETCH(QString, p1);
    QFETCH(QString, payloadKey);
    signIn();
    QVERIFY(syncAndApply().success);
    // The counts are taken now instead of being written as 5 and 2, because the upload test before
    // this one has added a holding to the same account.
    const qsizetype live = TYPositionService::positionWithStatus(QStringLiteral("LIVE")).size();
    const qsizetype sold = TYPositionService::positionWithStatus(QStringLiteral("SOLD")).size();
    const Answer a = send(op, p1, TYConfiguration::getToken());
    QVERIFY2(a.success, qPrintable(a.returnCode));
    // Operations without a payload key are checked for success only. For the others an undefined
    // value means that the key is missing from the payload.
    if (!payloadKey.isEmpty())
        QVERIFY(!TYSyncService::parseResponseString(a.returnCode)[payloadKey].isUndefined());
    // The book is unchanged by all of them: the next synchronisation brings the same holdings.
    QVERIFY(syncAndApply().success);
    QCOMPARE(TYPositionService::positionWithStatus(QStringLiteral("LIVE")).size(), live);
    QCOMPARE(TYPositionService::positionWithStatus(QStringLiteral("SOLD")).size(), sold);
    // And a request with a token nobody was given is refused.
    QCOMPARE(send(op, p1, QString(64, QLatin1Char('0'))).returnCode, QStringLiteral("INVALID_TOKEN"));
}

TESSALY_TEST_MAIN(TestDevServerStore)
#include "tst_devserver_store.moc"
