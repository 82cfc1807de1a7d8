/*
 * Drives a portfolio summary page on screen against a fake server and checks what it shows, sends,
 * logs and stores. A row's changes go into a base JSON object, the service's own parser turns that
 * into an entity, and the entity is handed to the page the way a pager would. Reloads come back
 * the other way: the page gives the parsed reply to its recording host, and the host's callback
 * feeds it to the page's display. The network is scripted before the action that uses it, and
 * timed overlays are checked by advancing the test clock.
 */
#include "TestEnv.h"

#include "AlertView.h"
#include "Analytics.h"
#include "Button.h"
#include "FakeServer.h"
#include "Label.h"
#include "LogCapture.h"
#include "PageChecks.h"
#include "PortfolioPageHost.h"
#include "ProgressHUD.h"
#include "PullRefreshHeader.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "ScrollView.h"
#include "TYConfiguration.h"
#include "TYPFHomeViewController.h"
#include "TYPortfolioService.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kToken = QStringLiteral("tok-pf-3d9a");
// The expected colour of a total above zero; kGreen is for a total below zero. A total that shows
// as 0.00% has neither.
const QColor kRed(217, 73, 45);
const QColor kGreen(75, 170, 37);
// A change that takes the key out of the portfolio.
const QJsonValue kAbsent(QStringLiteral("<absent>"));

// The symbol and price appear in none of the expected label texts; only the time, side, name and
// amount do.
QJsonObject lastTrans()
{
    return QJsonObject{{"tr_time", "2014-03-05 09:30:00"}, {"type", "SELL"}, {"name", "中信证券"},
                       {"symbol", "sh600030"}, {"amount", 12}, {"price", 13.2}};
}

// A free portfolio 7 that the user has not subscribed to, with its figures.
QJsonObject portfolioJson(const QJsonObject& changes = {})
{
    QJsonObject o{{"por_id", 7},
                  {"name", "稳健成长"},
                  {"rate", 12.346},
                  {"price", 0},
                  {"subscribed", 0},
                  {"analysis", QJsonObject{{"annualRate", 31.2}, {"topWinnerRate", 8.457}, {"topDayRate", 4.5}, {"winRate", 61}}},
                  {"lastTrans", lastTrans()}};
    // Changes are applied to top-level keys only and replace the whole value. A row that passes
    // its own "lastTrans" therefore loses the base name and amount unless it repeats them, as the
    // row without a name relies on.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value() == kAbsent)
            o.remove(it.key());
        else
            o.insert(it.key(), it.value());
    }
    return o;
}

TYPortfolioEntity portfolio(const QJsonObject& changes = {})
{
    // Going through the service's parser means missing or mistyped fields reach the page just as
    // the parser leaves them. It takes a list, so the single object is wrapped in an array and
    // taken out again; a reload reply, by contrast, is a bare object.
    return TYPortfolioService::parsePortfolioListString(QJsonArray{portfolioJson(changes)}).first();
}

QString plain(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}


// The summary page of portfolio 7 in a recording holder, on the fake server.
struct Summary
{
    // Declared before the screen, so it is destroyed after it: members go in reverse order, and
    // the server outlives whatever the screen still holds.
    FakeServer server;
    ScreenTest st;
    TYPFHomeViewController* page = nullptr;
    PortfolioPageHost* host = nullptr;

    // The server must be running and set as the maker server before the page exists, and the page
    // needs its id and base controller before it is shown. The callback is set before showIn so
    // that no hand-back can be missed.
    Summary()
    {
        QVERIFY(server.start());
        server.useAsMakerServer();
        page = new TYPFHomeViewController();
        page->setPfId(7);
        host = new PortfolioPageHost(page);
        page->setBaseController(host);
        // The pager shows what the page hands back on every page, this one included.
        host->onUpdateDisplay = [this](const TYPortfolioEntity& p) { page->updateDisplay(p); };
        host->showIn(st);
    }
    // Gives a null string when no overlay is up, so a test can poll it with QTRY_COMPARE until the
    // message arrives.
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(page->view());
        return hud ? hud->labelText() : QString();
    }
    // Counts the overlays rather than asking whether there is one, so a spinner left under a
    // message would show up as 2.
    int hudCount() const { return ProgressHUD::allHUDsForView(page->view()).size(); }
    // Both buttons are checked, because before the first portfolio both have alpha 0. That blank
    // state satisfies neither this nor showsSubscribed.
    bool showsSubscribe() const
    {
        return page->subscribeButton()->alpha() == 1 && page->unSubscribeButton()->alpha() == 0;
    }
    bool showsSubscribed() const
    {
        return page->subscribeButton()->alpha() == 0 && page->unSubscribeButton()->alpha() == 1;
    }
    // A finger on the subscribe button; clock time stands still.
    void tapSubscribe()
    {
        Button* b = page->subscribeButton();
        // Mouse events are sent to the window, so the button's centre has to be converted from its
        // own coordinates first.
        const QPoint p = b->convertToWindow(b->bounds().center()).toPoint();
        QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, p);
        st.settle();
    }
    AlertView* alert() const { return st.window()->findChild<AlertView*>(); }
    // Drags 300 down from a point near the top of the scroll view, which is enough to start a
    // reload on release.
    void pull()
    {
        ScrollView* sv = page->scrollView();
        const QPointF from = sv->convertToWindow(QPointF(160, 60));
        st.drag(from, from + QPointF(0, 300), 10);
    }
};
} // namespace

// Qt Test runs each slot that has a matching _data slot once per row. The tests build their own
// Summary, so no page, server script or host record is carried from one to the next.
class TestPFSummary : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row. Clearing the analytics records here lets tests
    // count events exactly, and lets analyticsPage attribute what it finds to its own page.
    void init()
    {
        TestEnv::freshHome();
        TYConfiguration::setToken(kToken);
        Analytics::clearRecords();
    }

    void figuresAndButtons_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("button");  // "subscribe" with a title, or "subscribed"
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QColor>("totalColour");
        QTest::addColumn<QStringList>("analysis"); // annual, top trade, top day, win rate
        QTest::addColumn<QString>("lastTrade");

        // Two decimals, rounded: 31.2 gives 31.20%, 8.457 gives 8.46%, 4.5 gives 4.50% and 61
        // gives 61.00%. The base rate 12.346 likewise gives 12.35%.
        const QStringList figures = {"31.20%", "8.46%", "4.50%", "61.00%"};
        const QStringList zeros = {"0.00%", "0.00%", "0.00%", "0.00%"};
        // Without a subscription the traded name is masked as XXXX, while the time, side and
        // amount stay readable.
        const QString hidden = "2014-03-05 09:30:00 卖出 (XXXX) 12手";
        QTest::newRow("free, not subscribed") << QJsonObject{} << "subscribe" << "免费订阅" << "12.35%" << kRed << figures << hidden;
        // The smallest price of one hundredth already counts as paid; only the button title
        // differs from the free row.
        QTest::newRow("paid 0.01") << QJsonObject{{"price", 0.01}} << "subscribe" << "付费订阅" << "12.35%" << kRed << figures << hidden;
        // The subscription outranks the price: at price 5 the badge still shows instead of a paid
        // button. The name is wrapped in U+2068 and U+2069, which isolate its text direction from
        // the rest of the line.
        QTest::newRow("subscribed sees the name")
            << QJsonObject{{"subscribed", 1}, {"price", 5}} << "subscribed" << QString() << "12.35%" << kRed << figures
            << QStringLiteral("2014-03-05 09:30:00 卖出 (\u2068中信证券\u2069) 12手");
        // Neither gain nor loss: the neutral grey; so is a rate that rounds to zero.
        QTest::newRow("rate 0 is grey") << QJsonObject{{"rate", 0}} << "subscribe" << "免费订阅" << "0.00%" << QColor(158, 158, 158)
                                        << figures << hidden;
        // Colour and sign follow the rounded figure, not the raw one: -0.001 shows as 0.00% with
        // no minus sign, and in grey rather than green.
        QTest::newRow("rate -0.001 is grey") << QJsonObject{{"rate", -0.001}} << "subscribe" << "免费订阅" << "0.00%"
                                             << QColor(158, 158, 158) << figures << hidden;
        QTest::newRow("rate -0.5 is green") << QJsonObject{{"rate", -0.5}} << "subscribe" << "免费订阅" << "-0.50%" << kGreen << figures << hidden;
        QTest::newRow("no analysis") << QJsonObject{{"analysis", kAbsent}} << "subscribe" << "免费订阅" << "12.35%" << kRed << zeros << hidden;
        // A string where an object belongs is treated like a missing analysis, so the four figures
        // fall back to zero even though the string looks like a number.
        QTest::newRow("analysis not an object") << QJsonObject{{"analysis", "31.2"}} << "subscribe" << "免费订阅" << "12.35%" << kRed << zeros << hidden;
        QTest::newRow("no last trade") << QJsonObject{{"lastTrans", kAbsent}} << "subscribe" << "免费订阅" << "12.35%" << kRed << figures << "暂无记录";
        // 1500 is printed as 1500, with no conversion to another unit.
        QTest::newRow("a buy, amount as stored")
            << QJsonObject{{"lastTrans", QJsonObject{{"tr_time", "2014-03-06 10:00:00"}, {"type", "BUY"}, {"name", "万科A"}, {"amount", 1500}}}}
            << "subscribe" << "免费订阅" << "12.35%" << kRed << figures << "2014-03-06 10:00:00 买入 (XXXX) 1500手";
        // Only the exact text "SELL" reads as a sale; lower-case "sell" shows as a buy. The row
        // has no name either, and the mask still appears.
        QTest::newRow("any other side buys")
            << QJsonObject{{"lastTrans", QJsonObject{{"tr_time", "2014-03-06 10:00:00"}, {"type", "sell"}, {"amount", 3}}}}
            << "subscribe" << "免费订阅" << "12.35%" << kRed << figures << "2014-03-06 10:00:00 买入 (XXXX) 3手";
    }
    void figuresAndButtons()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QString, total);
        QFETCH(QColor, totalColour);
        QFETCH(QStringList, analysis);
        QFETCH(QString, lastTrade);

        Summary s;
        // Nothing is shown until the pager hands over a portfolio.
        QCOMPARE(s.page->subscribeButton()->alpha(), 0.0);
        QCOMPARE(s.page->unSubscribeButton()->alpha(), 0.0);
        QCOMPARE(s.page->totalProfitLabel()->text(), QString("0.00%"));
        QCOMPARE(s.page->lastTransLabel()->text(), QString());

        // Calls the page directly, past the host, so the later check that the page's own portfolio
        // is still empty concerns updateDisplay alone.
        s.page->updateDisplay(portfolio(changes));
        s.st.settle();
        if (button == "subscribed") {
            QVERIFY(s.showsSubscribed());
            QCOMPARE(s.page->unSubscribeButton()->titleForState(Control::Normal), QString("已订阅"));
            QVERIFY(!s.page->unSubscribeButton()->isEnabled());
            // The badge takes no tap: nothing changes and nothing is logged.
            QVERIFY(s.st.tap(s.page->unSubscribeButton()));
            QVERIFY(s.showsSubscribed());
            for (const Analytics::Record& r : Analytics::records())
                QVERIFY(r.name != "TY_EVENT_TAP_UNSUBSCRIBE");
        } else {
            QVERIFY(s.showsSubscribe());
            QCOMPARE(s.page->subscribeButton()->titleForState(Control::Normal), title);
        }
        QCOMPARE(s.page->totalProfitLabel()->text(), total);
        QCOMPARE(s.page->totalProfitLabel()->textColor(), totalColour);
        QCOMPARE(s.page->yearProfitLabel()->text(), analysis[0]);
        QCOMPARE(s.page->maxAsPerTransLabel()->text(), analysis[1]);
        QCOMPARE(s.page->maxAsPerDayLabel()->text(), analysis[2]);
        QCOMPARE(s.page->winRateLabel()->text(), analysis[3]);
        QCOMPARE(s.page->yearProfitLabel()->textColor(), QColor(158, 158, 158));
        QCOMPARE(s.page->lastTransLabel()->text(), lastTrade);
        // The page keeps nothing of what it was shown, and asks nothing.
        QCOMPARE(s.page->portfolio().name(), QString());
        QCOMPARE(s.server.requestCount(), 0);
        QString why;
        // Checks from the window's root view, so labels around the page are covered as well as
        // those on it.
        QVERIFY2(PageChecks::labelsFit(s.st.window()->rootViewController()->view(), &why), qPrintable(why));
    }

    // A direction mark in the trade's name (an unclosed right-to-left
    // override from the server) stays within the name: the count after it
    // reads as written.
    void lastTradeNameKeepsItsDirectionToItself_data()
    {
        QTest::addColumn<QString>("name");
        // The override and the embedding are both ended by the U+2069 that closes the isolate
        // around the name.
        QTest::newRow("right-to-left override") << QStringLiteral("中信证券\u202E");
        QTest::newRow("right-to-left embedding") << QStringLiteral("\u05D0\u05D1\u202B");
        // The harder case: an open U+2067 inside the name pairs with the next U+2069. A plain
        // wrapper's closing mark would be used up by it, leaving the outer isolate open over ")
        // 12手".
        QTest::newRow("right-to-left isolate left open") << QStringLiteral("\u05D0\u05D1\u2067");
    }
    void lastTradeNameKeepsItsDirectionToItself()
    {
        QFETCH(QString, name);
        Summary s;
        QJsonObject trade = lastTrans();
        trade["name"] = name;
        // Must be subscribed, or the name would be masked and its direction marks would never
        // reach the label.
        s.page->updateDisplay(portfolio(QJsonObject{{"subscribed", 1}, {"lastTrans", trade}}));
        s.st.settle();
        QString why;
        QVERIFY2(ScreenChecks::readsInOrder(s.page->lastTransLabel(), QStringLiteral(") 12手"), &why), qPrintable(why));
        QVERIFY2(ScreenChecks::readsInOrder(s.page->lastTransLabel(), QStringLiteral("2014-03-05 09:30:00 卖出 ("), &why), qPrintable(why));
        s.st.shot(QStringLiteral("pf_summary_last_trade_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    }

    void paidTapOnlyAlerts()
    {
        Summary s;
        s.page->updateDisplay(portfolio({{"price", 0.01}}));
        // Two rounds show that dismissing the alert leaves the button working and that a second
        // tap raises the alert again.
        for (int i = 0; i < 2; ++i) {
            s.tapSubscribe();
            AlertView* alert = s.alert();
            QVERIFY(alert);
            QCOMPARE(alert->title(), QString());
            QCOMPARE(alert->message(), QString("收费组合的订阅请直接联系阿岚或者客服，谢谢您对Velto的支持！"));
            QCOMPARE(alert->numberOfButtons(), 1);
            QCOMPARE(alert->buttonTitleAtIndex(0), QString("我知道了"));
            if (i == 0)
                s.st.shot("pf_summary_paid_alert");
            alert->dismissWithClickedButtonIndex(0, false);
            s.st.settle();
            s.st.advance(0.5);
        }
        QCOMPARE(s.hudCount(), 0);
        QVERIFY(s.showsSubscribe());
        QCOMPARE(s.server.requestCount(), 0);
        // Adds one for each matching record, so both taps must be logged exactly once although
        // neither sends a request.
        int taps = 0;
        for (const Analytics::Record& r : Analytics::records())
            taps += r.kind == "event" && r.name == "TY_EVENT_TAP_SUBSCRIBE";
        QCOMPARE(taps, 2);
    }

    void subscribeThenReload()
    {
        Summary s;
        s.page->updateDisplay(portfolio());
        s.st.shot("pf_summary_free");
        QString why;
        QVERIFY2(PageChecks::imagesLoaded(s.page->view(), &why), qPrintable(why));
        QVERIFY2(PageChecks::labelsFit(s.st.window()->rootViewController()->view(), &why), qPrintable(why));

        // Both replies are held back so the states between request and answer can be inspected.
        // The reload's name differs from the base one, which proves later that the stored
        // portfolio came from the reply.
        FakeReply subscribed = FakeReply::success(QString());
        subscribed.hold = true;
        s.server.scriptOp("MobileSubscribePortfolio", subscribed);
        FakeReply reloaded = FakeReply::success(plain(portfolioJson({{"subscribed", 1}, {"name", "稳健成长二号"}})));
        reloaded.hold = true;
        s.server.scriptOp("MobileGetPortfolio", reloaded);

        s.tapSubscribe();
        QTRY_COMPARE(s.server.heldCount(), 1);
        const RecordedRequest sub = s.server.requestsFor("MobileSubscribePortfolio").value(0);
        // Compared as text, so key order and number form count: the id is the number 7 here but
        // the string "7" in the reload request.
        QCOMPARE(sub.p1, QString(R"({"portfolioId":7,"period":12,"paidAmount":0})"));
        QCOMPARE(sub.p2, kToken);
        QCOMPARE(s.hudCount(), 1);
        QCOMPARE(ProgressHUD::HUDForView(s.page->view())->mode(), int(ProgressHUD::Indeterminate));
        QVERIFY(ProgressHUD::HUDForView(s.page->view())->dimBackground());

        // Subscribed at once; the portfolio is asked for again under a spinner.
        s.server.releaseHeld();
        // Waits for the reload request before looking at the held count. That count was already 1
        // for the subscribe call, so on its own it could match too early.
        QTRY_COMPARE(s.server.requestsFor("MobileGetPortfolio").size(), 1);
        QTRY_COMPARE(s.server.heldCount(), 1);
        s.st.settle();
        QVERIFY(s.showsSubscribed());
        QCOMPARE(s.server.requestsFor("MobileGetPortfolio").first().p1, QString(R"({"por_id":"7"})"));
        QCOMPARE(s.hudCount(), 1);
        // The host has received nothing yet, so the badge was switched on by the page itself after
        // the subscribe reply, not by reloaded data.
        QVERIFY(s.host->displayed.isEmpty());

        s.server.releaseHeld();
        QTRY_COMPARE(s.host->displayed.size(), 1);
        s.st.settle();
        QVERIFY(s.host->displayed.first().subscribed());
        // Unlike updateDisplay, a reload does store the portfolio in the page.
        QCOMPARE(s.page->portfolio().name(), QString("稳健成长二号"));
        QVERIFY(s.page->lastUpdateTime().isValid());
        s.st.advance(0.5);
        QCOMPARE(s.hudCount(), 0);
        QVERIFY(s.showsSubscribed());
        QCOMPARE(s.page->lastTransLabel()->text(), QStringLiteral("2014-03-05 09:30:00 卖出 (\u2068中信证券\u2069) 12手"));
        QCOMPARE(s.server.requestCount(), 2);
        s.st.shot("pf_summary_subscribed");
    }

    void offlineSubscribeSendsNothing()
    {
        Summary s;
        s.page->updateDisplay(portfolio());
        // "0" under this key is what makes the page act as offline. It is set after the page is
        // up, so the status has to be read at tap time.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        s.tapSubscribe();
        QCOMPARE(s.hudText(), QString("网络连接已断开"));
        QCOMPARE(ProgressHUD::HUDForView(s.page->view())->mode(), int(ProgressHUD::Text));
        // Brackets the message's life: still there at 0.9 seconds, gone by 0.9 + 0.6 = 1.5.
        s.st.advance(0.9);
        QCOMPARE(s.hudCount(), 1);
        s.st.advance(0.6);
        QCOMPARE(s.hudCount(), 0);
        QVERIFY(s.showsSubscribe());
        QCOMPARE(s.page->subscribeButton()->titleForState(Control::Normal), QString("免费订阅"));
        s.st.settle();
        QCOMPARE(s.server.requestCount(), 0);
    }

    void failedReplies_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // The rows cover three ways to a message: a known key gets its own text, an empty key gets
        // the general failure text, and an unknown key is shown as it is.
        QTest::newRow("reload, transport") << "MobileGetPortfolio" << "REQUEST_TIMEOUT_ERROR" << "网络请求超时，请稍后再试";
        QTest::newRow("reload, no key") << "MobileGetPortfolio" << "" << "请求失败，请稍后再试";
        QTest::newRow("subscribe, unknown key") << "MobileSubscribePortfolio" << "PF_CLOSED" << "PF_CLOSED";
    }
    void failedReplies()
    {
        QFETCH(QString, op);
        QFETCH(QString, key);
        QFETCH(QString, text);
        Summary s;
        // A subscriber's page: a failed reply shows the subscribe button again.
        s.page->updateDisplay(portfolio({{"subscribed", 1}}));
        QVERIFY(s.showsSubscribed());
        s.server.scriptOp(op, FakeReply::failure(key));
        // The reload is started by a pull, while subscribing is called directly because a
        // subscriber's page has its subscribe button hidden.
        if (op == "MobileGetPortfolio") {
            s.pull();
            QVERIFY(s.page->reloading());
        } else {
            s.page->subscribePF();
        }
        QTRY_COMPARE(s.hudText(), text);
        QCOMPARE(s.hudCount(), 1);
        QVERIFY(s.showsSubscribe());
        QVERIFY(!s.page->reloading());
        // A failed reply also stamps the update time, yet it hands nothing to the host and leaves
        // the figures in place.
        QVERIFY(s.page->lastUpdateTime().isValid());
        QVERIFY(s.host->displayed.isEmpty());
        QCOMPARE(s.page->totalProfitLabel()->text(), QString("12.35%"));
        s.st.advance(0.9);
        QCOMPARE(s.hudCount(), 1);
        s.st.advance(0.6);
        QCOMPARE(s.hudCount(), 0);
    }

    void unusableReloadChangesNothing_data()
    {
        QTest::addColumn<QString>("returnCode");
        QTest::newRow("not JSON") << "<html>busy</html>";
        // This array holds a subscribed portfolio 7, so accepting it would bring up the badge; the
        // final check for the subscribe button rules that out.
        QTest::newRow("an array") << R"([{"por_id":7,"subscribed":1}])";
        QTest::newRow("percent-escaped") << "%7B%22por_id%22%3A7%7D";
        QTest::newRow("empty") << "";
    }
    void unusableReloadChangesNothing()
    {
        QFETCH(QString, returnCode);
        Summary s;
        // A rate of -3 is unlike both the base 12.346 and an empty portfolio's 0, so either one
        // overwriting the display would be noticed.
        s.page->updateDisplay(portfolio({{"rate", -3}}));
        s.server.scriptOp("MobileGetPortfolio", FakeReply::success(returnCode));
        s.page->loadDataSource(true);
        QCOMPARE(s.hudCount(), 1);
        // The update time is set even for an unreadable reply, which makes it the sign that the
        // reply has been handled.
        QTRY_VERIFY(s.page->lastUpdateTime().isValid());
        // The spinner goes; a reply that does not read is told as a failure, for a second.
        s.st.advance(1.6);
        QCOMPARE(s.hudCount(), 0);
        QVERIFY(s.host->displayed.isEmpty());
        QCOMPARE(s.page->totalProfitLabel()->text(), QString("-3.00%"));
        QVERIFY(s.showsSubscribe());
    }

    void pullReloadsWithoutOverlay()
    {
        Summary s;
        s.page->updateDisplay(portfolio());
        s.server.scriptOp("MobileGetPortfolio", FakeReply::success(plain(portfolioJson({{"rate", 20.0}}))));
        s.pull();
        QCOMPARE(s.page->refreshHeaderView()->state(), PullRefreshHeader::Loading);
        // The header's loading state stands in for the spinner here; loadDataSource(true) in the
        // other tests puts one up.
        QCOMPARE(s.hudCount(), 0);
        QTRY_COMPARE(s.host->displayed.size(), 1);
        QCOMPARE(s.server.requestsFor("MobileGetPortfolio").first().p1, QString(R"({"por_id":"7"})"));
        // The new rate reaches the label through the host's callback, so 12.35% turns into 20.00%
        // by the time the hand-back is recorded.
        QCOMPARE(s.page->totalProfitLabel()->text(), QString("20.00%"));
        QVERIFY(!s.page->reloading());
        QCOMPARE(s.page->refreshHeaderView()->state(), PullRefreshHeader::Normal);
    }

    void offlinePullClosesAfterHalfASecond()
    {
        Summary s;
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        s.pull();
        QVERIFY(s.page->reloading());
        QCOMPARE(s.hudText(), QString("网络连接已断开"));
        // Offline there is no reply to end the reload, so a timer does: still reloading at 0.4
        // seconds, closed by 0.4 + 0.2 = 0.6.
        s.st.advance(0.4);
        QVERIFY(s.page->reloading());
        s.st.advance(0.2);
        QVERIFY(!s.page->reloading());
        QCOMPARE(s.page->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        s.st.settle();
        QCOMPARE(s.server.requestCount(), 0);
    }

    void releasedPageDropsItsReply()
    {
        auto s = std::make_unique<Summary>();
        FakeReply held = FakeReply::success(plain(portfolioJson()));
        held.hold = true;
        s->server.scriptOp("MobileGetPortfolio", held);
        s->page->loadDataSource(true);
        QTRY_COMPARE(s->server.heldCount(), 1);
        // Becomes null when the page is deleted. The raw page pointer in Summary does not, so it
        // must not be used after the root is deleted.
        QPointer<TYPFHomeViewController> page(s->page);
        ViewController* root = s->st.window()->rootViewController();
        // The window lets go of the root controller before it is deleted, so it never points at a
        // destroyed one.
        s->st.window()->setRootViewController(nullptr);
        delete root;
        s->st.settle();
        QVERIFY(!page);
        // Capturing starts just before the release, so the awaited line can only come from the
        // late reply. The text must match the logged line letter for letter.
        LogCapture log;
        s->server.releaseHeld();
        // The reply reaches a gateway whose page is gone, and nothing else.
        QTRY_VERIFY(log.contains("REVEIVE RESPONSE FROM SERVICE[MobileGetPortfolio]"));
        // Gives work queued by the reply a chance to run while the page is already gone.
        s->st.settle();
    }

    void analyticsPage()
    {
        // Showing the page is enough to log the page view; no portfolio is handed over. Other
        // records may surround it, so the whole list is searched.
        Summary s;
        bool began = false;
        for (const Analytics::Record& r : Analytics::records())
            began = began || (r.kind == "beginPage" && r.name == "组合主界面");
        QVERIFY(began);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file rather than in a header.
TESSALY_TEST_MAIN(TestPFSummary)
#include "tst_pfsummary.moc"
