// Figures from outside reach the holdings screens the way a user meets them:
// a synchronisation reply of the maker's server written into the book, or a
// quote feed's reply. Whatever they hold (1e308, a number sent as the text
// "1e300", -0.001, a negative share count), a screen shows a dash or a
// figure that reads as a number: never raw digits past twelve, "inf" or
// "nan", a signed zero, a loss colour or a falling arrow on zero, or a
// number cut with "…".
#include "TestEnv.h"

#include "BookRows.h"
#include "FakeServer.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationController.h"
#include "PageControl.h"
#include "PanGestureRecognizer.h"
#include "PullRefreshHeader.h"
#include "ScreenTest.h"
#include "ScrollView.h"
#include "SqliteFile.h"
#include "SummaryViewController.h"
#include "SyncReplies.h"
#include "TYConfiguration.h"
#include "TYHistoryPosViewController.h"
#include "TYHttpService.h"
#include "TYHttpServiceDelegate.h"
#include "TYMyPosViewController.h"
#include "TYPosDetailViewController.h"
#include "TYPosSumryViewController.h"
#include "TYPositionCell.h"
#include "TYPositionLogViewController.h"
#include "TYPositionService.h"
#include "TYSyncService.h"
#include "TYTLogCell.h"
#include "TableView.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "charts/ChartAxis.h"
#include "charts/ChartSeries.h"
#include "charts/ChartView.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <memory>

namespace {
const QString kToken = QStringLiteral("tok-hostile-5a1");
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kPanelGrey(125, 124, 124);

using Members = QList<QPair<QByteArray, QByteArray>>;

// One record of a reply as the server writes it, each member's value raw
// JSON text, so that 1e308 or a number given as a text goes out as it
// stands. A member named again replaces the first.
QByteArray record(Members members, const Members& changes)
{
    for (const auto& change : changes) {
        bool replaced = false;
        for (auto& m : members) {
            if (m.first == change.first) {
                m.second = change.second;
                replaced = true;
            }
        }
        if (!replaced)
            members.append(change);
    }
    QByteArrayList out;
    for (const auto& m : members)
        out << "\"" + m.first + "\":" + m.second;
    return "{" + out.join(',') + "}";
}

// A live holding: 10 shares at 12.00 bought at 10.00, target 14.50, stop 9.25.
QByteArray liveHolding(const Members& changes = {})
{
    return record({{"pos_id", "1"}, {"portfolio_id", "1"}, {"symbol", "\"sh600030\""}, {"name", "\"中信证券\""},
                   {"buy_cost", "10"}, {"total_cost", "100"}, {"amount", "10"}, {"total_amount", "10"},
                   {"profit", "0"}, {"rate", "0"}, {"security_type", "\"STOCK\""}, {"status", "\"LIVE\""},
                   {"price", "12"}, {"earnpoint", "14.5"}, {"cutpoint", "9.25"}, {"start_time", "\"2013-03-01\""},
                   {"isDeleted", "0"}, {"createdTime", "1362103200000"}, {"modifiedTime", "1362103200000"}},
                  changes);
}

// A closed holding: 1200 shares bought in all, -12.345 % on a cost of 3.05.
QByteArray closedHolding(const Members& changes = {})
{
    return record({{"pos_id", "2"}, {"portfolio_id", "1"}, {"symbol", "\"sh601000\""}, {"name", "\"唐山港\""},
                   {"buy_cost", "3.05"}, {"total_cost", "3660"}, {"amount", "0"}, {"total_amount", "1200"},
                   {"profit", "-451.8"}, {"rate", "-12.345"}, {"security_type", "\"STOCK\""}, {"status", "\"SOLD\""},
                   {"price", "2.7"}, {"earnpoint", "3.6"}, {"cutpoint", "2.7"}, {"start_time", "\"2013-03-01\""},
                   {"end_time", "\"2013-03-11\""}, {"isDeleted", "0"}, {"createdTime", "1362103200000"},
                   {"modifiedTime", "1362103200000"}},
                  changes);
}

QByteArray trade(int id, int posId, const QByteArray& symbol, const Members& changes = {})
{
    return record({{"trans_id", QByteArray::number(id)}, {"posId", QByteArray::number(posId)}, {"portfolio_id", "1"},
                   {"symbol", "\"" + symbol + "\""}, {"name", "\"某股份\""}, {"amount", "100"}, {"price", "10"},
                   {"type", "\"BUY\""}, {"security_type", "\"STOCK\""}, {"tr_time", "\"2013-03-01 10:00:00\""},
                   {"isDeleted", "0"}, {"createdTime", "1362103200000"}, {"modifiedTime", "1362103200000"}},
                  changes);
}

QByteArray reply(const QByteArrayList& positions, const QByteArrayList& trades)
{
    return "{\"position\":[" + positions.join(',') + "],\"transaction\":[" + trades.join(',') + "]}";
}

// The reply written into the book: by the sync, and for an older book also
// as a version before the sync refused records beyond the figure bound wrote
// it, every record as the reply gives it. Such a book still holds them.
bool book(FakeServer& server, const QByteArray& json, bool older)
{
    if (!syncFromServer(server, json))
        return false;
    if (!older)
        return true;
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    QList<TYPositionEntity> positions = TYSyncService::parsePositionSyncResponse(o.value(QStringLiteral("position")));
    const QList<TYTransactionEntity> trades =
        TYSyncService::parseTransactionSyncResponse(o.value(QStringLiteral("transaction")));
    return TYSyncService::updatePositionWithSyncResult(positions) && TYSyncService::updateTransactionWithSyncResult(trades);
}

// The first text under root that breaks the figure rule, with the label's
// name; empty when there is none. Hidden labels count too: a figure that
// shows as soon as its row does must already be right. A figure on screen
// (told by its text) must also be drawn whole, never cut with "…".
QString figureFault(View* root)
{
    static const QRegularExpression rawDigits(QStringLiteral("\\d{13,}"));
    static const QRegularExpression notANumber(QStringLiteral("inf|nan"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression signedZero(QStringLiteral("(?<![\\d.])-0(\\.0*)?(?![\\d.])"));
    // A figure by its text: a number with its sign, decimals and unit.
    static const QRegularExpression figure(QStringLiteral("^[-+]?\\d+(\\.\\d+)?( ?[%天])?$"));
    for (Label* label : root->findChildren<Label*>()) {
        const QString text = label->text();
        const QString where = QStringLiteral("%1 '%2'").arg(label->objectName(), text);
        if (rawDigits.match(text).hasMatch())
            return where + QStringLiteral(": raw digits");
        if (notANumber.match(text).hasMatch())
            return where + QStringLiteral(": not a number");
        if (signedZero.match(text).hasMatch())
            return where + QStringLiteral(": a signed zero");
        if (!label->isShownOnScreen() || !figure.match(text).hasMatch())
            continue;
        const QString shown = label->displayedText();
        if (shown.contains(QChar(0x2026)))
            return where + QStringLiteral(": cut to '%1'").arg(shown);
        if (QFontMetricsF(label->displayedFont()).horizontalAdvance(shown) > label->bounds().width() + 0.5)
            return where + QStringLiteral(": '%1' wider than its label").arg(shown);
    }
    return QString();
}

// A holding's detail over a plain screen, opened as the home opens it: with
// the record read from the book. Offline, so that no quote changes what the
// book says (a test that wants the feed turns the network on).
struct Detail
{
    FakeServer& server;
    ScreenTest st;
    ViewController* root = new ViewController();
    NavigationController* nav = new NavigationController(root);
    TYPosDetailViewController* detail = nullptr;

    explicit Detail(FakeServer& s)
        : server(s)
    {
        nav->view()->addGestureRecognizer(new PanGestureRecognizer());
        st.show(nav);
        st.settle();
    }
    bool open(qint64 posId, bool live)
    {
        const std::optional<TYPositionEntity> entity = TYPositionService::positionWithPosId(posId);
        if (!entity)
            return false;
        detail = new TYPosDetailViewController(QStringLiteral("TYPosDetailViewController"));
        detail->setPosition(*entity);
        if (live)
            detail->setIsCurrentPosition(true);
        nav->pushViewController(detail, true);
        st.advance(2.5); // the offline notice goes too
        return true;
    }
    TYPosSumryViewController* summary() const { return detail->posSummaryVC(); }
    TYPositionLogViewController* log() const { return detail->positionLogVC(); }
    QString figures() const
    {
        TYPosSumryViewController* s = summary();
        return QStringList{s->palLabel()->text(),      s->profitLabel()->text(),   s->markectValueLabel()->text(),
                           s->amountLabel()->text(),   s->markectPriceLabel()->text(), s->costLabel()->text(),
                           s->earnPointLabel()->text(), s->cutPointLabel()->text()}
            .join(QLatin1Char('|'));
    }
};

// A row of a holdings table as the user reads it: name|symbol|column 2|arrow|column 3|column 4.
QString rowText(TableView* table, int row)
{
    auto* c = qobject_cast<TYPositionCell*>(table->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)));
    if (!c)
        return QStringLiteral("none");
    return QStringList{c->stockNameLabel()->text(), c->stockSymbolLabel()->text(), c->stockAmountLabel()->text(),
                       c->imgArrow()->image().name(), c->stockPriceLabel()->text(), c->stockMarkectValueLabel()->text()}
        .join(QLatin1Char('|'));
}

QString shotName(const QString& screen)
{
    return QStringLiteral("hostile_%1_%2")
        .arg(screen, QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('-'), QStringLiteral("minus ")))
        .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_"));
}

QString indexReply(const QString& fields)
{
    return QStringLiteral("var hq_str_sh000001=\"%1\";\n").arg(fields);
}

// The list-quote line of one stock as the feed sends it.
QString listQuote(const QString& symbol, const QString& price)
{
    return QStringLiteral("var hq_str_%1=\"某股份,10.00,10.00,%2,10.50,9.80\";\n").arg(symbol, price);
}
} // namespace

class TestHostileFigures : public QObject
{
    Q_OBJECT
private slots:
    void init() { freshSignedInBook(kToken); }

    // ---- the closed-positions page ---------------------------------------------------------

    void closedPositions_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("row"); // name|symbol|count|arrow|rate|cost; empty: no row
        // Held by a book written before the sync refused such records.
        QTest::addColumn<bool>("older");
        QTest::newRow("rate 1e308") << QByteArray("rate") << QByteArray("1e308") << "唐山港|601000|1200||--|3.05" << true;
        QTest::newRow("rate -1e308") << QByteArray("rate") << QByteArray("-1e308") << "唐山港|601000|1200||--|3.05" << true;
        QTest::newRow("rate as text 1e300") << QByteArray("rate") << QByteArray("\"1e300\"")
                                            << "唐山港|601000|1200||--|3.05" << true;
        // A loss that rounds away is no loss: neither sign nor falling arrow.
        QTest::newRow("rate -0.001") << QByteArray("rate") << QByteArray("-0.001")
                                     << "唐山港|601000|1200|icon_up.png|0.00%|3.05" << false;
        QTest::newRow("cost 1e308") << QByteArray("buy_cost") << QByteArray("1e308")
                                    << "唐山港|601000|1200|icon_down.png|-12.35%|--" << true;
        QTest::newRow("cost as text 1e300") << QByteArray("buy_cost") << QByteArray("\"1e300\"")
                                            << "唐山港|601000|1200|icon_down.png|-12.35%|--" << true;
        QTest::newRow("cost -0.001") << QByteArray("buy_cost") << QByteArray("-0.001")
                                     << "唐山港|601000|1200|icon_down.png|-12.35%|0.00" << false;
        // Twelve digits are a figure like any other: shrunk, never cut.
        QTest::newRow("cost of 12 digits") << QByteArray("buy_cost") << QByteArray("123456789012.34")
                                           << "唐山港|601000|1200|icon_down.png|-12.35%|123456789012.34" << false;
        QTest::newRow("rate 999999999999.999") << QByteArray("rate") << QByteArray("999999999999.999")
                                               << "唐山港|601000|1200||--|3.05" << false;
        // Outside the book: the record is not stored, so there is no row.
        QTest::newRow("negative count") << QByteArray("total_amount") << QByteArray("-1200") << QString() << false;
        QTest::newRow("cost 1e308 by a sync") << QByteArray("buy_cost") << QByteArray("1e308") << QString() << false;
        QTest::newRow("count bought 1e12 by a sync") << QByteArray("total_amount") << QByteArray("1000000000000")
                                                     << QString() << false;
        // A rate is a ratio of two figures the book holds: past the bound
        // the holding is kept, and its rate reads as the dash.
        QTest::newRow("rate 1e308 by a sync") << QByteArray("rate") << QByteArray("1e308")
                                              << "唐山港|601000|1200||--|3.05" << false;
        QTest::newRow("rate 2e12 by a sync") << QByteArray("rate") << QByteArray("2e12")
                                             << "唐山港|601000|1200||--|3.05" << false;
        QTest::newRow("profit -1e308 by a sync") << QByteArray("profit") << QByteArray("-1e308") << QString() << false;
        // A figure that reads as no number is no figure of 0.
        QTest::newRow("cost as text NaN by a sync") << QByteArray("buy_cost") << QByteArray("\"NaN\"") << QString()
                                                    << false;
        QTest::newRow("rate as text inf by a sync") << QByteArray("rate") << QByteArray("\"inf\"") << QString() << false;
    }
    void closedPositions()
    {
        QFETCH(QByteArray, member);
        QFETCH(QByteArray, value);
        QFETCH(QString, row);
        QFETCH(bool, older);
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        server.useAsHost("TESSALY_QUOTE_LIST_HOST");
        QVERIFY(book(server, reply({closedHolding({{member, value}})}, {trade(1, 2, "sh601000")}), older));
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        ScreenTest st;
        auto* home = new SummaryViewController();
        st.show(new NavigationController(home));
        st.settle();
        home->scrollView()->setContentOffset(QPointF(320, 0));
        st.advance(2.5);
        TYHistoryPosViewController* page = home->historyViewController();
        QCOMPARE(page->tableView()->numberOfRowsInSection(0), row.isEmpty() ? 0 : 1);
        if (!row.isEmpty())
            QCOMPARE(rowText(page->tableView(), 0), row);
        const QString fault = figureFault(page->view());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        st.shot(shotName("closed"));
    }

    // ---- the position summary --------------------------------------------------------------

    void positionSummary_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QByteArray>("value");
        // rate|profit|market value|count|latest price|cost|target|stop
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QColor>("rateColour");
        QTest::addColumn<QColor>("profitColour");
        // Held by a book written before the sync refused such records.
        QTest::addColumn<bool>("older");

        // A live holding: the figures are worked out from the stored terms.
        QTest::newRow("live, cost 1e308") << true << QByteArray("buy_cost") << QByteArray("1e308")
                                          << "--|--|120.00|10|12.00|--|14.50|9.25" << kPanelGrey << kPanelGrey << true;
        QTest::newRow("live, cost as text 1e300") << true << QByteArray("buy_cost") << QByteArray("\"1e300\"")
                                                  << "--|--|120.00|10|12.00|--|14.50|9.25" << kPanelGrey << kPanelGrey << true;
        QTest::newRow("live, target 1e308") << true << QByteArray("earnpoint") << QByteArray("1e308")
                                            << "20.00%|20.00|120.00|10|12.00|10.00|--|9.25" << kRed << kRed << true;
        QTest::newRow("live, stop -1e308") << true << QByteArray("cutpoint") << QByteArray("-1e308")
                                           << "20.00%|20.00|120.00|10|12.00|10.00|14.50|--" << kRed << kRed << true;
        QTest::newRow("live, price 1e308") << true << QByteArray("price") << QByteArray("1e308")
                                           << "--|--|--|10|--|10.00|14.50|9.25" << kPanelGrey << kPanelGrey << true;
        QTest::newRow("live, price as text 1e300") << true << QByteArray("price") << QByteArray("\"1e300\"")
                                                   << "--|--|--|10|--|10.00|14.50|9.25" << kPanelGrey << kPanelGrey << true;
        // Its stored rate past the bound refuses the holding no longer: it is
        // kept, and its page works its rate out from its terms.
        QTest::newRow("live, rate 2e12 by a sync") << true << QByteArray("rate") << QByteArray("2e12")
                                                   << "20.00%|20.00|120.00|10|12.00|10.00|14.50|9.25" << kRed << kRed
                                                   << false;
        QTest::newRow("live, profit -20.001") << true << QByteArray("profit") << QByteArray("-20.001")
                                              << "0.00%|0.00|120.00|10|12.00|10.00|14.50|9.25" << kPanelGrey
                                              << kPanelGrey << false;
        QTest::newRow("live, stop -0.001") << true << QByteArray("cutpoint") << QByteArray("-0.001")
                                           << "20.00%|20.00|120.00|10|12.00|10.00|14.50|0.00" << kRed << kRed << false;
        // A closed holding shows its stored profit and rate; the latest
        // price waits for a quote ("0.00" offline).
        QTest::newRow("closed, rate 1e308") << false << QByteArray("rate") << QByteArray("1e308")
                                            << "--|-451.80||1200|0.00|3.05|3.60|2.70" << kPanelGrey << kGreen << true;
        QTest::newRow("closed, rate 2e12 by a sync") << false << QByteArray("rate") << QByteArray("2e12")
                                                     << "--|-451.80||1200|0.00|3.05|3.60|2.70" << kPanelGrey << kGreen
                                                     << false;
        QTest::newRow("closed, rate -0.001") << false << QByteArray("rate") << QByteArray("-0.001")
                                             << "0.00%|-451.80||1200|0.00|3.05|3.60|2.70" << kPanelGrey << kGreen << false;
        QTest::newRow("closed, profit -1e308") << false << QByteArray("profit") << QByteArray("-1e308")
                                               << "-12.35%|--||1200|0.00|3.05|3.60|2.70" << kGreen << kPanelGrey << true;
        QTest::newRow("closed, profit -0.001") << false << QByteArray("profit") << QByteArray("-0.001")
                                               << "-12.35%|0.00||1200|0.00|3.05|3.60|2.70" << kGreen << kPanelGrey << false;
        QTest::newRow("closed, cost 1e308") << false << QByteArray("buy_cost") << QByteArray("1e308")
                                            << "-12.35%|-451.80||1200|0.00|--|3.60|2.70" << kGreen << kGreen << true;
        QTest::newRow("closed, target as text 1e300") << false << QByteArray("earnpoint") << QByteArray("\"1e300\"")
                                                      << "-12.35%|-451.80||1200|0.00|3.05|--|2.70" << kGreen << kGreen << true;
        QTest::newRow("closed, stop 1e308") << false << QByteArray("cutpoint") << QByteArray("1e308")
                                            << "-12.35%|-451.80||1200|0.00|3.05|3.60|--" << kGreen << kGreen << true;
        // Too wide for its label at its size, the profit shrinks with its
        // decimals until it fits: a loss, drawn green.
        QTest::newRow("closed, profit of 12 digits") << false << QByteArray("profit") << QByteArray("-123456789012.34")
                                                     << "-12.35%|-123456789012.34||1200|0.00|3.05|3.60|2.70" << kGreen
                                                     << kGreen << false;
    }
    void positionSummary()
    {
        QFETCH(bool, live);
        QFETCH(QByteArray, member);
        QFETCH(QByteArray, value);
        QFETCH(QString, figures);
        QFETCH(QColor, rateColour);
        QFETCH(QColor, profitColour);
        QFETCH(bool, older);
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        server.useAsHost("TESSALY_QUOTE_SINGLE_HOST");
        const QByteArray holding = live ? liveHolding({{member, value}}) : closedHolding({{member, value}});
        QVERIFY(book(server, reply({holding}, {trade(1, live ? 1 : 2, live ? "sh600030" : "sh601000")}), older));
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        Detail d(server);
        QVERIFY(d.open(live ? 1 : 2, live));
        QString shown = d.figures();
        if (!live) // the market value is not a closed holding's figure (hidden)
            shown.replace(QRegularExpression(QStringLiteral("^([^|]*\\|[^|]*\\|)[^|]*")), QStringLiteral("\\1"));
        QCOMPARE(shown, figures);
        QCOMPARE(d.summary()->palLabel()->textColor(), rateColour);
        QCOMPARE(d.summary()->profitLabel()->textColor(), profitColour);
        const QString fault = figureFault(d.summary()->view());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        d.st.shot(shotName("summary"));
    }

    // A live holding's latest price from the single-quote feed, pulled down.
    void positionSummaryQuote_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("figures");
        // The feed's stock prices are read in single precision: 1e30 is the
        // kind of price past the limit that comes through it.
        QTest::newRow("1e30") << "1e30" << "--|--|--|10|--|10.00|14.50|9.25";
        // A price that shows (2^39, exact in single precision), times the
        // count past the limit.
        QTest::newRow("12 digits") << "549755813888" << "--|--|--|10|549755813888.00|10.00|14.50|9.25";
    }
    void positionSummaryQuote()
    {
        QFETCH(QString, price);
        QFETCH(QString, figures);
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        server.useAsHost("TESSALY_QUOTE_SINGLE_HOST");
        QStringList fields(46, QStringLiteral("0"));
        fields[1] = QStringLiteral("中信证券");
        fields[2] = QStringLiteral("600030");
        fields[3] = price;
        const QString quote = QStringLiteral("v_sh600030=\"%1\";\n").arg(fields.join(QLatin1Char('~')));
        server.serveGet(QStringLiteral("/q="), FakeReply::raw(FakeServer::gbk(quote), "text/html; charset=GBK"));
        QVERIFY(syncFromServer(server, reply({liveHolding()}, {trade(1, 1, "sh600030")})));
        Detail d(server);
        QVERIFY(d.open(1, true));
        TYPosSumryViewController* s = d.summary();
        s->refreshHeaderView()->startRefresh(s->scrollView());
        QTRY_VERIFY(s->security().has_value());
        d.st.advance(2.5);
        QCOMPARE(d.figures(), figures);
        const QString fault = figureFault(s->view());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        d.st.shot(shotName("summary_quote"));
    }

    // ---- the trade-log cell ----------------------------------------------------------------

    void tradeLog_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("row"); // type|price|count|date; empty: no row
        // Held by a book written before the sync refused such records.
        QTest::addColumn<bool>("older");
        QTest::newRow("price 1e308") << QByteArray("price") << QByteArray("1e308") << "买入|--|100|2013-03-01" << true;
        QTest::newRow("price -1e308") << QByteArray("price") << QByteArray("-1e308") << "买入|--|100|2013-03-01" << true;
        QTest::newRow("price as text 1e300") << QByteArray("price") << QByteArray("\"1e300\"")
                                             << "买入|--|100|2013-03-01" << true;
        QTest::newRow("price -0.001") << QByteArray("price") << QByteArray("-0.001") << "买入|0.00|100|2013-03-01" << false;
        QTest::newRow("price of 12 digits") << QByteArray("price") << QByteArray("123456789012.34")
                                            << "买入|123456789012.34|100|2013-03-01" << false;
        QTest::newRow("negative count") << QByteArray("amount") << QByteArray("-100") << QString() << false;
        QTest::newRow("price 1e308 by a sync") << QByteArray("price") << QByteArray("1e308") << QString() << false;
        QTest::newRow("fee -1e308 by a sync") << QByteArray("commission") << QByteArray("-1e308") << QString() << false;
        // A figure that reads as no number is no figure of 0.
        QTest::newRow("price as text NaN by a sync") << QByteArray("price") << QByteArray("\"NaN\"") << QString() << false;
        QTest::newRow("fee as text -Infinity by a sync") << QByteArray("commission") << QByteArray("\"-Infinity\"")
                                                         << QString() << false;
    }
    void tradeLog()
    {
        QFETCH(QByteArray, member);
        QFETCH(QByteArray, value);
        QFETCH(QString, row);
        QFETCH(bool, older);
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        // A second trade keeps the detail open when the first is refused.
        QVERIFY(book(server,
                     reply({liveHolding()}, {trade(1, 1, "sh600030", {{member, value}}),
                                             trade(2, 1, "sh600030", {{"type", "\"SELL\""},
                                                                      {"tr_time", "\"2013-02-01 10:00:00\""}})}),
                     older));
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        Detail d(server);
        QVERIFY(d.open(1, true));
        d.detail->scrollView()->setContentOffset(QPointF(320, 0));
        d.st.advance(1);
        TableView* table = d.log()->tableView();
        QStringList rows;
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto* c = qobject_cast<TYTLogCell*>(table->cellForRowAtIndexPath(IndexPath::indexPathForRow(r, 0)));
            QVERIFY(c);
            if (c->typeLabel()->text() == QStringLiteral("买入"))
                rows << QStringList{c->typeLabel()->text(), c->priceLabel()->text(), c->amountLabel()->text(),
                                    c->dateLabel()->text()}
                            .join(QLatin1Char('|'));
        }
        QCOMPARE(rows, row.isEmpty() ? QStringList() : QStringList{row});
        const QString fault = figureFault(d.log()->view());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        d.st.shot(shotName("tradelog"));
    }

    // ---- counts already in the book ---------------------------------------------------------

    // A book written before records outside it were refused may hold a
    // negative share count: it shows as a dash, never as "-5".
    void storedNegativeCounts()
    {
        BookRows::Position live;
        live.amount = -5;
        live.totalAmount = -5;
        QVERIFY(BookRows::store(live));
        BookRows::Position closed;
        closed.id = 2;
        closed.symbol = QStringLiteral("sh601000");
        closed.name = QStringLiteral("唐山港");
        closed.status = QStringLiteral("SOLD");
        closed.amount = 0;
        closed.totalAmount = -1200;
        closed.end = QStringLiteral("2013-03-11");
        QVERIFY(BookRows::store(closed));
        BookRows::Trade t;
        t.amount = -100;
        QVERIFY(BookRows::store(t));
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));

        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        {
            ScreenTest st;
            auto* home = new SummaryViewController();
            st.show(new NavigationController(home));
            st.advance(2.5);
            QCOMPARE(rowText(home->historyViewController()->tableView(), 0).section('|', 2, 2), QString("--"));
        }
        Detail d(server);
        QVERIFY(d.open(1, true));
        QCOMPARE(d.summary()->amountLabel()->text(), QString("--"));
        d.detail->scrollView()->setContentOffset(QPointF(320, 0));
        d.st.advance(1);
        auto* c = qobject_cast<TYTLogCell*>(d.log()->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        QVERIFY(c);
        QCOMPARE(c->amountLabel()->text(), QString("--"));
    }

    // ---- the home and its reduced twin ----------------------------------------------------

    void homeTotal_data()
    {
        QTest::addColumn<QByteArray>("price"); // of the synced holding, as the reply sends it
        QTest::addColumn<QString>("cash");     // the stored cash balance, a text
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("cashRow");
        // Held by a book written before the sync refused such records.
        QTest::addColumn<bool>("older");
        QTest::newRow("price 1e308") << QByteArray("1e308") << "8523" << "--" << "8523.00" << true;
        QTest::newRow("price as text 1e300") << QByteArray("\"1e300\"") << "8523" << "--" << "8523.00" << true;
        QTest::newRow("cash as text 1e300") << QByteArray("12") << "1e300" << "--" << "--" << false;
        QTest::newRow("cash -1e308") << QByteArray("12") << "-1e308" << "--" << "--" << false;
        QTest::newRow("cash -0.001") << QByteArray("12") << "-120.001" << "0.00" << "-120.00" << false;
        QTest::newRow("total of 12 digits") << QByteArray("12") << "123456789000" << "123456789120.00" << "123456789000.00" << false;
    }
    void homeTotal()
    {
        QFETCH(QByteArray, price);
        QFETCH(QString, cash);
        QFETCH(QString, total);
        QFETCH(QString, cashRow);
        QFETCH(bool, older);
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        QVERIFY(book(server, reply({liveHolding({{"price", price}})}, {trade(1, 1, "sh600030")}), older));
        UserDefaults::setValue(TessalyWidget::kStockCashKey, cash);
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        ScreenTest st;
        auto* home = new SummaryViewController();
        st.show(new NavigationController(home));
        st.advance(2.5);
        QCOMPARE(home->tillNowProfitLabel()->text(), total);
        QCOMPARE(rowText(home->tableView(), 1).section('|', 5, 5), cashRow);
        const QString fault = figureFault(home->view());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // A price the rule cannot show is no column of the chart.
        home->lineChart()->layoutIfNeeded();
        st.settle();
        const QList<ChartDataPoint> columns = home->lineChart()->series().value(0)->dataPoints();
        QCOMPARE(columns.size(), 1);
        QCOMPARE(columns.first().yValue().isNull(), total == "--" && cash == "8523");
        st.shot(shotName("home"));
    }

    // A reply that prices a holding and a trade past the figure bound beside
    // good ones: the good ones are booked and the others skipped, so the
    // home's total stays a figure while the feeds are down, and the trade
    // log holds no price of 309 digits.
    void recordsBeyondTheBoundLeaveTheBookShown()
    {
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("8523"));
        const QByteArray hostile = liveHolding({{"pos_id", "3"}, {"symbol", "\"sh600036\""}, {"name", "\"招商银行\""},
                                                {"price", "1e308"}});
        QVERIFY(syncFromServer(server, reply({liveHolding(), hostile},
                                             {trade(1, 1, "sh600030"), trade(2, 1, "sh600030", {{"price", "1e308"}})})));
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        {
            ScreenTest st;
            auto* home = new SummaryViewController();
            st.show(new NavigationController(home));
            st.advance(2.5);
            QCOMPARE(home->stocksArray().size(), 1);
            QCOMPARE(home->tillNowProfitLabel()->text(), QString("8643.00"));
            QCOMPARE(rowText(home->tableView(), 0).section('|', 0, 2), QString("中信证券|600030|12.00"));
            const QString fault = figureFault(home->view());
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            st.shot(QStringLiteral("hostile_home_records_beyond_the_bound"));
        }
        Detail d(server);
        QVERIFY(d.open(1, true));
        d.detail->scrollView()->setContentOffset(QPointF(320, 0));
        d.st.advance(1);
        QCOMPARE(d.log()->tableView()->numberOfRowsInSection(0), 1);
        auto* c = qobject_cast<TYTLogCell*>(d.log()->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        QVERIFY(c);
        QCOMPARE(c->priceLabel()->text(), QString("10.00"));
    }

    // The book a server keeps, refused in part by a first reply and then
    // sent whole, ends as the server's on the home. The fake plays a server
    // that keeps its book: each DataSync is answered with the records
    // stamped at or after the request's clientFromDate, read in local time
    // as the stand-in reads it. The first reply, to a fresh sign-in, carries
    // five holdings and a trade with figures past the bound, older than a
    // good holding and a good trade stamped after them; every later reply
    // is whole. The home is valued at the book's prices (the feeds are
    // down), and opened again, as after a relaunch, it reads the same. A
    // server that deleted the refused trade meanwhile no longer sends it:
    // it is no longer waited for either.
    void refusedRecordsComeWhole_data()
    {
        QTest::addColumn<bool>("relaunch");
        QTest::addColumn<bool>("tradeDropped");
        QTest::newRow("the next sync") << false << false;
        QTest::newRow("the next sync after a relaunch") << true << false;
        QTest::newRow("the refused trade deleted on the server") << false << true;
    }
    void refusedRecordsComeWhole()
    {
        QFETCH(bool, relaunch);
        QFETCH(bool, tradeDropped);
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        server.useAsHost("TESSALY_QUOTE_LIST_HOST");
        server.setHandler([](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (!r.path.startsWith(QStringLiteral("/list=")))
                return std::nullopt;
            FakeReply failed = FakeReply::raw("busy");
            failed.status = 503;
            return failed;
        });

        // The server's book, each record with its stamp: as the first reply
        // sends it, and whole.
        struct Stamped
        {
            bool holding;
            qint64 stampMs;
            QByteArray first;
            QByteArray whole;
        };
        QList<Stamped> book;
        const qint64 t0 = 1362103200000LL; // 2013-03-01 10:00:00 in Shanghai
        const QByteArrayList symbols{"sh600030", "sh600036", "sh601318", "sz000002", "sz000651", "sh600519"};
        const QList<Members> broken{Members{{"price", "1e308"}}, Members{{"profit", "-1e308"}},
                                    Members{{"earnpoint", "1e308"}}, Members{{"cutpoint", "\"1e300\""}},
                                    Members{{"buy_cost", "1e308"}}, Members{}};
        for (int i = 0; i < 6; ++i) {
            // Holdings 1 to 5 at 10:00:00 to 10:00:04, holding 6 at 10:00:06.
            const qint64 stamp = t0 + (i < 5 ? i : 6) * 1000;
            const QByteArray amount = QByteArray::number(i < 5 ? 100 * (i + 1) : 10);
            const Members members{{"pos_id", QByteArray::number(i + 1)}, {"symbol", "\"" + symbols.at(i) + "\""},
                                  {"amount", amount}, {"total_amount", amount},
                                  {"price", QByteArray::number(i < 5 ? 10 + i : 100)},
                                  {"createdTime", QByteArray::number(stamp)}, {"modifiedTime", QByteArray::number(stamp)}};
            book.append({true, stamp, liveHolding(members + broken[i]), liveHolding(members)});
            const Members bought{{"modifiedTime", QByteArray::number(stamp + 500)}};
            const QByteArray buy = trade(10 + i, i + 1, symbols.at(i), bought);
            book.append({false, stamp + 500, buy, buy});
        }
        // A trade of holding 1 at 10:00:05, refused at first, and a good one 2 s later.
        const Members sale{{"type", "\"SELL\""}, {"amount", "50"}, {"modifiedTime", QByteArray::number(t0 + 5000)}};
        book.append({false, t0 + 5000, trade(20, 1, "sh600030", sale + Members{{"price", "1e308"}}),
                     trade(20, 1, "sh600030", sale)});
        const QByteArray late = trade(21, 2, "sh600036", {{"modifiedTime", QByteArray::number(t0 + 7000)}});
        book.append({false, t0 + 7000, late, late});

        QStringList askedFrom;
        server.setOpHandler(QStringLiteral("DataSync"), [&](const RecordedRequest& r) {
            const QString from =
                QJsonDocument::fromJson(r.p1.toUtf8()).object().value(QStringLiteral("clientFromDate")).toString();
            const qint64 sinceMs = QDateTime::fromString(from, QStringLiteral("yyyy-MM-dd HH:mm:ss")).toMSecsSinceEpoch();
            QByteArrayList positions;
            QByteArrayList trades;
            for (const Stamped& s : book) {
                if (tradeDropped && !askedFrom.isEmpty() && s.stampMs == t0 + 5000)
                    continue;
                if (s.stampMs >= sinceMs)
                    (s.holding ? positions : trades) << (askedFrom.isEmpty() ? s.first : s.whole);
            }
            askedFrom << from;
            return FakeReply::success(
                QString::fromLatin1(TYHttpService::percentEncode(QString::fromUtf8(reply(positions, trades)))));
        });
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("8523"));
        // The cash, holdings 1 to 5 (100 x 10.00 + 200 x 11.00 + ... + 500 x
        // 14.00 = 19,000) and holding 6 (10 x 100.00).
        const QString serverTotal = QStringLiteral("28523.00");

        LogCapture log;
        // A sync the home sends and applies itself, as after a sign-in.
        auto sync = [&](SummaryViewController* home, ScreenTest& st, int replies) {
            TYSyncService::sendDataSyncRequestWithDelegate(home);
            const bool answered = QTest::qWaitFor([&] { return askedFrom.size() == replies; }, TESSALY_TEST_WAIT_MS)
                && QTest::qWaitFor([&] { return home->refreshHeaderView()->state() != PullRefreshHeader::Loading; },
                                   TESSALY_TEST_WAIT_MS);
            st.advance(2.5);
            return answered;
        };
        auto st = std::make_unique<ScreenTest>();
        auto* home = new SummaryViewController();
        st->show(new NavigationController(home));
        st->advance(1);
        QVERIFY(sync(home, *st, 1));
        QTRY_VERIFY2(log.count("is beyond what the book holds") == 6,
                     qPrintable(log.lines().filter(QStringLiteral("DataSync")).join(QLatin1Char('\n'))
                                + log.lines().filter(QStringLiteral("skipped")).join(QLatin1Char('\n'))));
        QCOMPARE(home->stocksArray().size(), 1);
        QCOMPARE(home->tillNowProfitLabel()->text(), QString("9523.00"));
        if (relaunch) {
            st.reset();
            st = std::make_unique<ScreenTest>();
            home = new SummaryViewController();
            st->show(new NavigationController(home));
            // Valued once the feed's failure comes back.
            QTRY_COMPARE(home->tillNowProfitLabel()->text(), QString("9523.00"));
        }
        QVERIFY(sync(home, *st, 2));
        // Asked from the oldest refused record, not from the good trade's stamp.
        QCOMPARE(askedFrom, QStringList({"1980-01-01 00:00:00", "2013-03-01 10:00:00"}));
        QTRY_COMPARE(home->stocksArray().size(), 6);
        QCOMPARE(home->tillNowProfitLabel()->text(), serverTotal);
        const QString fault = figureFault(home->view());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        st->shot(shotName("home_refused_then_whole"));
        // The book is the server's, record for record.
        QCOMPARE(SqliteFile::rows(TestDatabase::path(), "select pos_id from t_position order by pos_id"),
                 QList<QVariantList>({{1}, {2}, {3}, {4}, {5}, {6}}));
        QList<QVariantList> trades{{10}, {11}, {12}, {13}, {14}, {15}, {20}, {21}};
        if (tradeDropped)
            trades.removeAll(QVariantList{20});
        QCOMPARE(SqliteFile::rows(TestDatabase::path(), "select tr_id from t_transaction order by tr_id"), trades);
        // And the requests move on from the newest record.
        QVERIFY(sync(home, *st, 3));
        QCOMPARE(askedFrom.last(), QString("2013-03-01 10:00:07"));
        QCOMPARE(home->tillNowProfitLabel()->text(), serverTotal);
    }

    // The feeds: the index and the holdings' prices.
    void homeFeeds_data()
    {
        QTest::addColumn<QString>("index");       // the index reply's fields
        QTest::addColumn<QString>("price");       // the holding's price in the list-quote reply
        QTest::addColumn<QString>("indexShown");
        QTest::addColumn<QString>("arrow");       // empty: no arrow
        QTest::addColumn<QString>("latest");      // the row's latest price
        QTest::addColumn<QString>("total");
        // The chart's top: 5 above the largest price plotted (the target,
        // 14.50, unless the price is higher), cut to a whole number.
        QTest::addColumn<double>("top");
        QTest::newRow("index 1e308") << "上证指数,2031.00,2030.50,1e308,2040.00,2020.00" << "12.00" << "--" << ""
                                     << "12.00" << "120.00" << 19.0;
        QTest::newRow("previous close 1e308") << "上证指数,2031.00,1e308,2025.10,2040.00,2020.00" << "12.00" << "2025.10"
                                              << "" << "12.00" << "120.00" << 19.0;
        QTest::newRow("index -0.001 below") << "上证指数,2031.00,2030.50,2030.499,2040.00,2020.00" << "12.00"
                                            << "2030.50" << "icon_up.png" << "12.00" << "120.00" << 19.0;
        QTest::newRow("index falls") << "上证指数,2031.00,2030.50,2025.10,2040.00,2020.00" << "12.00" << "2025.10"
                                     << "icon_down.png" << "12.00" << "120.00" << 19.0;
        // Beyond what a figure can show: the feed's price is refused, and the
        // holding keeps the price it had.
        QTest::newRow("price 1e308") << "上证指数,2031.00,2030.50,2025.10,2040.00,2020.00" << "1e308" << "2025.10"
                                     << "icon_down.png" << "12.00" << "120.00" << 19.0;
        // Plotted in single precision (12345678848), past any int.
        QTest::newRow("price of 12 digits") << "上证指数,2031.00,2030.50,2025.10,2040.00,2020.00" << "12345678901.23"
                                            << "2025.10" << "icon_down.png" << "12345678901.23" << "123456789012.30"
                                            << 12345678853.0;
    }
    void homeFeeds()
    {
        QFETCH(QString, index);
        QFETCH(QString, price);
        QFETCH(QString, indexShown);
        QFETCH(QString, arrow);
        QFETCH(QString, latest);
        QFETCH(QString, total);
        QFETCH(double, top);
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        server.useAsHost("TESSALY_QUOTE_LIST_HOST");
        int quoteReplies = 0;
        server.setHandler([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (!r.path.startsWith(QStringLiteral("/list=")))
                return std::nullopt;
            const bool isIndex = r.path == QStringLiteral("/list=sh000001");
            quoteReplies += isIndex ? 0 : 1;
            return FakeReply::raw(FakeServer::gbk(isIndex ? indexReply(index) : listQuote("sh600030", price)),
                                  "application/x-javascript; charset=GBK");
        });
        QVERIFY(syncFromServer(server, reply({liveHolding()}, {trade(1, 1, "sh600030")})));
        ScreenTest st;
        auto* home = new SummaryViewController();
        st.show(new NavigationController(home));
        QTRY_COMPARE(quoteReplies, 1);
        QTRY_VERIFY(!home->shIndexLabel()->text().isEmpty());
        QTRY_COMPARE(home->tillNowProfitLabel()->text(), total);
        st.advance(1);
        QCOMPARE(home->shIndexLabel()->text(), indexShown);
        QCOMPARE(home->shIndexIndicator()->isHidden(), arrow.isEmpty());
        if (!arrow.isEmpty())
            QCOMPARE(home->shIndexIndicator()->image().name(), arrow);
        QCOMPARE(rowText(home->tableView(), 0).section('|', 2, 2), latest);
        const QString fault = figureFault(home->view());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        home->lineChart()->layoutIfNeeded();
        st.settle();
        QCOMPARE(home->lineChart()->yAxis()->defaultRange(), ChartRange(0, top));
        st.shot(shotName("home_feeds"));
    }

    // Until the holdings are first valued, the home's total is not known and
    // reads as the dash, never as a total of nothing; once the quotes answer,
    // or fail and leave the book's prices, it is the figure.
    void homeTotalUnknownUntilValued_data()
    {
        QTest::addColumn<bool>("feedFails");
        QTest::addColumn<QString>("total");
        QTest::newRow("the quotes answer") << false << "130.00";
        QTest::newRow("the quote feed fails") << true << "120.00";
    }
    void homeTotalUnknownUntilValued()
    {
        QFETCH(bool, feedFails);
        QFETCH(QString, total);
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        server.useAsHost("TESSALY_QUOTE_LIST_HOST");
        int heldQuotes = 0;
        server.setHandler([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (!r.path.startsWith(QStringLiteral("/list=")))
                return std::nullopt;
            if (r.path == QStringLiteral("/list=sh000001"))
                return FakeReply::raw(FakeServer::gbk(indexReply("上证指数,2031.00,2030.50,2025.10,2040.00,2020.00")),
                                      "application/x-javascript; charset=GBK");
            FakeReply quotes = FakeReply::raw(FakeServer::gbk(listQuote("sh600030", "13.00")),
                                              "application/x-javascript; charset=GBK");
            if (feedFails) {
                quotes = FakeReply::raw("busy");
                quotes.status = 503;
            }
            quotes.hold = true;
            ++heldQuotes;
            return quotes;
        });
        QVERIFY(syncFromServer(server, reply({liveHolding()}, {trade(1, 1, "sh600030")})));
        ScreenTest st;
        auto* home = new SummaryViewController();
        st.show(new NavigationController(home));
        QTRY_COMPARE(heldQuotes, 1);
        st.settle();
        QCOMPARE(home->stocksArray().size(), 1);
        QCOMPARE(home->tillNowProfitLabel()->text(), QString("--"));
        QVERIFY(home->tillNowProfitLabel()->isShownOnScreen());
        st.shot(shotName("home_total_unknown"));
        server.releaseHeld();
        QTRY_COMPARE(home->tillNowProfitLabel()->text(), total);
        const QString fault = figureFault(home->view());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A holding that arrives by a synchronisation while the quote feeds fail
    // is counted in the total at its stored price, and the chart shows it at
    // that price too.
    void syncedHoldingChartedWhileFeedsFail_data()
    {
        QTest::addColumn<bool>("byTheHome"); // the home sent the request itself
        QTest::newRow("synced elsewhere, the home shown again") << false;
        QTest::newRow("synced by the home") << true;
    }
    void syncedHoldingChartedWhileFeedsFail()
    {
        QFETCH(bool, byTheHome);
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        server.useAsHost("TESSALY_QUOTE_LIST_HOST");
        int quoteRequests = 0;
        server.setHandler([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (!r.path.startsWith(QStringLiteral("/list=")))
                return std::nullopt;
            quoteRequests += r.path == QStringLiteral("/list=sh000001") ? 0 : 1;
            FakeReply failed = FakeReply::raw("busy");
            failed.status = 503;
            return failed;
        });
        UserDefaults::setValue(TessalyWidget::kStockCashKey, QStringLiteral("8523"));
        ScreenTest st;
        auto* home = new SummaryViewController();
        auto* nav = new NavigationController(home);
        st.show(nav);
        st.advance(1);
        QCOMPARE(home->tillNowProfitLabel()->text(), QString("8523.00"));

        const QByteArray json = reply({liveHolding()}, {trade(1, 1, "sh600030")});
        if (byTheHome) {
            scriptSync(server, json);
            TYSyncService::sendDataSyncRequestWithDelegate(home);
            QTRY_COMPARE(home->stocksArray().size(), 1);
        } else {
            nav->pushViewController(new ViewController(), false);
            st.settle();
            QVERIFY(syncFromServer(server, json));
            nav->popViewController(false);
            st.settle();
        }
        QTRY_COMPARE(quoteRequests, 1);
        QTRY_VERIFY(home->refreshHeaderView()->state() != PullRefreshHeader::Loading);
        st.advance(2.5);
        home->lineChart()->layoutIfNeeded();
        st.settle();
        QCOMPARE(home->tillNowProfitLabel()->text(), QString("8643.00"));
        const QList<ChartDataPoint> columns = home->lineChart()->series().value(0)->dataPoints();
        QCOMPARE(columns.size(), 1);
        QCOMPARE(columns.first().xValue().toString(), QString("中信证券"));
        QCOMPARE(columns.first().yValue().toDouble(), 12.0);
        st.shot(shotName("home_synced_feeds_fail"));
    }

    // The reduced twin of the home writes the row's latest price itself.
    void myPositionsLatestPrice_data()
    {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<QString>("latest");
        // Held by a book written before the sync refused such records.
        QTest::addColumn<bool>("older");
        QTest::newRow("1e308") << QByteArray("1e308") << "--" << true;
        QTest::newRow("as text 1e300") << QByteArray("\"1e300\"") << "--" << true;
        QTest::newRow("12 digits") << QByteArray("123456789012.34") << "123456789012.34" << false;
    }
    void myPositionsLatestPrice()
    {
        QFETCH(QByteArray, price);
        QFETCH(QString, latest);
        QFETCH(bool, older);
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        QVERIFY(book(server, reply({liveHolding({{"price", price}})}, {trade(1, 1, "sh600030")}), older));
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        ScreenTest st;
        auto* screen = new TYMyPosViewController();
        st.show(new NavigationController(screen));
        st.advance(2.5);
        QCOMPARE(rowText(screen->tableView(), 0).section('|', 2, 2), latest);
        const QString fault = figureFault(screen->view());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        st.shot(shotName("mypos"));
    }
};

TESSALY_TEST_MAIN(TestHostileFigures)
#include "tst_hostilefigures.moc"
