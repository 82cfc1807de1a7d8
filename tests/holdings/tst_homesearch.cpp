/*
 * Drives the home screen's search with taps, typed text and drags, while a loopback server plays
 * the suggestion feed. Each typed text or change of scope becomes a request that the server
 * records in a list, and its reply is built from the text asked for, so the rows on screen show
 * which request they answer. From a result row the add button brings up a slider, and the quantity
 * picked there opens the add form. The last tests follow the coach overlay, which leaves when a
 * search begins and may return when it ends.
 */
#include "TestEnv.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "Clock.h"
#include "FakeServer.h"
#include "FirstResponder.h"
#include "HttpRequestOperation.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ProgressHUD.h"
#include "ScreenTest.h"
#include "SearchBar.h"
#include "SearchDisplayController.h"
#include "SegmentedControl.h"
#include "SqliteFile.h"
#include "SummaryViewController.h"
#include "TYConfiguration.h"
#include "TYInvestmentService.h"
#include "TYPositionAddViewController.h"
#include "TYSearchResultCell.h"
#include "TYSlider.h"
#include "TableView.h"
#include "TessalyWidget.h"
#include "TestDatabase.h"
#include "TextField.h"
#include "Touch.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QMouseEvent>
#include <QUrlQuery>

namespace {
// One suggestion request as the server saw it: the text and the scope, 0 for stocks and 1 for
// funds. QCOMPARE needs the equality operator to compare whole lists of them.
struct Asked
{
    QString key;
    int scope;
    bool operator==(const Asked& o) const { return key == o.key && scope == o.scope; }
};

// The home screen in its navigation controller, with the suggestion feed
// (and the quote feeds it also asks) on loopback.
struct Home
{
    FakeServer server;
    ScreenTest st;
    SummaryViewController* home = nullptr;
    NavigationController* nav = nullptr;
    // Filled by the server's handler in order of arrival, also for requests whose reply is held.
    // Tests clear it to count from a given point.
    QList<Asked> asked;
    QString holdKey;   // the reply for this text waits for releaseHeld()
    // Items in each reply. The handler reads it when a request arrives, so set it before typing.
    int suggestions = 3;

    Home()
    {
        QVERIFY(server.start());
        for (const char* host : {"TESSALY_SUGGEST_HOST", "TESSALY_QUOTE_LIST_HOST"})
            server.useAsHost(host);
        // The handler keeps a pointer to this Home, so the object must stay where it was built. It
        // is installed before the screen exists, so the screen's first requests already find it.
        server.setHandler([this](const RecordedRequest& r) -> std::optional<FakeReply> {
            // Any other path is a quote request and gets a well-formed reply with no data in it.
            if (!r.path.startsWith(QStringLiteral("/suggest/")))
                return FakeReply::raw(FakeServer::gbk(QStringLiteral("var hq_str_sh000001=\"\";\n")));
            const QUrlQuery q(r.path.mid(QStringLiteral("/suggest/").size()));
            const QString key = q.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
            // The feed's type list starts with 2 for funds; anything else is taken as the stock
            // scope.
            const int scope = q.queryItemValue(QStringLiteral("type")).startsWith(QLatin1Char('2')) ? 1 : 0;
            asked << Asked{key, scope};
            QStringList items;
            for (int i = 0; i < suggestions; ++i) {
                // Pads the text with zeros to five characters and adds the item's digit: "6" gives
                // 600002 for item 2, and "161" gives 161000 for item 0. From item 10 on the codes
                // repeat, while the names still differ.
                const QString code = (key + QStringLiteral("000000")).left(6 - 1) + QString::number(i % 10);
                // For "6" and item 2 in the stock scope this gives
                // "600002,11,600002,sh600002,名称62". The name joins text and item number, which is
                // how tests tell whose reply is shown.
                items << QStringLiteral("%1,11,%1,%2%1,名称%3%4").arg(code, scope ? "of" : "sh", key).arg(i);
            }
            FakeReply reply = FakeReply::raw(
                FakeServer::gbk(QStringLiteral("var suggestdata_1=\"%1;\";").arg(items.join(QLatin1Char(';')))),
                "text/plain; charset=GBK");
            // With holdKey empty nothing is held. Otherwise only an exact match is, so holding
            // "60" lets "6" and "600" through.
            reply.hold = !holdKey.isEmpty() && key == holdKey;
            return reply;
        });
        home = new SummaryViewController();
        nav = new NavigationController(home);
        st.show(nav);
        st.advance(0.5);
    }
    SearchBar* bar() const { return home->searchBar(); }
    TableView* results() const { return home->searchDisplayController()->searchResultsTableView(); }
    // Tests that search start here. The checks make sure that the bar has the keyboard, which the
    // typing that follows depends on.
    void beginSearch()
    {
        QVERIFY(st.tap(home->navigationItem()->rightBarButtonItem()->customView()));
        QVERIFY(home->isSearchMode());
        QVERIFY(bar()->isFirstResponder());
    }
    // Lets every reply in flight arrive and be handled.
    void settleReplies()
    {
        // Requests in flight are children of the home, so none left means that every reply has
        // been taken in.
        QTRY_VERIFY(home->findChildren<HttpRequestOperation*>().isEmpty());
        st.settle();
    }
    // Gives the names of the current results, not the typed texts. They come from the home's own
    // data, so rows scrolled out of sight are included.
    QStringList shownKeys() const
    {
        QStringList names;
        for (const QVariantMap& m : home->searchResult())
            names << m.value("name").toString();
        return names;
    }
    // Null when the row has no cell on screen or its accessory is not a button. Each reload makes
    // new buttons, so fetch it again afterwards.
    Button* addButton(int row)
    {
        auto* cell = qobject_cast<TYSearchResultCell*>(results()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)));
        return cell ? qobject_cast<Button*>(cell->accessoryView()) : nullptr;
    }
    // A finger on the slider, in the slider's own coordinates.
    QPointF onSlider(double y) const
    {
        TYSlider* s = home->slider();
        return s->convertToWindow(QPointF(s->cursor()->frame().center().x(), y));
    }
    // Both ends are worked out before the press, so a cursor that moves during the drag cannot
    // shift the target. The screen settles after each phase, so press, move and release are
    // handled one at a time.
    void dragSlider(double fromY, double toY)
    {
        const QPointF from = onSlider(fromY);
        const QPointF to = onSlider(toY);
        QTest::mousePress(st.window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
        st.settle();
        // Built by hand so that the event names the left button as held down during the move, as a
        // real drag does.
        QMouseEvent move(QEvent::MouseMove, to, st.window()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(st.window(), &move);
        st.settle();
        QTest::mouseRelease(st.window(), Qt::LeftButton, Qt::NoModifier, to.toPoint());
        st.settle();
    }
};
} // namespace

class TestHomeSearch : public QObject
{
    Q_OBJECT
private slots:
    // Every test and data row starts online with a fresh database whose holdings are all demo
    // rows, the state in which the coach overlay shows.
    void init()
    {
        TestDatabase::installFresh();
        // A user whose id is known: the home asks the server for none.
        TYConfiguration::setUserId(3);
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("1"));
    }

    // Opening the search moves the table down by the bar's 88 points without resizing it, and
    // cancelling must restore exactly the frame saved at the start.
    void searchBeginsAndEnds()
    {
        Home h;
        const QRectF table = h.home->tableView()->frame();
        h.beginSearch();
        QCOMPARE(h.bar()->alpha(), 1.0);
        QCOMPARE(h.bar()->frame().height(), 88.0);
        QCOMPARE(h.home->tableView()->frame(), table.translated(0, 88));
        Button* cancel = h.bar()->cancelButton();
        QVERIFY(!cancel->isHidden());
        QCOMPARE(cancel->titleForState(Control::Normal), QString("取消"));
        QCOMPARE(cancel->backgroundImageForState(Control::Normal).name(), QString("bg_icon_add_list.png"));
        QVERIFY(!cancel->backgroundImageForState(Control::Highlighted).isNull());
        QCOMPARE(h.results()->separatorStyle(), TableView::SeparatorStyleNone);
        QCOMPARE(h.results()->backgroundColor().color(), QColor(0, 0, 0));
        // The side-menu pan is refused while searching.
        QVERIFY(!h.home->shouldReceiveTouch(nullptr, Touch()));

        QVERIFY(h.st.tap(cancel));
        QVERIFY(!h.home->isSearchMode());
        QCOMPARE(h.bar()->alpha(), 0.0);
        QCOMPARE(h.home->tableView()->frame(), table);
        QVERIFY(!FirstResponder::isKeyboardVisible());
    }

    // Each typed character changes the text, so "600" costs three requests, for "6", "60" and
    // "600" in that order.
    void oneRequestPerChangeOfText()
    {
        Home h;
        h.beginSearch();
        h.st.type("600");
        QTRY_COMPARE(h.asked.size(), 3);
        QCOMPARE(h.asked, (QList<Asked>{{"6", 0}, {"60", 0}, {"600", 0}}));
        h.settleReplies();
        QCOMPARE(h.shownKeys(), (QStringList{"名称6000", "名称6001", "名称6002"}));
        QCOMPARE(h.results()->numberOfRowsInSection(0), 3);
        // A change of several characters at once (a paste, an input method)
        // is one change and one request.
        h.asked.clear();
        // Calls the delegate method directly, as the search controller would after a paste. The
        // list was cleared just before, so a single entry means one request for the whole text.
        QVERIFY(h.home->shouldReloadTableForSearchString(h.home->searchDisplayController(), "600030"));
        QTRY_COMPARE(h.asked.size(), 1);
        h.settleReplies();
        QCOMPARE(h.asked, (QList<Asked>{{"600030", 0}}));
    }

    void scopeAsksAgain()
    {
        Home h;
        h.beginSearch();
        h.st.type("161");
        QTRY_COMPARE(h.asked.size(), 3);
        SegmentedControl* scopes = h.bar()->scopeBar();
        h.st.tap(scopes->convertToWindow(scopes->rectForSegment(1).center()));
        QCOMPARE(h.bar()->selectedScopeButtonIndex(), 1);
        // Three requests came from typing; the fourth comes from the scope change alone and
        // repeats the same text under the new scope.
        QTRY_COMPARE(h.asked.size(), 4);
        QCOMPARE(h.asked.last(), (Asked{"161", 1}));
        QCOMPARE(h.bar()->placeholder(), QString("请输入基金代码/名称"));
        h.settleReplies();
        // The "of" prefix is given out for the fund scope only, so the rows shown are those of the
        // fourth request.
        QCOMPARE(h.home->searchResult().first().value("symbol").toString(), QString("of161000"));
        // Emptied, the field shows the fund hint.
        TextField* field = h.bar()->searchField();
        // The tap on the scope bar may have taken the focus, so the field is tapped again only if
        // it needs it.
        if (!field->isFirstResponder())
            QVERIFY(h.st.tap(field));
        h.st.tap(field->convertToWindow(field->clearButtonRect().center()));
        QCOMPARE(h.bar()->text(), QString());
        QCOMPARE(h.bar()->placeholder(), QString("请输入基金代码/名称"));
        h.st.tap(scopes->convertToWindow(scopes->rectForSegment(0).center()));
        QCOMPARE(h.bar()->placeholder(), QString("600 / 601 / 000"));
    }

    // The network goes after the search has begun, so it is the typing itself that must notice. It
    // drops the keyboard, shows the message and sends nothing.
    void offlineAsksNothing()
    {
        Home h;
        h.beginSearch();
        h.st.advance(2.5);
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        h.st.type("6");
        QVERIFY(!h.bar()->isFirstResponder());
        ProgressHUD* hud = ProgressHUD::HUDForView(h.home->view());
        QVERIFY(hud);
        QCOMPARE(hud->labelText(), QString("网络连接已断开"));
        // Gives a stray request time to reach the server before the list is found empty.
        QVERIFY(h.server.waitForMarker());
        QVERIFY(h.asked.isEmpty());
    }

    // The reply to "60" is kept back until the one to "600" is on screen. Had it been accepted
    // late, the first name would change from 名称6000 to 名称600.
    void newerRepliesWin()
    {
        Home h;
        h.holdKey = "60";
        h.beginSearch();
        h.st.type("600");
        QTRY_COMPARE(h.asked.size(), 3);
        // Waits for any result first, because first() must not be called on an empty list. The
        // next line then waits until the rows of "6" have given way to those of "600".
        QTRY_VERIFY(!h.shownKeys().isEmpty());
        QTRY_COMPARE(h.shownKeys().first(), QString("名称6000"));
        // The reply to "60" comes last: it is not shown.
        QCOMPARE(h.server.heldCount(), 1);
        h.server.releaseHeld();
        h.settleReplies();
        QCOMPARE(h.shownKeys(), (QStringList{"名称6000", "名称6001", "名称6002"}));
    }

    void resultRowsCarryAnAddButton()
    {
        Home h;
        h.beginSearch();
        h.st.type("6");
        h.settleReplies();
        auto* cell = qobject_cast<TYSearchResultCell*>(h.results()->cellForRowAtIndexPath(IndexPath::indexPathForRow(1, 0)));
        QVERIFY(cell);
        QCOMPARE(cell->stockSymbolLabel()->text(), QString("600001"));
        QCOMPARE(cell->stockNameLabel()->text(), QString("名称61"));
        QCOMPARE(cell->selectionStyle(), TableViewCell::SelectionStyleNone);
        Button* add = h.addButton(1);
        QVERIFY(add);
        // The tag carries the row number, which links a tapped button to its result.
        QCOMPARE(add->tag(), 1);
        QCOMPARE(add->frame().size(), Images::named("icon_add_list.png").size());
        QVERIFY(add->frame().width() <= 40);
        QVERIFY(!add->imageForState(Control::Normal).isNull());
        QCOMPARE(add->backgroundImageForState(Control::Normal).name(), QString("bg_icon_add_list.png"));
        QCOMPARE(add->backgroundImageForState(Control::Highlighted).name(), QString("bg_icon_add_list_press.png"));
        // A reload gives each row a new button; the old ones go.
        h.results()->reloadData();
        h.st.settle();
        // Counts direct children only, so buttons nested deeper do not matter. Two here would mean
        // that the button from before the reload was still in the cell.
        QCOMPARE(cell->findChildren<Button*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    }

    void sliderStandsBesideTheRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("raised");
        // Near the top the slider hangs down from the row's upper edge. Row 6 has too little room
        // below, so the slider is raised until the lower edges meet.
        QTest::newRow("first row: top to top") << 0 << false;
        QTest::newRow("last visible row: bottom to bottom") << 6 << true;
    }
    void sliderStandsBesideTheRow()
    {
        QFETCH(int, row);
        QFETCH(bool, raised);
        Home h;
        // More rows than fit on screen, so that row 6 is the last visible one and not the end of
        // the list.
        h.suggestions = 12;
        h.beginSearch();
        h.st.type("6");
        h.settleReplies();
        QCOMPARE(h.results()->numberOfRowsInSection(0), 12);
        Button* add = h.addButton(row);
        QVERIFY(add && add->isShownOnScreen());
        // A row under the keyboard is reached once the keyboard has gone.
        if (add->convertToWindow(add->bounds().center()).y() >= FirstResponder::keyboardShownFrame().top()) {
            // A tap on the covered row would land on the keyboard, so it is dismissed and given
            // half a second to leave.
            QVERIFY(h.bar()->resignFirstResponder());
            h.st.advance(0.5);
        }
        QVERIFY(h.st.tap(add));
        View* container = h.home->sliderContainer();
        QCOMPARE(container->superview(), h.home->view());
        QVERIFY(!h.bar()->isFirstResponder());
        // The slider's container is a child of the home's view, so the row's rectangle is
        // converted to that view before the edges are compared.
        const QRectF rowRect =
            h.results()->convertRectToView(h.results()->rectForRowAtIndexPath(IndexPath::indexPathForRow(row, 0)), h.home->view());
        if (raised)
            QCOMPARE(container->frame().bottom(), rowRect.bottom());
        else
            QCOMPARE(container->frame().top(), rowRect.top());
        // The right edge of the container meets the edge of the 320-point-wide screen.
        QCOMPARE(container->frame().left(), 320 - h.home->slider()->frame().width());
        QCOMPARE(h.home->slider()->trigger(), add);
        // For row 6 the name is 名称66, which shows that the slider holds the tapped row's stock and
        // not the first one.
        QCOMPARE(h.home->slider()->stock().value("name").toString(), QString("名称6%1").arg(row));
        QVERIFY(container->frame().bottom() <= h.results()->frame().bottom());
        if (raised)
            h.st.shot("search_results_slider");
        // A tap on a row itself sends the slider away.
        h.st.tap(h.results()->convertToWindow(QPointF(40, h.results()->rectForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)).center().y())));
        QVERIFY(!container->superview());
    }

    void pickedQuantityOpensTheAddForm_data()
    {
        QTest::addColumn<int>("scope");
        QTest::newRow("stocks") << 0;
        QTest::newRow("funds") << 1;
    }
    // Follows a pick from the result row to the add form. Opening the form also has to end the
    // search and take the slider away, so that neither is left when the user comes back.
    void pickedQuantityOpensTheAddForm()
    {
        QFETCH(int, scope);
        Home h;
        h.beginSearch();
        if (scope == 1) {
            SegmentedControl* scopes = h.bar()->scopeBar();
            h.st.tap(scopes->convertToWindow(scopes->rectForSegment(1).center()));
            // The change of scope sends a request of its own although nothing has been typed.
            // Waiting for it keeps it from mixing with the one for "6".
            QTRY_COMPARE(h.asked.size(), 1);
        }
        h.st.type("6");
        h.settleReplies();
        QVERIFY(h.st.tap(h.addButton(2)));
        TYSlider* slider = h.home->slider();
        // The cursor's resting height, taken before any drag, is the zero point that both drags
        // start from.
        const double rest = slider->cursor()->frame().center().y();
        // Released at 0: nothing opens and the search goes on.
        h.dragSlider(rest, rest);
        QCOMPARE(h.nav->topViewController(), h.home);
        QVERIFY(h.home->isSearchMode());
        // Three steps of four points are 300.
        h.dragSlider(rest, rest - 12);
        h.st.advance(0.5);
        auto* add = qobject_cast<TYPositionAddViewController*>(h.nav->topViewController());
        QVERIFY(add);
        QCOMPARE(add->quantity(), 300);
        // The form's security type uses the same numbers as the search scope, 0 and 1, so the two
        // compare directly.
        QCOMPARE(add->securityType(), scope);
        QCOMPARE(add->stock().value("name").toString(), QString("名称62"));
        QCOMPARE(add->father(), h.home);
        QVERIFY(!h.home->isSearchMode());
        QVERIFY(!h.home->searchDisplayController()->isActive());
        QVERIFY(!h.home->sliderContainer()->superview());
        QCOMPARE(add->amountTextFiled()->text(), QString("300"));
    }

    void endingTheSearchBringsTheCoachBack_data()
    {
        QTest::addColumn<bool>("demoOnly");
        QTest::newRow("only demo holdings") << true;
        QTest::newRow("demo retired") << false;
    }
    // The overlay belongs to a book with nothing but demo holdings. That is decided when the
    // search ends, so removing the demo rows during the search keeps the overlay away.
    void endingTheSearchBringsTheCoachBack()
    {
        QFETCH(bool, demoOnly);
        Home h;
        View* mask = h.home->mask();
        QVERIFY(mask);
        QCOMPARE(mask->superview(), h.home->view());
        h.beginSearch();
        QVERIFY(!mask->superview());
        if (!demoOnly)
            QVERIFY(TYInvestmentService::removeFakePositioning());
        QVERIFY(h.st.tap(h.bar()->cancelButton()));
        // Compares two truths: the overlay is back on the home's view exactly when only demo
        // holdings are left.
        QCOMPARE(mask->superview() == h.home->view(), demoOnly);
    }

    // A tap on the overlay opens the search; cancelling that search must
    // not bring the overlay back, or the user is caught between the two.
    void tappedCoachStaysGoneAfterCancel()
    {
        Home h;
        View* mask = h.home->mask();
        // The overlay must really be on screen before the tap, or its absence at the end would
        // prove nothing.
        QVERIFY(mask && mask->superview() == h.home->view());
        QVERIFY(h.st.tap(mask));
        h.st.settle();
        QVERIFY(h.home->isSearchMode());
        QVERIFY(h.st.tap(h.bar()->cancelButton()));
        h.st.settle();
        QVERIFY(!h.home->isSearchMode());
        // The book still has only demo rows here, the case in which an ordinary cancel brings the
        // overlay back. The tap on it is what makes the difference.
        QVERIFY(!mask->superview());
    }
};

TESSALY_TEST_MAIN(TestHomeSearch)
#include "tst_homesearch.moc"
