/*
 * Tests two profile pages of a portfolio: the facts page with start date, funds, style, trading
 * frequency and introduction, and the trader page with the owner's figures, the last trade and an
 * ask button. Both are built by the Hosted template, which shows the page in a host with a fake
 * server behind it. The tests first look at the sample texts a page has before it gets data, then
 * hand it a parsed portfolio through updateDisplay() and read the labels. The server is there to
 * prove that neither showing facts nor tapping the ask button sends a request.
 */
#include "TestEnv.h"

#include "AlertView.h"
#include "Analytics.h"
#include "Button.h"
#include "FakeServer.h"
#include "ImageView.h"
#include "Label.h"
#include "PageChecks.h"
#include "PortfolioPageHost.h"
#include "ScreenTest.h"
#include "TYPFInfoViewController.h"
#include "TYPortfolioService.h"
#include "TYStaticTextView.h"
#include "TYTraderInfoViewController.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// Goes through the service's own parser, so missing keys and odd types are handled as they would
// be in a real reply. The parsed list must not be empty, because first() needs an entry.
TYPortfolioEntity portfolio(const QJsonObject& o)
{
    return TYPortfolioService::parsePortfolioListString(QJsonArray{o}).first();
}

// The set-up for either page. A Page needs a default constructor, setPfId() and
// setBaseController(); the rest of what a test uses comes from its own page class.
template <class Page>
struct Hosted
{
    FakeServer server;
    ScreenTest st;
    Page* page = nullptr;
    PortfolioPageHost* host = nullptr;

    Hosted()
    {
        QVERIFY(server.start());
        // Done before the page exists, so that a request made while it is being shown would be
        // counted.
        server.useAsMakerServer();
        page = new Page();
        page->setPfId(7);
        host = new PortfolioPageHost(page);
        page->setBaseController(host);
        host->showIn(st);
    }
    // The root view, which also holds what surrounds the page, so that the check for fitting
    // labels covers the whole screen.
    View* screen() const { return st.window()->rootViewController()->view(); }
};

// The grey expected for plain values on both pages.
const QColor kGrey(158, 158, 158);
} // namespace

class TestPFProfile : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnv::freshHome();
        // The records outlast a single test, so they are cleared here; otherwise the taps counted
        // in askOnlyAlerts() could include earlier ones.
        Analytics::clearRecords();
    }

    // Before the first updateDisplay() the facts page shows built-in sample texts instead of
    // blanks.
    void factsShowSamplesUntilAPortfolio()
    {
        Hosted<TYPFInfoViewController> s;
        QCOMPARE(s.page->startDateLabel()->text(), QString("2012-12-12\n178天"));
        QCOMPARE(s.page->startFundLabel()->text(), QString("100万"));
        QCOMPARE(s.page->styleLabel()->text(), QString("激进型"));
        QCOMPARE(s.page->frequencyLabel()->text(), QString("8次／周"));
        QVERIFY(s.page->introView()->text().startsWith("策略简介：\n根据经济周期运行规律"));
        QString why;
        QVERIFY2(PageChecks::labelsFit(s.screen(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(s.page->view(), &why), qPrintable(why));
        // The band is as high as its picture plus 20, and the lower values start 30 below its middle.
        auto* band = s.page->view()->findChild<View*>("band");
        // A height of 220 means a picture of 200 plus 20. The middle is at 110, so the lower
        // labels start at 110 + 30 = 140, and the two share the width of 320 at 160 each.
        QCOMPARE(band->frame().height(), 220.0);
        QCOMPARE(s.page->styleLabel()->frame(), QRectF(0, 140, 160, 70));
        QCOMPARE(s.page->frequencyLabel()->frame(), QRectF(160, 140, 160, 70));
        s.st.shot("pf_facts_samples");
    }

    // Each row gives a weekly frequency and its text as a whole number; the interesting rows are
    // the exact halves.
    void factsOfAPortfolio_data()
    {
        QTest::addColumn<double>("frequency");
        QTest::addColumn<QString>("frequencyText");
        QTest::newRow("2.6 rounds up") << 2.6 << "3次／周";
        QTest::newRow("2.4 rounds down") << 2.4 << "2次／周";
        // An exact half goes to the even neighbour, as "%.0f" rounds it.
        QTest::newRow("2.5 to even") << 2.5 << "2次／周";
        // Together with the row before, this tells the rounding modes apart: rounding halves up
        // would give 3 and 4, while rounding to even gives 2 and 4.
        QTest::newRow("3.5 to even") << 3.5 << "4次／周";
        QTest::newRow("none") << 0.0 << "0次／周";
        QTest::newRow("many") << 120.0 << "120次／周";
    }
    void factsOfAPortfolio()
    {
        QFETCH(double, frequency);
        QFETCH(QString, frequencyText);
        Hosted<TYPFInfoViewController> s;
        // Much longer than the sample "100万", to force the label to shrink its font.
        const QString range = QStringLiteral("50万至300万元人民币，上不封顶");
        // The frequency lies one level deeper than the other facts, inside "analysis".
        s.page->updateDisplay(portfolio(QJsonObject{{"por_id", 7},
                                                    {"start_date", "2013-03-01"},
                                                    {"livedays", 45},
                                                    {"range", range},
                                                    {"style", "稳健型"},
                                                    {"desc", "低估值蓝筹，季度调仓。"},
                                                    {"analysis", QJsonObject{{"transFrequency", frequency}}}}));
        s.st.settle();
        // One label holds two values, the start date and the days since on a second line.
        QCOMPARE(s.page->startDateLabel()->text(), QString("2013-03-01\n45天"));
        QCOMPARE(s.page->startFundLabel()->text(), range);
        QCOMPARE(s.page->styleLabel()->text(), QString("稳健型"));
        QCOMPARE(s.page->frequencyLabel()->text(), frequencyText);
        QCOMPARE(s.page->introView()->text(), QString("低估值蓝筹，季度调仓。"));
        QCOMPARE(s.page->startDateLabel()->textColor(), kGrey);
        // A long range shrinks to half the band.
        QVERIFY(s.page->startFundLabel()->displayedFont().pixelSize() < 35);
        QString why;
        QVERIFY2(PageChecks::labelsFit(s.screen(), &why), qPrintable(why));
        // Comparing with a QLatin1String compares the characters, not the pointers. One picture is
        // enough, as the rows differ in the frequency alone.
        if (QTest::currentDataTag() == QLatin1String("2.6 rounds up"))
            s.st.shot("pf_facts");
        QCOMPARE(s.server.requestCount(), 0);
    }

    // Covers what the trader page makes of full, missing and wrongly typed data. The texts are
    // listed in the order in which the test reads the labels.
    void traderOfAPortfolio_data()
    {
        QTest::addColumn<QJsonObject>("portfolio");
        QTest::addColumn<QStringList>("texts"); // age, rate, assets, style, last trade
        const QJsonObject trader{{"investAge", "8年"}, {"lastYearRate", -3.456}, {"assetStatus", "5000万以上"}, {"riskAttitude", "激进"}};
        const QJsonObject trade{{"tr_time", "2014-03-05 09:30:00"}, {"type", "SELL"}, {"name", "中信证券"}, {"amount", 12}};
        // Someone who hasn't subscribed sees the time, side and size of the last trade, but "XXXX"
        // in place of the stock's name.
        QTest::newRow("non-subscriber")
            << QJsonObject{{"ownerprofile", trader}, {"lastTrans", trade}, {"subscribed", 0}}
            << QStringList{"8年", "-3.46%", "5000万以上", "激进", "2014-03-05 09:30:00 卖出 (XXXX) 12手"};
        // A subscriber sees the name, wrapped in U+2068 and U+2069. These invisible characters
        // isolate the text direction, so a name can't reorder the brackets and figures around it.
        QTest::newRow("subscriber")
            << QJsonObject{{"ownerprofile", trader}, {"lastTrans", trade}, {"subscribed", true}}
            << QStringList{"8年", "-3.46%", "5000万以上", "激进", QStringLiteral("2014-03-05 09:30:00 卖出 (\u2068中信证券\u2069) 12手")};
        QTest::newRow("no ownerprofile") << QJsonObject{{"subscribed", 1}} << QStringList{"", "0.00%", "", "", "暂无记录"};
        // An array where an object belongs is treated like a missing profile, even though a valid
        // one lies inside it.
        QTest::newRow("ownerprofile not an object")
            << QJsonObject{{"ownerprofile", QJsonArray{trader}}} << QStringList{"", "0.00%", "", "", "暂无记录"};
        // Types are read loosely: the number 12 becomes the text "12", and the text "7.5" becomes
        // the rate 7.50%.
        QTest::newRow("age as a number")
            << QJsonObject{{"ownerprofile", QJsonObject{{"investAge", 12}, {"lastYearRate", "7.5"}}}}
            << QStringList{"12", "7.50%", "", "", "暂无记录"};
    }
    void traderOfAPortfolio()
    {
        QFETCH(QJsonObject, portfolio);
        QFETCH(QStringList, texts);
        Hosted<TYTraderInfoViewController> s;
        // The samples are checked first, so an empty text expected below means that
        // updateDisplay() cleared the sample and not that the label never had a text.
        QCOMPARE(s.page->ageLabel()->text(), QString("10年"));
        QCOMPARE(s.page->historyProfitLabel()->text(), QString("0.00%"));
        // The fetched variable hides the function of the same name, so the call has to be
        // qualified with "::".
        s.page->updateDisplay(::portfolio(portfolio));
        s.st.settle();
        QCOMPARE(s.page->ageLabel()->text(), texts[0]);
        QCOMPARE(s.page->historyProfitLabel()->text(), texts[1]);
        QCOMPARE(s.page->fundLabel()->text(), texts[2]);
        QCOMPARE(s.page->styleLabel()->text(), texts[3]);
        QCOMPARE(s.page->lastTransLabel()->text(), texts[4]);
        // No sign colouring.
        QCOMPARE(s.page->historyProfitLabel()->textColor(), kGrey);
        QString why;
        QVERIFY2(PageChecks::labelsFit(s.screen(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(s.page->view(), &why), qPrintable(why));
        if (QTest::currentDataTag() == QLatin1String("non-subscriber"))
            s.st.shot("pf_trader");
    }

    // The ask button opens a notice and does nothing else. It is tapped three times to show that
    // the page still responds after the notice has been closed.
    void askOnlyAlerts()
    {
        Hosted<TYTraderInfoViewController> s;
        Button* ask = s.page->askButton();
        QVERIFY(ask->isEnabled());
        QCOMPARE(ask->alpha(), 1.0);
        QCOMPARE(ask->titleForState(Control::Normal), QString("提问"));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(s.st.tap(ask));
            auto* alert = s.st.window()->findChild<AlertView*>();
            QVERIFY(alert);
            QCOMPARE(alert->title(), QString("：）"));
            QCOMPARE(alert->message(), QString("阿岚正全力开发操盘手问答系统，敬请期待。"));
            QCOMPARE(alert->numberOfButtons(), 1);
            QCOMPARE(alert->buttonTitleAtIndex(0), QString("好的"));
            if (i == 0)
                s.st.shot("pf_trader_ask");
            QVERIFY(s.st.tap(alert->buttonAtIndex(0)));
            // Gives the alert a second to go away; the next round's findChild() must find a new
            // alert and not the old one.
            s.st.advance(1);
            s.st.settle();
            QVERIFY(!s.st.window()->findChild<AlertView*>());
        }
        // Each matching record adds 1. The name is compared as well, so other events logged on the
        // way don't count.
        int asks = 0;
        for (const Analytics::Record& r : Analytics::records())
            asks += r.kind == "event" && r.name == "TY_EVENT_TAP_ASK";
        QCOMPARE(asks, 3);
        s.st.settle();
        QCOMPARE(s.server.requestCount(), 0);
    }
};

TESSALY_TEST_MAIN(TestPFProfile)
#include "tst_pfprofile.moc"
