// Texts from outside reach every screen that shows them the way a user meets
// them: a synchronisation reply of the maker's server written into the book,
// a feed's reply, a community reply, a chat backup, a stored notice. Each is
// 100,000 characters without a place to break a line. Every screen shows
// (the text cut to what its place can show) and lays out no more than that:
// a label no more than a line's worth a line, a text view no more than a
// reading's worth, a chart no category longer than a line.
#include "TestEnv.h"

#include "AudioPlayer.h"
#include "BarButtonItem.h"
#include "FakeServer.h"
#include "Label.h"
#include "LogCapture.h"
#include "MotionManager.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PanGestureRecognizer.h"
#include "PortfolioPageHost.h"
#include "ScreenTest.h"
#include "ScrollView.h"
#include "SearchBar.h"
#include "SearchDisplayController.h"
#include "SummaryViewController.h"
#include "SyncReplies.h"
#include "TYChatViewController.h"
#include "TYConfiguration.h"
#include "TYHistoryPosViewController.h"
#include "TYHttpService.h"
#include "TYHttpServiceDelegate.h"
#include "TYIndexChartViewController.h"
#include "TYMessageService.h"
#include "TYMessageViewController.h"
#include "TYMyPosViewController.h"
#include "TYNavViewController.h"
#include "TYPFDetailViewController.h"
#include "TYPFListViewController.h"
#include "TYPalRateViewController.h"
#include "TYPalViewController.h"
#include "TYPosDetailViewController.h"
#include "TYPositionService.h"
#include "TYRemoteMessage.h"
#include "TYSecurity.h"
#include "TYShakeViewController.h"
#include "TYStockDetailViewController.h"
#include "TYSyncService.h"
#include "TYTransLogViewController.h"
#include "TYTransactionEditViewController.h"
#include "TYTransactionService.h"
#include "TYWatchlistService.h"
#include "TYWatchlistViewController.h"
#include "TableView.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "TextBound.h"
#include "TextView.h"
#include "UserDefaults.h"
#include "Window.h"
#include "charts/ChartSeries.h"
#include "charts/ChartView.h"

#include <QTextDocumentFragment>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>

// A screen that lays out a whole text of 100,000 characters takes minutes
// (a chart's axis) or seconds (a text view) over it: the test function
// fails within a minute and a half rather than at ctest's time-out.
[[maybe_unused]] const bool kFunctionTimeout =
    qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT") || qputenv("QTEST_FUNCTION_TIMEOUT", "90000");

namespace {
const QString kToken = QStringLiteral("tok-texts-6b2");

// 100,000 characters: a few words that tell where the text belongs, then
// Latin letters with no place to break a line, the hardest to wrap and to
// shorten.
QString longText(const QString& head)
{
    QString text = head;
    text.reserve(100000);
    while (text.size() < 100000)
        text += QStringLiteral("ABCDEFGHIJ");
    text.truncate(100000);
    return text;
}

const QString kHoldingName = longText(QStringLiteral("持仓名称"));
const QString kTradeName = longText(QStringLiteral("交易名称"));
const QString kRemark = longText(QStringLiteral("交易备注"));
const QString kMonth = longText(QStringLiteral("2013-12"));

// What the chart draws for a category label: the axis reads it as rich
// text, and repeated labels carry zero-width spaces to stay apart.
QString drawnLabel(const QString& label)
{
    return QTextDocumentFragment::fromHtml(label).toPlainText().remove(QChar(0x200B));
}

// Whether the text reaches a view under root on screen: a label or a text
// view given it (or, editable, its start) within its own text, or a chart's
// category or point named with its head.
bool reached(QWidget* root, const QString& text)
{
    const QString head = text.left(60);
    for (Label* label : root->findChildren<Label*>())
        if (label->isShownOnScreen() && label->text().contains(head))
            return true;
    for (TextView* view : root->findChildren<TextView*>())
        if (view->isShownOnScreen() && view->text().contains(head))
            return true;
    for (ChartView* chart : root->findChildren<ChartView*>()) {
        if (!chart->isShownOnScreen())
            continue;
        for (QAbstractAxis* axis : chart->qtChart()->axes())
            if (auto* categories = qobject_cast<QCategoryAxis*>(axis))
                for (const QString& label : categories->categoriesLabels())
                    if (drawnLabel(label).startsWith(head))
                        return true;
        // An axis that thins its labels may leave a long one out; the
        // point's tooltip still names it.
        for (ChartSeries* series : chart->series())
            for (const ChartDataPoint& point : series->dataPoints())
                if (point.xValue().toString().startsWith(head))
                    return true;
    }
    return false;
}

// The first view under root that lays out or measures more of its text than
// its place can show, with what it did; empty when none did. Labels: the
// text their lines are laid out from and the width they ask for; text views:
// the text of their editor; charts: their category labels and the points
// their tooltips read.
QString layoutFault(QWidget* root)
{
    for (Label* label : root->findChildren<Label*>()) {
        const qsizetype lines = label->numberOfLines();
        const qsizetype bound = lines == 0 ? TextBound::kReadingLength : lines * TextBound::kLineLength;
        const QString where = QStringLiteral("label %1 '%2'").arg(label->objectName(), label->text().left(12));
        const qsizetype laidOut = label->displayedText().size();
        if (laidOut > bound)
            return where + QStringLiteral(": lays out %1 characters").arg(laidOut);
        const double width = label->sizeThatFits(QSizeF(label->bounds().width(), 0)).width();
        if (width > QFontMetricsF(label->font()).maxWidth() * TextBound::kLineLength)
            return where + QStringLiteral(": measured %1 wide").arg(width);
    }
    for (TextView* view : root->findChildren<TextView*>()) {
        const qsizetype laidOut = view->editor()->document()->characterCount() - 1;
        if (laidOut > TextBound::kReadingLength)
            return QStringLiteral("text view %1 '%2': lays out %3 characters")
                .arg(view->objectName(), view->text().left(12))
                .arg(laidOut);
    }
    for (ChartView* chart : root->findChildren<ChartView*>()) {
        for (QAbstractAxis* axis : chart->qtChart()->axes())
            if (auto* categories = qobject_cast<QCategoryAxis*>(axis))
                for (const QString& label : categories->categoriesLabels())
                    if (drawnLabel(label).size() > TextBound::kLineLength)
                        return QStringLiteral("chart %1: a category of %2 characters").arg(chart->objectName()).arg(label.size());
        for (ChartSeries* series : chart->series())
            for (const ChartDataPoint& point : series->dataPoints())
                if (point.xValue().toString().size() > TextBound::kLineLength)
                    return QStringLiteral("chart %1: a point named with %2 characters")
                        .arg(chart->objectName())
                        .arg(point.xValue().toString().size());
    }
    return QString();
}

// Why a screen fails with an outside text, or empty: its view must be on
// screen, the text must show there, and nothing may lay out more of it than
// its place can show.
QString screenFault(QWidget* window, View* shown, const QString& text)
{
    if (!shown || !shown->isShownOnScreen())
        return QStringLiteral("the screen is not shown");
    if (!reached(window, text))
        return QStringLiteral("the text '%1' shows nowhere").arg(text.left(12));
    return layoutFault(window);
}

QString shotName(const QString& screen)
{
    return QStringLiteral("hostiletexts_%1").arg(screen).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")),
                                                                 QStringLiteral("_"));
}

// ---- the book, as the maker's server sends it -----------------------------------------

QByteArray jsonText(const QString& text)
{
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

QByteArray bookReply()
{
    const QByteArray live = "{\"pos_id\":1,\"portfolio_id\":1,\"symbol\":\"sh600030\",\"name\":" + jsonText(kHoldingName)
        + ",\"buy_cost\":10,\"total_cost\":100,\"amount\":10,\"total_amount\":10,\"profit\":0,\"rate\":0,"
          "\"security_type\":\"STOCK\",\"status\":\"LIVE\",\"price\":12,\"earnpoint\":14.5,\"cutpoint\":9.25,"
          "\"start_time\":\"2013-03-01\",\"isDeleted\":0,\"createdTime\":1362103200000,\"modifiedTime\":1362103200000}";
    const QByteArray closed = "{\"pos_id\":2,\"portfolio_id\":1,\"symbol\":\"sh601000\",\"name\":" + jsonText(kHoldingName)
        + ",\"buy_cost\":3.05,\"total_cost\":3660,\"amount\":0,\"total_amount\":1200,\"profit\":-451.8,\"rate\":-12.345,"
          "\"security_type\":\"STOCK\",\"status\":\"SOLD\",\"price\":2.7,\"earnpoint\":3.6,\"cutpoint\":2.7,"
          "\"start_time\":\"2013-03-01\",\"end_time\":\"2013-03-11\",\"isDeleted\":0,\"createdTime\":1362103200000,"
          "\"modifiedTime\":1362103200000}";
    const auto trade = [](int id, int posId, const QByteArray& symbol) {
        return "{\"trans_id\":" + QByteArray::number(id) + ",\"posId\":" + QByteArray::number(posId)
            + ",\"portfolio_id\":1,\"symbol\":\"" + symbol + "\",\"name\":" + jsonText(kTradeName)
            + ",\"amount\":100,\"price\":10,\"type\":\"BUY\",\"security_type\":\"STOCK\","
              "\"tr_time\":\"2013-03-01 10:00:00\",\"remarks\":"
            + jsonText(kRemark) + ",\"isDeleted\":0,\"createdTime\":1362103200000,\"modifiedTime\":1362103200000}";
    };
    const QByteArray month = "{\"portfolioId\":1,\"yearmonth\":" + jsonText(kMonth) + ",\"rate\":2.5,\"profit\":25,\"totalCost\":1000}";
    return "{\"position\":[" + live + "," + closed + "],\"transaction\":[" + trade(1, 1, "sh600030") + ","
        + trade(2, 2, "sh601000") + "],\"portfoliomonthlyrate\":[" + month + "]}";
}

FakeReply percentEncoded(const QJsonObject& payload)
{
    return FakeReply::success(
        QString::fromLatin1(TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)))));
}

// The suggestion feed's reply: code, type, code, symbol, name.
FakeReply suggestionReply(const QString& name)
{
    return FakeReply::raw(FakeServer::gbk(QStringLiteral("var suggestdata_1=\"600030,11,600030,sh600030,%1;\";").arg(name)),
                          "application/x-javascript; charset=GBK");
}
} // namespace

class TestHostileTexts : public QObject
{
    Q_OBJECT
private slots:
    void init() { freshSignedInBook(kToken); }

    // Names, trade names, remarks and a month's name from a synchronisation,
    // through every screen of the book that shows them.
    void bookTexts_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("text");
        QTest::newRow("home") << "home" << kHoldingName;
        QTest::newRow("closed positions") << "closed" << kHoldingName;
        QTest::newRow("holdings chart in landscape") << "landscape" << kHoldingName;
        QTest::newRow("position detail") << "detail" << kHoldingName;
        QTest::newRow("my positions") << "mypos" << kHoldingName;
        QTest::newRow("profit and loss") << "pal" << kHoldingName;
        QTest::newRow("monthly rates") << "rates" << kMonth;
        QTest::newRow("trade log") << "translog" << kTradeName;
        QTest::newRow("trade edit form") << "edit" << kRemark;
    }
    void bookTexts()
    {
        QFETCH(QString, screen);
        QFETCH(QString, text);
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        QVERIFY(syncFromServer(server, bookReply()));
        // What the server sent is what the book keeps.
        QCOMPARE(TYPositionService::positionWithPosId(1)->name(), kHoldingName);
        // Offline from here: no quote or sync changes what the book says.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        ScreenTest st;
        View* shown = nullptr;
        if (screen == "home" || screen == "closed") {
            auto* home = new SummaryViewController();
            st.show(new NavigationController(home));
            st.settle();
            if (screen == "closed")
                home->scrollView()->setContentOffset(QPointF(320, 0));
            st.advance(2.5);
            home->lineChart()->layoutIfNeeded();
            st.settle();
            shown = screen == "home" ? home->view() : home->historyViewController()->view();
        } else if (screen == "landscape") {
            auto* chart = new TYIndexChartViewController();
            chart->setPositionArray(TYPositionService::positionWithStatus(QStringLiteral("LIVE")));
            st.show(chart);
            chart->lineChart()->layoutIfNeeded();
            st.settle();
            shown = chart->view();
        } else if (screen == "detail") {
            auto* nav = new NavigationController(new ViewController());
            st.show(nav);
            st.settle();
            auto* detail = new TYPosDetailViewController(QStringLiteral("TYPosDetailViewController"));
            detail->setPosition(*TYPositionService::positionWithPosId(1));
            detail->setIsCurrentPosition(true);
            nav->pushViewController(detail, true);
            st.advance(2.5);
            shown = detail->view();
        } else if (screen == "mypos") {
            auto* page = new TYMyPosViewController();
            st.show(new NavigationController(page));
            st.advance(2.5);
            shown = page->view();
        } else if (screen == "pal" || screen == "rates") {
            ViewController* page = nullptr;
            if (screen == "pal")
                page = new TYPalViewController();
            else
                page = new TYPalRateViewController();
            auto* host = new PortfolioPageHost(page);
            host->showIn(st);
            st.settle();
            // The months, as the page's menu picks them: the rates shown
            // again for the dimension chosen.
            if (auto* rates = qobject_cast<TYPalRateViewController*>(page)) {
                rates->updateChartDisplay(1);
                rates->updateDisplay();
            }
            for (ChartView* chart : page->view()->findChildren<ChartView*>())
                chart->layoutIfNeeded();
            st.advance(1);
            shown = page->view();
        } else if (screen == "translog") {
            auto* log = new TYTransLogViewController(QStringLiteral("TYTransLogViewController"));
            st.show(new NavigationController(log));
            st.advance(2.5);
            log->tableView()->layoutIfNeeded();
            st.settle();
            shown = log->view();
        } else if (screen == "edit") {
            auto* nav = new NavigationController(new ViewController());
            st.show(nav);
            st.settle();
            auto* form = new TYTransactionEditViewController();
            form->setTransaction(std::make_shared<TYTransactionEntity>(TYTransactionService::transactionsWithPosId(1).value(0)));
            nav->pushViewController(form, true);
            st.advance(1);
            // Down to the remark under the rows.
            form->tableView()->setContentOffset(form->tableView()->maximumContentOffset());
            st.settle();
            shown = form->view();
        }
        const QString fault = screenFault(st.window(), shown, text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        st.shot(shotName(screen));
    }

    // Stock names and a fund's texts from the market feeds, and search
    // suggestions, through the screens that show them.
    void feedTexts_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("home search") << "home search";
        QTest::newRow("watchlist search") << "watchlist search";
        QTest::newRow("watchlist") << "watchlist";
        QTest::newRow("fund detail") << "fund";
        QTest::newRow("shake") << "shake";
    }
    void feedTexts()
    {
        QFETCH(QString, screen);
        const QString name = longText(QStringLiteral("证券名称"));
        const QString style = longText(QStringLiteral("投资风格"));
        FakeServer server;
        QVERIFY(server.start());
        for (const char* host : {"TESSALY_SUGGEST_HOST", "TESSALY_QUOTE_LIST_HOST", "TESSALY_QUOTE_SINGLE_HOST",
                                 "TESSALY_MARKET_LIST_HOST"})
            server.useAsHost(host);
        server.useAsMakerServer();
        server.setHandler([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path.startsWith(QStringLiteral("/suggest/")))
                return suggestionReply(name);
            if (r.path.startsWith(QStringLiteral("/q=")) && screen == "fund") {
                QStringList f(23, QStringLiteral("0"));
                f[1] = name;
                f[2] = QStringLiteral("000001");
                f[3] = QStringLiteral("1.2345");
                f[4] = QStringLiteral("3.4567");
                for (int k = 16; k <= 20; ++k)
                    f[k] = style;
                return FakeReply::raw(FakeServer::gbk(QStringLiteral("v_s_jj000001=\"%1\";\n").arg(f.join(QLatin1Char('~')))),
                                      "text/html; charset=GBK");
            }
            if (r.path.startsWith(QStringLiteral("/quotes_service/"))) {
                const QString entry = QStringLiteral(
                    "[{symbol:\"sh600030\",code:\"600030\",name:\"%1\",trade:\"21.500\",pricechange:\"0.660\","
                    "changepercent:\"3.21\",buy:\"21.490\",sell:\"21.500\",settlement:\"20.840\",open:\"20.900\","
                    "high:\"21.800\",low:\"20.800\",volume:1234500,amount:26543000,ticktime:\"15:00:00\",per:12.3,"
                    "pb:1.8,mktcap:23456789.1,nmc:1234567.8,turnoverratio:0.8}]")
                                          .arg(name);
                return FakeReply::raw(FakeServer::gbk(entry), "application/json; charset=GBK");
            }
            // Every other quote fails: the names stay those the test gave.
            FakeReply busy = FakeReply::raw("busy");
            busy.status = 503;
            return busy;
        });
        ScreenTest st;
        View* shown = nullptr;
        const QString text = name;
        if (screen == "home search") {
            auto* home = new SummaryViewController();
            st.show(new NavigationController(home));
            st.advance(0.5);
            QVERIFY(st.tap(home->navigationItem()->rightBarButtonItem()->customView()));
            QVERIFY(home->isSearchMode());
            st.type(QStringLiteral("600"));
            QTRY_COMPARE(home->searchResult().size(), qsizetype(1));
            st.settle();
            shown = home->searchDisplayController()->searchResultsTableView();
        } else if (screen == "watchlist search" || screen == "watchlist") {
            if (screen == "watchlist") {
                // Stored as adding the suggestion stores it.
                TYSecurity s;
                s.setSymbol(QStringLiteral("sh600030"));
                s.setName(name);
                s.setSecurityTypeId(1);
                QVERIFY(TYWatchlistService::addSecurityToWatchlist(s));
            }
            auto* list = new TYWatchlistViewController(QStringLiteral("TYWatchlistViewController"));
            st.show(new NavigationController(list));
            st.settle();
            if (screen == "watchlist search") {
                QVERIFY(st.tap(list->searchNavButton()));
                QVERIFY(list->isSearchMode());
                st.type(QStringLiteral("600"));
                QTRY_COMPARE(list->searchResult().size(), qsizetype(1));
                st.settle();
                shown = list->searchDisplayController()->searchResultsTableView();
            } else {
                QVERIFY(server.waitForMarker());
                st.advance(1);
                shown = list->view();
            }
        } else if (screen == "fund") {
            // Opened with the name the watchlist keeps.
            auto* detail = new TYStockDetailViewController();
            detail->setStockSymbol(QStringLiteral("of000001"));
            detail->setStockName(name);
            detail->setSecurityType(2);
            detail->setStockStatus(3);
            st.show(new NavigationController(detail));
            QTRY_VERIFY(detail->security().has_value());
            st.advance(1);
            shown = detail->view();
            QVERIFY2(reached(st.window(), style), "the fund's style");
        } else if (screen == "shake") {
            AudioPlayer::setForceSilent(true);
            MotionManager::setDeviceAcceleration(MotionManager::restingAcceleration());
            auto* shake = new TYShakeViewController(QStringLiteral("TYShakeViewController"));
            st.show(new NavigationController(shake));
            st.settle();
            MotionManager::setDeviceAcceleration({2.4, 1.6, -2.8});
            for (int i = 0; i < 3 && shake->shakeState() != 1; ++i)
                st.advance(0.1);
            MotionManager::setDeviceAcceleration(MotionManager::restingAcceleration());
            QCOMPARE(shake->shakeState(), 1);
            st.advance(1.2);
            QTRY_COMPARE(shake->shakeState(), 2);
            st.advance(0.4);
            shown = shake->view();
        }
        const QString fault = screenFault(st.window(), shown, text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        st.shot(shotName(screen));
    }

    // A community portfolio's names, description and trader's profile, its
    // holdings' names and its return series' dates, through each page of
    // its detail screen; and its name and description in the list.
    void portfolioTexts_data()
    {
        QTest::addColumn<int>("page"); // -1: the list
        QTest::addColumn<QString>("text");
        QTest::newRow("portfolio list") << -1 << longText(QStringLiteral("组合简介"));
        // Its last trade names a stock.
        QTest::newRow("portfolio home") << 0 << longText(QStringLiteral("组合持仓"));
        QTest::newRow("portfolio information") << 1 << longText(QStringLiteral("组合简介"));
        QTest::newRow("trader") << 2 << longText(QStringLiteral("交易员资产"));
        // A date is labelled from its month on.
        QTest::newRow("return chart") << 3 << longText(QStringLiteral("2014-03-05")).mid(5);
        QTest::newRow("holdings") << 4 << longText(QStringLiteral("组合持仓"));
        QTest::newRow("closed holdings") << 5 << longText(QStringLiteral("组合持仓"));
        QTest::newRow("trades") << 6 << longText(QStringLiteral("组合持仓"));
    }
    void portfolioTexts()
    {
        QFETCH(int, page);
        QFETCH(QString, text);
        const QString name = longText(QStringLiteral("组合名称"));
        const QString desc = longText(QStringLiteral("组合简介"));
        const QString stock = longText(QStringLiteral("组合持仓"));
        const QString asset = longText(QStringLiteral("交易员资产"));
        const QString date = longText(QStringLiteral("2014-03-05"));
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        const QJsonObject summary{{"por_id", 7}, {"name", name}, {"desc", desc}, {"rate", 1.25}, {"livedays", 30}};
        server.scriptOp(QStringLiteral("MobileGetMyPortfolioList"),
                        FakeReply::success(QString::fromUtf8(
                            QJsonDocument(QJsonObject{{"total", 1}, {"items", QJsonArray{summary}}}).toJson(QJsonDocument::Compact))));
        const QJsonObject portfolio{
            {"por_id", 7},
            {"name", name},
            {"desc", desc},
            {"style", asset},
            {"rate", 18.62},
            {"subscribed", 1},
            {"start_date", "2013-03-01"},
            {"livedays", 45},
            {"totalassets", 1234567.0},
            {"rateslist", QJsonArray{QJsonObject{{"ratetime", date}, {"rate", 1.5}},
                                     QJsonObject{{"ratetime", "2014-03-06"}, {"rate", -0.5}}}},
            {"ownerprofile", QJsonObject{{"investAge", asset}, {"assetStatus", asset}, {"riskAttitude", asset},
                                         {"lastYearRate", 35.5}}},
            {"holdings", QJsonArray{QJsonObject{{"name", stock}, {"symbol", "sh600030"}, {"price", 10.5},
                                                {"buy_cost", 10}, {"amount", 200}, {"profit", 100}}}},
            {"lastTrans", QJsonObject{{"name", stock}, {"symbol", "sh600030"}, {"type", "BUY"}, {"amount", 100},
                                      {"price", 10.0}, {"tr_time", "2014-03-06 14:59:59"}}},
            {"orders", QJsonArray{QJsonObject{{"name", stock}, {"symbol", "sz000002"}, {"price", 8.456}, {"amount", 300},
                                              {"type", "BUY"}, {"createdTime", "2014-03-06 14:59:59"}}}}};
        server.scriptOp(QStringLiteral("MobileGetPortfolio"),
                        FakeReply::success(QString::fromUtf8(QJsonDocument(portfolio).toJson(QJsonDocument::Compact))));
        server.scriptOp(QStringLiteral("MobileGetPortfolioHistoryHoldings"),
                        percentEncoded(QJsonObject{
                            {"total", 1},
                            {"items", QJsonArray{QJsonObject{{"name", stock}, {"symbol", "sh600030"}, {"total_amount", 100},
                                                             {"rate", 1.5}, {"buy_cost", 10.0}}}}}));
        server.scriptOp(QStringLiteral("MobileGetPortfolioTrans"),
                        percentEncoded(QJsonObject{
                            {"total", 1},
                            {"items", QJsonArray{QJsonObject{{"name", stock}, {"symbol", "sh600030"}, {"type", "BUY"},
                                                             {"price", 10.0}, {"amount", 100},
                                                             {"tr_time", "2013-05-02 09:30:15"}}}}}));
        LogCapture log;
        ScreenTest st;
        View* shown = nullptr;
        if (page < 0) {
            auto* list = new TYPFListViewController();
            st.show(new NavigationController(list));
            QTRY_COMPARE(list->portfolios().size(), qsizetype(1));
            st.advance(1);
            shown = list->view();
            QVERIFY2(reached(st.window(), name), "the portfolio's name");
        } else {
            auto* below = new ViewController();
            auto* nav = new NavigationController(below);
            st.show(nav);
            st.settle();
            auto* pager = new TYPFDetailViewController(QStringLiteral("TYPFDetailViewController"));
            pager->setPfId(7);
            // The list opens it with the name it shows.
            pager->setNavBarTitleString(name);
            nav->pushViewController(pager, true);
            QTRY_VERIFY(pager->dataSourceLoaded());
            for (const char* op : {"MobileGetPortfolioHistoryHoldings", "MobileGetPortfolioTrans"})
                QTRY_COMPARE(log.count(QStringLiteral("REVEIVE RESPONSE FROM SERVICE[%1]").arg(QLatin1String(op))), 1);
            st.advance(1);
            // Swiped to the page: it comes to rest there.
            pager->scrollView()->setContentOffset(QPointF(page * 320, 0));
            pager->scrollViewDidEndDecelerating(pager->scrollView());
            st.advance(1);
            for (ChartView* chart : pager->view()->findChildren<ChartView*>())
                chart->layoutIfNeeded();
            st.settle();
            shown = pager->childViewControllers().at(page)->view();
            // The tooltip of the long-named day, as a finger on it shows it.
            for (ChartView* chart : shown->findChildren<ChartView*>())
                QVERIFY(chart->showCrosshairAtPixel(chart->pixelForPoint(chart->series().value(0), 0)));
            st.settle();
        }
        const QString fault = screenFault(st.window(), shown, text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        st.shot(shotName(QStringLiteral("portfolio_%1").arg(QString::fromLatin1(QTest::currentDataTag()))));
    }

    // A message of the customer-service chat, as a backup of the
    // conversation brings it.
    void chatText()
    {
        const QString content = longText(QStringLiteral("客服消息"));
        TYConfiguration::setUserId(57);
        FakeServer server;
        QVERIFY(server.start());
        server.useAsMakerServer();
        const QJsonArray messages{QJsonObject{{"senderId", 3}, {"senderName", "客服"}, {"content", content},
                                              {"sendTime", "2014-03-01 09:30:00"}},
                                  QJsonObject{{"senderId", 3}, {"senderName", "客服"}, {"content", "还有问题吗？"},
                                              {"sendTime", "2014-03-01 09:31:00"}}};
        server.scriptOp(QStringLiteral("MobileQueryMessage"),
                        percentEncoded(QJsonObject{{"customerService", QJsonArray{QJsonObject{{"targetId", 3},
                                                                                               {"backupMessages", messages}}}}}));
        ScreenTest st;
        auto* root = new ViewController();
        st.show(root);
        auto* chat = new TYChatViewController(QStringLiteral("TYChatViewController"));
        chat->setTargetId(3);
        chat->setChatType(1);
        auto* nav = new TYNavViewController(chat);
        root->presentViewController(nav, true);
        // The poll starts once the screen has appeared, on the clock.
        for (int i = 0; i < 200 && !chat->isPolling(); ++i)
            st.advance(0.02);
        QVERIFY(chat->isPolling());
        st.advance(TYChatViewController::kPollInterval);
        QTRY_COMPARE(chat->tableView()->numberOfRowsInSection(0), 2);
        st.advance(1);
        // The long message in view, and the table's own measure of its row.
        chat->tableView()->scrollToRowAtIndexPath(IndexPath::indexPathForRow(0, 0), TableView::ScrollPositionTop, false);
        st.settle();
        const double row = chat->tableView()->rectForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)).height();
        QVERIFY2(row < 20 * TextBound::kReadingLength, qPrintable(QString::number(row)));
        const QString fault = screenFault(st.window(), chat->view(), content);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        st.shot(shotName(QStringLiteral("chat")));
        // The end of the long message, and the one after it.
        chat->tableView()->scrollToRowAtIndexPath(IndexPath::indexPathForRow(1, 0), TableView::ScrollPositionBottom, false);
        st.settle();
        st.shot(shotName(QStringLiteral("chat_end")));
    }

    // A notice in the inbox, stored as the push handler stores it.
    void noticeText()
    {
        const QString body = longText(QStringLiteral("系统通知"));
        TYRemoteMessage notice;
        notice.setTitle(QStringLiteral("提醒"));
        notice.setBody(body);
        notice.setUrl(QStringLiteral(""));
        notice.setMsgDateString(QStringLiteral("2014-03-02 08:00:00"));
        QVERIFY(TYMessageService::addRemoteMessage(notice));
        QCOMPARE(TYMessageService::allRemoteMessages().value(0).body(), body);
        ScreenTest st;
        auto* inbox = new TYMessageViewController(QStringLiteral("TYMessageViewController"));
        st.show(new NavigationController(inbox));
        st.advance(1);
        const QString fault = screenFault(st.window(), inbox->view(), body);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        st.shot(shotName(QStringLiteral("notice")));
    }
};

TESSALY_TEST_MAIN(TestHostileTexts)
#include "tst_hostiletexts.moc"
