// The stand-in's book rules, as a later synchronisation reports them.
#include "DevBook.h"
#include "DevDatabase.h"
#include "DevMarket.h"
#include "DevService.h"
#include "DevTime.h"
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace {
// init() registers this account afresh in a new database, so the number and password need to agree
// only between createUser() and the login that follows.
const QString kPhone = QStringLiteral("13900000001");
const QString kPassword = QStringLiteral("secret-99");

// A successful reply carries its JSON percent-encoded inside returnCode. Text that isn't a JSON
// object, such as a bare error code, decodes to an empty object, so lookups on it give empty
// arrays and zeros instead of failing here.
QJsonObject decode(const QString& returnCode)
{
    return QJsonDocument::fromJson(QUrl::fromPercentEncoding(returnCode.toUtf8()).toUtf8()).object();
}

// Serialises a request body as the indented JSON text that DevService::call() takes as its second
// argument.
QString p1(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}
} // namespace

// Drives DevService in process as one signed-in phone would, against a new SQLite file and a
// hand-moved clock for each test row. Trades go in through step(), and the resulting book is read
// back through sync() and turned into short text lines by holdingText() and tradeText(), which the
// tests compare. Real trade and holding ids are replaced by "#n" and "hn", so the expected text
// doesn't depend on the ids the database hands out. The labels, the trade list and the clock are
// shared between helpers, so the order in which they are called matters.
class TestDevServerBook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void bookRules_data();
    void bookRules();
    void syncSendsOnlyWhatChanged();
    void otherUsersTradesAreOutOfReach();
    void holdingPastTwelveDigitsIsRefused();
    void syncOfABigBookKeepsItsReply_data();
    void syncOfABigBookKeepsItsReply();
    void syncWalksEachSymbolOnce_data();
    void syncWalksEachSymbolOnce();

private:
    // Sends an operation as the signed-in user and moves the clock on first; sync() leaves the
    // clock where it is.
    DevService::Reply call(const QString& op, const QJsonObject& body);
    QJsonObject sync(const QString& fromDate);
    // Runs one line of the small script language used by the data tables and returns "SUCCESS" or
    // the service's error code.
    QString step(const QString& text);
    // Not const, because the first sight of a holding gives it its label.
    QString holdingText(const QJsonObject& h);
    QString tradeText(const QJsonObject& t) const;
    QString watermark() const;
    void remember(const QJsonObject& payload);
    bool addBigBook(int symbols);

    // One directory serves the whole run; init() puts a separate state file in it for each test.
    QTemporaryDir m_dir;
    std::unique_ptr<DevDatabase> m_db;
    // Declared after m_db because it is built on *m_db: members are destroyed in reverse order, so
    // the service goes before the database it uses.
    std::unique_ptr<DevService> m_service;
    QString m_token;
    // The database's clock, in milliseconds. Rows are dated by it, so a test that changes the book
    // without moving it gives the new rows the same time as the old ones.
    qint64 m_clockMs = 0;
    qint64 m_newest = 0;           // the newest modified time seen, as the phone keeps it
    QList<qint64> m_tradeIds;      // "#1", "#2" ... in the order the trades were added
    QHash<qint64, QString> m_labels; // holding ids as "h1", "h2" in the order they appear
};

// Pins the market's idea of today for the whole run. A test that moves it has to put this date
// back, because init() doesn't.
void TestDevServerBook::initTestCase()
{
    QVERIFY(m_dir.isValid());
    DevTime::setToday(QDate(2024, 6, 28));
}

// Qt Test runs this before each data row as well as each plain test, so no row sees the trades of
// another.
void TestDevServerBook::init()
{
    // The counter outlives the single test, which gives state1.sqlite, state2.sqlite and so on
    // instead of reopening a used file.
    static int n = 0;
    m_db = std::make_unique<DevDatabase>();
    QVERIFY(m_db->open(m_dir.filePath(QStringLiteral("state%1.sqlite").arg(++n))));
    // Each step happens ten seconds after the one before: the phone's
    // watermark has whole seconds, so steps must not share one.
    m_clockMs = QDateTime(QDate(2024, 6, 1), QTime(9, 0), DevTime::zone()).toMSecsSinceEpoch();
    // The lambda reads m_clockMs when the database asks for the time, so adding to the member
    // later is enough to move the clock.
    m_db->setClock([this] { return m_clockMs; });
    m_service = std::make_unique<DevService>(*m_db);
    m_service->accounts().setIterations(1000);
    QVERIFY(m_service->accounts().createUser(kPhone, kPassword, QString(), QString()));
    QJsonObject login;
    login.insert(QStringLiteral("userName"), kPhone);
    login.insert(QStringLiteral("pwd"), kPassword);
    // Goes to the service directly, since call() would send m_token, which is only known once this
    // login has answered.
    const DevService::Reply r = m_service->call(QStringLiteral("MobileLogin"), p1(login), QStringLiteral("token"));
    QVERIFY(r.success);
    m_token = decode(r.returnCode).value(QStringLiteral("tessalytoken")).toString();
    QCOMPARE(m_token.size(), 64);
    // Labels and trade numbers belong to one database. Left over from the last test, they would
    // number the first trade here "#2" or later and shift the holding labels too.
    m_newest = 0;
    m_tradeIds.clear();
    m_labels.clear();
}

// The service holds on to the database it was built with, so it is released first.
void TestDevServerBook::cleanup()
{
    m_service.reset();
    m_db.reset();
}

DevService::Reply TestDevServerBook::call(const QString& op, const QJsonObject& body)
{
    // Moves the clock before the request, so the first step of a test is dated 09:00:10 and the
    // second 09:00:20. A refused request uses up its ten seconds too.
    m_clockMs += 10000;
    return m_service->call(op, p1(body), m_token);
}

// Asks for the rows changed since fromDate, written as "yyyy-MM-dd HH:mm:ss", and returns the
// decoded payload. It doesn't touch the clock or m_newest; a test that wants the watermark to
// follow passes the result to remember().
QJsonObject TestDevServerBook::sync(const QString& fromDate)
{
    QJsonObject body;
    body.insert(QStringLiteral("clientTransId"), 1);
    body.insert(QStringLiteral("syncStatus"), 0);
    body.insert(QStringLiteral("deviceUnique"), QStringLiteral("test"));
    body.insert(QStringLiteral("clientFromDate"), fromDate);
    const DevService::Reply r = m_service->call(QStringLiteral("DataSync"), p1(body), m_token);
    // A failed synchronisation still returns, normally as an empty object, and would look like an
    // empty book in the comparison that follows. The warning puts the real cause in the log.
    if (!r.success)
        qWarning("DataSync failed: %s", qPrintable(r.returnCode));
    return decode(r.returnCode);
}

// What the phone sends as "clientFromDate": the newest modified time it
// holds, without its milliseconds, in local time.
QString TestDevServerBook::watermark() const
{
    // Nothing has been remembered yet, so the date lies before the trades used here and asks for
    // the whole book.
    if (m_newest == 0)
        return QStringLiteral("1980-01-01 00:00:00");
    return QDateTime::fromMSecsSinceEpoch(m_newest / 1000 * 1000, DevTime::zone())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Raises m_newest to the latest modified time among the payload's holdings and trades and never
// lowers it, so an empty payload leaves the watermark alone. JSON numbers are doubles, which hold
// millisecond times exactly.
void TestDevServerBook::remember(const QJsonObject& payload)
{
    for (const QString& key : {QStringLiteral("position"), QStringLiteral("transaction")})
        for (const QJsonValue& v : payload.value(key).toArray())
            m_newest = std::max(m_newest, qint64(v.toObject().value(QStringLiteral("modifiedTime")).toDouble()));
}

// Writes a holding as "h1 LIVE 600/1000 cost=10.0050 total=6003.00 profit=788.40 deleted=0":
// label, status, shares still held over shares bought, average cost, total cost, realised profit
// and the deleted flag.
QString TestDevServerBook::holdingText(const QJsonObject& h)
{
    const qint64 id = qint64(h.value(QStringLiteral("pos_id")).toDouble());
    // Labels are dealt out in order of first sight. Holdings known before a step must therefore
    // pass through here before the ones the step creates, or "h1" and "h2" would change places.
    if (!m_labels.contains(id))
        m_labels.insert(id, QStringLiteral("h%1").arg(m_labels.size() + 1));
    // The share counts go through a double to qint64 because QJsonValue::toInt() gives 0 for a
    // number outside the int range, such as the 2,200,000,000 shares one of the rows expects.
    return QStringLiteral("%1 %2 %3/%4 cost=%5 total=%6 profit=%7 deleted=%8")
        .arg(m_labels.value(id), h.value(QStringLiteral("status")).toString())
        .arg(qint64(h.value(QStringLiteral("amount")).toDouble()))
        .arg(qint64(h.value(QStringLiteral("total_amount")).toDouble()))
        .arg(h.value(QStringLiteral("buy_cost")).toDouble(), 0, 'f', 4)
        .arg(h.value(QStringLiteral("total_cost")).toDouble(), 0, 'f', 2)
        .arg(h.value(QStringLiteral("profit")).toDouble(), 0, 'f', 2)
        .arg(h.value(QStringLiteral("isDeleted")).toInt());
}

// Depends on earlier calls: the number comes from m_tradeIds, filled by step(), and the holding's
// label from m_labels, filled by holdingText(). An unknown trade prints as "#0" and a holding not
// yet labelled as "?", so holdings are rendered before trades.
QString TestDevServerBook::tradeText(const QJsonObject& t) const
{
    const qint64 id = qint64(t.value(QStringLiteral("trans_id")).toDouble());
    const qint64 pos = qint64(t.value(QStringLiteral("posId")).toDouble());
    return QStringLiteral("#%1 %2 %3 in %4 deleted=%5")
        .arg(m_tradeIds.indexOf(id) + 1)
        .arg(t.value(QStringLiteral("type")).toString())
        .arg(t.value(QStringLiteral("amount")).toInt())
        .arg(m_labels.value(pos, QStringLiteral("?")))
        .arg(t.value(QStringLiteral("isDeleted")).toInt());
}

// "BUY 1000 10.00 2024-01-02 5 0": side, shares, price, day, commission, tax.
// "EDIT #1 amount=2000" / "EDIT #2 price=9.5" / "EDIT #3 tr_time=2024-01-03 10:00:00", "DELETE #2".
QString TestDevServerBook::step(const QString& text)
{
    const QStringList w = text.split(QLatin1Char(' '));
    DevService::Reply r;
    // A new trade goes in with trans_id 0, as one that has no id yet. Every scripted trade is in
    // the same stock and portfolio, so the steps of one test meet in one line of holdings. The
    // time is fixed at 10:00:00, which leaves the day to set the order.
    if (w.first() == QLatin1String("BUY") || w.first() == QLatin1String("SELL")) {
        QJsonObject t;
        t.insert(QStringLiteral("trans_id"), 0);
        t.insert(QStringLiteral("portfolio_id"), 1);
        t.insert(QStringLiteral("symbol"), QStringLiteral("sh600030"));
        t.insert(QStringLiteral("name"), QStringLiteral("中信证券"));
        t.insert(QStringLiteral("type"), w.at(0));
        t.insert(QStringLiteral("amount"), w.at(1).toInt());
        t.insert(QStringLiteral("price"), w.at(2).toDouble());
        t.insert(QStringLiteral("security_type"), QStringLiteral("STOCK"));
        t.insert(QStringLiteral("tr_time"), w.at(3) + QStringLiteral(" 10:00:00"));
        t.insert(QStringLiteral("commission"), w.at(4).toDouble());
        t.insert(QStringLiteral("tax"), w.at(5).toDouble());
        t.insert(QStringLiteral("changefee"), 0);
        t.insert(QStringLiteral("isDeleted"), 0);
        r = call(QStringLiteral("MobileUserAddTrans"), t);
        if (r.success) {
            // The id of the new trade is found by reading the whole book back and taking the
            // highest trans_id, which relies on later trades getting higher ids. A refused trade
            // adds nothing to the list, so "#2" is the second trade that was accepted.
            qint64 newest = 0;
            for (const QJsonValue& v : sync(QStringLiteral("1980-01-01 00:00:00")).value(QStringLiteral("transaction")).toArray())
                newest = std::max(newest, qint64(v.toObject().value(QStringLiteral("trans_id")).toDouble()));
            m_tradeIds.append(newest);
        }
    } else {
        // "#2" becomes 2, which is index 1 in m_tradeIds, so references start at "#1".
        const int ref = w.at(1).mid(1).toInt();
        // A reference past the end of the list, such as "#7" after one buy, becomes an id far
        // above those a short script creates, which lets a row test the refusal of an unknown
        // trade.
        const qint64 id = ref <= m_tradeIds.size() ? m_tradeIds.at(ref - 1) : 999999;
        QJsonObject t;
        // The phone sends the whole stored record back, edited.
        for (const QJsonValue& v : sync(QStringLiteral("1980-01-01 00:00:00")).value(QStringLiteral("transaction")).toArray())
            if (qint64(v.toObject().value(QStringLiteral("trans_id")).toDouble()) == id)
                t = v.toObject();
        // If no stored record matched, this is the only field sent for a delete.
        t.insert(QStringLiteral("trans_id"), double(id));
        if (w.first() == QLatin1String("EDIT")) {
            // Cut from the whole text instead of from w, because a new tr_time contains a space:
            // "EDIT #3 tr_time=2024-02-01 10:00:00" splits into four words, but the change is all
            // that follows the second space.
            const QString change = text.section(QLatin1Char(' '), 2);
            const QString key = change.section(QLatin1Char('='), 0, 0);
            const QString value = change.section(QLatin1Char('='), 1);
            // The stored record has numbers for amount and price, so the edit must replace them
            // with numbers; other keys, such as tr_time, are sent as text.
            if (key == QLatin1String("amount"))
                t.insert(key, value.toInt());
            else if (key == QLatin1String("price"))
                t.insert(key, value.toDouble());
            else
                t.insert(key, value);
            r = call(QStringLiteral("MobileUserUpdateTrans"), t);
        } else {
            r = call(QStringLiteral("MobileUserDeleteTrans"), t);
        }
    }
    return r.success ? QStringLiteral("SUCCESS") : r.returnCode;
}

// In each row the steps before the last must succeed, and lastResult is the answer to the last
// one. A refused last step expects the holdings as they were and two empty change lists, which
// shows that no row was touched.
void TestDevServerBook::bookRules_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("lastResult");
    QTest::addColumn<QStringList>("holdings");        // a full synchronisation after the last step
    QTest::addColumn<QStringList>("changedHoldings"); // a synchronisation from just before the last step
    QTest::addColumn<QStringList>("changedTrades");

    // Commission is part of the cost: 1000 x 10.00 + 5 = 10005.00, or 10.0050 a share.
    QTest::newRow("a buy opens a holding")
        << QStringList{"BUY 1000 10.00 2024-01-02 5 0"} << "SUCCESS"
        << QStringList{"h1 LIVE 1000/1000 cost=10.0050 total=10005.00 profit=0.00 deleted=0"}
        << QStringList{"h1 LIVE 1000/1000 cost=10.0050 total=10005.00 profit=0.00 deleted=0"}
        << QStringList{"#1 BUY 1000 in h1 deleted=0"};
    // The sale brings in 400 x 12.00 - 4.80 - 4.80 = 4790.40 and gives up 400 x 10.005 = 4002.00
    // of cost, a profit of 788.40. The 600 shares left keep the average cost, 6003.00 in total.
    QTest::newRow("a partial sell realises at average cost")
        << QStringList{"BUY 1000 10.00 2024-01-02 5 0", "SELL 400 12.00 2024-02-01 4.8 4.8"} << "SUCCESS"
        << QStringList{"h1 LIVE 600/1000 cost=10.0050 total=6003.00 profit=788.40 deleted=0"}
        << QStringList{"h1 LIVE 600/1000 cost=10.0050 total=6003.00 profit=788.40 deleted=0"}
        << QStringList{"#2 SELL 400 in h1 deleted=0"};
    // 11000 - 5.50 - 11 - 10005 = 978.50. Once a holding is SOLD its total shows the full 10005.00
    // paid, not the cost of the zero shares left.
    QTest::newRow("a full sell closes the holding")
        << QStringList{"BUY 1000 10.00 2024-01-02 5 0", "SELL 1000 11.00 2024-03-01 5.5 11"} << "SUCCESS"
        << QStringList{"h1 SOLD 0/1000 cost=10.0050 total=10005.00 profit=978.50 deleted=0"}
        << QStringList{"h1 SOLD 0/1000 cost=10.0050 total=10005.00 profit=978.50 deleted=0"}
        << QStringList{"#2 SELL 1000 in h1 deleted=0"};
    // The closed holding is final: the new buy starts from its own cost, (500 x 9.00 + 5) / 500 =
    // 9.01, and h1 isn't sent again because nothing in it changed.
    QTest::newRow("a buy after closing opens a new holding")
        << QStringList{"BUY 1000 10.00 2024-01-02 5 0", "SELL 1000 11.00 2024-03-01 5.5 11",
                       "BUY 500 9.00 2024-04-01 5 0"} << "SUCCESS"
        << QStringList{"h1 SOLD 0/1000 cost=10.0050 total=10005.00 profit=978.50 deleted=0",
                       "h2 LIVE 500/500 cost=9.0100 total=4505.00 profit=0.00 deleted=0"}
        << QStringList{"h2 LIVE 500/500 cost=9.0100 total=4505.00 profit=0.00 deleted=0"}
        << QStringList{"#3 BUY 500 in h2 deleted=0"};
    // The book is worked out again from the edited buy: 20005 / 2000 = 10.0025 a share, so the
    // later sale now earns 4800 - 4001 = 799.00. The sale's own record stays the same, so only
    // trade #1 comes back as changed.
    QTest::newRow("an edited buy changes the holding it made")
        << QStringList{"BUY 1000 10.00 2024-01-02 5 0", "SELL 400 12.00 2024-02-01 0 0", "EDIT #1 amount=2000"}
        << "SUCCESS"
        << QStringList{"h1 LIVE 1600/2000 cost=10.0025 total=16004.00 profit=799.00 deleted=0"}
        << QStringList{"h1 LIVE 1600/2000 cost=10.0025 total=16004.00 profit=799.00 deleted=0"}
        << QStringList{"#1 BUY 2000 in h1 deleted=0"};
    // With the rebuy dated before the sale, 1500 shares cost 10005 + 4505 = 14510, or 9.6733 each.
    // Selling 1000 at 11.00 earns 11000 - 9673.33 = 1326.67 and leaves 500, so the holding no
    // longer closes. The emptied h2 is sent once more with its old figures and deleted=1, which is
    // how the phone learns to drop it, and trade #3 now points to h1.
    QTest::newRow("an edit that moves a rebuy before the sale merges the holdings")
        << QStringList{"BUY 1000 10.00 2024-01-02 5 0", "SELL 1000 11.00 2024-03-01 0 0",
                       "BUY 500 9.00 2024-04-01 5 0", "EDIT #3 tr_time=2024-02-01 10:00:00"}
        << "SUCCESS"
        << QStringList{"h1 LIVE 500/1500 cost=9.6733 total=4836.67 profit=1326.67 deleted=0",
                       "h2 LIVE 500/500 cost=9.0100 total=4505.00 profit=0.00 deleted=1"}
        << QStringList{"h1 LIVE 500/1500 cost=9.6733 total=4836.67 profit=1326.67 deleted=0",
                       "h2 LIVE 500/500 cost=9.0100 total=4505.00 profit=0.00 deleted=1"}
        << QStringList{"#3 BUY 500 in h1 deleted=0"};
    // The holding goes from SOLD back to LIVE under the same id, as the label h1 shows, and its
    // realised profit returns to zero. The deleted sale is still sent, flagged and tied to h1.
    QTest::newRow("deleting the sale reopens the same holding")
        << QStringList{"BUY 1000 10.00 2024-01-02 5 0", "SELL 1000 11.00 2024-03-01 5.5 11", "DELETE #2"}
        << "SUCCESS"
        << QStringList{"h1 LIVE 1000/1000 cost=10.0050 total=10005.00 profit=0.00 deleted=0"}
        << QStringList{"h1 LIVE 1000/1000 cost=10.0050 total=10005.00 profit=0.00 deleted=0"}
        << QStringList{"#2 SELL 1000 in h1 deleted=1"};
    // The holding is flagged, not removed, and keeps its last figures, so a later synchronisation
    // can still report the deletion.
    QTest::newRow("deleting the only buy deletes its holding")
        << QStringList{"BUY 1000 10.00 2024-01-02 5 0", "DELETE #1"} << "SUCCESS"
        << QStringList{"h1 LIVE 1000/1000 cost=10.0050 total=10005.00 profit=0.00 deleted=1"}
        << QStringList{"h1 LIVE 1000/1000 cost=10.0050 total=10005.00 profit=0.00 deleted=1"}
        << QStringList{"#1 BUY 1000 in h1 deleted=1"};
    // Only 100 shares are held, so nothing of the sale is booked, not even the part that could be
    // filled.
    QTest::newRow("a sell of more than is held is refused")
        << QStringList{"BUY 100 10.00 2024-01-02 5 0", "SELL 200 11.00 2024-02-01 5 0"} << "INSUFFICIENT_AMOUNT"
        << QStringList{"h1 LIVE 100/100 cost=10.0500 total=1005.00 profit=0.00 deleted=0"} << QStringList()
        << QStringList();
    QTest::newRow("a sell before any buy is refused")
        << QStringList{"SELL 100 11.00 2024-02-01 5 0"} << "INSUFFICIENT_AMOUNT" << QStringList() << QStringList()
        << QStringList();
    // Without the buy, the sale of 400 on 2024-02-01 would have no shares behind it. The holding
    // keeps its figures, with a profit of 4800 - 4002 = 798.00.
    QTest::newRow("deleting the buy a sale needs is refused")
        << QStringList{"BUY 1000 10.00 2024-01-02 5 0", "SELL 400 12.00 2024-02-01 0 0", "DELETE #1"}
        << "INSUFFICIENT_AMOUNT"
        << QStringList{"h1 LIVE 600/1000 cost=10.0050 total=6003.00 profit=798.00 deleted=0"} << QStringList()
        << QStringList();
    // The edited trade is a buy, but the check covers the trades that follow it: 300 shares can't
    // supply the sale of 400.
    QTest::newRow("an edit that makes a sale too big is refused")
        << QStringList{"BUY 1000 10.00 2024-01-02 5 0", "SELL 400 12.00 2024-02-01 0 0", "EDIT #1 amount=300"}
        << "INSUFFICIENT_AMOUNT"
        << QStringList{"h1 LIVE 600/1000 cost=10.0050 total=6003.00 profit=798.00 deleted=0"} << QStringList()
        << QStringList();
    // 21 such buys still fit a signed 32-bit integer, whose largest value is 2,147,483,647; the
    // 22nd takes the count to 2,200,000,000.
    const QStringList bigBuys(22, QStringLiteral("BUY 100000000 1.00 2024-01-02 0 0"));
    QTest::newRow("22 buys of 100,000,000 shares are counted past 32 bits")
        << bigBuys << "SUCCESS"
        << QStringList{"h1 LIVE 2200000000/2200000000 cost=1.0000 total=2200000000.00 profit=0.00 deleted=0"}
        << QStringList{"h1 LIVE 2200000000/2200000000 cost=1.0000 total=2200000000.00 profit=0.00 deleted=0"}
        << QStringList{"#22 BUY 100000000 in h1 deleted=0"};
    // The app's synchronisation skips a holding whose cost reaches twelve
    // digits: a trade within the bound that takes its holding there is
    // refused, and the book stays as it was.
    QTest::newRow("a second buy that takes the cost past the bound is refused")
        << QStringList{"BUY 100000000 9000.00 2024-01-02 0 0", "BUY 100000000 9000.00 2024-01-03 0 0"}
        << "INVALID_REQUEST"
        << QStringList{"h1 LIVE 100000000/100000000 cost=9000.0000 total=900000000000.00 profit=0.00 deleted=0"}
        << QStringList() << QStringList();
    // 111,111,111 shares at 9000.00 cost 999,999,999,000, which is 1,000 short of thirteen digits.
    QTest::newRow("a second buy that keeps the cost within the bound")
        << QStringList{"BUY 100000000 9000.00 2024-01-02 0 0", "BUY 11111111 9000.00 2024-01-03 0 0"} << "SUCCESS"
        << QStringList{"h1 LIVE 111111111/111111111 cost=9000.0000 total=999999999000.00 profit=0.00 deleted=0"}
        << QStringList{"h1 LIVE 111111111/111111111 cost=9000.0000 total=999999999000.00 profit=0.00 deleted=0"}
        << QStringList{"#2 BUY 11111111 in h1 deleted=0"};
    // The same two buys as in the row above, but with 1,000 of commission the cost is exactly
    // 1,000,000,000,000. Reaching that figure is already too much, and charges count towards it.
    QTest::newRow("charges that take the cost past the bound are refused")
        << QStringList{"BUY 100000000 9000.00 2024-01-02 0 0", "BUY 11111111 9000.00 2024-01-03 1000 0"}
        << "INVALID_REQUEST"
        << QStringList{"h1 LIVE 100000000/100000000 cost=9000.0000 total=900000000000.00 profit=0.00 deleted=0"}
        << QStringList() << QStringList();
    // A closed holding's cost is all that was paid for it.
    QTest::newRow("what was paid counts after a sale")
        << QStringList{"BUY 100000000 9000.00 2024-01-02 0 0", "SELL 99999999 9000.00 2024-01-03 0 0",
                       "BUY 100000000 9000.00 2024-01-04 0 0"}
        << "INVALID_REQUEST"
        << QStringList{"h1 LIVE 1/100000000 cost=9000.0000 total=9000.00 profit=0.00 deleted=0"}
        << QStringList() << QStringList();
    // The edit would bring the cost to 200,000,000 x 9000 = 1,800,000,000,000, so an edit is held
    // to the same bound as a new trade.
    QTest::newRow("an edit that takes the cost past the bound is refused")
        << QStringList{"BUY 100000000 9000.00 2024-01-02 0 0", "BUY 100 9000.00 2024-01-03 0 0",
                       "EDIT #2 amount=100000000"}
        << "INVALID_REQUEST"
        << QStringList{"h1 LIVE 100000100/100000100 cost=9000.0000 total=900000900000.00 profit=0.00 deleted=0"}
        << QStringList() << QStringList();
    // The new total is 111,111,110 x 9000 = 999,999,990,000. If the old version of trade #2 were
    // counted as well, the cost would be 1,099,999,989,000 and this valid edit would be refused.
    QTest::newRow("an edit that replaces the buy is counted without it")
        << QStringList{"BUY 100000000 9000.00 2024-01-02 0 0", "BUY 11111111 9000.00 2024-01-03 0 0",
                       "EDIT #2 amount=11111110"}
        << "SUCCESS"
        << QStringList{"h1 LIVE 111111110/111111110 cost=9000.0000 total=999999990000.00 profit=0.00 deleted=0"}
        << QStringList{"h1 LIVE 111111110/111111110 cost=9000.0000 total=999999990000.00 profit=0.00 deleted=0"}
        << QStringList{"#2 BUY 11111110 in h1 deleted=0"};
    // The cost would be only 100,010,001, but 100,000,001 shares at the new price of 10001.00 are
    // worth over 1,000,100,000,000. The bound thus covers the holding's value at the price just
    // traded as well as what was paid.
    QTest::newRow("a buy that values the holding past the bound is refused")
        << QStringList{"BUY 100000000 1.00 2024-01-02 0 0", "BUY 1 10001.00 2024-01-03 0 0"} << "INVALID_REQUEST"
        << QStringList{"h1 LIVE 100000000/100000000 cost=1.0000 total=100000000.00 profit=0.00 deleted=0"}
        << QStringList() << QStringList();
    // A sale at a mistyped price books a profit the app's synchronisation
    // skips its holding for, as it does a cost.
    QTest::newRow("a sale that takes the profit past the bound is refused")
        << QStringList{"BUY 200000 0.01 2024-01-02 0 0", "SELL 100000 9000000.00 2024-01-03 0 0",
                       "SELL 100000 9000000.00 2024-01-04 0 0"}
        << "INVALID_REQUEST"
        << QStringList{"h1 LIVE 100000/200000 cost=0.0100 total=1000.00 profit=899999999000.00 deleted=0"}
        << QStringList() << QStringList();
    // The first sale earns 900,000,000,000 - 1,000 and the second 100,000,000 - 100, together
    // 900,099,998,900, still twelve digits.
    QTest::newRow("a sale that keeps the profit within the bound")
        << QStringList{"BUY 200000 0.01 2024-01-02 0 0", "SELL 100000 9000000.00 2024-01-03 0 0",
                       "SELL 10000 10000.00 2024-01-04 0 0"}
        << "SUCCESS"
        << QStringList{"h1 LIVE 90000/200000 cost=0.0100 total=900.00 profit=900099998900.00 deleted=0"}
        << QStringList{"h1 LIVE 90000/200000 cost=0.0100 total=900.00 profit=900099998900.00 deleted=0"}
        << QStringList{"#3 SELL 10000 in h1 deleted=0"};
    // At 1.00 the second sale earns 100,000 - 1,000 = 99,000, which makes 900,000,098,000 in all.
    // At 9000000 it would earn nearly 900,000,000,000 more and pass the bound.
    QTest::newRow("an edited sale that takes the profit past the bound is refused")
        << QStringList{"BUY 200000 0.01 2024-01-02 0 0", "SELL 100000 9000000.00 2024-01-03 0 0",
                       "SELL 100000 1.00 2024-01-04 0 0", "EDIT #3 price=9000000"}
        << "INVALID_REQUEST"
        << QStringList{"h1 SOLD 0/200000 cost=0.0100 total=2000.00 profit=900000098000.00 deleted=0"}
        << QStringList() << QStringList();
    // Its rate, a ratio of that profit to a cost near zero, is past the
    // bound; the app keeps the holding and shows the rate as the dash.
    QTest::newRow("a sale that leaves a large profit on a tiny cost is booked")
        << QStringList{"BUY 100001 0.01 2024-01-02 0 0", "SELL 100000 2000.00 2024-01-03 0 0"} << "SUCCESS"
        << QStringList{"h1 LIVE 1/100001 cost=0.0100 total=0.01 profit=199999000.00 deleted=0"}
        << QStringList{"h1 LIVE 1/100001 cost=0.0100 total=0.01 profit=199999000.00 deleted=0"}
        << QStringList{"#2 SELL 100000 in h1 deleted=0"};
    // Only one trade exists, so step() sends the made-up id for "#7".
    QTest::newRow("an unknown trade id is refused")
        << QStringList{"BUY 100 10.00 2024-01-02 5 0", "DELETE #7"} << "TRANSACTION_NOT_FOUND"
        << QStringList{"h1 LIVE 100/100 cost=10.0500 total=1005.00 profit=0.00 deleted=0"} << QStringList()
        << QStringList();
}

void TestDevServerBook::bookRules()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, lastResult);
    QFETCH(QStringList, holdings);
    QFETCH(QStringList, changedHoldings);
    QFETCH(QStringList, changedTrades);

    // Steps before the last only set the scene, so a failure here stops the row before the
    // expected figures are compared.
    for (int i = 0; i + 1 < steps.size(); ++i)
        QCOMPARE(step(steps.at(i)), QStringLiteral("SUCCESS"));
    // The phone's state just before the last step.
    const QJsonObject before = sync(watermark());
    // This first synchronisation ran with m_newest still 0 and so fetched the whole book;
    // remembering it gives the cut-off below. Passing its holdings through holdingText() fixes
    // their labels before the last step can add another.
    remember(before);
    for (const QJsonValue& v : before.value(QStringLiteral("position")).toArray())
        holdingText(v.toObject());
    // A second past the newest row: only what the last step changed comes back.
    const QString from = QDateTime::fromMSecsSinceEpoch(m_newest / 1000 * 1000 + 1000, DevTime::zone())
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The cut-off is one second past the newest row, while the last step lands twenty seconds past
    // it: ten from here and ten from call(). Its rows therefore fall clearly on the later side.
    m_clockMs += 10000;

    QCOMPARE(step(steps.last()), lastResult);

    // Changed holdings are rendered before changed trades, because tradeText() can only name a
    // holding that already has a label.
    const QJsonObject changed = sync(from);
    QStringList changedH;
    for (const QJsonValue& v : changed.value(QStringLiteral("position")).toArray())
        changedH << holdingText(v.toObject());
    QStringList changedT;
    for (const QJsonValue& v : changed.value(QStringLiteral("transaction")).toArray())
        changedT << tradeText(v.toObject());
    // Read last and from the start, so rows the final step left alone are checked too, deleted
    // holdings among them.
    QStringList all;
    for (const QJsonValue& v : sync(QStringLiteral("1980-01-01 00:00:00")).value(QStringLiteral("position")).toArray())
        all << holdingText(v.toObject());

    QCOMPARE(all, holdings);
    QCOMPARE(changedH, changedHoldings);
    QCOMPARE(changedT, changedTrades);
}

void TestDevServerBook::syncSendsOnlyWhatChanged()
{
    QCOMPARE(step(QStringLiteral("BUY 1000 10.00 2024-01-02 5 0")), QStringLiteral("SUCCESS"));
    remember(sync(watermark()));
    m_clockMs += 10000;
    // Nothing changed since: the same watermark brings the newest rows again
    // (the phone's watermark keeps whole seconds) and nothing older.
    const QJsonObject again = sync(watermark());
    // The row's time and the watermark fall in the same second, and a row dated exactly at the
    // watermark is included.
    QCOMPARE(again.value(QStringLiteral("position")).toArray().size(), 1);
    // Every synchronisation carries all the period rows and one statistics row.
    QVERIFY(!again.value(QStringLiteral("portfolioweeklyrate")).toArray().isEmpty());
    QVERIFY(!again.value(QStringLiteral("portfoliomonthlyrate")).toArray().isEmpty());
    // One yearly row is enough because the buy and the pinned today both fall in 2024.
    QCOMPARE(again.value(QStringLiteral("portfolioyearlyrate")).toArray().size(), 1);
    QCOMPARE(again.value(QStringLiteral("portfolioanalysis")).toArray().size(), 1);
    QCOMPARE(again.value(QStringLiteral("portfolioyearlyrate")).toArray().first().toObject().value(QStringLiteral("year")).toInt(),
             2024);

    QCOMPARE(step(QStringLiteral("BUY 200 9.00 2024-01-03 5 0")), QStringLiteral("SUCCESS"));
    QCOMPARE(step(QStringLiteral("BUY 100 8.00 2024-01-04 5 0")), QStringLiteral("SUCCESS"));
    // The newest row is dated by the last call(), so ten more seconds put the clock, and the date
    // made from it, strictly after it.
    m_clockMs += 10000;
    // From a watermark later than every row, nothing comes back.
    const QString future = QDateTime::fromMSecsSinceEpoch(m_clockMs, DevTime::zone()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QJsonObject none = sync(future);
    QCOMPARE(none.value(QStringLiteral("position")).toArray().size(), 0);
    QCOMPARE(none.value(QStringLiteral("transaction")).toArray().size(), 0);
}

void TestDevServerBook::otherUsersTradesAreOutOfReach()
{
    QCOMPARE(step(QStringLiteral("BUY 1000 10.00 2024-01-02 5 0")), QStringLiteral("SUCCESS"));
    // The real database id, since the second account has no "#1" of its own to refer to.
    const qint64 mine = m_tradeIds.first();
    // A second account signs in and tries to delete and edit the first one's trade.
    QVERIFY(m_service->accounts().createUser(QStringLiteral("13900000002"), kPassword, QString(), QString()));
    QJsonObject login;
    login.insert(QStringLiteral("userName"), QStringLiteral("13900000002"));
    login.insert(QStringLiteral("pwd"), kPassword);
    // The second account's requests go to the service directly with its own token; call() and
    // sync() keep acting for the first account.
    const DevService::Reply r = m_service->call(QStringLiteral("MobileLogin"), p1(login), QStringLiteral("token"));
    QVERIFY(r.success);
    const QString other = decode(r.returnCode).value(QStringLiteral("tessalytoken")).toString();
    QVERIFY(other != m_token);
    QJsonObject t;
    t.insert(QStringLiteral("trans_id"), double(mine));
    // Another user's trade gets the same answer as an id that doesn't exist, so the reply doesn't
    // reveal that the trade is there.
    QCOMPARE(m_service->call(QStringLiteral("MobileUserDeleteTrans"), p1(t), other).returnCode,
             QStringLiteral("TRANSACTION_NOT_FOUND"));
    const QJsonObject theirs = m_service->call(QStringLiteral("DataSync"),
                                               p1(QJsonObject{{"clientFromDate", "1980-01-01 00:00:00"}}), other)
                                   .returnCode.isEmpty()
        ? QJsonObject()
        : decode(m_service->call(QStringLiteral("DataSync"), p1(QJsonObject{{"clientFromDate", "1980-01-01 00:00:00"}}), other)
                     .returnCode);
    QCOMPARE(theirs.value(QStringLiteral("transaction")).toArray().size(), 0);
    QCOMPARE(sync(QStringLiteral("1980-01-01 00:00:00")).value(QStringLiteral("transaction")).toArray().size(), 1);
}

void TestDevServerBook::holdingPastTwelveDigitsIsRefused()
{
    // 9,999 buys of 100,000,000 shares in one import (under 1 MiB): 999,900,000,000 held.
    auto import = [this](int count, qint64 amount) {
        QStringList items;
        // At full size an item is 95 characters and a comma, so 9,999 of them come to about
        // 960,000. Some ten characters more in each would take the request over 1 MiB.
        for (int i = 0; i < count; ++i)
            items << QStringLiteral("{\"symbol\":\"sh600030\",\"type\":\"BUY\",\"amount\":%1,\"price\":1,"
                                    "\"tr_time\":\"2024-01-02 10:00:00\"}")
                         .arg(amount);
        // Imports don't pass through call(), so they move the clock themselves; the last one needs
        // a later time than the big one for the date filter below to part them.
        m_clockMs += 10000;
        const DevService::Reply r = m_service->call(QStringLiteral("MobileUserImportTransactions"),
                                                    QStringLiteral("{\"pfid\":1,\"items\":[%1]}").arg(items.join(QLatin1Char(','))),
                                                    m_token);
        return r.success ? QStringLiteral("SUCCESS") : r.returnCode;
    };
    QCOMPARE(import(9999, 100000000), QStringLiteral("SUCCESS"));
    // One more buy of 100,000,000 would make thirteen digits: refused.
    QCOMPARE(step(QStringLiteral("BUY 100000000 1.00 2024-01-03 0 0")), QStringLiteral("INVALID_REQUEST"));
    // An import is held to the same limit on shares as a single trade.
    QCOMPARE(import(1, 100000000), QStringLiteral("INVALID_REQUEST"));
    // Up to twelve nines is a book, and the refused buys left nothing in it.
    QCOMPARE(import(1, 99999999), QStringLiteral("SUCCESS"));
    // From the last import on: the holding without ten thousand trades to send.
    QStringList held;
    // The exact time of the last import. Its rows are included because the filter takes in the
    // second it names, while the 9,999 trades of the first import are older and stay out.
    const QString since = QDateTime::fromMSecsSinceEpoch(m_clockMs, DevTime::zone()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const QJsonValue& v : sync(since).value(QStringLiteral("position")).toArray())
        held << holdingText(v.toObject());
    QCOMPARE(held, QStringList{"h1 LIVE 999999999999/999999999999 cost=1.0000 total=999999999999.00 profit=0.00 deleted=0"});
}

// A book holding more symbols than the market keeps walks of, bought from 2015
// on: some holdings sold, some sold in part, some bought again, a fund and
// catalogue stocks among codes of no catalogue, a trade dated after today and
// a deleted sale.
bool TestDevServerBook::addBigBook(int symbols)
{
    // DevBook is used directly here, without the service, so the owner's id has to be looked up
    // first.
    const std::optional<DevUser> user = m_service->accounts().userByPhone(kPhone);
    if (!user)
        return false;
    const QStringList catalogue{"sh600519", "of000001", "sz000002", "of161725", "sh600030", "sz300750"};
    // Trades are gathered first and booked afterwards, so that those of one symbol can go in
    // together.
    QList<DevTrade> trades;
    // Prices come from DevMarket::close() for the trade's day, so the figures in the expected
    // digests depend on it, as they do on the dates, amounts and order chosen below.
    auto add = [&trades](const QString& symbol, const QString& type, int amount, const QDate& day) {
        DevTrade t;
        t.symbol = symbol;
        t.name = DevMarket::nameOf(symbol);
        t.securityType = DevMarket::securityType(symbol);
        t.type = type;
        t.amount = amount;
        t.price = DevMarket::close(symbol, day);
        t.trTime = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
        t.commission = 5;
        trades.append(t);
    };
    for (int i = 0; i < symbols; ++i) {
        // Every hundredth symbol comes from the catalogue; the others are made from the index,
        // such as sh610001 for 1 and sz010012 for 12. With 700 symbols, 600 comes round to
        // sh600519 again, as 0 did, so the book has 699 different ones.
        const QString symbol = i % 100 == 0 ? catalogue.at((i / 100) % catalogue.size())
                                            : (i % 2 ? QStringLiteral("sh6%1") : QStringLiteral("sz0%1")).arg(10000 + i);
        // Steps of 37 days, wrapped at 3000, scatter the first buys. Even the latest, 2999 days
        // on, plus 300 for a rebuy stays within January 2024, before the pinned today.
        const QDate bought = QDate(2015, 1, 5).addDays((qint64(i) * 37) % 3000);
        const int amount = 100 * (1 + i % 9);
        add(symbol, QStringLiteral("BUY"), amount, bought);
        // A third of the symbols are sold out after 200 days, and half of those are bought again
        // 100 days later. Of the rest, those with i % 5 == 1 sell half.
        if (i % 3 == 0) {
            add(symbol, QStringLiteral("SELL"), amount, bought.addDays(200));
            if (i % 6 == 0)
                add(symbol, QStringLiteral("BUY"), 300, bought.addDays(300));
        } else if (i % 5 == 1) {
            add(symbol, QStringLiteral("SELL"), amount / 2, bought.addDays(100));
        }
        // The one date that lies after the pinned today of 2024-06-28, and after the other dates
        // the tests set.
        if (i == 7)
            add(symbol, QStringLiteral("BUY"), 100, QDate(2024, 7, 15));
    }
    // One transaction covers the whole build. An early return below skips commit(), and the caller
    // sees false.
    DevTransaction transaction(*m_db);
    DevBook book(*m_db, DevBook::bookFor(*m_db, user->id, 1));
    // A symbol at a time: the holdings' ids then follow the list, not the
    // order of a hash of symbols, which changes from run to run.
    for (qsizetype first = 0, next = 0; first < trades.size(); first = next) {
        // Takes in the run of neighbouring trades with one symbol. The two runs of sh600519 lie
        // far apart in the list, so they are booked in two separate calls.
        while (next < trades.size() && trades.at(next).symbol == trades.at(first).symbol)
            ++next;
        if (book.addTrades(trades.mid(first, next - first)) != DevBook::Result::Ok)
            return false;
    }
    // sz010012 is the symbol of index 12: bought, sold and bought again. Deleting its one sale
    // leaves both buys live. A book of fewer than 13 symbols doesn't contain it.
    for (const DevTrade& t : book.liveTrades())
        if (t.type == QLatin1String("SELL") && t.symbol == QLatin1String("sz010012"))
            if (book.deleteTrade(t.transId) != DevBook::Result::Ok)
                return false;
    return transaction.commit();
}

void TestDevServerBook::syncOfABigBookKeepsItsReply_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("everything"); // from the start, or from after the newest row
    QTest::addColumn<QByteArray>("digest"); // SHA-256 of the reply, its time stamp masked

    // Shared by two rows: moving today from Friday to Saturday must not change a byte of the reply
    // apart from its time stamps.
    const QByteArray whole("b5d46c2d03c629e7bc7d8f06299265968b1d3d50247aaf48ec62220d7163dbcd");
    QTest::newRow("whole book, a Friday") << QDate(2024, 6, 28) << true << whole;
    QTest::newRow("whole book, the Saturday after") << QDate(2024, 6, 29) << true << whole;
    QTest::newRow("nothing new, a Saturday") << QDate(2024, 6, 29) << false
                                            << QByteArray("db8dd0617b9cdcd0888b259c32035cb41deba2c6fb9e5702f5f5c8be92044ce9");
}

// The figures of a synchronisation are worked out the same, to the byte,
// however many symbols the book holds.
void TestDevServerBook::syncOfABigBookKeepsItsReply()
{
    QFETCH(QDate, today);
    QFETCH(bool, everything);
    QFETCH(QByteArray, digest);

    QVERIFY(addBigBook(700));
    DevTime::setToday(today);
    // Runs on a failed QVERIFY or QCOMPARE too, as those return from the function. Without it the
    // next tests would keep this row's date.
    const auto restore = qScopeGuard([] { DevTime::setToday(QDate(2024, 6, 28)); });
    // addBigBook() doesn't move the clock, so its rows are dated at m_clockMs and an hour later is
    // past them all.
    const QString from = everything ? QStringLiteral("1980-01-01 00:00:00")
                                    : QDateTime::fromMSecsSinceEpoch(m_clockMs + 3600000, DevTime::zone())
                                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QJsonObject body;
    body.insert(QStringLiteral("clientFromDate"), from);
    // The reply's stamps come from the system clock, not from m_clockMs, so the real time is taken
    // on both sides of the request to recognise them.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // Sent without sync(), because the digest needs the reply's text as it came, before a JSON
    // parser could reorder or reformat it.
    const DevService::Reply r = m_service->call(QStringLiteral("DataSync"), p1(body), m_token);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(r.success);
    QString text = QUrl::fromPercentEncoding(r.returnCode.toUtf8());
    QVERIFY(text.contains(QLatin1String("\"position\":[")));
    // The rows of the period rates carry the moment of the reply.
    static const QRegularExpression number(QStringLiteral("(?<![0-9.])[0-9]{13}(?![0-9.])"));
    QString masked;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& m : number.globalMatch(text)) {
        // Only 13-digit numbers inside the measured interval are masked. The rows' modified times
        // also have 13 digits, but they come from the test's 2024 clock and stay in the text, so
        // the digest still covers them.
        const qint64 value = m.captured().toLongLong();
        masked += text.mid(last, m.capturedStart() - last);
        masked += value >= before && value <= after ? QStringLiteral("STAMP") : m.captured();
        last = m.capturedEnd();
    }
    masked += text.mid(last);
    // Shows that the masking found something; a reply with no stamp in it would otherwise fail
    // only as an unexplained digest.
    QVERIFY(masked.contains(QLatin1String("STAMP")));
    QCOMPARE(QCryptographicHash::hash(masked.toUtf8(), QCryptographicHash::Sha256).toHex(), digest);
}

void TestDevServerBook::syncWalksEachSymbolOnce_data()
{
    QTest::addColumn<bool>("everything"); // from the start, or from after the newest row
    QTest::newRow("whole book") << true;
    QTest::newRow("nothing new") << false;
}

// A synchronisation's work grows with the book: the prices of each symbol
// are walked at most once, however many more symbols than the market keeps
// walks of the book holds.
void TestDevServerBook::syncWalksEachSymbolOnce()
{
    QFETCH(bool, everything);
    QVERIFY(addBigBook(700));
    QSet<QString> symbols;
    for (const QJsonValue& v : sync(QStringLiteral("1980-01-01 00:00:00")).value(QStringLiteral("transaction")).toArray())
        symbols.insert(v.toObject().value(QStringLiteral("symbol")).toString());
    // With fewer symbols the market could keep all their walks, and the count below would say
    // nothing about a book that outgrows them.
    QVERIFY(symbols.size() > DevMarket::kCachedSymbols);
    const QString from = everything ? QStringLiteral("1980-01-01 00:00:00")
                                    : QDateTime::fromMSecsSinceEpoch(m_clockMs + 3600000, DevTime::zone())
                                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The counter is running and was already moved by building the book and by the first
    // synchronisation, so only the difference is measured.
    const qint64 before = DevMarket::daysWalked();
    // The statistics row proves that the measured synchronisation did its work; a failed one would
    // walk no days and pass the limit below.
    QVERIFY(!sync(from).value(QStringLiteral("portfolioanalysis")).toArray().isEmpty());
    const qint64 walked = DevMarket::daysWalked() - before;
    // Both end days count, hence the 1. The limit is one full walk from the first moving day to
    // today for each symbol, and a second walk of many symbols would exceed it.
    const qint64 days = DevMarket::firstMovingDay().daysTo(DevTime::today()) + 1;
    QVERIFY2(walked <= symbols.size() * days,
             qPrintable(QStringLiteral("%1 days walked for %2 symbols of %3 days").arg(walked).arg(symbols.size()).arg(days)));
}

TESSALY_TEST_MAIN(TestDevServerBook)
#include "tst_devserver_book.moc"
