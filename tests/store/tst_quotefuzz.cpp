/*
 * Throws damaged server replies at the quote, watchlist, suggestion, market and history parsers
 * and checks rules that must hold for whatever input comes. A seed text in the format of a real
 * reply is mutated, or short pieces are built from random fields, and the result goes to the
 * service. For the two writers the tables are read before and after through one long-lived
 * connection and compared. The pure parsers are checked for finite numbers and stable sizes. The
 * database is set up once, so the rows changed by one test are the starting point of the next, and
 * expectations are taken from the stored state rather than from the constants.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "TestDatabase.h"
#include "TYDataBaseManager.h"
#include "TYStockHistoryService.h"
#include "TYStockQuoteService.h"
#include "TYWatchlistService.h"

#include <QMetaProperty>
#include <QRandomGenerator>
#include <cmath>

// Feeds every reply parser truncated, spliced and random replies from a fixed
// seed: nothing may crash, no price may come from a piece too short to carry
// one, and no stored row may change unless the reply names its symbol.
class TestQuoteFuzz : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listQuoteWriter();
    void listQuoteShortPiecesWriteNoPrice();
    void watchlistWriter();
    void singleQuoteParser();
    void textAndJsonParsers();

private:
    QString mutate(const QString& seed);
    QString randomText(int maxLength, const QString& alphabet);
    QMap<int, QList<double>> holdings();
    QMap<QString, QStringList> watchlist();
    static bool allFinite(const TYSecurity& s);

    // All tests draw from this one sequence. A full run repeats exactly, but a test run on its own
    // sees other inputs than it does within the full run.
    QRandomGenerator m_rng{20140102};
    // Held open for the whole run: the services' own connections then find
    // the database already set up instead of each checkpointing it on close.
    std::unique_ptr<TYDatabase> m_reader;
};

namespace {
// Rich in the separators, quotes and brackets of the reply formats, so that random edits often hit
// the structure and not just the values.
const QString kAlphabet = QStringLiteral(";=,~\"_{}[]:.-+e0123456789 abcfhjoqsvz名\n\\");
// Leaves out the comma, quote and semicolon. A random field made of these characters cannot split
// into further fields or end its piece early, so the chosen field count holds.
const QString kFieldAlphabet = QStringLiteral("~.-+e0123456789 abcfhjoz名");

// Rows 1 and 2 share a symbol but differ in status, so a quote for sh600030 may move the live row
// only.
struct Row
{
    int posId;
    const char* symbol;
    const char* type;
    const char* status;
    int amount;
    double price;
};
// sh601988 and its code appear in no seed: it must never change.
const Row kRows[] = {
    {1, "sh600030", "STOCK", "LIVE", 300, 10},  {2, "sh600030", "STOCK", "SOLD", 100, 5},
    {3, "of000001", "FUND", "LIVE", 1000, 1},   {4, "sz000002", "STOCK", "LIVE", 200, 8},
    {5, "sh601988", "STOCK", "LIVE", 100, 3},
};
} // namespace

// Runs once for the whole class, not before each test. The connection is opened before any service
// call and stays open to the end.
void TestQuoteFuzz::initTestCase()
{
    // The installed database: the watchlist table comes with its script.
    TestDatabase::installFresh();
    m_reader = TYDataBaseManager::connection();
    QVERIFY(m_reader->open());
    TYDatabase* db = m_reader.get();
    for (const Row& r : kRows)
        QVERIFY(db->executeUpdate(QStringLiteral("insert into t_position(pos_id,symbol,security_type,status,amount,price,assets,is_deleted) "
                                                 "values(?,?,?,?,?,?,?,0)"),
                                  {r.posId, QLatin1String(r.symbol), QLatin1String(r.type), QLatin1String(r.status), r.amount,
                                   r.price, r.price * r.amount}));
    // The same four symbols as in the positions. sh601988 serves here too as the row no seed
    // names.
    for (const auto& [symbol, type] : {std::pair{"sh600030", 1}, {"of000001", 2}, {"sz000002", 1}, {"sh601988", 1}}) {
        TYSecurity s;
        s.setSymbol(QLatin1String(symbol));
        s.setSecurityTypeId(type);
        // A price other than zero, so that a writer wrongly storing 0 shows up as a change.
        s.setMarkectPrice(2.5);
        QVERIFY(TYWatchlistService::addSecurityToWatchlist(s));
    }
}

QString TestQuoteFuzz::randomText(int maxLength, const QString& alphabet)
{
    // The bound is exclusive, hence the + 1: lengths run from 0 to maxLength, and an empty result
    // is possible.
    const int length = int(m_rng.bounded(maxLength + 1));
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet.at(int(m_rng.bounded(int(alphabet.size()))));
    return out;
}

// Applies one to four random edits in a row, each working on the result of the one before.
QString TestQuoteFuzz::mutate(const QString& seed)
{
    QString text = seed;
    const int edits = 1 + int(m_rng.bounded(4));
    for (int e = 0; e < edits; ++e) {
        // May equal the length, which means the end of the text. The + 1 also keeps the bound
        // above zero once the text has become empty.
        const int at = int(m_rng.bounded(int(text.size()) + 1));
        switch (m_rng.bounded(6)) {
        case 0: text.truncate(at); break;
        case 1: text.insert(at, randomText(8, kAlphabet)); break;
        case 2: text.remove(at, int(m_rng.bounded(12))); break;
        case 3:
            // The end position is valid for inserting but not for overwriting a character.
            if (at < text.size())
                text[at] = kAlphabet.at(int(m_rng.bounded(int(kAlphabet.size()))));
            break;
        // Copies up to 20 characters from a random place to another, which yields repeated fields,
        // doubled quotes or one piece spliced into the next.
        case 4: text.insert(at, text.mid(int(m_rng.bounded(int(text.size()) + 1)), 20)); break;
        // Throws the seed and the earlier edits away, so the parsers also meet text with no format
        // at all.
        default: text = randomText(120, kAlphabet); break;
        }
    }
    return text;
}

// Maps each position id to its price and assets, in that order. The query runs anew on each call
// and therefore sees what the services wrote through their own connections.
QMap<int, QList<double>> TestQuoteFuzz::holdings()
{
    QMap<int, QList<double>> out;
    auto rs = m_reader->executeQuery(QStringLiteral("select pos_id, price, assets from t_position"));
    while (rs && rs->next())
        out.insert(rs->intForColumn(QStringLiteral("pos_id")),
                   {rs->doubleForColumn(QStringLiteral("price")), rs->doubleForColumn(QStringLiteral("assets"))});
    return out;
}

QMap<QString, QStringList> TestQuoteFuzz::watchlist()
{
    QMap<QString, QStringList> out;
    auto rs = m_reader->executeQuery(QStringLiteral("select * from ty_watchlist"));
    while (rs && rs->next()) {
        QStringList values;
        // The order matters to watchlistWriter(): the first five are the quoted figures, index 5
        // is the date, 6 the status and 7 the name.
        for (const char* column : {"price", "change_value", "float_rate", "price_flag", "turnover_rate", "modified_date", "status", "name"})
            values << rs->stringForColumn(QLatin1String(column));
        out.insert(rs->stringForColumn(QStringLiteral("symbol_code")), values);
    }
    return out;
}

// Walks the declared properties by reflection, so a double property added to TYSecurity later is
// covered without a change here. Values of other types are skipped.
bool TestQuoteFuzz::allFinite(const TYSecurity& s)
{
    const QMetaObject& meta = TYSecurity::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QVariant v = meta.property(i).readOnGadget(&s);
        if (v.typeId() == QMetaType::Double && !std::isfinite(v.toDouble()))
            return false;
    }
    return true;
}

void TestQuoteFuzz::listQuoteWriter()
{
    // The fund appears as f_000001 here while its position is stored as of000001, so the two share
    // only the digits.
    const QString seed = QStringLiteral("var hq_str_sh600030=\"中信证券,21.10,21.00,21.50,21.80\";\n"
                                        "var hq_str_f_000001=\"华夏成长,1.0230,3.1000,1.0200\";\n"
                                        "var hq_str_sz000002=\"万科A,9.00,8.80,0.00,0\";\n");
    for (int n = 0; n < 1000; ++n) {
        const QString input = mutate(seed);
        // Taken anew in each round, because a valid quote in an earlier input may have changed the
        // prices for good.
        const QMap<int, QList<double>> before = holdings();
        TYStockQuoteService::updatePositionWithQuoteContent(input);
        const QMap<int, QList<double>> after = holdings();
        QCOMPARE(after.size(), before.size());
        for (const Row& r : kRows) {
            const QList<double> now = after.value(r.posId);
            QVERIFY(std::isfinite(now.value(0)) && std::isfinite(now.value(1)));
            // Compares without the two-letter prefix: sh600030 becomes 600030 and of000001 becomes
            // 000001, which also covers the f_ form. The test is generous, since the digits may
            // stand anywhere in the input. Such a row may change, and only its numbers are then
            // checked to be finite.
            const bool named = input.contains(QLatin1String(QByteArray(r.symbol).mid(2)));
            // The sold row has to stay as it was even when its symbol is quoted.
            if (!named || QLatin1String(r.status) == QLatin1String("SOLD"))
                QVERIFY2(now == before.value(r.posId), qPrintable(input));
        }
    }
}

void TestQuoteFuzz::listQuoteShortPiecesWriteNoPrice()
{
    const QStringList names = {QStringLiteral("sh600030"), QStringLiteral("f_000001"), QStringLiteral("sz000002")};
    // The state left by listQuoteWriter(), not the constants of kRows. It is read once, because no
    // price may move during this test.
    const QMap<int, QList<double>> start = holdings();
    for (int n = 0; n < 500; ++n) {
        QString input;
        const int pieces = 1 + int(m_rng.bounded(4));
        for (int p = 0; p < pieces; ++p) {
            QStringList fields;
            const int count = int(m_rng.bounded(4)); // 0 to 3 fields: too short to carry a price
            for (int f = 0; f < count; ++f)
                fields << randomText(6, kFieldAlphabet);
            input += QStringLiteral("var hq_str_%1=\"%2\";\n").arg(names.at(int(m_rng.bounded(int(names.size())))), fields.join(QLatin1Char(',')));
        }
        TYStockQuoteService::updatePositionWithQuoteContent(input);
        const QMap<int, QList<double>> now = holdings();
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            QCOMPARE(it.value().value(0), start.value(it.key()).value(0));  // price kept
            if (it.key() != 2)                                              // LIVE rows: assets from the stored price
                QCOMPARE(it.value().value(1), start.value(it.key()).value(0) * [&] {
                    for (const Row& r : kRows)
                        if (r.posId == it.key())
                            return double(r.amount);
                    return 0.0;
                }());
        }
    }
}

void TestQuoteFuzz::watchlistWriter()
{
    QStringList stock;
    // Fifty fields with the values 0.5 to 49.5, each different from the others, so the piece is
    // long enough for the full stock layout. Both %1 markers of the seed are filled by the single
    // arg call.
    for (int i = 0; i < 50; ++i)
        stock << QString::number(i) + QStringLiteral(".5");
    const QString seed = QStringLiteral("v_sh600030=\"%1\";\nv_s_jj000001=\"1~华夏~000001~1.02~1~-0.5~-0.01~x\";\nv_sz000002=\"%1\";\n")
                             .arg(stock.join(QLatin1Char('~')));
    for (int n = 0; n < 800; ++n) {
        // Short pieces only: no stored figure may change.
        const bool shortOnly = n % 2 == 0;
        QString input;
        if (shortOnly) {
            const QStringList names = {QStringLiteral("sh600030"), QStringLiteral("s_jj000001"), QStringLiteral("sz000002")};
            const QString name = names.at(int(m_rng.bounded(3)));
            // The longest piece that must still leave the figures alone: 6 fields for the fund
            // form, 45 for the stock form. The field alphabet below has no ~, so the number of
            // fields cannot grow past that.
            const int limit = name.startsWith(QLatin1String("s_jj")) ? 6 : 45;
            QStringList fields;
            const int count = int(m_rng.bounded(limit + 1));
            for (int f = 0; f < count; ++f)
                fields << randomText(5, QStringLiteral(".-0123456789e "));
            input = QStringLiteral("v_%1=\"%2\";").arg(name, fields.join(QLatin1Char('~')));
        } else {
            input = mutate(seed);
        }
        const QMap<QString, QStringList> before = watchlist();
        TYStockQuoteService::updatePositionWithTencentQuoteContent(input);
        const QMap<QString, QStringList> after = watchlist();
        // Map keys come sorted, so this shows that no watchlist row was added or lost.
        QCOMPARE(after.keys(), before.keys());
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const QStringList& now = it.value();
            const QStringList& was = before.value(it.key());
            // Covers the first five columns only. A short piece that names the symbol is not held
            // to leaving the date or the name alone, while a row whose code is missing from the
            // input must match in full, as checked next.
            if (shortOnly || !input.contains(it.key().mid(2)))
                QVERIFY2(now.mid(0, 5) == was.mid(0, 5), qPrintable(input));
            if (!input.contains(it.key().mid(2)))
                QVERIFY2(now == was, qPrintable(input));
            QCOMPARE(now.value(6), was.value(6)); // status never changes here
        }
    }
}

void TestQuoteFuzz::singleQuoteParser()
{
    QStringList fields;
    for (int i = 0; i < 50; ++i)
        fields << QString::number(i) + QStringLiteral(".5");
    const QString seed = QStringLiteral("v_sh600030=\"%1\";\n").arg(fields.join(QLatin1Char('~')));
    for (int n = 0; n < 2000; ++n) {
        const QString input = mutate(seed);
        // The same text is read once as a stock and once as a fund, and the result has to carry
        // the type that was asked for, whatever the text looks like.
        for (int type : {1, 2}) {
            const TYSecurity s = TYStockQuoteService::parseTencentQuoteContent(input, type);
            QCOMPARE(s.securityTypeId(), type);
            QVERIFY(allFinite(s));
            // Counts over the whole input. With fewer than 22 separators in total no single piece
            // can hold 22, so the figures must keep their defaults. The intact seed has 49, so it
            // takes a cut or a full replacement to get here.
            if (input.count(QLatin1Char('~')) < 22) // no piece long enough for either layout
                QVERIFY2(s.markectPrice() == 0 && s.floatRate() == 0 && !s.priceFlag() && s.fundType().isNull(), qPrintable(input));
        }
    }
}

void TestQuoteFuzz::textAndJsonParsers()
{
    const QString suggest = QStringLiteral("var suggestdata_1=\"中信证券,11,600030,sh600030,中信证券,,中信证券,99;"
                                           "华夏成长,21,000001,of000001,华夏成长,,华夏成长,99\";");
    // The keys stand without quotes and the prices are strings, so this is a script literal and
    // not strict JSON.
    const QString market = QStringLiteral("[{symbol:\"sh600030\",code:\"600030\",name:\"中信证券\",trade:\"21.500\","
                                          "changepercent:\"2.381\",open:\"21.100\",high:\"21.800\",low:\"20.900\",volume:123}]");
    // Bars come from two places with different forms: a numeric date in kList and a text date in
    // stockDayData.
    const QString kline = QStringLiteral("{\"kList\":[{\"date\":20140103,\"fdm\":\"sh600030\",\"zjcj\":11.5,\"m5\":\"11.2\"}],"
                                         "\"stockDayData\":{\"date\":\"20140106\",\"zjcj\":11.9}}");
    const QString fund = QStringLiteral("{\"jzdata\":[\"2014-01-02,1.0230,3.1000\",\"2014-01-03,1.0300,3.2000\"]}");
    // Starts with names that do not fit a property: a null string, an unknown word and a real name
    // with a trailing space. The real property names follow.
    QStringList propertyNames = {QString(), QStringLiteral("nope"), QStringLiteral("dateString ")};
    for (int i = TYSecurity::staticMetaObject.propertyOffset(); i < TYSecurity::staticMetaObject.propertyCount(); ++i)
        propertyNames << QLatin1String(TYSecurity::staticMetaObject.property(i).name());

    for (int n = 0; n < 2000; ++n) {
        // However damaged the text is, each suggestion that comes out has both of its entries. A
        // half-filled one would fail here.
        for (const QVariantMap& m : TYStockQuoteService::stockSuggestionArrayWithContent(mutate(suggest)))
            QCOMPARE(m.size(), 2);
        for (const TYSecurity& s : TYStockQuoteService::redStocksWithContent(mutate(market)))
            QVERIFY(allFinite(s));
        const QList<TYSecurity> bars = TYStockHistoryService::parseHistoryDataWithJSONString(mutate(kline));
        for (const TYSecurity& s : bars)
            QVERIFY(allFinite(s));
        // The fund reply holds no symbol, so the caller passes it in.
        const QList<TYSecurity> points = TYStockHistoryService::parseFundHistoryDataWithJSONString(mutate(fund), QStringLiteral("of000001"));
        for (const TYSecurity& s : points)
            QVERIFY(allFinite(s));
        const QString name = propertyNames.at(int(m_rng.bounded(int(propertyNames.size()))));
        // Stock bars and fund points are sorted together by a random name. Only the count is
        // checked: sorting may not drop or double an item, even when the name matches no property.
        QCOMPARE(TYStockHistoryService::sortResultByPropertyName(bars + points, name).size(), bars.size() + points.size());
    }
}

TESSALY_TEST_MAIN(TestQuoteFuzz)
#include "tst_quotefuzz.moc"
