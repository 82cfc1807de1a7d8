/*
 * Drives the portfolio list screen against a local scripted server and checks its paging, pull to
 * refresh, offline and failed loads, row drawing, unread badge and navigation. Each test builds a
 * List, which starts the server, queues the first page and shows the screen; the test then queues
 * further replies by page number, scrolls or pulls, and waits for the answers. The numbers given
 * to the wait calls are running totals for that List, so the first page counts as one. A reply has
 * to be queued before the gesture that asks for it, since a page with an empty queue is answered
 * with a failure.
 */
#include "TestEnv.h"

#include "ActivityIndicator.h"
#include "Analytics.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "FakeServer.h"
#include "Label.h"
#include "LogCapture.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "NumberBadge.h"
#include "PageChecks.h"
#include "PagedListDriver.h"
#include "ProgressHUD.h"
#include "PullRefreshHeader.h"
#include "RGRadialProgressTheme.h"
#include "RGRadialProgressView.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "TYChatEntry.h"
#include "TYChatService.h"
#include "TYChatViewController.h"
#include "TYConfiguration.h"
#include "TYNavViewController.h"
#include "TYPFCell.h"
#include "TYPFDetailViewController.h"
#include "TYPFListViewController.h"
#include "TableView.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QQueue>
#include <QRegularExpression>
#include <QtMath>
#include <cmath>

namespace {
const QString kToken = QStringLiteral("tok-list-3d9a");
const QString kOp = QStringLiteral("MobileGetMyPortfolioList");

// The defaults serve tests that look only at names or paging; rows whose figures matter pass their
// own rate and livedays.
QJsonObject portfolioJson(const QString& name, int porId, double rate = 1.25, int livedays = 30)
{
    return QJsonObject{{"por_id", porId}, {"name", name}, {"desc", "稳健成长"}, {"rate", rate}, {"livedays", livedays}};
}

// n portfolios named "<tag>-<i>".
QJsonArray items(const QString& tag, int n)
{
    // Ids start at 100 for each tag, so pages with different tags repeat the same por_id values.
    // The paging tests therefore tell pages apart by name: items("b", 2) gives "b-0" and "b-1"
    // with ids 100 and 101.
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(portfolioJson(QStringLiteral("%1-%2").arg(tag).arg(i), 100 + i));
    return out;
}

// Must build names exactly as items() does, because the tests compare the two lists in order. An n
// of 0 gives an empty list, which adds nothing when lists are joined.
QStringList namesOf(const QString& tag, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("%1-%2").arg(tag).arg(i);
    return out;
}

// This operation's payload is plain JSON text.
FakeReply pageReply(const QJsonArray& rows, bool hold = false)
{
    // The total stays 99 whatever the number of rows. Tests that expect loading to stop after a
    // short page thus show that the row count ends the list, not this total.
    FakeReply r = FakeReply::success(
        QString::fromUtf8(QJsonDocument(QJsonObject{{"total", 99}, {"items", rows}}).toJson(QJsonDocument::Compact)));
    // A held reply stays at the server until releaseHeld() or releaseHeldAt() lets it go, so a
    // test can look at the loading state or choose the order of answers.
    r.hold = hold;
    return r;
}

// One server, one screen and the replies scripted for it. The driver is built from st, server and
// log, and members are initialised in declaration order, so those three must stay declared above
// it.
struct List
{
    FakeServer server;
    LogCapture log;
    ScreenTest st;
    PagedListDriver driver{st, server, log};
    NavigationController* nav = nullptr;
    TYPFListViewController* list = nullptr;
    // Replies by page number, used up first in, first out. Each request takes one, so a pull needs
    // a second entry under page 1.
    QMap<int, QQueue<FakeReply>> script;
    int revealed = 0;

    explicit List(const FakeReply& firstPage)
    {
        QVERIFY(server.start());
        server.useAsMakerServer();
        // The page number is read from the request's own JSON, so a reply goes to the page really
        // asked for, even when requests for two pages overlap.
        server.setOpHandler(kOp, [this](const RecordedRequest& r) {
            const int pageNo = QJsonDocument::fromJson(r.p1.toUtf8()).object().value("pageNo").toInt();
            QQueue<FakeReply>& queue = script[pageNo];
            // An unscripted page gets an immediate failure, so an unexpected request ends in a
            // visible error and not in an endless wait.
            return queue.isEmpty() ? FakeReply::failure("NO_SCRIPT") : queue.dequeue();
        });
        // The pager a row opens waits for its portfolio.
        FakeReply portfolio = FakeReply::success(R"({"name":"服务器的名字"})");
        // Held so that rowOpensItsPortfolio sees the title taken from the tapped row; this reply
        // would bring a different name.
        portfolio.hold = true;
        server.scriptOp("MobileGetPortfolio", portfolio);
        // The screen asks for page 1 without any gesture, so its reply has to be in the queue
        // before the screen is shown.
        script[1].enqueue(firstPage);
        list = new TYPFListViewController();
        list->setRevealBlock([this] { ++revealed; });
        nav = new NavigationController(list);
        st.show(nav);
    }
    TableView* table() const { return list->tableView(); }
    int requests() const { return server.requestsFor(kOp).size(); }
    // The request index counts from 0 in order of arrival, so pageNoOf(1) is the second request.
    // An index past the end yields an empty record and so page 0, which matches no real page.
    int pageNoOf(int request) const
    {
        return QJsonDocument::fromJson(server.requestsFor(kOp).value(request).p1.toUtf8()).object().value("pageNo").toInt();
    }
    void waitForReplies(int n) { driver.waitForReplies(kOp, n); }
    void waitForRequests(int n) { driver.waitForRequests(kOp, n); }
    void scrollToBottom() { driver.scrollToBottom(table()); }
    // Starts the refresh through the header directly, without simulating a drag.
    void pull() { list->refreshHeaderView()->startRefresh(table()); }
    bool spinning() const { return list->activityIndicator()->isAnimating(); }
    QStringList names() const
    {
        QStringList out;
        for (const TYPortfolioEntity& p : list->portfolios())
            out << p.name();
        return out;
    }
    // Gives a null string when no HUD is up, so comparing with an expected message fails cleanly
    // without touching a null pointer.
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(list->view());
        return hud ? hud->labelText() : QString();
    }
    int hudCount() const { return ProgressHUD::allHUDsForView(list->view()).size(); }
    // Null when the table has no cell for the row or the cell is of another type; check it before
    // use.
    TYPFCell* cell(int row) const
    {
        return qobject_cast<TYPFCell*>(table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)));
    }
};

// Builds a message in userId's store between that user and one other party. With sender 3 and user
// 57 the target is 57; when the user is the sender, the target becomes 3, the id the customer
// service chat opens with.
TYChatMessage message(int userId, int senderId, bool read)
{
    TYChatMessage m;
    m.setType(1);
    m.setUserId(userId);
    m.setTargetId(senderId == userId ? 3 : userId);
    m.setSenderId(senderId);
    m.setSenderName(QStringLiteral("客服"));
    m.setContent(QStringLiteral("您好"));
    m.setSendTimeString(QStringLiteral("2014-03-01 10:00:00"));
    m.setCreateTimeString(QStringLiteral("2014-03-01 10:00:00"));
    m.setModifiedTimeString(QStringLiteral("2014-03-01 10:00:00"));
    m.setReadStatus(read);
    return m;
}

// Allows 6 steps per channel, so grey 158 matches anything from 152 to 164; this absorbs blending
// at the ring's edge. Alpha is not compared.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 && std::abs(a.blue() - b.blue()) <= 6;
}

// The ring's colour on its band, degrees clockwise from the top.
QColor ringColour(const QImage& image, double degrees)
{
    // Samples a circle of radius 35.5 around (40, 40). Image y grows downwards, hence the minus
    // before the cosine: 0 degrees reads pixel (40, 4) and 90 degrees reads (75, 40).
    const double a = qDegreesToRadians(degrees);
    return image.pixelColor(int(40 + 35.5 * std::sin(a)), int(40 - 35.5 * std::cos(a)));
}

} // namespace

class TestPFList : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and each data row, so messages and analytics
    // records left by one row can't change the counts of the next. User 57 is the one the badge
    // tests address their messages to.
    void init()
    {
        TestDatabase::installFresh();
        TYConfiguration::setToken(kToken);
        TYConfiguration::setUserId(57);
        Analytics::clearRecords();
    }

    void firstPageThenFurtherPages()
    {
        // The first page is held so that the request and the loading HUD can be checked while the
        // answer is still out.
        List s(pageReply(items("a", 10), true));
        s.waitForRequests(1);
        const RecordedRequest first = s.server.requestsFor(kOp).first();
        // Compared as text, so the order of the keys and the compact form matter as well as the
        // values.
        QCOMPARE(first.p1, QString(R"({"pageSize":10,"pageNo":1,"privacy":"PUBLIC"})"));
        QCOMPARE(first.p2, kToken);
        QCOMPARE(s.hudCount(), 1);
        QCOMPARE(ProgressHUD::HUDForView(s.list->view())->mode(), int(ProgressHUD::Indeterminate));

        s.server.releaseHeld();
        s.waitForReplies(1);
        QCOMPARE(s.names(), namesOf("a", 10));
        QVERIFY(s.list->isFooterAttached());
        // The rows are there as soon as the reply is handled; the HUD gets another half second to
        // leave.
        s.st.advance(0.5);
        QCOMPARE(s.hudCount(), 0);
        QCOMPARE(s.table()->numberOfRowsInSection(0), 10);
        QCOMPARE(s.table()->rectForRowAtIndexPath(IndexPath::indexPathForRow(1, 0)).height(), 100.0);

        // Nine rows are one short of the page size of 10, so this page has to end the list and
        // remove the footer.
        s.script[2].enqueue(pageReply(items("b", 9)));
        s.scrollToBottom();
        s.waitForReplies(2);
        QCOMPARE(s.pageNoOf(1), 2);
        QCOMPARE(s.names(), namesOf("a", 10) + namesOf("b", 9));
        QCOMPARE(s.table()->numberOfRowsInSection(0), 19);
        // Nine and not 19: rows of a further page are logged, those of the first page are not.
        QCOMPARE(s.log.count("NEW ITEM:"), 9);
        QVERIFY(!s.list->isFooterAttached());
        QVERIFY(!s.spinning());

        // Goes to the bottom again and then 30 px past it. Settling gives a stray request time to
        // arrive before the count is checked.
        s.scrollToBottom();
        s.table()->setContentOffset(s.table()->contentOffset() + QPointF(0, 30));
        s.st.settle();
        QCOMPARE(s.requests(), 2);
    }

    void shortPagesEndTheList_data()
    {
        // A secondRows of -1 means that page 2 must not be asked for, so none is scripted or
        // awaited; 0 means that it is asked for and comes back empty.
        QTest::addColumn<int>("firstRows");
        QTest::addColumn<int>("secondRows");
        QTest::addColumn<int>("requests");
        QTest::newRow("first page of 9 never asks page 2") << 9 << -1 << 1;
        QTest::newRow("empty further page") << 10 << 0 << 2;
        QTest::newRow("full further page asks page 3") << 10 << 10 << 3;
    }
    void shortPagesEndTheList()
    {
        QFETCH(int, firstRows);
        QFETCH(int, secondRows);
        QFETCH(int, requests);
        List s(pageReply(items("a", firstRows)));
        s.waitForReplies(1);
        // Only a full first page of 10 leaves the footer in place, and the footer is what invites
        // the next load.
        QCOMPARE(s.list->isFooterAttached(), firstRows == 10);
        if (secondRows >= 0)
            s.script[2].enqueue(pageReply(items("b", secondRows)));
        // Queued in all three cases, although only the last one should take it. Where the list has
        // ended, the request count at the end shows that it was left alone.
        s.script[3].enqueue(pageReply(items("c", 1)));
        s.scrollToBottom();
        if (secondRows >= 0)
            s.waitForReplies(2);
        // max() turns the -1 of the first case into an empty second part.
        QCOMPARE(s.names(), namesOf("a", firstRows) + namesOf("b", std::max(0, secondRows)));
        QCOMPARE(s.list->shouldLoadMore(), secondRows == 10);
        QVERIFY(!s.spinning());
        // The second trip to the bottom tells the cases apart: after 10 and 10 rows it sends a
        // third request, after 9 rows or an empty page it sends nothing.
        s.scrollToBottom();
        if (requests == 3)
            s.waitForReplies(3);
        s.st.settle();
        QCOMPARE(s.requests(), requests);
    }

    void failedPageThenPullStartsAgain()
    {
        List s(pageReply(items("a", 10)));
        s.waitForReplies(1);
        s.script[2].enqueue(pageReply(items("b", 10)));
        s.scrollToBottom();
        s.waitForReplies(2);
        // Page 3 fails after two full pages. The 20 rows shown must stay, while the footer goes,
        // so that another scroll to the bottom doesn't repeat the failing request.
        s.script[3].enqueue(FakeReply::failure("SERVER_ERROR"));
        s.scrollToBottom();
        s.waitForReplies(3);
        QCOMPARE(s.pageNoOf(2), 3);
        QVERIFY(!s.list->isFooterAttached());
        QVERIFY(!s.spinning());
        QCOMPARE(s.hudText(), QString("服务器出错，请稍后再试"));
        QCOMPARE(s.names().size(), 20);
        s.scrollToBottom();
        QCOMPARE(s.requests(), 3);

        // A pull is the way out of the failed state: it asks for page 1, replaces all 20 rows and
        // brings the footer back.
        s.script[1].enqueue(pageReply(items("n", 10)));
        s.pull();
        s.waitForReplies(4);
        QCOMPARE(s.pageNoOf(3), 1);
        QCOMPARE(s.names(), namesOf("n", 10));
        QVERIFY(s.list->isFooterAttached());
        // Paging starts over after the pull, so the next request is for page 2 and not page 3 or
        // 4.
        s.script[2].enqueue(pageReply(items("o", 2)));
        s.scrollToBottom();
        s.waitForReplies(5);
        QCOMPARE(s.pageNoOf(4), 2);
        QCOMPARE(s.names(), namesOf("n", 10) + namesOf("o", 2));
    }

    void pullDuringFurtherPage_data()
    {
        QTest::addColumn<bool>("furtherFirst");
        QTest::newRow("page 2 answers first") << true;
        QTest::newRow("page 1 answers first") << false;
    }
    void pullDuringFurtherPage()
    {
        QFETCH(bool, furtherFirst);
        List s(pageReply(items("a", 10)));
        s.waitForReplies(1);
        // This page 2 belongs to the list that the pull is about to replace. Its rows must not
        // appear, whether they come before or after the new page 1.
        s.script[2].enqueue(pageReply(items("old2", 10), true));
        s.scrollToBottom();
        s.waitForRequests(2);
        QVERIFY(s.spinning());
        s.script[1].enqueue(pageReply(items("new", 10), true));
        s.pull();
        s.waitForRequests(3);
        // Both replies must be waiting at the server before one is released by index, otherwise
        // the index could name the wrong one.
        QTRY_COMPARE(s.server.heldCount(), 2);

        // Held replies are in order of request: page 2 was asked for first and is at 0, the pull's
        // page 1 is at 1.
        s.server.releaseHeldAt(furtherFirst ? 0 : 1);
        s.waitForReplies(2);
        // Releases whichever reply is left, so both orders end in the same state and share the
        // checks below.
        s.server.releaseHeld();
        s.waitForReplies(3);
        QCOMPARE(s.names(), namesOf("new", 10));
        QVERIFY(!s.spinning());
        QVERIFY(!s.list->reloading());
        QVERIFY(s.list->isFooterAttached());

        // The dropped page must not have moved the page counter, so the next load asks for page 2
        // of the new list.
        s.script[2].enqueue(pageReply(items("new2", 3)));
        s.scrollToBottom();
        s.waitForReplies(4);
        QCOMPARE(s.pageNoOf(3), 2);
        QCOMPARE(s.names(), namesOf("new", 10) + namesOf("new2", 3));
    }

    // The bottom is reached while a pull is loading: page 1 and page 2 are
    // both on their way, and may come back in either order.
    void furtherPageDuringPull_data()
    {
        QTest::addColumn<bool>("furtherFirst");
        QTest::newRow("page 2 answers first") << true;
        QTest::newRow("page 1 answers first") << false;
    }
    void furtherPageDuringPull()
    {
        QFETCH(bool, furtherFirst);
        List s(pageReply(items("a", 10)));
        s.waitForReplies(1);
        QVERIFY(s.list->isFooterAttached());
        s.script[1].enqueue(pageReply(items("new", 10), true));
        s.pull();
        s.waitForRequests(2);
        QVERIFY(s.list->reloading());
        // Unlike in pullDuringFurtherPage, this page 2 is asked for after the pull began, so it
        // belongs to the new list and its rows must be kept.
        s.script[2].enqueue(pageReply(items("new2", 10), true));
        s.scrollToBottom();
        s.waitForRequests(3);
        QCOMPARE(s.pageNoOf(1), 1);
        QCOMPARE(s.pageNoOf(2), 2);
        QTRY_COMPARE(s.server.heldCount(), 2);

        // Here the pull went out first, so page 1 is at index 0 and page 2 at index 1, the reverse
        // of pullDuringFurtherPage.
        s.server.releaseHeldAt(furtherFirst ? 1 : 0);
        s.waitForReplies(2);
        s.server.releaseHeld();
        s.waitForReplies(3);
        // When page 2 answers first, its rows must survive the arrival of page 1 and still end up
        // behind them.
        QCOMPARE(s.names(), namesOf("new", 10) + namesOf("new2", 10));
        QCOMPARE(s.table()->numberOfRowsInSection(0), 20);
        QVERIFY(!s.spinning());
        QVERIFY(!s.list->reloading());
        QVERIFY(s.list->isFooterAttached());
        s.st.advance(1);
        s.st.shot(furtherFirst ? "pf_list_page2_first" : "pf_list_page1_first");

        // The next page follows the last one shown.
        s.script[3].enqueue(pageReply(items("new3", 3)));
        s.scrollToBottom();
        s.waitForReplies(4);
        QCOMPARE(s.pageNoOf(3), 3);
        QCOMPARE(s.names(), namesOf("new", 10) + namesOf("new2", 10) + namesOf("new3", 3));
    }

    void offlineSendsNothing()
    {
        List s(pageReply(items("a", 10)));
        s.waitForReplies(1);
        s.st.advance(1);
        // The screen takes the network state from this setting, where "0" means offline. It is set
        // after the first page so that there are rows to keep.
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        // A further page: the message, and the page number stays.
        s.scrollToBottom();
        QCOMPARE(s.hudText(), QString("网络连接已断开"));
        // Had the page number moved on without a request, the next load would skip page 2.
        QCOMPARE(s.list->currentPage(), 1);
        QVERIFY(!s.spinning());
        // Brackets the life of the message: still up after 1.9 seconds, gone at 2.2.
        s.st.advance(1.9);
        QCOMPARE(s.hudCount(), 1);
        s.st.advance(0.3);
        QCOMPARE(s.hudCount(), 0);
        // A pull: the message, and the header closes after half a second.
        s.pull();
        QCOMPARE(s.hudText(), QString("网络连接已断开"));
        // The header opens although nothing is sent, so it has to be closed by a timer and not by
        // a reply. The 0.6 seconds step just past that half second.
        QVERIFY(s.list->reloading());
        s.st.advance(0.6);
        QVERIFY(!s.list->reloading());
        QCOMPARE(s.list->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        s.st.settle();
        // Still the single request of the first page: neither the scroll nor the pull reached the
        // server.
        QCOMPARE(s.requests(), 1);
        QCOMPARE(s.names(), namesOf("a", 10));
    }

    void rowsShowTheirPortfolio_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // Degrees clockwise from the top that show the portfolio's colour, and that stay black.
        QTest::addColumn<QList<double>>("coloured");
        QTest::addColumn<QList<double>>("black");
        const QColor red = RGRadialProgressTheme::red();
        const QColor green = RGRadialProgressTheme::green();
        const QColor grey(158, 158, 158);
        // The arc covers 3.6 degrees for each percent of the rate's size, clockwise for a loss
        // too. A rate of -3.456 gives about 12.4 degrees, so 10 is coloured and 16 is black. Loss
        // is green and gain red, as is usual on Chinese markets.
        QTest::newRow("loss") << -3.456 << "-3.46%" << green << QList<double>{3, 10} << QList<double>{16, 90, 270};
        // Neither gain nor loss: the neutral grey of the community pages.
        QTest::newRow("zero") << 0.0 << "0.00%" << grey << QList<double>{} << QList<double>{1, 90, 180, 359};
        // The sign and colour follow the figure as shown: -0.001 reads "0.00%", so it has no
        // minus, is grey and draws no arc.
        QTest::newRow("rounds to zero") << -0.001 << "0.00%" << grey << QList<double>{} << QList<double>{1, 90, 180, 359};
        // 25 percent ends at 90 degrees, which is why 80 is sampled as coloured and 100 as black.
        QTest::newRow("gain") << 25.0 << "25.00%" << red << QList<double>{10, 80} << QList<double>{100, 300};
        // Past 100 the ring is simply full, while the label keeps the real figure.
        QTest::newRow("over 100") << 150.0 << "150.00%" << red << QList<double>{1, 90, 180, 270, 359} << QList<double>{};
    }
    void rowsShowTheirPortfolio()
    {
        QFETCH(double, rate);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QFETCH(QList<double>, coloured);
        QFETCH(QList<double>, black);
        // The second row is a fixed loss with other days, so text or colours carried over from the
        // first row would show.
        List s(pageReply(QJsonArray{portfolioJson("价值精选", 12, rate, 45), portfolioJson("稳健一号", 13, -1.0, 365)}));
        s.waitForReplies(1);
        TYPFCell* cell = s.cell(0);
        QVERIFY(cell);
        QCOMPARE(cell->pfNameLabel()->text(), QString("价值精选"));
        QCOMPARE(cell->pfDescLabel()->text(), QString("稳健成长"));
        QCOMPARE(cell->pfDaysLabel()->text(), QString("45天"));
        RGRadialProgressView* ring = cell->radicalProgress();
        QCOMPARE(ring->label()->text(), text);
        QCOMPARE(ring->label()->textColor(), colour);
        QCOMPARE(ring->isNagitive(), text.startsWith('-'));
        QCOMPARE(ring->progressTotal(), 100.0f);
        // The ring must have come to rest before it is grabbed, or the samples would read a
        // half-drawn arc.
        s.st.settle();
        const QImage image = ring->grab().toImage();
        for (double d : coloured)
            QVERIFY2(near(ringColour(image, d), colour), qPrintable(QString::number(d)));
        for (double d : black)
            QVERIFY2(near(ringColour(image, d), Qt::black), qPrintable(QString::number(d)));
        // A reused cell takes the next row's colours.
        QCOMPARE(s.cell(1)->radicalProgress()->label()->text(), QString("-1.00%"));
        QCOMPARE(s.cell(1)->theme()->completedColor, RGRadialProgressTheme::green());
        QCOMPARE(s.cell(1)->pfDaysLabel()->text(), QString("365天"));
    }

    // Figures from the server that cannot be shown are dashes, never
    // "inf%", 300 digits or "-30天"; the ring shows nothing of them.
    void hostileFiguresShowAsDashes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("days");
        QTest::newRow("1e308 rate") << R"({"por_id":12,"name":"x","rate":1e308,"livedays":45})" << "--" << "45天";
        QTest::newRow("-1e308 rate") << R"({"por_id":12,"name":"x","rate":-1e308,"livedays":45})" << "--" << "45天";
        // 2^63 is one more than the largest signed 64-bit integer.
        QTest::newRow("2^63 rate") << R"({"por_id":12,"name":"x","rate":9223372036854775808,"livedays":45})" << "--"
                                   << "45天";
        QTest::newRow("negative days") << R"({"por_id":12,"name":"x","rate":1.5,"livedays":-30})" << "1.50%" << "--";
        // Both figures arrive as JSON strings and must still be read as numbers; the rate then
        // rounds to zero without a minus.
        QTest::newRow("rate as text") << R"({"por_id":12,"name":"x","rate":"-0.001","livedays":"7"})" << "0.00%"
                                      << "7天";
        // Days beyond any count, as a number or as a text: a dash, not a
        // count clamped into range ("2147483647天").
        QTest::newRow("1e300 days") << R"({"por_id":12,"name":"x","rate":1.5,"livedays":1e300})" << "1.50%" << "--";
        QTest::newRow("1e300 days as text") << R"({"por_id":12,"name":"x","rate":1.5,"livedays":"1e300"})" << "1.50%"
                                            << "--";
        QTest::newRow("fraction of a day") << R"({"por_id":12,"name":"x","rate":1.5,"livedays":12.5})" << "1.50%"
                                           << "--";
    }
    void hostileFiguresShowAsDashes()
    {
        QFETCH(QString, item);
        QFETCH(QString, rate);
        QFETCH(QString, days);
        // The item is pasted in as raw text so that spellings such as 1e308 or a quoted number
        // reach the screen's parser unchanged.
        List s(FakeReply::success(QStringLiteral(R"({"total":1,"items":[%1]})").arg(item)));
        s.waitForReplies(1);
        s.st.settle();
        TYPFCell* cell = s.cell(0);
        QVERIFY(cell);
        RGRadialProgressView* ring = cell->radicalProgress();
        QCOMPARE(ring->label()->text(), rate);
        QCOMPARE(cell->pfDaysLabel()->text(), days);
        // A dash and a zero share one look: grey text, not negative, and a ring that is black all
        // the way round.
        if (rate == "--" || rate == "0.00%") {
            QCOMPARE(ring->label()->textColor(), QColor(158, 158, 158));
            QVERIFY(!ring->isNagitive());
            const QImage image = ring->grab().toImage();
            for (double d : {1.0, 90.0, 180.0, 359.0})
                QVERIFY2(near(ringColour(image, d), Qt::black), qPrintable(QString::number(d)));
        }
        QString why;
        QVERIFY2(PageChecks::labelsFit(cell, &why), qPrintable(why));
        s.st.advance(0.5);
        // The replacement works on the whole file name: the row "negative days" is saved as
        // pf_list_hostile_negative_days.
        s.st.shot(QStringLiteral("pf_list_hostile_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    }

    // Twelve digits are a figure like any other: the ring's rate and the age
    // in days shrink, lose their decimals or read "--", and are never cut
    // like the name beside them ("1234…" reads as another number).
    void twelveDigitFiguresAreNeverCut()
    {
        // The day count is beyond the 32-bit range, so it only survives if it is read and kept in
        // a wider type.
        List s(FakeReply::success(
            R"({"total":1,"items":[{"por_id":12,"name":"x","rate":549755813888,"livedays":123456789012}]})"));
        s.waitForReplies(1);
        s.st.settle();
        TYPFCell* cell = s.cell(0);
        QVERIFY(cell);
        // The list holds the rate in single precision: 2^39 is exact there.
        QCOMPARE(cell->radicalProgress()->label()->text(), QString("549755813888.00%"));
        QCOMPARE(cell->pfDaysLabel()->text(), QString("123456789012天"));
        // A braced list in a range-for needs elements of one type, hence the cast of the ring's
        // label to Label.
        for (Label* figure : {static_cast<Label*>(cell->radicalProgress()->label()), cell->pfDaysLabel()}) {
            const QString shown = figure->displayedText();
            // U+2026 is the ellipsis that a cut label ends with.
            QVERIFY2(!shown.contains(QChar(0x2026)), qPrintable(shown));
            QVERIFY2(ScreenChecks::readsAsFigure(figure->text(), shown), qPrintable(figure->text() + " shown as " + shown));
            // Measured in the font actually drawn, after any shrinking, with half a pixel allowed
            // for rounding.
            QVERIFY2(QFontMetricsF(figure->displayedFont()).horizontalAdvance(shown) <= figure->bounds().width() + 0.5,
                     qPrintable(shown));
        }
        s.st.advance(0.5);
        s.st.shot("pf_list_twelve_digits");
    }

    // A reply that does not read (a number past the double range makes the
    // whole text unreadable) says that the request failed; the rows shown stay.
    void unreadableReplyShowsTheFailure_data()
    {
        QTest::addColumn<QString>("reply");
        // The server reports success in all of these rows; it is the payload text that fails to
        // parse.
        QTest::newRow("1e999 in an item") << R"({"total":1,"items":[{"por_id":9,"name":"x","rate":1e999}]})";
        QTest::newRow("cut short") << R"({"total":1,"items":[{"por_id":9,)";
        QTest::newRow("not json") << "<html>502</html>";
    }
    void unreadableReplyShowsTheFailure()
    {
        QFETCH(QString, reply);
        {
            // The block ends this List, with its server and screen, before the second one is
            // built.
            List s(FakeReply::success(reply));
            s.waitForReplies(1);
            s.st.settle();
            // A different message from the one for SERVER_ERROR in failedPageThenPullStartsAgain:
            // here the server answered, but with nothing readable.
            QCOMPARE(s.hudText(), QString("请求失败，请稍后再试"));
            QVERIFY(!s.list->isFooterAttached());
            s.st.advance(0.5);
            s.st.shot("pf_list_unreadable_first_page");
        }
        List s(pageReply(items("a", 10)));
        s.waitForReplies(1);
        s.st.settle();
        // The same reply again, now to a pull, when there are ten rows on screen to preserve.
        s.script[1].enqueue(FakeReply::success(reply));
        s.pull();
        s.waitForReplies(2);
        QCOMPARE(s.hudText(), QString("请求失败，请稍后再试"));
        QCOMPARE(s.names(), namesOf("a", 10));
    }

    void rowOpensItsPortfolio()
    {
        QJsonArray rows = items("a", 10);
        // The other rows have ids from 100 to 109, so 77 can only come from row 6.
        rows.replace(6, portfolioJson("价值精选", 77));
        List s(pageReply(rows));
        s.waitForReplies(1);
        // With rows 100 px high, row 6 starts near 600 and lands about 320 px down the table,
        // where it can be tapped. A non-zero offset also makes it possible to see that the
        // position is kept.
        s.table()->setContentOffset(QPointF(0, 280));
        s.st.settle();
        const QPointF offset = s.table()->contentOffset();
        TYPFCell* cell = s.cell(6);
        QVERIFY(cell);
        QVERIFY(s.st.tap(cell));
        s.st.advance(0.5);
        auto* detail = qobject_cast<TYPFDetailViewController*>(s.nav->topViewController());
        QVERIFY(detail);
        QCOMPARE(detail->pfId(), 77);
        QVERIFY(!detail->shouldChangeRootVC());
        // The name shows at once, before the portfolio has come.
        QCOMPARE(detail->titleLabel()->text(), QString("价值精选"));
        QVERIFY(!s.table()->indexPathForSelectedRow().isValid());

        auto* back = qobject_cast<Button*>(detail->navigationItem()->leftBarButtonItem()->customView());
        QVERIFY(s.st.tap(back));
        s.st.advance(0.5);
        // Going back must reveal the same list object, with its rows and scroll position, and
        // without another request.
        QCOMPARE(s.nav->viewControllers(), QList<ViewController*>{s.list});
        QCOMPARE(s.names().at(6), QString("价值精选"));
        QCOMPARE(s.table()->contentOffset(), offset);
        QCOMPARE(s.requests(), 1);
    }

    void sideMenuButton()
    {
        List s(pageReply(items("a", 1)));
        auto* button = qobject_cast<Button*>(s.list->navigationItem()->leftBarButtonItem()->customView());
        QVERIFY(s.st.tap(button));
        // One tap runs the block that List's constructor installed exactly once.
        QCOMPARE(s.revealed, 1);
        QCOMPARE(s.list->title(), QString("Velto"));
    }

    void badgeCountsUnreadServiceMessages_data()
    {
        QTest::addColumn<bool>("pager");
        QTest::addColumn<int>("unread");
        QTest::newRow("list, none") << false << 0;
        QTest::newRow("list, two") << false << 2;
        QTest::newRow("pager, none") << true << 0;
        QTest::newRow("pager, two") << true << 2;
    }
    void badgeCountsUnreadServiceMessages()
    {
        QFETCH(bool, pager);
        QFETCH(int, unread);
        // Stored before the screen exists, so the badge's first value has to come from the
        // database and not from a notification.
        for (int i = 0; i < unread; ++i)
            TYChatService::addMessage(message(57, 3, false));
        // Read ones, another sender's and another user's do not count.
        TYChatService::addMessage(message(57, 3, true));
        TYChatService::addMessage(message(57, 9, false));
        TYChatService::addMessage(message(58, 3, false));
        List s(pageReply(items("a", 3)));
        s.waitForReplies(1);
        // QPointer turns null when the screen is destroyed, which is how the end of the test sees
        // that it is gone.
        QPointer<ViewController> screen = s.list;
        NumberBadge* badge = s.list->numberBadge();
        if (pager) {
            auto* detail = new TYPFDetailViewController();
            detail->setPfId(7);
            s.nav->pushViewController(detail, false);
            s.st.settle();
            screen = detail;
            badge = detail->numberBadge();
        }
        QCOMPARE(badge->value(), unread);
        QCOMPARE(badge->alpha(), unread >= 1 ? 1.0 : 0.0);
        QCOMPARE(badge->frame().size(), QSizeF(35, 35));

        // A chat push stores one more and tells the screens.
        TYChatService::addMessage(message(57, 3, false));
        // Storing a message doesn't move the badge by itself; the screen counts again when the
        // notification arrives.
        QCOMPARE(badge->value(), unread);
        NotificationCenter::defaultCenter()->postNotification(TYChatEntry::kNewChatMsgReceivedNotification);
        QCOMPARE(badge->value(), unread + 1);
        QCOMPARE(badge->alpha(), 1.0);

        // Gone screens hear nothing more.
        const int observers = NotificationCenter::defaultCenter()->observerCount();
        if (pager) {
            s.nav->popViewController(false);
        } else {
            s.nav->setViewControllers({new ViewController()}, false);
        }
        // Waits, because the screen may be deleted in a later turn of the event loop.
        QTRY_VERIFY(!screen);
        QVERIFY(NotificationCenter::defaultCenter()->observerCount() < observers);
        // If the destroyed screen were still registered, this post would call into it.
        NotificationCenter::defaultCenter()->postNotification(TYChatEntry::kNewChatMsgReceivedNotification);
    }

    void chatButtonOpensCustomerService_data()
    {
        QTest::addColumn<bool>("pager");
        QTest::newRow("list") << false;
        QTest::newRow("pager") << true;
    }
    void chatButtonOpensCustomerService()
    {
        QFETCH(bool, pager);
        // Two unread messages make the drop to 0 at the end visible.
        TYChatService::addMessage(message(57, 3, false));
        TYChatService::addMessage(message(57, 3, false));
        List s(pageReply(items("a", 3)));
        s.waitForReplies(1);
        ViewController* screen = s.list;
        NumberBadge* badge = s.list->numberBadge();
        if (pager) {
            auto* detail = new TYPFDetailViewController();
            detail->setPfId(7);
            s.nav->pushViewController(detail, false);
            s.st.settle();
            screen = detail;
            badge = detail->numberBadge();
        }
        QCOMPARE(badge->value(), 2);
        auto* button = qobject_cast<Button*>(screen->navigationItem()->rightBarButtonItem()->customView());
        QVERIFY(button);
        QCOMPARE(button->frame().size(), QSizeF(44, 30));
        QVERIFY(!button->currentImage().isNull());
        QVERIFY(s.st.tap(button));
        s.st.advance(1);
        // init() emptied the records, so a match here was logged during this test.
        bool logged = false;
        for (const Analytics::Record& r : Analytics::records())
            logged = logged || (r.kind == "event" && r.name == "TY_EVENT_TAP_KEFU");
        QVERIFY(logged);
        auto* nav = qobject_cast<TYNavViewController*>(s.nav->presentedViewController());
        QVERIFY(nav);
        QCOMPARE(nav->modalTransitionStyle(), int(ViewController::CoverVertical));
        QVERIFY(!nav->shouldAutorotate());
        auto* chat = qobject_cast<TYChatViewController*>(nav->topViewController());
        QVERIFY(chat);
        // The same id as the sender of the messages above, so opening this chat is what marks them
        // as read.
        QCOMPARE(chat->targetId(), 3);
        QCOMPARE(chat->chatType(), 1);

        // The chat has read the messages: back from it, the badge goes.
        chat->handleLeftButtonTapped();
        s.st.advance(1);
        QVERIFY(!s.nav->presentedViewController());
        QCOMPARE(badge->value(), 0);
        QCOMPARE(badge->alpha(), 0.0);
    }

    // A long name shrinks to 16 px at the least (three quarters of 21) and
    // is cut with "…" there.
    void longNameKeepsAReadableSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        QTest::newRow("fits") << "高手进阶组合" << false;
        QTest::newRow("shrinks") << "高手进阶组合八号" << false;
        QTest::newRow("too long") << "价值精选成长优选稳健进取组合" << true;
    }
    void longNameKeepsAReadableSize()
    {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        List s(pageReply(QJsonArray{portfolioJson(name, 12)}));
        s.waitForReplies(1);
        Label* label = s.cell(0)->pfNameLabel();
        // The font after shrinking, which may be smaller than the one the label was given.
        const QFont shown = label->displayedFont();
        QVERIFY(shown.pixelSize() >= 16);
        // At the drawn size the full name is wider than the label exactly in the row that expects
        // a cut; the other two must fit whole.
        QCOMPARE(QFontMetricsF(shown).horizontalAdvance(name) > label->bounds().width(), cut);
        if (cut) {
            s.st.advance(1);
            s.st.shot("pf_list_long_name");
        }
    }

    void lookOfTheList()
    {
        // One row each for a gain, a loss, zero and more than 100 percent, so a single picture
        // shows every state of the ring.
        List s(pageReply(QJsonArray{portfolioJson("价值精选", 12, 18.62, 45), portfolioJson("稳健一号", 13, -3.456, 120),
                                    portfolioJson("新股轮动", 14, 0, 7), portfolioJson("高手进阶组合", 15, 150, 365)}));
        s.waitForReplies(1);
        s.st.advance(1);
        // The list is already on screen, so the notification is needed for the badge to pick these
        // messages up.
        TYChatService::addMessage(message(57, 3, false));
        TYChatService::addMessage(message(57, 3, false));
        NotificationCenter::defaultCenter()->postNotification(TYChatEntry::kNewChatMsgReceivedNotification);
        s.st.settle();
        QString why;
        QVERIFY2(PageChecks::labelsFit(s.nav->view(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(s.list->view(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(s.nav->navigationBar(), &why), qPrintable(why));
        // The badge stays on screen, over the button's corner.
        NumberBadge* badge = s.list->numberBadge();
        const QRectF onScreen(badge->convertToWindow(QPointF(0, 0)), badge->frame().size());
        // The 320 by 64 px strip at the top of the window, where the navigation bar sits.
        QVERIFY2(QRectF(0, 0, 320, 64).contains(onScreen.center()), qPrintable(QString::number(onScreen.center().x())));
        // The badge's frame is 35 px wide, so its half is 17.5; asking for 15 lets the frame
        // overhang the right edge by at most 2.5 px.
        QVERIFY(onScreen.center().x() + 15 <= 320);
        s.st.shot("pf_list");
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its generated moc file has to be included here,
// after the class.
TESSALY_TEST_MAIN(TestPFList)
#include "tst_pflist.moc"
