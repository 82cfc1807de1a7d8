/*
 * Tests a portfolio screen made of seven side by side pages that are fed by a single request to a
 * fake server. A test scripts the reply first and then calls open(), because the screen asks as
 * soon as it appears; waitForReplies() holds the test until the reply has been handled. From there
 * the tests follow the data into the title and the child pages, and check when a later appearance
 * may ask again: after a failure or an offline start, but not after a completed load. The
 * remaining tests turn pages by swipe and by dots, leave the screen and measure its title.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "FakeServer.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PageChecks.h"
#include "PageControl.h"
#include "ProgressHUD.h"
#include "ScreenTest.h"
#include "ScrollView.h"
#include "TYConfiguration.h"
#include "TYPFDetailViewController.h"
#include "TYPFHisPosViewController.h"
#include "TYPFHomeViewController.h"
#include "TYPFInfoViewController.h"
#include "TYPFPosViewController.h"
#include "TYPFProfitViewController.h"
#include "TYPFTransLogViewController.h"
#include "TYTraderInfoViewController.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kToken = QStringLiteral("tok-pager-51e0");
const QString kGet = QStringLiteral("MobileGetPortfolio");
const QString kTrades = QStringLiteral("MobileGetPortfolioTrans");
const QString kClosed = QStringLiteral("MobileGetPortfolioHistoryHoldings");

// The tests look for these values in the form the pages show them: rate 18.62 becomes "18.62%",
// the start date and 45 live days share one label, and the two rates give the chart two points.
// The subscribed flag travels as 1 or 0, not as a JSON boolean.
QJsonObject portfolioJson(bool subscribed)
{
    return QJsonObject{{"por_id", 7},
                       {"name", "价值精选"},
                       {"rate", 18.62},
                       {"subscribed", subscribed ? 1 : 0},
                       {"start_date", "2013-03-01"},
                       {"livedays", 45},
                       {"totalassets", 1234567.0},
                       {"rateslist", QJsonArray{QJsonObject{{"ratetime", "1月"}, {"rate", 1.5}},
                                                QJsonObject{{"ratetime", "2月"}, {"rate", -0.5}}}},
                       {"ownerprofile", QJsonObject{{"investAge", "8年"}, {"lastYearRate", 35.5}}}};
}

// With hold set the reply is kept back until releaseHeld(), which leaves time to look at the
// screen while it waits.
FakeReply portfolioReply(bool subscribed, bool hold = false)
{
    FakeReply r = FakeReply::success(QString::fromUtf8(QJsonDocument(portfolioJson(subscribed)).toJson(QJsonDocument::Compact)));
    r.hold = hold;
    return r;
}

struct Pager
{
    // Members are destroyed in reverse order, so the server and the log outlast st, which runs the
    // screens that use them.
    FakeServer server;
    LogCapture log;
    ScreenTest st;
    ViewController* below = new ViewController();
    NavigationController* nav = nullptr;
    TYPFDetailViewController* pager = nullptr;

    Pager()
    {
        QVERIFY(server.start());
        // Requests are directed to the fake server before a screen that could send one exists.
        server.useAsMakerServer();
        below->setTitle(QStringLiteral("Velto"));
        nav = new NavigationController(below);
        st.show(nav);
    }
    // Id and title are set before the push, since the request that carries the id goes out on
    // appearance. The default title equals the name in the scripted reply; pass another to tell
    // which of the two is displayed.
    void open(const QString& title = QStringLiteral("价值精选"))
    {
        pager = new TYPFDetailViewController(QStringLiteral("TYPFDetailViewController"));
        pager->setPfId(7);
        pager->setNavBarTitleString(title);
        nav->pushViewController(pager, true);
        st.advance(0.5);
    }
    int gets() const { return server.requestsFor(kGet).size(); }
    // n is the total number of portfolio replies logged so far, not the number of new ones: a test
    // that has waited for 1 waits for 2 next. Clearing the log restarts the count. The log line is
    // used because a request is counted before its reply is handled. Its spelling must match the
    // logged text exactly.
    void waitForReplies(int n)
    {
        QTRY_COMPARE(log.count(QStringLiteral("REVEIVE RESPONSE FROM SERVICE[%1]").arg(kGet)), n);
        st.settle();
    }
    int hudCount() const { return ProgressHUD::allHUDsForView(pager->view()).size(); }
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(pager->view());
        return hud ? hud->labelText() : QString();
    }
    // Another screen over the pager and back, as the chat or a row would.
    void coverAndReturn()
    {
        // Neither step is animated. The return gives the pager a further appearance, the moment at
        // which it decides whether to ask again.
        nav->pushViewController(new ViewController(), false);
        st.settle();
        nav->popViewController(false);
        st.advance(0.5);
    }
    QString subtitle() const { return pager->subTitleLabel()->text(); }
};
} // namespace

class TestPFDetail : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestDatabase::installFresh();
        TYConfiguration::setToken(kToken);
        TYConfiguration::setUserId(57);
        Analytics::clearRecords();
    }

    void loadsOnceAndReachesEveryPage()
    {
        Pager s;
        // The reply is held, so the progress HUD can be counted while the request is still open.
        s.server.scriptOp(kGet, portfolioReply(false, true));
        s.open();
        QTRY_COMPARE(s.gets(), 1);
        const RecordedRequest r = s.server.requestsFor(kGet).first();
        // The id is set as the number 7 but goes out as the string "7".
        QCOMPARE(r.p1, QString(R"({"por_id":"7"})"));
        QCOMPARE(r.p2, kToken);
        QCOMPARE(s.pager->titleLabel()->text(), QString("价值精选"));
        QCOMPARE(s.subtitle(), QString("组合详情"));
        QCOMPARE(s.hudCount(), 1);
        QCOMPARE(s.pager->childViewControllers().size(), 7);

        s.server.releaseHeld();
        s.waitForReplies(1);
        s.st.advance(0.5);
        QCOMPARE(s.hudCount(), 0);
        QVERIFY(s.pager->dataSourceLoaded());
        QCOMPARE(s.pager->portfolio().name(), QString("价值精选"));
        QCOMPARE(s.pager->homeVC()->totalProfitLabel()->text(), QString("18.62%"));
        QCOMPARE(s.pager->infoVC()->startDateLabel()->text(), QString("2013-03-01\n45天"));
        QCOMPARE(s.pager->traderInfoVC()->ageLabel()->text(), QString("8年"));
        QCOMPARE(s.pager->pfProfitVC()->chartDataSource().size(), 2);
        QCOMPARE(s.pager->pfPosVC()->totalAssetsLabel()->text(), QString("1234567"));
        QVERIFY(!s.pager->pfPosVC()->subscribed());
        // Without a subscription the trade log and the closed positions are covered by a mask. The
        // updated portfolio below has to lift it.
        QVERIFY(s.pager->pfTransLogVC()->isMaskShown());
        QVERIFY(s.pager->pfHisPosVC()->isMaskShown());
        // Pages are told the portfolio id, and those that reload hand the result back here.
        QCOMPARE(s.pager->pfHisPosVC()->pfId(), 7);
        QCOMPARE(s.pager->pfTransLogVC()->pfId(), 7);
        QCOMPARE(s.pager->homeVC()->baseController(), s.pager);
        QCOMPARE(s.pager->pfPosVC()->baseController(), s.pager);

        // A subscriber's portfolio handed back by a page: the trade log is told first.
        s.log.clear();
        TYPortfolioEntity subscribed = s.pager->portfolio();
        subscribed.setSubscribed(true);
        subscribed.setName(QStringLiteral("价值精选二号"));
        // Plays the part of a page that reloaded and hands its result to the pager, which passes
        // it on to the title and the other pages.
        s.pager->updateDisplay(subscribed);
        QCOMPARE(s.pager->titleLabel()->text(), QString("价值精选二号"));
        QVERIFY(s.pager->pfPosVC()->subscribed());
        QVERIFY(!s.pager->pfTransLogVC()->isMaskShown());
        const QStringList lines = s.log.lines();
        // Gives the position of the first logged call of op, or -1 if there was none. Hence the
        // check for >= 0 before the comparison: a missing trade request would give -1 and count as
        // earlier than the other.
        const auto at = [&](const QString& op) {
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].contains(QStringLiteral("START TO CALL REMOTE SERVICE[%1]").arg(op)))
                    return i;
            return -1;
        };
        QVERIFY(at(kTrades) >= 0);
        QVERIFY(at(kTrades) < at(kClosed));
        // Only the pager's own reply changes its portfolio.
        QCOMPARE(s.pager->portfolio().name(), QString("价值精选"));

        s.coverAndReturn();
        s.coverAndReturn();
        // Two more appearances after a successful load must not add a request.
        QCOMPARE(s.gets(), 1);
    }

    void unusablePayloadChangesNothing()
    {
        Pager s;
        // A successful reply whose JSON breaks off. It still counts as loaded, so the title given
        // by the caller and the 0.00% stay, and the return to the screen sends nothing.
        s.server.scriptOp(kGet, FakeReply::success("[1,2"));
        s.open(QStringLiteral("列表里的名字"));
        s.waitForReplies(1);
        QVERIFY(s.pager->dataSourceLoaded());
        QCOMPARE(s.pager->titleLabel()->text(), QString("列表里的名字"));
        QCOMPARE(s.pager->homeVC()->totalProfitLabel()->text(), QString("0.00%"));
        s.coverAndReturn();
        QCOMPARE(s.gets(), 1);
    }

    void failureAsksAgainAtTheNextAppearance_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        // A key with a known text is translated; one without is shown as it came.
        QTest::newRow("known key") << "PORTFOLIO_NOT_FOUND" << "组合不存在";
        QTest::newRow("unknown key") << "SOMETHING_NEW" << "SOMETHING_NEW";
    }
    void failureAsksAgainAtTheNextAppearance()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        Pager s;
        s.server.scriptOp(kGet, FakeReply::failure(code));
        s.open();
        s.waitForReplies(1);
        // A failure leaves the pager unloaded, unlike the broken payload above, and that is what
        // makes the next appearance ask again.
        QVERIFY(!s.pager->dataSourceLoaded());
        QCOMPARE(s.hudText(), text);
        QCOMPARE(ProgressHUD::HUDForView(s.pager->view())->mode(), int(ProgressHUD::Text));
        s.st.advance(1.5);
        QCOMPARE(s.hudCount(), 0);

        s.server.clearScripts();
        // Takes the place of the cleared failure reply, so the second request succeeds. This
        // portfolio is subscribed, which is why the mask must be gone at the end.
        s.server.scriptOp(kGet, portfolioReply(true));
        s.coverAndReturn();
        s.waitForReplies(2);
        QCOMPARE(s.gets(), 2);
        QVERIFY(s.pager->dataSourceLoaded());
        QVERIFY(!s.pager->pfHisPosVC()->isMaskShown());
    }

    void offlineSendsNothing()
    {
        // Set before open(), because the pager looks at the network state when it appears.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        Pager s;
        s.server.scriptOp(kGet, portfolioReply(false));
        s.open();
        QCOMPARE(s.hudText(), QString("网络连接已断开"));
        // Opening took half a second of the two.
        s.st.advance(1.3);
        // 0.5 + 1.3 = 1.8 s since opening, still within the two seconds; another 0.5 makes 2.3 and
        // the message is gone.
        QCOMPARE(s.hudCount(), 1);
        s.st.advance(0.5);
        QCOMPARE(s.hudCount(), 0);
        s.st.settle();
        // Checked after settling, so that a request sent late would be noticed as well.
        QCOMPARE(s.gets(), 0);
        // Back online, the next appearance asks.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
        s.coverAndReturn();
        // The attempt made offline must not count as a load, or this request would be missing.
        QTRY_COMPARE(s.gets(), 1);
    }

    void swipeShowsThePageTitle()
    {
        Pager s;
        s.server.scriptOp(kGet, portfolioReply(true));
        s.open();
        s.waitForReplies(1);
        s.st.advance(1);
        ScrollView* scroll = s.pager->scrollView();
        QCOMPARE(scroll->contentSize(), QSizeF(7 * 320, 416));
        for (int k = 0; k < 7; ++k) {
            // The order of the child controllers is the order of the pages: child k starts at k *
            // 320, so the fourth is at 960.
            const ViewController* page = s.pager->childViewControllers().at(k);
            QCOMPARE(const_cast<ViewController*>(page)->view()->frame(), QRectF(k * 320, 0, 320, 416));
        }
        // Three swipes to the left, each settling on the next page.
        const QPointF from = scroll->convertToWindow(QPointF(scroll->contentOffset().x() + 280, 200));
        // from is a window point taken at the first page, so it stays valid however far the
        // content has moved. A drag covers 200 of the 320 page width, enough to turn one page.
        for (int i = 0; i < 3; ++i) {
            s.st.drag(from, from - QPointF(200, 0), 8);
            s.st.advance(1);
        }
        // Three pages of 320 put the offset at 960, and the dots and the subtitle must agree with
        // it.
        QCOMPARE(scroll->contentOffset(), QPointF(3 * 320, 0));
        QCOMPARE(s.pager->pageControl()->currentPage(), 3);
        QCOMPARE(s.subtitle(), QString("组合收益"));
        s.st.shot("pf_pager_page3");

        // One back.
        s.st.drag(from - QPointF(200, 0), from, 8);
        s.st.advance(1);
        QCOMPARE(s.subtitle(), QString("操盘手"));
    }

    void dotsTurnOnePageInHalfASecond()
    {
        Pager s;
        s.server.scriptOp(kGet, portfolioReply(true));
        s.open();
        s.waitForReplies(1);
        s.st.advance(1);
        PageControl* dots = s.pager->pageControl();
        QCOMPARE(dots->numberOfPages(), 7);
        QCOMPARE(dots->frame().bottom(), 416.0);
        QCOMPARE(dots->center().x(), 160.0);
        s.st.shot("pf_pager_page0");
        // Right of the current dot.
        const QPoint right = dots->convertToWindow(QPointF(dots->frame().width() / 2 + 20, dots->frame().height() / 2)).toPoint();
        // The press lands 20 right of the control's middle while the first dot is current, yet the
        // page goes from 0 to 1: a tap turns one page and doesn't jump to the dot under the
        // finger.
        QTest::mousePress(s.st.window(), Qt::LeftButton, Qt::NoModifier, right);
        QTest::mouseRelease(s.st.window(), Qt::LeftButton, Qt::NoModifier, right);
        s.st.settle();
        // Dot and subtitle change at once, before the content has arrived.
        QCOMPARE(dots->currentPage(), 1);
        QCOMPARE(s.subtitle(), QString("组合信息"));
        // A quarter second into the half second turn the offset must lie strictly between 0 and
        // 320, which rules out a jump. After 0.55 s in all it must be exactly 320.
        s.st.advance(0.25);
        const double halfway = s.pager->scrollView()->contentOffset().x();
        QVERIFY2(halfway > 0 && halfway < 320, qPrintable(QString::number(halfway)));
        s.st.advance(0.3);
        QCOMPARE(s.pager->scrollView()->contentOffset(), QPointF(320, 0));
    }

    void backReturnsToTheScreenBelow()
    {
        Pager s;
        s.server.scriptOp(kGet, portfolioReply(true));
        s.open();
        s.waitForReplies(1);
        // The fixture's own pointer is a plain one and would dangle once the screen is deleted;
        // this one turns null, and the last check waits for that.
        QPointer<TYPFDetailViewController> pager = s.pager;
        auto* back = qobject_cast<Button*>(s.pager->navigationItem()->leftBarButtonItem()->customView());
        QVERIFY(back);
        QCOMPARE(back->currentTitle(), QString("返回"));
        QVERIFY(s.st.tap(back));
        s.st.advance(1);
        QCOMPARE(s.nav->viewControllers(), QList<ViewController*>{s.below});
        QTRY_VERIFY(!pager);
    }

    void lookOfTheTitle()
    {
        Pager s;
        s.server.scriptOp(kGet, portfolioReply(false));
        s.open(QString());
        s.waitForReplies(1);
        s.st.advance(1);
        QString why;
        QVERIFY2(PageChecks::labelsFit(s.nav->navigationBar(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(s.nav->navigationBar(), &why), qPrintable(why));
        // The title covers 5 to 27 and the subtitle 27 to 39, so the two lines meet without
        // overlapping.
        QCOMPARE(s.pager->titleLabel()->frame(), QRectF(0, 5, 100, 22));
        QCOMPARE(s.pager->subTitleLabel()->frame(), QRectF(0, 27, 100, 12));
    }
};

TESSALY_TEST_MAIN(TestPFDetail)
#include "tst_pfdetail.moc"
