/*
 * Runs the closed-positions page and the trade-log page against a local scripted server and checks
 * paging, pull to refresh, the subscription mask, offline behaviour and cell texts. A test builds
 * a Paged fixture, which hosts the page and so sends the request for page 1, then scrolls or pulls
 * and compares rows, footer, spinner and HUD. Replies wait in queues keyed by page number, so a
 * reply has to be queued before the gesture that asks for it. A held reply stops the page between
 * request and answer, which lets a test look at the loading state or choose the order in which two
 * replies arrive.
 */
#include "TestEnv.h"

#include "ActivityIndicator.h"
#include "Analytics.h"
#include "FakeServer.h"
#include "ImageView.h"
#include "Label.h"
#include "LogCapture.h"
#include "PageChecks.h"
#include "PagedListDriver.h"
#include "PortfolioPageHost.h"
#include "ProgressHUD.h"
#include "PullRefreshHeader.h"
#include "ScreenTest.h"
#include "TYConfiguration.h"
#include "TYHttpService.h"
#include "TYOrderCell.h"
#include "TYPFHisPosViewController.h"
#include "TYPFTransLogViewController.h"
#include "TYPositionCell.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QQueue>

namespace {
// Set as the token in init() and expected back as p2 of the page request.
const QString kToken = QStringLiteral("tok-log-77c1");

// Picks the controller, the server operation and the row fields, so one test body can run for both
// pages.
enum class Kind { ClosedPositions, TradeLog };

// Used both to register the fake handler and to look up recorded requests and log lines, so these
// can't drift apart.
QString operationOf(Kind kind)
{
    return kind == Kind::ClosedPositions ? QStringLiteral("MobileGetPortfolioHistoryHoldings")
                                         : QStringLiteral("MobileGetPortfolioTrans");
}

// n rows named "<tag>-<i>", as the server lists them.
QJsonArray items(Kind kind, const QString& tag, int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("%1-%2").arg(tag).arg(i);
        // The number is padded to five digits: i = 0 gives "sh600100" and i = 19 gives "sh600119".
        const QString symbol = QStringLiteral("sh6%1").arg(100 + i, 5, 10, QLatin1Char('0'));
        // The two kinds need different fields. With i = 0, 1, 2 the rate is 1.5, 0.5, -0.5, so a
        // list of three or more has gains and losses; trades alternate, even rows SELL and odd
        // rows BUY.
        if (kind == Kind::ClosedPositions)
            out.append(QJsonObject{{"name", name}, {"symbol", symbol}, {"total_amount", 100 + i}, {"rate", 1.5 - i}, {"buy_cost", 10.0 + i}});
        else
            out.append(QJsonObject{{"name", name}, {"symbol", symbol}, {"type", i % 2 ? "BUY" : "SELL"}, {"price", 10.0 + i},
                                   {"amount", 100 * (i + 1)}, {"tr_time", "2013-05-02 09:30:15"}});
    }
    return out;
}

// A reply as the server sends these operations: percent-escaped JSON.
FakeReply pageReply(const QJsonValue& itemsValue, bool hold = false)
{
    // The total stays 99 whatever the number of items, so a test that expects paging to end after
    // a short page would fail if the page went by the total. An undefined value leaves the "items"
    // key out altogether, which is not the same as an empty array.
    QJsonObject payload{{"total", 99}};
    if (!itemsValue.isUndefined())
        payload.insert("items", itemsValue);
    FakeReply r = FakeReply::success(QString::fromLatin1(
        TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)))));
    // A held reply stays with the server until releaseHeld() or releaseHeldAt() lets it go.
    r.hold = hold;
    return r;
}

// Fixture for one hosted page with its own server, log capture and screen. The driver is built
// from st, server and log, so these three stay declared before it. The server handler captures
// this, so a Paged has to stay at the address where it was built.
struct Paged
{
    Kind kind;
    FakeServer server;
    LogCapture log;
    ScreenTest st;
    PagedListDriver driver{st, server, log};
    TYPFSubscriberListViewController* page = nullptr;
    PortfolioPageHost* host = nullptr;
    // Replies by page number, in the order they will be asked for.
    QMap<int, QQueue<FakeReply>> script;
    int answered = 0;

    // The page's view loads when it is hosted, which asks for page 1.
    Paged(Kind k, const FakeReply& firstPage)
        : kind(k)
    {
        QVERIFY(server.start());
        server.useAsMakerServer();
        // The page number travels as a string inside the JSON of p1: a request with "pageNo":"2"
        // takes the oldest reply queued in script[2]. Each reply serves one request. A page with
        // an empty queue gets the failure NO_SCRIPT, so a request the test didn't plan for doesn't
        // pass as a good page.
        server.setOpHandler(operationOf(kind), [this](const RecordedRequest& r) {
            const int pageNo = QJsonDocument::fromJson(r.p1.toUtf8()).object().value("pageNo").toString().toInt();
            QQueue<FakeReply>& queue = script[pageNo];
            return queue.isEmpty() ? FakeReply::failure("NO_SCRIPT") : queue.dequeue();
        });
        // Queued before the page is hosted; otherwise the request sent on load would find an empty
        // queue and get NO_SCRIPT.
        script[1].enqueue(firstPage);
        if (kind == Kind::ClosedPositions)
            page = new TYPFHisPosViewController();
        else
            page = new TYPFTransLogViewController();
        // Set before showIn(), since the first request already carries it: firstPageOnLoad()
        // expects "pfid":"7".
        page->setPfId(7);
        host = new PortfolioPageHost(page);
        host->showIn(st);
    }
    QString op() const { return operationOf(kind); }
    TableView* table() const { return page->tableView(); }
    // Counts just this page's operation, so other traffic to the server doesn't disturb the
    // numbers.
    int requests() const { return server.requestsFor(op()).size(); }
    QString pageNoOf(int request) const
    {
        // The index starts at 0 in order of arrival, so pageNoOf(1) is the second request. Past
        // the end, value() gives a default record and the result is an empty string, which fails a
        // comparison without reading out of range.
        const RecordedRequest r = server.requestsFor(op()).value(request);
        return QJsonDocument::fromJson(r.p1.toUtf8()).object().value("pageNo").toString();
    }
    // The tests pass n as a running total since the fixture was built, not as the number of
    // further replies: 1 after the load, 2 after the next page, and so on.
    void waitForReplies(int n) { driver.waitForReplies(op(), n); }
    void waitForRequests(int n) { driver.waitForRequests(op(), n); }
    void scrollToBottom() { driver.scrollToBottom(table()); }
    // Starts the refresh through the header, without a finger. Tests that are about the gesture
    // itself use st.drag() instead.
    void pull() { page->refreshHeaderView()->startRefresh(table()); }
    bool spinning() const { return page->activityIndicator()->isAnimating(); }
    QStringList names() const
    {
        QStringList out;
        // The rows are QVariants, and value<T>() gives a default entity when the stored type is
        // another one. The type asked for must therefore match the kind, or the names would come
        // out wrong without an error here.
        for (const QVariant& row : page->dataSourceArray()) {
            if (kind == Kind::ClosedPositions)
                out << row.value<TYPositionEntity>().name();
            else
                out << row.value<TYTransactionEntity>().name();
        }
        return out;
    }
    QString hudText() const
    {
        // With no HUD the text is empty, so a test comparing it fails on the text and not on a
        // null pointer.
        ProgressHUD* hud = ProgressHUD::HUDForView(page->view());
        return hud ? hud->labelText() : QString();
    }
    int hudCount() const { return ProgressHUD::allHUDsForView(page->view()).size(); }
    // Gives the mask only if three things agree: a view with the mask tag exists, it is shown on
    // screen, and the page itself reports the mask as shown. If one of them fails the result is
    // null.
    View* mask() const
    {
        View* v = page->view()->viewWithTag(TYPFSubscriberListViewController::kMaskTag);
        return v && v->isShownOnScreen() && page->isMaskShown() ? v : nullptr;
    }
};

// Has to build names by the same pattern as items(), since the tests compare the two.
QStringList namesOf(const QString& tag, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("%1-%2").arg(tag).arg(i);
    return out;
}

// Adds the first column only. A caller with more columns adds them afterwards and streams the kind
// first in each row.
void addKinds()
{
    QTest::addColumn<Kind>("kind");
}
} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, which has to
// happen at global scope.
Q_DECLARE_METATYPE(Kind)

class TestPFPaged : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row, not once per function. Without clearing the
    // records, a beginPage entry left by an earlier row could satisfy the search in
    // firstPageOnLoad().
    void init()
    {
        TestEnv::freshHome();
        TYConfiguration::setToken(kToken);
        Analytics::clearRecords();
    }

    void firstPageOnLoad_data()
    {
        addKinds();
        QTest::newRow("closed positions") << Kind::ClosedPositions;
        QTest::newRow("trade log") << Kind::TradeLog;
    }
    void firstPageOnLoad()
    {
        QFETCH(Kind, kind);
        // The reply is held, so the checks up to releaseHeld() see the page while it loads: one
        // HUD, no footer, current page 1.
        Paged s(kind, pageReply(items(kind, "a", 20), true));
        s.waitForRequests(1);
        const RecordedRequest r = s.server.requestsFor(s.op()).first();
        // Compared as text, so the key order and the string form of the numbers count too. The
        // page size of 20 is the limit that the footer tests work around.
        QCOMPARE(r.p1, QString(R"({"pfid":"7","pageNo":"1","pageSize":"20"})"));
        QCOMPARE(r.p2, kToken);
        QCOMPARE(s.hudCount(), 1);
        QCOMPARE(ProgressHUD::HUDForView(s.page->view())->mode(), int(ProgressHUD::Indeterminate));
        QVERIFY(!s.page->isFooterAttached());
        QCOMPARE(s.page->currentPage(), 1);

        s.server.releaseHeld();
        s.waitForReplies(1);
        QCOMPARE(s.names(), namesOf("a", 20));
        QVERIFY(s.page->isFooterAttached());
        QVERIFY(s.page->shouldLoadMore());
        QVERIFY(!s.spinning());
        // The loading HUD is not expected to vanish with the reply; it is given until advance(0.5)
        // to go.
        s.st.advance(0.5);
        QCOMPARE(s.hudCount(), 0);
        QVERIFY(s.page->lastUpdateTime().isValid());
        QCOMPARE(s.table()->numberOfRowsInSection(0), 20);
        // The footer: 94 high, its spinner in the middle.
        QCOMPARE(s.page->footerView()->frame().height(), 94.0);
        // The middle of a footer 320 wide and 94 high: 320 / 2 = 160 and 94 / 2 = 47.
        QCOMPARE(s.page->activityIndicator()->center(), QPointF(160, 47));
        // Light, to be seen on the dark rows.
        QVERIFY(s.page->activityIndicator()->color().lightness() >= 200);
        const QString page = kind == Kind::ClosedPositions ? "组合历史持仓界面" : "组合交易日志界面";
        // Looks through all records for a match, so other entries and their order don't matter.
        bool logged = false;
        for (const Analytics::Record& rec : Analytics::records())
            logged = logged || (rec.kind == "beginPage" && rec.name == page);
        QVERIFY(logged);
    }

    void furtherPages_data()
    {
        addKinds();
        QTest::addColumn<int>("rows");
        for (Kind kind : {Kind::ClosedPositions, Kind::TradeLog}) {
            const char* k = kind == Kind::ClosedPositions ? "closed positions" : "trade log";
            // The sizes lie at the edges of a page of 20: nothing, one row, one short of full, and
            // full. Only the last may lead to a page 3.
            for (int n : {0, 1, 19, 20})
                QTest::addRow("%s, page 2 of %d", k, n) << kind << n;
        }
    }
    void furtherPages()
    {
        QFETCH(Kind, kind);
        QFETCH(int, rows);
        Paged s(kind, pageReply(items(kind, "a", 20)));
        s.waitForReplies(1);
        QVERIFY(s.page->isFooterAttached());

        // Queued before the scroll and held, so that the spinner and the load-more state can be
        // checked while page 2 is on its way.
        s.script[2].enqueue(pageReply(items(kind, "b", rows), true));
        s.scrollToBottom();
        s.waitForRequests(2);
        QCOMPARE(s.pageNoOf(1), QString("2"));
        QVERIFY(s.spinning());
        QVERIFY(s.page->isLoadMore());
        // The page number moves on when the request goes out, not when the reply arrives.
        QCOMPARE(s.page->currentPage(), 2);
        // While the spinner runs, the bottom asks nothing more.
        s.table()->setContentOffset(s.table()->contentOffset() + QPointF(0, 1));
        s.scrollToBottom();
        s.st.settle();
        // A request that should not happen can't be waited for, so tests that expect none wait for
        // the server's marker and count after it.
        QVERIFY(s.server.waitForMarker());
        QCOMPARE(s.requests(), 2);

        // Cleared before the release so that the "NEW ITEM:" count further down covers page 2
        // alone.
        s.log.clear();
        s.server.releaseHeld();
        // The spelling has to match the logged text. With 0 rows the list doesn't change, so the
        // names could not tell that the reply has come in; the log line can.
        QTRY_COMPARE(s.log.count(QStringLiteral("REVEIVE RESPONSE FROM SERVICE[%1]").arg(s.op())), 1);
        s.st.settle();
        QCOMPARE(s.names(), namesOf("a", 20) + namesOf("b", rows));
        QCOMPARE(s.table()->numberOfRowsInSection(0), 20 + rows);
        QCOMPARE(s.log.count("NEW ITEM:"), rows);
        QVERIFY(!s.spinning());
        // A page of 20 keeps paging on; 19 rows make a list of 39 and end it, just as 0 rows leave
        // 20 and end it.
        QCOMPARE(s.page->isFooterAttached(), rows == 20);
        QCOMPARE(s.page->shouldLoadMore(), rows == 20);

        // Only a full page lets the bottom ask for the next one.
        s.script[3].enqueue(pageReply(items(kind, "c", 1)));
        s.scrollToBottom();
        s.st.settle();
        // Page 3 has a reply queued in either case, so a wrong request after a short page would be
        // answered normally. It is the count, still 2, that would show it.
        if (rows == 20) {
            s.waitForRequests(3);
            QCOMPARE(s.pageNoOf(2), QString("3"));
        } else {
            QVERIFY(s.server.waitForMarker());
            QCOMPARE(s.requests(), 2);
        }
    }

    void firstPageOf19HasNoFooter_data()
    {
        addKinds();
        QTest::newRow("closed positions") << Kind::ClosedPositions;
        QTest::newRow("trade log") << Kind::TradeLog;
    }
    // One row fewer than the 20 asked for already marks the last page, even though the reply gives
    // a total of 99.
    void firstPageOf19HasNoFooter()
    {
        QFETCH(Kind, kind);
        Paged s(kind, pageReply(items(kind, "a", 19)));
        s.waitForReplies(1);
        QCOMPARE(s.names().size(), 19);
        QVERIFY(!s.page->isFooterAttached());
        QVERIFY(!s.page->shouldLoadMore());
        s.scrollToBottom();
        s.scrollToBottom();
        QVERIFY(s.server.waitForMarker());
        QCOMPARE(s.requests(), 1);
    }

    void unusableFirstPageKeepsTheRows_data()
    {
        addKinds();
        QTest::addColumn<QString>("payload");
        for (Kind kind : {Kind::ClosedPositions, Kind::TradeLog}) {
            const char* k = kind == Kind::ClosedPositions ? "closed positions" : "trade log";
            // The words in the second column choose a reply in the test body. All four replies
            // count as successes for the server but hold no usable rows: no "items" key, an object
            // in place of the array, an empty array, and a body that doesn't parse as JSON.
            QTest::addRow("%s, no items", k) << kind << "missing";
            QTest::addRow("%s, items not an array", k) << kind << "object";
            QTest::addRow("%s, items empty", k) << kind << "empty";
            QTest::addRow("%s, not JSON", k) << kind << "garbage";
        }
    }
    void unusableFirstPageKeepsTheRows()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, payload);
        Paged s(kind, pageReply(items(kind, "a", 20)));
        s.waitForReplies(1);
        // Needed before the pull, since a pull by a non-subscriber sends no request. This first
        // YES sends none itself, so the pull is request number 2.
        s.page->setIsSubscriber(true);
        QVERIFY(s.page->isFooterAttached());
        if (payload == "missing")
            s.script[1].enqueue(pageReply(QJsonValue(QJsonValue::Undefined)));
        else if (payload == "object")
            s.script[1].enqueue(pageReply(QJsonObject{{"0", items(kind, "b", 1)[0]}}));
        else if (payload == "empty")
            s.script[1].enqueue(pageReply(QJsonArray{}));
        else
            s.script[1].enqueue(FakeReply::success("%7Bitems%3A%5B"));
        s.pull();
        QVERIFY(s.page->reloading());
        s.waitForReplies(2);
        QCOMPARE(s.pageNoOf(1), QString("1"));
        // The 20 old rows survive because a reply without usable rows must not empty the list.
        // Paging is switched off all the same, although those rows came from a full page.
        QCOMPARE(s.names(), namesOf("a", 20));
        QVERIFY(!s.page->isFooterAttached());
        QVERIFY(!s.page->shouldLoadMore());
        QVERIFY(!s.page->reloading());
        QCOMPARE(s.page->refreshHeaderView()->state(), PullRefreshHeader::Normal);
    }

    void failedPageTurnsFurtherPagesOff_data()
    {
        addKinds();
        QTest::newRow("closed positions") << Kind::ClosedPositions;
        QTest::newRow("trade log") << Kind::TradeLog;
    }
    void failedPageTurnsFurtherPagesOff()
    {
        QFETCH(Kind, kind);
        Paged s(kind, pageReply(items(kind, "a", 20)));
        s.waitForReplies(1);
        s.page->setIsSubscriber(true);
        s.script[2].enqueue(pageReply(items(kind, "b", 20)));
        s.scrollToBottom();
        s.waitForReplies(2);
        // Pages 1 and 2 were full, so the bottom may ask for page 3, and this time it fails.
        s.script[3].enqueue(FakeReply::failure("REQUEST_TIMEOUT_ERROR"));
        s.scrollToBottom();
        s.waitForReplies(3);
        QCOMPARE(s.pageNoOf(2), QString("3"));
        QVERIFY(!s.page->isFooterAttached());
        QVERIFY(!s.page->shouldLoadMore());
        QVERIFY(!s.spinning());
        // The number is not taken back after the failure: it stays 3 while the list keeps the 40
        // rows of pages 1 and 2.
        QCOMPARE(s.page->currentPage(), 3);
        QCOMPARE(s.names().size(), 40);
        QCOMPARE(s.hudText(), QString("网络请求超时，请稍后再试"));
        // Brackets the life of the error HUD: still there at 0.9, gone at 0.9 + 0.6 = 1.5.
        s.st.advance(0.9);
        QCOMPARE(s.hudCount(), 1);
        s.st.advance(0.6);
        QCOMPARE(s.hudCount(), 0);
        s.scrollToBottom();
        QVERIFY(s.server.waitForMarker());
        // Still 3: after a failure the bottom neither repeats page 3 nor goes on to page 4.
        QCOMPARE(s.requests(), 3);

        // A pull starts again from page 1, and paging with it.
        s.script[1].enqueue(pageReply(items(kind, "n", 20)));
        s.pull();
        s.waitForReplies(4);
        QCOMPARE(s.pageNoOf(3), QString("1"));
        QCOMPARE(s.names(), namesOf("n", 20));
        QVERIFY(s.page->isFooterAttached());
        s.script[2].enqueue(pageReply(items(kind, "o", 3)));
        // The next page asked for is 2, not 4, so the pull has reset the page number along with
        // the rows.
        s.scrollToBottom();
        s.waitForReplies(5);
        QCOMPARE(s.pageNoOf(4), QString("2"));
        QCOMPARE(s.names(), namesOf("n", 20) + namesOf("o", 3));
    }

    void pullDuringFurtherPage_data()
    {
        addKinds();
        QTest::addColumn<bool>("furtherFirst");
        for (Kind kind : {Kind::ClosedPositions, Kind::TradeLog}) {
            const char* k = kind == Kind::ClosedPositions ? "closed positions" : "trade log";
            QTest::addRow("%s, page 2 answers first", k) << kind << true;
            QTest::addRow("%s, page 1 answers first", k) << kind << false;
        }
    }
    // A pull makes a page 2 that is still on its way obsolete. Whichever reply comes first, the
    // "old2" rows must never reach the list, or rows of the old list would follow the new first
    // page.
    void pullDuringFurtherPage()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, furtherFirst);
        Paged s(kind, pageReply(items(kind, "a", 20)));
        s.waitForReplies(1);
        s.page->setIsSubscriber(true);
        s.script[2].enqueue(pageReply(items(kind, "old2", 20), true));
        s.scrollToBottom();
        s.waitForRequests(2);
        QVERIFY(s.spinning());
        s.script[1].enqueue(pageReply(items(kind, "new", 20), true));
        s.pull();
        s.waitForRequests(3);
        // releaseHeldAt() takes a place in the list of held replies, so both have to be in that
        // list before one is picked.
        QTRY_COMPARE(s.server.heldCount(), 2);
        QCOMPARE(s.pageNoOf(2), QString("1"));

        // Held in the order asked: page 2 first, then page 1.
        s.server.releaseHeldAt(furtherFirst ? 0 : 1);
        // One reply is in, the other still held, which allows a look at the state in between.
        s.waitForReplies(2);
        if (furtherFirst) {
            // The old page is not shown; its spinner stops.
            QCOMPARE(s.names(), namesOf("a", 20));
            QVERIFY(!s.spinning());
            QVERIFY(s.page->reloading());
        } else {
            QCOMPARE(s.names(), namesOf("new", 20));
        }
        // Lets the other reply go. When page 1 came first, this is the late page 2: the list must
        // stay at the 20 new rows and not grow to 40, and the current page must stay 1.
        s.server.releaseHeld();
        s.waitForReplies(3);
        QCOMPARE(s.names(), namesOf("new", 20));
        QVERIFY(!s.spinning());
        QVERIFY(!s.page->reloading());
        QVERIFY(s.page->isFooterAttached());
        QCOMPARE(s.page->currentPage(), 1);

        // Paging goes on from the new first page.
        s.script[2].enqueue(pageReply(items(kind, "new2", 2)));
        // The earlier queue entry for page 2 was used up by the dropped request, so this scroll
        // gets the "new2" rows.
        s.scrollToBottom();
        s.waitForReplies(4);
        QCOMPARE(s.pageNoOf(3), QString("2"));
        QCOMPARE(s.names(), namesOf("new", 20) + namesOf("new2", 2));
    }

    // The other way round: the bottom is reached while a pull is loading.
    void furtherPageDuringPull_data() { pullDuringFurtherPage_data(); }
    // Here page 2 is asked for after the pull, so unlike in pullDuringFurtherPage() it belongs to
    // the new list and has to be kept in both orders of arrival.
    void furtherPageDuringPull()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, furtherFirst);
        Paged s(kind, pageReply(items(kind, "a", 20)));
        s.waitForReplies(1);
        s.page->setIsSubscriber(true);
        s.script[1].enqueue(pageReply(items(kind, "new", 20), true));
        s.pull();
        s.waitForRequests(2);
        s.script[2].enqueue(pageReply(items(kind, "new2", 20), true));
        s.scrollToBottom();
        s.waitForRequests(3);
        QCOMPARE(s.pageNoOf(2), QString("2"));
        QTRY_COMPARE(s.server.heldCount(), 2);

        // Held in the order asked: page 1 first, then page 2.
        s.server.releaseHeldAt(furtherFirst ? 1 : 0);
        s.waitForReplies(2);
        s.server.releaseHeld();
        s.waitForReplies(3);
        // Checked once both replies are in: 40 rows with page 1 in front. If page 2 arrives first
        // it must be neither lost nor wiped out when page 1 replaces the old rows.
        QCOMPARE(s.names(), namesOf("new", 20) + namesOf("new2", 20));
        QVERIFY(!s.spinning());
        QVERIFY(!s.page->reloading());
        QVERIFY(s.page->isFooterAttached());

        s.script[3].enqueue(pageReply(items(kind, "new3", 2)));
        s.scrollToBottom();
        s.waitForReplies(4);
        QCOMPARE(s.pageNoOf(3), QString("3"));
        QCOMPARE(s.names(), namesOf("new", 20) + namesOf("new2", 20) + namesOf("new3", 2));
    }

    void maskFollowsTheSubscription_data()
    {
        addKinds();
        QTest::newRow("closed positions") << Kind::ClosedPositions;
        QTest::newRow("trade log") << Kind::TradeLog;
    }
    void maskFollowsTheSubscription()
    {
        QFETCH(Kind, kind);
        Paged s(kind, pageReply(items(kind, "a", 20)));
        s.waitForReplies(1);
        s.st.advance(0.5);

        // A first YES finds no mask and asks nothing.
        s.page->setIsSubscriber(true);
        s.st.settle();
        // With no mask to remove, the YES has nothing to reload for, so the request count stays at
        // the 1 from loading.
        QVERIFY(!s.mask());
        QVERIFY(s.server.waitForMarker());
        QCOMPARE(s.requests(), 1);

        s.page->setIsSubscriber(false);
        View* mask = s.mask();
        QVERIFY(mask);
        QCOMPARE(mask->frame(), s.table()->frame());
        // A later place among the subviews puts the mask above the table, which it needs in order
        // to cover the rows and catch the drags below.
        QVERIFY(s.page->view()->subviews().indexOf(mask) > s.page->view()->subviews().indexOf(s.table()));
        auto* note = mask->findChild<ImageView*>("maskNote");
        QVERIFY(note && !note->image().isNull());
        // Centred across a width of 320: a picture 200 wide would start at x = 60. Its top is
        // fixed at 200.
        QCOMPARE(note->frame().topLeft(), QPointF((320 - note->image().size().width()) / 2, 200));
        QVERIFY(mask->findChild<ImageView*>("maskPicture")->image().size().height() >= 231);
        QString why;
        QVERIFY2(PageChecks::imagesLoaded(s.page->view(), &why), qPrintable(why));
        if (kind == Kind::ClosedPositions)
            s.st.shot("pf_closed_masked");
        // A second NO changes nothing.
        s.page->setIsSubscriber(false);
        QCOMPARE(s.page->view()->findChildren<View*>("maskView").size(), 1);

        // The mask takes the finger: the list neither scrolls nor pulls.
        const QPointF from = s.table()->convertToWindow(QPointF(160, 150));
        // The first drag goes 300 down and would pull the list; the second goes 200 up and would
        // scroll it. Both start over the table, in window coordinates, so only the mask keeps them
        // from it.
        s.st.drag(from, from + QPointF(0, 300), 10);
        s.st.drag(from + QPointF(0, 200), from, 10);
        s.st.settle();
        QCOMPARE(s.table()->contentOffset(), QPointF(0, 0));
        QCOMPARE(s.page->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        QVERIFY(s.server.waitForMarker());
        QCOMPARE(s.requests(), 1);

        // Subscribing takes it away and asks for page 1 under the spinner.
        s.script[1].enqueue(pageReply(items(kind, "sub", 5), true));
        s.page->setIsSubscriber(true);
        QVERIFY(!s.mask());
        // Unlike the first YES, this one finds a mask, and that is what makes it reload. The mask
        // has to be gone at once, before the held reply arrives.
        s.waitForRequests(2);
        QCOMPARE(s.pageNoOf(1), QString("1"));
        QCOMPARE(s.hudCount(), 1);
        s.server.releaseHeld();
        s.waitForReplies(2);
        // The 5 new rows replace the old 20; they are not added to make 25.
        QCOMPARE(s.names(), namesOf("sub", 5));
        s.st.advance(0.5);
        QCOMPARE(s.hudCount(), 0);
    }

    void nonSubscriberPullAsksNothing_data()
    {
        addKinds();
        QTest::addColumn<bool>("offline");
        QTest::newRow("closed positions") << Kind::ClosedPositions << false;
        QTest::newRow("trade log") << Kind::TradeLog << false;
        QTest::newRow("closed positions, subscriber offline") << Kind::ClosedPositions << true;
        QTest::newRow("trade log, subscriber offline") << Kind::TradeLog << true;
    }
    // Two reasons for a pull to be turned down: no subscription, or a subscriber without a
    // network. Neither sends a request, and both let the header spring back, but the message and
    // the reloading flag differ.
    void nonSubscriberPullAsksNothing()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, offline);
        Paged s(kind, pageReply(items(kind, "a", 3)));
        s.waitForReplies(1);
        // Gives the loading HUD time to go, so that hudText() below reads the message of the pull.
        s.st.advance(0.5);
        if (offline) {
            s.page->setIsSubscriber(true);
            // Marks the network as down. It is set after page 1 has arrived, so the list has rows
            // and just the pull is affected.
            UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        }
        // A finger pulls the list down before any subscription report.
        const QPointF from = s.table()->convertToWindow(QPointF(160, 150));
        s.st.drag(from, from + QPointF(0, 300), 10);
        QCOMPARE(s.page->refreshHeaderView()->state(), PullRefreshHeader::Loading);
        // The offline subscriber's pull does enter the reloading state and leaves it when the
        // header closes; the non-subscriber's pull never enters it.
        QVERIFY(s.page->reloading() == offline);
        QCOMPARE(s.hudText(), offline ? QString("网络连接已断开") : QString("您还未订阅该组合"));
        QCOMPARE(ProgressHUD::HUDForView(s.page->view())->mode(), int(ProgressHUD::Text));
        // The header is still open at 0.4 and closed at 0.4 + 0.2 = 0.6.
        s.st.advance(0.4);
        QCOMPARE(s.page->refreshHeaderView()->state(), PullRefreshHeader::Loading);
        s.st.advance(0.2);
        QCOMPARE(s.page->refreshHeaderView()->state(), PullRefreshHeader::Normal);
        QVERIFY(!s.page->reloading());
        // The message outlives the header: counted from the pull it is still up at 0.6 + 1.3 = 1.9
        // and gone at 2.5.
        s.st.advance(1.3);
        QCOMPARE(s.hudCount(), 1);
        s.st.advance(0.6);
        QCOMPARE(s.hudCount(), 0);
        s.st.settle();
        QVERIFY(s.server.waitForMarker());
        QCOMPARE(s.requests(), 1);
        QCOMPARE(s.names(), namesOf("a", 3));
    }

    // The first page has the full 20 rows so that the bottom would ask for page 2 if the network
    // were up; a shorter page would send nothing in any case.
    void offlineBottomAsksNothing()
    {
        Paged s(Kind::TradeLog, pageReply(items(Kind::TradeLog, "a", 20)));
        s.waitForReplies(1);
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        s.scrollToBottom();
        QCOMPARE(s.hudText(), QString("网络连接已断开"));
        // The number must not move on when nothing was asked, or the next successful scroll would
        // skip page 2.
        QCOMPARE(s.page->currentPage(), 1);
        QVERIFY(!s.spinning());
        s.st.settle();
        QVERIFY(s.server.waitForMarker());
        QCOMPARE(s.requests(), 1);
    }

    void closedPositionRows_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QStringList>("texts"); // name, symbol, amount, rate, cost
        QTest::addColumn<QString>("arrow");
        // The symbol loses its two-letter prefix, the rate gets two decimals and a percent sign,
        // and the cost is rounded to two decimals: 13.456 becomes 13.46.
        QTest::newRow("gain") << QJsonObject{{"name", "中信证券"}, {"symbol", "sh600030"}, {"total_amount", 1200}, {"rate", 12.5}, {"buy_cost", 13.456}}
                              << QStringList{"中信证券", "600030", "1200", "12.50%", "13.46"} << "icon_up.png";
        // A rate of exactly 0 counts as a gain and gets the up arrow.
        QTest::newRow("even") << QJsonObject{{"name", "平安银行"}, {"symbol", "sz000001"}, {"total_amount", 0}, {"rate", 0}, {"buy_cost", 0}}
                              << QStringList{"平安银行", "000001", "0", "0.00%", "0.00"} << "icon_up.png";
        // The amount comes as a string here and as a number in the other rows; both must show. The
        // smallest loss that two decimals can express, -0.01, already turns the arrow down.
        QTest::newRow("loss") << QJsonObject{{"name", "万科A"}, {"symbol", "sz000002"}, {"total_amount", "300"}, {"rate", -0.01}, {"buy_cost", 8}}
                              << QStringList{"万科A", "000002", "300", "-0.01%", "8.00"} << "icon_down.png";
    }
    void closedPositionRows()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QStringList, texts);
        QFETCH(QString, arrow);
        Paged s(Kind::ClosedPositions, pageReply(QJsonArray{item, item}));
        s.waitForReplies(1);
        // The same item is sent twice and the second row is read. The cast gives null if the row
        // holds another kind of cell.
        auto* cell = qobject_cast<TYPositionCell*>(s.table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(1, 0)));
        QVERIFY(cell);
        QCOMPARE(cell->reuseIdentifier(), QString("stock position cell"));
        QCOMPARE(s.table()->rectForRowAtIndexPath(IndexPath::indexPathForRow(1, 0)).height(), 44.0);
        QCOMPARE(cell->stockNameLabel()->text(), texts[0]);
        QCOMPARE(cell->stockSymbolLabel()->text(), texts[1]);
        QCOMPARE(cell->stockAmountLabel()->text(), texts[2]);
        // The label names don't match what this page puts in them: the price label carries the
        // rate and the market value label the cost, while the cash label stays empty.
        QCOMPARE(cell->stockPriceLabel()->text(), texts[3]);
        QCOMPARE(cell->stockMarkectValueLabel()->text(), texts[4]);
        QCOMPARE(cell->cashLabel()->text(), QString());
        QCOMPARE(cell->imgArrow()->image().name(), arrow);
        // The name alone could be right for a picture that did not load, so the image itself is
        // checked too.
        QVERIFY(!cell->imgArrow()->image().isNull());
        QCOMPARE(cell->selectionStyle(), TableViewCell::SelectionStyleGray);
        QCOMPARE(cell->textLabel()->textColor(), QColor(239, 239, 239));
        QStringList header;
        for (Label* l : s.table()->headerViewForSection(0)->findChildren<Label*>())
            header << l->text();
        QCOMPARE(header, QStringList({"股票名称", "数量", "收益", "成本"}));
        QString why;
        QVERIFY2(PageChecks::labelsFit(s.page->view(), &why), qPrintable(why));
    }

    void tradeRows_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("clock");
        QTest::newRow("sell") << "SELL" << "2013-05-02 09:30:15" << "卖出" << "2013-05-02" << "09:30:15";
        QTest::newRow("buy") << "BUY" << "2013-05-02 09:30:15" << "买入" << "2013-05-02" << "09:30:15";
        // Only "SELL" gives the sell text; a type that is not known is shown as a buy.
        QTest::newRow("unknown side") << "DIVIDEND" << "2013-05-02 09:30:15" << "买入" << "2013-05-02" << "09:30:15";
        // The time is split only if it is longer than 10 characters. With 11, the first 10 become
        // the date and the clock is what follows the separator, here nothing; with exactly 10,
        // both labels stay empty.
        QTest::newRow("10 characters") << "SELL" << "2013-05-02" << "卖出" << "" << "";
        QTest::newRow("11 characters") << "SELL" << "2013-05-02 " << "卖出" << "2013-05-02" << "";
    }
    void tradeRows()
    {
        QFETCH(QString, type);
        QFETCH(QString, time);
        QFETCH(QString, side);
        QFETCH(QString, date);
        QFETCH(QString, clock);
        // Loaded first so that the cell already holds a sell, a date and a clock. Each label must
        // then be rewritten on reuse: in the 10-character case a leftover "2012-01-01" would show
        // that the old date was not cleared.
        const QJsonObject full{{"name", "中信证券"}, {"symbol", "sh600030"}, {"type", "SELL"}, {"price", 13.456}, {"amount", 1200}, {"tr_time", "2012-01-01 10:00:00"}};
        Paged s(Kind::TradeLog, pageReply(QJsonArray{full}));
        s.waitForReplies(1);
        auto* cell = qobject_cast<TYOrderCell*>(s.table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        QVERIFY(cell);
        QCOMPARE(cell->reuseIdentifier(), QString("log cells"));
        QCOMPARE(cell->stockPriceLabel()->text(), QString("13.46"));
        QCOMPARE(cell->stockAmountLabel()->text(), QString("1200"));
        QCOMPARE(cell->stockSymbolLabel()->text(), QString("600030"));
        QCOMPARE(cell->dateLabel()->text(), QString("2012-01-01"));
        // The pointer turns null if the cell is deleted, so the later comparison can't match a new
        // cell that happens to get the old address.
        QPointer<TYOrderCell> first(cell);

        // The row comes back in the same cell with the trade under test.
        QJsonObject trade = full;
        trade.insert("type", type);
        trade.insert("tr_time", time);
        // Without the subscription the pull would send nothing and the second trade would never
        // arrive.
        s.page->setIsSubscriber(true);
        s.script[1].enqueue(pageReply(QJsonArray{trade}));
        s.pull();
        s.waitForReplies(2);
        cell = qobject_cast<TYOrderCell*>(s.table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        QCOMPARE(cell, first.data());
        QCOMPARE(cell->orderTypeLabel()->text(), side);
        QCOMPARE(cell->dateLabel()->text(), date);
        QCOMPARE(cell->timeLabel()->text(), clock);
        QStringList header;
        for (Label* l : s.table()->headerViewForSection(0)->findChildren<Label*>())
            header << l->text();
        // The slash in the last title is the full-width one; an ASCII slash would not compare
        // equal.
        QCOMPARE(header, QStringList({"股票名称", "价格", "数量", "类型", "日期／时间"}));
    }

    // Destroys the page while its first reply is still held, then lets the reply arrive. There is
    // nothing left to compare; the test passes if the late reply is taken in without touching the
    // deleted page.
    void releasedPageDropsItsReply()
    {
        auto s = std::make_unique<Paged>(Kind::ClosedPositions, pageReply(items(Kind::ClosedPositions, "a", 20), true));
        s->waitForRequests(1);
        QPointer<TYPFSubscriberListViewController> page(s->page);
        ViewController* root = s->st.window()->rootViewController();
        // The window lets go of the root controller before it is deleted, so it isn't left
        // pointing at a dead object.
        s->st.window()->setRootViewController(nullptr);
        delete root;
        s->st.settle();
        // The guarded pointer is null, so deleting the root has taken the page with it. Were the
        // page still alive, the release below would prove nothing.
        QVERIFY(!page);
        s->server.releaseHeld();
        s->waitForReplies(1);
    }

    // Each block closes its fixture before the next one opens, so two pages and servers don't
    // exist side by side.
    void screens()
    {
        {
            Paged s(Kind::ClosedPositions, pageReply(items(Kind::ClosedPositions, "a", 20)));
            s.waitForReplies(1);
            s.st.advance(0.5);
            // Held so that the footer spinner is still running when the picture is taken.
            s.script[2].enqueue(pageReply(items(Kind::ClosedPositions, "b", 20), true));
            s.scrollToBottom();
            s.waitForRequests(2);
            QVERIFY(s.spinning());
            QVERIFY(s.page->activityIndicator()->isShownOnScreen());
            s.st.advance(0.2);
            s.st.shot("pf_closed_footer");
            QString why;
            QVERIFY2(PageChecks::labelsFit(s.page->view(), &why), qPrintable(why));
            QVERIFY2(PageChecks::imagesLoaded(s.page->view(), &why), qPrintable(why));
        }
        {
            // With 8 rows the page is short, so this picture shows the list without a footer.
            Paged s(Kind::TradeLog, pageReply(items(Kind::TradeLog, "a", 8)));
            s.waitForReplies(1);
            s.st.advance(0.5);
            s.st.shot("pf_tradelog");
            QString why;
            QVERIFY2(PageChecks::labelsFit(s.page->view(), &why), qPrintable(why));
            QVERIFY2(PageChecks::imagesLoaded(s.page->view(), &why), qPrintable(why));
        }
    }
};

// The moc include has to follow because the Q_OBJECT class is defined in a .cpp and not in a
// header.
TESSALY_TEST_MAIN(TestPFPaged)
#include "tst_pfpaged.moc"
