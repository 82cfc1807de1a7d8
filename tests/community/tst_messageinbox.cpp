/*
 * Checks a list of stored notices from the database up to the pixels: order, layout, deletion,
 * live updates and links. Notices go in through TYMessageService, an Inbox then shows the screen,
 * and the tests compare the screen's array, its table and the stored messages with one another.
 * Apart from the notice announced while the screen is up and the refill after the last deletion,
 * notices are stored before the Inbox is built, so the first load finds them. The fixture also
 * attaches a pan recognizer as the side menu would, because the rows and the menu compete for the
 * same horizontal drags.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "Application.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NotificationCenter.h"
#include "PanGestureRecognizer.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "TYMessageCell.h"
#include "TYMessageService.h"
#include "TYMessageViewController.h"
#include "TYStaticTextView.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "TestDatabase.h"
#include "Touch.h"
#include "Window.h"

#include <QTextEdit>

namespace {
TYRemoteMessage notice(const QString& body, const QString& date)
{
    TYRemoteMessage n;
    n.setTitle(QStringLiteral("提醒"));
    n.setBody(body);
    n.setUrl(QStringLiteral(""));
    n.setMsgDateString(date);
    return n;
}

// Stored in the order first, second, third; noticesNewestFirst expects them listed as third,
// first, second, so the storing order alone can't pass for the right one. A failed QVERIFY marks
// the test as failed but returns from this helper, not from its caller.
void storeThree()
{
    QVERIFY(TYMessageService::addRemoteMessage(notice("贵州茅台 到达止盈价 1500.00", "2014-03-02 08:00:00")));
    QVERIFY(TYMessageService::addRemoteMessage(notice("系统维护通知：本周六凌晨进行升级", "")));
    QVERIFY(TYMessageService::addRemoteMessage(notice("新版本已发布，详见 http://example.com/release", "2014-03-10 09:30:00")));
}

// The inbox in its own navigation container with the side menu's pan on the
// container's view, as the side-menu builder sets it up.
struct Inbox
{
    ScreenTest st;
    // Members are initialised in the order they are declared, and nav is built from inbox, so this
    // line has to stay above the next.
    QPointer<TYMessageViewController> inbox = new TYMessageViewController(QStringLiteral("TYMessageViewController"));
    QPointer<NavigationController> nav = new NavigationController(inbox);
    PanGestureRecognizer* pan = new PanGestureRecognizer();
    // Counts how often the menu's pan really began, which tells whether a drag went to the menu or
    // to a row.
    int panBegan = 0;
    bool menuOpen = false;

    Inbox()
    {
        // Answers from menuOpen at the time of the call, so a test can open or close the menu by
        // setting the flag.
        TessalyWidget::setSideBarVisibleHook([this] { return menuOpen; });
        pan->addTarget(nav, [this](GestureRecognizer* g) {
            if (g->state() == GestureRecognizer::Began)
                ++panBegan;
        });
        // The pan is in place before the screen is shown; sideMenuPanFilter expects the inbox to
        // be its delegate from then on.
        nav->view()->addGestureRecognizer(pan);
        st.show(nav);
    }
    // The hook is static and captures this, so it has to be cleared before the fixture is gone.
    ~Inbox() { TessalyWidget::setSideBarVisibleHook({}); }

    TableView* table() const { return inbox->tableView(); }
    int rows() const { return table()->numberOfRowsInSection(0); }
    // Null when the row holds a cell of another class or no cell at all, so check the result where
    // that can happen.
    TYMessageCell* cell(int row) const
    {
        return qobject_cast<TYMessageCell*>(table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)));
    }
    // Drags and taps are given in window coordinates, whereas the table reports row rectangles in
    // its own.
    QPointF rowCentre(int row) const
    {
        const QRectF r = table()->rectForRowAtIndexPath(IndexPath::indexPathForRow(row, 0));
        return table()->convertToWindow(r.center());
    }
    QStringList bodies() const
    {
        QStringList out;
        for (const TYRemoteMessage& m : inbox->msgArray())
            out << m.body();
        return out;
    }
    // Finds the button inside whichever bar item is installed now, so the same call yields the
    // edit button or the done button. Null without an item or when its view is no Button.
    Button* rightButton() const
    {
        BarButtonItem* item = inbox->navigationItem()->rightBarButtonItem();
        return item ? qobject_cast<Button*>(item->customView()) : nullptr;
    }
    // Puts the question to the pan's delegate directly, with a touch that has just begun, and
    // sends no event. The pan must have a delegate at that moment, which means the inbox is on
    // screen.
    bool touchReachesMenu(const QPointF& windowPoint) const
    {
        const Touch touch(st.window(), nullptr, windowPoint, windowPoint, Touch::Began, 1);
        return dynamic_cast<GestureRecognizerDelegate*>(pan->delegate())->shouldReceiveTouch(pan, touch);
    }
};
} // namespace

class TestMessageInbox : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestDatabase::installFresh();
        // Analytics records and the URL opener live outside the test object and would carry over
        // from one test to the next.
        Analytics::clearRecords();
        Application::sharedApplication()->setURLOpener({});
    }

    void emptyInbox()
    {
        Inbox b;
        QCOMPARE(b.inbox->title(), QString("消息中心"));
        // An empty list still has one row, which holds the placeholder picture. A row count of 1
        // therefore doesn't tell one notice from none.
        QCOMPARE(b.rows(), 1);
        QCOMPARE(b.table()->rectForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)).height(), 110.0);
        auto* empty = b.table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0))->findChild<ImageView*>("msgEmpty");
        QVERIFY(empty);
        QCOMPARE(empty->image().name(), QString("msg_empty.png"));
        QVERIFY(!empty->image().isNull());
        QVERIFY(empty->image().size().height() <= 110);
        // The picture keeps its natural size and is centred across the 320 wide row: one 200 wide
        // would start at (320 - 200) / 2 = 60.
        QCOMPARE(empty->frame(), QRectF((320 - empty->image().size().width()) / 2, 0, empty->image().size().width(),
                                        empty->image().size().height()));
        QVERIFY(empty->isShownOnScreen());
        QCOMPARE(b.rightButton()->titleForState(Control::Normal), QString("编辑"));
        QVERIFY(!b.inbox->editButton()->isEnabled());
        // Calls the handler past the disabled button: the handler itself must refuse to start
        // editing when there is nothing to delete.
        b.inbox->handleEditButtonTapped();
        QVERIFY(!b.table()->isEditing());
        QVERIFY(!b.table()->showDeleteConfirmationForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        const QPointF at = b.rowCentre(0);
        // The same 160 long swipe to the left that reveals the delete button in swipeDeletes must
        // do nothing on the placeholder row.
        b.st.drag(at + QPointF(80, 0), at - QPointF(80, 0));
        QVERIFY(!b.table()->indexPathShowingDeleteConfirmation().isValid());
        b.st.shot("inbox_empty");
    }

    void noticesNewestFirst()
    {
        storeThree();
        Inbox b;
        QCOMPARE(b.bodies(), (QStringList{"新版本已发布，详见 http://example.com/release", "贵州茅台 到达止盈价 1500.00",
                                          "系统维护通知：本周六凌晨进行升级"}));
        QCOMPARE(b.rows(), 3);
        QVERIFY(b.inbox->editButton()->isEnabled());
        // Filled twice over: still one divider per row.
        b.inbox->loadDataSource();
        b.inbox->loadDataSource();
        for (int row = 0; row < 3; ++row) {
            TYMessageCell* cell = b.cell(row);
            QVERIFY(cell);
            QCOMPARE(b.table()->rectForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)).height(), 110.0);
            QCOMPARE(cell->msgBody()->text(), b.inbox->msgArray()[row].body());
            QCOMPARE(cell->msgDateLabel()->text(), b.inbox->msgArray()[row].msgDateString());
            // Within the 110 high row the body covers 0 to 95, the date 90 to 105 and the divider
            // 108 to 110. Body and date overlap by 5.
            QCOMPARE(cell->msgBody()->frame(), QRectF(10, 0, 300, 95));
            QCOMPARE(cell->msgDateLabel()->frame(), QRectF(10, 90, 100, 15));
            QVERIFY(!cell->msgBody()->canBecomeFirstResponder());
            int dividers = 0;
            // The search covers all of the cell's descendants, so a divider added again on a
            // refill would raise the count to 2.
            for (ImageView* v : cell->findChildren<ImageView*>()) {
                if (v->image().name() == QLatin1String("line.png")) {
                    ++dividers;
                    QCOMPARE(v->frame(), QRectF(0, 108, 320, 2));
                }
            }
            QCOMPARE(dividers, 1);
        }
        QCOMPARE(Analytics::records().last().kind, QString("beginPage"));
        QCOMPARE(Analytics::records().last().name, QString("消息列表界面"));
        ScreenChecks::verifyLabelsFit(b.nav->view());
        b.st.shot("inbox_three");
    }

    void swipeDeletes()
    {
        storeThree();
        Inbox b;
        const QPointF at = b.rowCentre(1);
        b.st.drag(at + QPointF(80, 0), at - QPointF(80, 0));
        QCOMPARE(b.table()->indexPathShowingDeleteConfirmation(), IndexPath::indexPathForRow(1, 0));
        // The swipe belongs to the row. Had the menu's pan begun as well, the menu would have been
        // dragged along with it.
        QCOMPARE(b.panBegan, 0);
        Button* del = b.cell(1)->deleteConfirmationButton();
        QVERIFY(del);
        QCOMPARE(del->titleForState(Control::Normal), QString("删除"));
        // Once the row has slid aside for its button.
        b.st.advance(1);
        b.st.shot("inbox_swipe");
        QVERIFY(b.st.tap(del));
        // Row 1 was the notice stored first. It has to leave both the screen's array and the
        // store, or it would return at the next load.
        QCOMPARE(b.bodies(), (QStringList{"新版本已发布，详见 http://example.com/release", "系统维护通知：本周六凌晨进行升级"}));
        QCOMPARE(TYMessageService::allRemoteMessages().size(), 2);
        QCOMPARE(b.rows(), 2);
        QCOMPARE(Analytics::records().last().name, QString("deletePushMessage"));
        QVERIFY(!b.table()->isEditing());
    }

    void editModeEndsWithLastNotice()
    {
        storeThree();
        Inbox b;
        QVERIFY(b.st.tap(b.rightButton()));
        QVERIFY(b.table()->isEditing());
        QCOMPARE(b.rightButton()->titleForState(Control::Normal), QString("完成"));
        // editButton() and doneButton() are bar items, while rightButton() is the Button inside
        // the installed one.
        QCOMPARE(b.inbox->navigationItem()->rightBarButtonItem(), b.inbox->doneButton());
        ScreenChecks::verifyLabelsFit(b.nav->view());
        b.st.shot("inbox_edit");
        // left is the number of notices before the deletion: 3, 2, 1. Afterwards 2, 1, 0 are
        // stored, and editing lasts until the step that starts with 1. Row 0 serves each time
        // because the remaining rows move up.
        for (int left = 3; left > 0; --left) {
            // The row's delete control, then its delete button.
            const QPointF control = b.cell(0)->convertToWindow(QPointF(15, 55));
            // The point lies 15 in from the left edge and at half the 110 row height.
            b.st.tap(control);
            Button* del = b.cell(0)->deleteConfirmationButton();
            QVERIFY(del);
            QVERIFY(b.st.tap(del));
            QCOMPARE(TYMessageService::allRemoteMessages().size(), left - 1);
            QCOMPARE(b.table()->isEditing(), left > 1);
        }
        QCOMPARE(b.rightButton()->titleForState(Control::Normal), QString("编辑"));
        QVERIFY(!b.inbox->editButton()->isEnabled());
        QCOMPARE(b.rows(), 1);
        QVERIFY(b.table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0))->findChild<ImageView*>("msgEmpty"));
        // "完成" with notices left also ends the edit mode.
        storeThree();
        b.inbox->loadDataSource();
        // The empty list had left the edit button disabled, so this tap also shows that the reload
        // enabled it again.
        QVERIFY(b.st.tap(b.rightButton()));
        QVERIFY(b.table()->isEditing());
        QVERIFY(b.st.tap(b.rightButton()));
        QVERIFY(!b.table()->isEditing());
        QCOMPARE(b.inbox->navigationItem()->rightBarButtonItem(), b.inbox->editButton());
    }

    void announcedNoticeListedAtOnce_data()
    {
        QTest::addColumn<bool>("inboxShown");
        QTest::newRow("inbox shown") << true;
        QTest::newRow("another screen shown") << false;
    }
    void announcedNoticeListedAtOnce()
    {
        QFETCH(bool, inboxShown);
        storeThree();
        Inbox b;
        if (!inboxShown) {
            b.nav->pushViewController(new ViewController(), false);
            b.st.advance(1);
            QVERIFY(!b.inbox->view()->isShownOnScreen());
        }
        QVERIFY(TYMessageService::addRemoteMessage(notice("您有新的消息", "2014-03-11 07:00:00")));
        NotificationCenter::defaultCenter()->postNotification(TYMessageViewController::kRemoteMessageNotification);
        // Checked with no time passed since the post: the array is refilled within the
        // notification call, even while another screen covers the inbox.
        QCOMPARE(b.inbox->msgArray().first().body(), QString("您有新的消息"));
        if (!inboxShown) {
            b.nav->popViewController(false);
            b.st.advance(1);
        }
        // Three stored notices and the announced one. The table is read after the inbox is back on
        // screen, so a refill made while it was covered must show here.
        QCOMPARE(b.rows(), 4);
        QCOMPARE(b.cell(0)->msgBody()->text(), QString("您有新的消息"));
    }

    void sideMenuPanFilter()
    {
        storeThree();
        Inbox b;
        QCOMPARE(b.pan->delegate(), b.inbox.data());
        const QPointF onRow = b.rowCentre(2);
        const QRectF last = b.table()->rectForRowAtIndexPath(IndexPath::indexPathForRow(2, 0));
        // A point 20 under the end of the last row, where there is no notice to swipe.
        const QPointF below = b.table()->convertToWindow(QPointF(160, last.bottom() + 20));
        // With the menu closed a touch on a row is kept from the pan, so that swiping can delete,
        // and a touch below the rows is let through. With the menu open both reach the pan, so it
        // can be dragged shut from anywhere tried here.
        QVERIFY(!b.touchReachesMenu(onRow));
        QVERIFY(b.touchReachesMenu(below));
        b.menuOpen = true;
        QVERIFY(b.touchReachesMenu(onRow));
        QVERIFY(b.touchReachesMenu(below));
        b.menuOpen = false;
        // A swipe below the last notice drags the menu.
        b.st.drag(below, below + QPointF(120, 0));
        QCOMPARE(b.panBegan, 1);
        // Given back when the screen goes.
        b.nav->pushViewController(new ViewController(), false);
        b.st.advance(1);
        // Were the inbox still the delegate, it would go on filtering the menu's pan by its own
        // rows while another screen is in front.
        QVERIFY(!b.pan->delegate());
        QCOMPARE(Analytics::records().last().kind, QString("endPage"));
        b.nav->popViewController(false);
        b.st.advance(1);
        QCOMPARE(b.pan->delegate(), b.inbox.data());
    }

    void addressInNoticeOpens()
    {
        // Markup, an address and a long number in one body: the address alone may become a link,
        // and the tags must appear as typed.
        QVERIFY(TYMessageService::addRemoteMessage(notice("<b>x</b> http://example.com 13800000000", "2014-03-10 09:30:00")));
        QList<QUrl> urls;
        // Collects the addresses, so the test can compare what would have been opened.
        Application::sharedApplication()->setURLOpener([&](const QUrl& u) {
            urls << u;
            return true;
        });
        Inbox b;
        TYStaticTextView* body = b.cell(0)->msgBody();
        QCOMPARE(body->links(), QList<QUrl>{QUrl("http://example.com")});
        QVERIFY(body->editor()->toPlainText().contains("<b>x</b>"));
        QPointF at;
        // Looks for the first point on a grid of 2 that lies on a link, so the test needn't know
        // where the text is laid out. Both loops stop once at is set; a null point is (0, 0), and
        // as the scan starts at 2, a hit can't be taken for "not found".
        for (double y = 2; y < body->bounds().height() && at.isNull(); y += 2)
            for (double x = 2; x < body->bounds().width() && at.isNull(); x += 2)
                if (!body->linkAt(QPointF(x, y)).isEmpty())
                    at = QPointF(x, y);
        QVERIFY(!at.isNull());
        b.st.tap(body->convertToWindow(at));
        QCOMPARE(urls, QList<QUrl>{QUrl("http://example.com")});
        // Elsewhere on the row nothing opens and nothing is selected.
        b.st.tap(body->convertToWindow(QPointF(body->bounds().width() - 5, 80)));
        QCOMPARE(urls.size(), 1);
        // A selected row is accepted too, as long as its style shows no highlight.
        QVERIFY(!b.table()->indexPathForSelectedRow().isValid() || b.cell(0)->selectionStyle() == TableViewCell::SelectionStyleNone);
    }
};

TESSALY_TEST_MAIN(TestMessageInbox)
#include "tst_messageinbox.moc"
