/*
 * Checks how a JSON reply becomes a list of portfolio entities, with no database involved. Tests
 * start from the complete record of portfolio(), change or add keys, pass the array to
 * parsePortfolioListString() and read the entities. Three rules run through them: an element
 * without a usable id is dropped, a nested part of the wrong kind is left unset without losing its
 * portfolio, and a series rate that reads as no finite number becomes NaN.
 */
#include "TestEnv.h"

#include "TYPortfolioService.h"
#include "TYSyncService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

namespace {
// Numbers come partly as text ("12.5") and partly as JSON numbers, so both forms are covered. The
// id is a raw JSON value so that a test can pass text, a fraction or a number out of range.
QJsonObject portfolio(const QJsonValue& id, const QString& name)
{
    return QJsonObject{{"por_id", id},      {"name", name},          {"rate", "12.5"},     {"livedays", "30"},
                       {"desc", "稳健"},     {"privacy", "PUBLIC"},    {"start_cash", 100000}, {"balance", "2500.5"},
                       {"subscribed", 1},   {"price", 0},             {"remainGoods", 2.7},  {"owner", "1"},
                       {"pfuserId", 77},    {"totalassets", 120000}};
}
} // namespace

class TestPortfolio : public QObject
{
    Q_OBJECT
private slots:
    void listInReplyOrder();
    void nestedParts();
    void partsOfWrongKindLeftUnset_data();
    void partsOfWrongKindLeftUnset();
    void notAList();
    void rateThatReadsAsNoNumber_data();
    void rateThatReadsAsNoNumber();
};

void TestPortfolio::listInReplyOrder()
{
    // One field missing and one null: both must read as 0.
    QJsonObject third = portfolio(3, "三号");
    third.remove("rate");
    third["livedays"] = QJsonValue::Null;
    // This is 2^32 + 2; cut to 32 bits it would read as 2.
    QJsonObject second = portfolio(qint64(4294967298LL), "二号");
    second["livedays"] = "1e300";
    // Six elements go in and three come out. The bare 7 is no object, 1.5 is not whole and 1e30
    // does not fit 64 bits; the rest keep their order, so the third portfolio ends up at index 2.
    const auto list = TYPortfolioService::parsePortfolioListString(
        QJsonArray{portfolio(QStringLiteral("1"), "一号"), second, QJsonValue(7),
                   portfolio(1.5, "半个"), portfolio(1e30, "太大"), third});
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].name(), QStringLiteral("一号"));
    QCOMPARE(list[0].por_id(), 1);
    // Ids are whole 64-bit numbers; one that is not names no portfolio.
    QCOMPARE(list[1].por_id(), qint64(4294967298LL));
    QCOMPARE(list[2].por_id(), 3);
    // A day count keeps its range, so that the screens' figure rule sees
    // 1e300 as it came rather than clamped into a plausible count.
    QCOMPARE(list[1].livedays(), 1e300);

    const TYPortfolioEntity& p = list[0];
    QCOMPARE(p.rate(), 12.5);
    QCOMPARE(p.livedays(), 30.0);
    QCOMPARE(p.balance(), 2500.5);
    QCOMPARE(p.start_cash(), 100000.0);
    QCOMPARE(p.subscribed(), true);
    QCOMPARE(p.owner(), 1);
    QCOMPARE(p.pfuserId(), 77);
    // Sent as 2.7: the field is a double, but its fraction is cut off.
    QCOMPARE(p.remainGoods(), 2.0);
    QCOMPARE(p.privacy(), QStringLiteral("PUBLIC"));
    // A text absent from the reply stays null.
    QVERIFY(p.style().isNull());
    // Missing and null plain values read as 0.
    QCOMPARE(list[2].rate(), 0.0);
    QCOMPARE(list[2].livedays(), 0.0);

    // No nested part in the reply: all absent, plain fields still set.
    QVERIFY(!p.hasTrader());
    QVERIFY(!p.hasLastTransaction());
    QVERIFY(!p.hasPfAnalysis());
    QVERIFY(p.holdings().isEmpty());
    QVERIFY(p.orders().isEmpty());
    QVERIFY(p.rates().isEmpty());
}

void TestPortfolio::nestedParts()
{
    QJsonObject o = portfolio(9, "九号");
    // The win rate is text here and must still read as 55.0.
    o["analysis"] = QJsonObject{{"pfid", 9}, {"winRate", "55"}, {"riskLevel", 2}};
    o["lastTrans"] = QJsonObject{{"trans_id", 5}, {"type", "SELL"}, {"symbol", "sz000001"}, {"amount", "200"}};
    // The second holding has nothing but its id and is still counted.
    o["holdings"] = QJsonArray{QJsonObject{{"pos_id", 1}, {"symbol", "sh600001"}, {"weight", "0.25"}},
                               QJsonObject{{"pos_id", 2}}};
    // salaryRange loses its fraction, 3.9 to 3.0, while lastYearRate keeps its own, 20.5. A gender
    // of "1" reads as true.
    o["ownerprofile"] = QJsonObject{{"salaryRange", 3.9}, {"gender", "1"}, {"loginDate", "2014-03-01"},
                                    {"investAge", "5年"}, {"lastYearRate", 20.5}};
    // ratetime becomes the point's label unchanged, and the rate may be a number or text, negative
    // too.
    o["rateslist"] = QJsonArray{QJsonObject{{"ratetime", "03-01"}, {"rate", 1.5}}, QJsonObject{{"ratetime", "03-02"}, {"rate", "-0.5"}}};
    o["orders"] = QJsonArray{QJsonObject{{"orderId", "8"}, {"portfolioId", 9}, {"type", "BUY"}, {"price", 10.1},
                                         {"createdTime", "2014-03-01 10:00:00"}, {"matchPrice", QJsonValue::Null}}};

    const auto list = TYPortfolioService::parsePortfolioListString(QJsonArray{o});
    QCOMPARE(list.size(), 1);
    const TYPortfolioEntity& p = list[0];
    QVERIFY(p.hasPfAnalysis());
    QCOMPARE(p.pfAnalysis().portfolio_id(), 9);
    QCOMPARE(p.pfAnalysis().win_rate(), 55.0);
    QCOMPARE(p.pfAnalysis().risk_level(), 2);
    QVERIFY(p.hasLastTransaction());
    QCOMPARE(p.lastTransaction().type(), QStringLiteral("SELL"));
    QCOMPARE(p.lastTransaction().amount(), 200);
    QCOMPARE(p.holdings().size(), 2);
    QCOMPARE(p.holdings()[0].weight(), 0.25);
    QVERIFY(p.hasTrader());
    QCOMPARE(p.trader().salaryRange(), 3.0);
    QCOMPARE(p.trader().gender(), true);
    QCOMPARE(p.trader().loginDateString(), QStringLiteral("2014-03-01"));
    QCOMPARE(p.trader().investAge(), QStringLiteral("5年"));
    QCOMPARE(p.trader().lastYearRate(), 20.5);
    QCOMPARE(p.rates().size(), 2);
    QCOMPARE(p.rates()[1].displayName(), QStringLiteral("03-02"));
    QCOMPARE(p.rates()[1].value(), -0.5);
    QCOMPARE(p.rates()[1].dimension(), 0);
    QCOMPARE(p.orders().size(), 1);
    QCOMPARE(p.orders()[0].orderId(), 8);
    QCOMPARE(p.orders()[0].price(), 10.1);
    // A null price reads as 0.0 and does not drop the order.
    QCOMPARE(p.orders()[0].matchPrice(), 0.0);
    QCOMPARE(p.orders()[0].createdTime(), QStringLiteral("2014-03-01 10:00:00"));
}

void TestPortfolio::partsOfWrongKindLeftUnset_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    // Text that looks like a JSON list is still text and is not parsed a second time.
    QTest::newRow("text") << QJsonValue("[]");
    QTest::newRow("number") << QJsonValue(1);
    QTest::newRow("empty array") << QJsonValue(QJsonArray{});
    QTest::newRow("array of objects") << QJsonValue(QJsonArray{QJsonObject{{"pfid", 1}}});
    // Even an empty object counts as present, so the three single records are set; an empty array
    // sets nothing.
    QTest::newRow("empty object") << QJsonValue(QJsonObject{});
}

void TestPortfolio::partsOfWrongKindLeftUnset()
{
    QFETCH(QJsonValue, value);
    QJsonObject o = portfolio(5, "五号");
    // The same value goes under all six keys, so each case tests single records and lists at once.
    for (const char* key : {"analysis", "lastTrans", "holdings", "ownerprofile", "rateslist", "orders"})
        o[key] = value;
    const auto list = TYPortfolioService::parsePortfolioListString(QJsonArray{o});
    QCOMPARE(list.size(), 1);
    const TYPortfolioEntity& p = list[0];
    const bool isObject = value.isObject();
    const bool isFilledArray = value.isArray() && !value.toArray().isEmpty();
    // Single records come only from objects, lists only from non-empty arrays.
    QCOMPARE(p.hasPfAnalysis(), isObject);
    QCOMPARE(p.hasLastTransaction(), isObject);
    QCOMPARE(p.hasTrader(), isObject);
    // The one object in the filled array has only a pfid, yet each list gains an entry: the kind
    // of the element decides, not its keys.
    QCOMPARE(p.holdings().size(), isFilledArray ? 1 : 0);
    QCOMPARE(p.rates().size(), isFilledArray ? 1 : 0);
    QCOMPARE(p.orders().size(), isFilledArray ? 1 : 0);
    // The portfolio and its plain fields survive whatever its nested parts hold.
    QCOMPARE(p.por_id(), 5);
    QCOMPARE(p.name(), QStringLiteral("五号"));
}

void TestPortfolio::notAList()
{
    // A default QJsonValue is null.
    QVERIFY(TYPortfolioService::parsePortfolioListString(QJsonValue()).isEmpty());
    // A single portfolio must be wrapped in an array by the caller, as done below; a bare object
    // gives an empty list.
    QVERIFY(TYPortfolioService::parsePortfolioListString(QJsonObject{{"por_id", 1}}).isEmpty());
    QVERIFY(TYPortfolioService::parsePortfolioListString(QJsonArray{}).isEmpty());
    // A "MobileGetPortfolio" reply text parsed directly, wrapped in a list.
    const QJsonDocument doc = QJsonDocument::fromJson(R"({"por_id":"12","name":"x","holdings":[]})");
    const auto one = TYPortfolioService::parsePortfolioListString(QJsonArray{doc.object()});
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.last().por_id(), 12);
}

// A point of the return series sent as a text that reads as no number is
// NaN, which the chart draws as no point; other values read as before.
void TestPortfolio::rateThatReadsAsNoNumber_data()
{
    QTest::addColumn<QJsonValue>("rate");
    QTest::addColumn<double>("value"); // NaN: none
    // Marks the cases where no figure is expected; the test branches on it.
    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("NaN") << QJsonValue("NaN") << none;
    QTest::newRow("inf") << QJsonValue("inf") << none;
    QTest::newRow("-Infinity") << QJsonValue("-Infinity") << none;
    QTest::newRow("past the largest double") << QJsonValue("1e999") << none;
    QTest::newRow("a number as text") << QJsonValue("2.5") << 2.5;
    QTest::newRow("a number") << QJsonValue(-1.25) << -1.25;
    // A plain word reads as 0, not NaN; only texts that stand for a value which is not finite, or
    // go past the double range, give NaN.
    QTest::newRow("a word") << QJsonValue("garbage") << 0.0;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.0;
}

void TestPortfolio::rateThatReadsAsNoNumber()
{
    QFETCH(QJsonValue, rate);
    QFETCH(double, value);
    QJsonObject o = portfolio(3, QStringLiteral("三号"));
    // The second point is the same in every case and shows that a bad rate does not disturb its
    // neighbour.
    o["rateslist"] = QJsonArray{QJsonObject{{"ratetime", "2014-03-01"}, {"rate", rate}},
                                QJsonObject{{"ratetime", "2014-03-02"}, {"rate", 4.5}}};
    const auto list = TYPortfolioService::parsePortfolioListString(QJsonArray{o});
    QCOMPARE(list.size(), 1);
    const QList<TYRateEntity> rates = list.first().rates();
    // A point without a figure stays in the list with its label, so later points keep their
    // places.
    QCOMPARE(rates.size(), 2);
    QCOMPARE(rates[0].displayName(), QStringLiteral("2014-03-01"));
    // NaN is unequal even to itself, so it needs a check of its own instead of a comparison.
    if (std::isnan(value))
        QVERIFY2(std::isnan(rates[0].value()), qPrintable(QString::number(rates[0].value())));
    else
        QCOMPARE(rates[0].value(), value);
    // The point after it reads as sent.
    QCOMPARE(rates[1].value(), 4.5);
}

TESSALY_TEST_MAIN(TestPortfolio)
#include "tst_portfolio.moc"
