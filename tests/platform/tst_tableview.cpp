#include "TestEnv.h"

#include "Button.h"
#include "Clock.h"
#include "Label.h"
#include "PageControl.h"
#include "PullRefreshHeader.h"
#include "PullRefreshHeaderDelegate.h"
#include "ScreenTest.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

#include <QPointer>
#include <QScopeGuard>

namespace {
// Three sections of 2, 0 and 3 rows; rows of section 2 are 60 high, the
// others 44; headers 24 high with their section number; only section 2's
// rows are editable.
class ListScreen : public ViewController, public TableViewDataSource, public TableViewDelegate,
                   public PullRefreshHeaderDelegate
{
public:
    TableView* table = nullptr;
    PullRefreshHeader* header = nullptr;
    QList<int> rows{2, 0, 3};
    QList<IndexPath> selected;
    QList<IndexPath> committed;
    int triggers = 0;
    bool loading = false;
    int cellsMade = 0;
    QList<int> headersAsked;
    int keptSection = -1;
    QPointer<Label> keptHeader;
    // Rows also carry a detail at the right of their content view and a
    // figure put on the row itself, beside the content view, as the app's
    // own cells place their columns.
    bool figures = false;
    static constexpr int kFigureTag = 7;

    void viewDidLoad() override
    {
        table = new TableView(QRectF(0, 0, 320, 416), view());
        table->setDataSource(this);
        table->setDelegate(this);
        header = new PullRefreshHeader(QRectF(0, -416, 320, 416));
        header->setDelegate(this);
        table->addSubview(header);
    }
    int numberOfSectionsInTableView(TableView*) override { return int(rows.size()); }
    int numberOfRowsInSection(TableView*, int s) override { return rows.value(s); }
    TableViewCell* cellForRowAtIndexPath(TableView* t, const IndexPath& p) override
    {
        auto* cell = t->dequeueReusableCellWithIdentifier(QStringLiteral("row"));
        if (!cell) {
            cell = new TableViewCell(TableViewCell::StyleValue1, QStringLiteral("row"));
            ++cellsMade;
            if (figures) {
                auto* figure = new Label(QRectF(230, 2, 80, 16));
                figure->setTag(kFigureTag);
                figure->setFont(Label::systemFont(12));
                figure->setTextAlignment(Qt::AlignRight);
                cell->addSubview(figure);
            }
        }
        cell->textLabel()->setText(QStringLiteral("%1-%2").arg(p.section).arg(p.row));
        if (figures) {
            cell->detailTextLabel()->setText(QStringLiteral("detail"));
            qobject_cast<Label*>(cell->viewWithTag(kFigureTag))->setText(QStringLiteral("%1.5%").arg(p.row));
        }
        return cell;
    }
    double heightForRowAtIndexPath(TableView*, const IndexPath& p) override { return p.section == 2 ? 60 : 44; }
    View* viewForHeaderInSection(TableView*, int s) override
    {
        headersAsked << s;
        // One section's header is kept across reloads; the others are made anew.
        if (s == keptSection) {
            if (!keptHeader)
                keptHeader = new Label(QRectF(0, 0, 320, 24));
            keptHeader->setText(QStringLiteral("kept"));
            return keptHeader;
        }
        auto* l = new Label(QRectF(0, 0, 320, 24));
        l->setText(QStringLiteral("section %1").arg(s));
        l->setBackgroundColor(QColor(220, 222, 228));
        return l;
    }
    double heightForHeaderInSection(TableView*, int) override { return 24; }
    void didSelectRowAtIndexPath(TableView*, const IndexPath& p) override { selected << p; }
    bool canEditRowAtIndexPath(TableView*, const IndexPath& p) override { return p.section == 2; }
    void commitEditingStyle(TableView*, EditingStyle style, const IndexPath& p) override
    {
        if (style == EditingStyleDelete)
            committed << p;
    }
    void scrollViewDidScroll(ScrollView* sv) override
    {
        if (sv == table)
            header->scrollViewDidScroll(sv);
    }
    void scrollViewDidEndDragging(ScrollView* sv, bool) override
    {
        if (sv == table)
            header->scrollViewDidEndDragging(sv);
    }
    void refreshHeaderDidTriggerRefresh(PullRefreshHeader*) override
    {
        ++triggers;
        loading = true;
    }
    bool refreshHeaderDataSourceIsLoading(PullRefreshHeader*) override { return loading; }
};

// Two pages side by side, the page control following the settled page.
// Makes its one section header ahead of the table, as screens whose header
// outlives reloads do; the table takes it only at its first layout.
class HeldHeaderScreen : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    TableView* table = nullptr;
    QPointer<View> header;

    void viewDidLoad() override
    {
        header = keepUntilPlaced(new Label(QRectF(0, 0, 320, 24)));
        table = new TableView(QRectF(0, 0, 320, 416), view());
        table->setDataSource(this);
        table->setDelegate(this);
    }
    int numberOfSectionsInTableView(TableView*) override { return 1; }
    int numberOfRowsInSection(TableView*, int) override { return 1; }
    TableViewCell* cellForRowAtIndexPath(TableView*, const IndexPath&) override
    {
        return new TableViewCell(TableViewCell::StyleDefault, QString());
    }
    View* viewForHeaderInSection(TableView*, int) override { return header; }
    double heightForHeaderInSection(TableView*, int) override { return 24; }
};

class PagerScreen : public ViewController, public ScrollViewDelegate
{
public:
    ScrollView* pager = nullptr;
    PageControl* dots = nullptr;
    QList<QPointF> settled;

    void viewDidLoad() override
    {
        pager = new ScrollView(QRectF(0, 0, 320, 416), view());
        pager->setPagingEnabled(true);
        pager->setContentSize(QSizeF(3 * 320, 416));
        pager->setDelegate(this);
        for (int i = 0; i < 3; ++i) {
            auto* page = new View(QRectF(i * 320, 0, 320, 416));
            page->setBackgroundColor(QColor(40 * i, 80, 120));
            pager->addSubview(page);
        }
        const QSizeF s = PageControl::sizeForNumberOfPages(2);
        dots = new PageControl(QRectF((320 - s.width()) / 2, 380, s.width(), s.height()), view());
        dots->setNumberOfPages(3);
    }
    void scrollViewDidEndDecelerating(ScrollView* sv) override
    {
        settled << sv->contentOffset();
        const double w = sv->frame().width();
        dots->setCurrentPage(int(std::floor((sv->contentOffset().x() - w * 0.5) / w)) + 1);
    }
};

// A point of what the view shows (its visible area), in the window.
QPointF windowPoint(View* v, const QPointF& p)
{
    return v->convertToWindow(v->contentOffset() + p);
}

// Where a view shows within its row, the row's top left at 0, 0 wherever
// the table has scrolled.
QRectF shownInRow(View* v, View* row)
{
    return QRectF(windowPoint(v, QPointF()) - windowPoint(row, QPointF()), v->frame().size());
}
} // namespace

class TestTableView : public QObject
{
    Q_OBJECT
private slots:
    void rowsHeightsAndHeaders();
    void selectingCallsTheDelegate();
    void swipeToDelete_data();
    void swipeToDelete();
    void rowSlidesAsideForItsDeleteButton_data();
    void rowSlidesAsideForItsDeleteButton();
    void rowAtPoint_data();
    void rowAtPoint();
    void scrollingReusesCells();
    void insertAndScrollIntoView();
    void editModeOffersDeleteOnEditableRowsOnly();
    void pagingSettlesOnWholePages();
    void pullToRefresh();
    void refreshStartedFromCode();
    void plainTablesPinTheSectionHeader_data();
    void plainTablesPinTheSectionHeader();
    void aHeaderMadeAheadGoesWithItsScreen_data();
    void aHeaderMadeAheadGoesWithItsScreen();
    void longTableScrolledInJumps();
    void headersAreMadeAsTheirSectionsComeIntoView();
};

void TestTableView::rowsHeightsAndHeaders()
{
    ScreenTest st;
    auto* screen = new ListScreen;
    st.show(screen);
    TableView* t = screen->table;
    QCOMPARE(t->numberOfSections(), 3);
    QCOMPARE(t->numberOfRowsInSection(0), 2);
    QCOMPARE(t->numberOfRowsInSection(1), 0);
    QCOMPARE(t->numberOfRowsInSection(2), 3);
    // 24 + 2*44, then 24 for the empty section, then 24 + 3*60.
    QCOMPARE(t->rectForRowAtIndexPath({0, 1}), QRectF(0, 68, 320, 44));
    QCOMPARE(t->rectForHeaderInSection(1), QRectF(0, 112, 320, 24));
    QCOMPARE(t->rectForRowAtIndexPath({2, 0}), QRectF(0, 160, 320, 60));
    QCOMPARE(t->contentSize(), QSizeF(320, 340));
    auto* h2 = qobject_cast<Label*>(t->headerViewForSection(2));
    QVERIFY(h2);
    QCOMPARE(h2->text(), QStringLiteral("section 2"));
    QCOMPARE(h2->frame(), QRectF(0, 136, 320, 24));
    QStringList shown;
    for (TableViewCell* c : t->visibleCells())
        shown << c->textLabel()->text();
    QCOMPARE(shown, (QStringList{"0-0", "0-1", "2-0", "2-1", "2-2"}));
    QCOMPARE(t->cellForRowAtIndexPath({2, 2})->frame(), QRectF(0, 280, 320, 60));
    st.shot(QStringLiteral("table_sections"));
}

void TestTableView::selectingCallsTheDelegate()
{
    ScreenTest st;
    auto* screen = new ListScreen;
    st.show(screen);
    TableView* t = screen->table;
    st.tap(windowPoint(t, QPointF(100, 190)));
    QCOMPARE(screen->selected, (QList<IndexPath>{{2, 0}}));
    QCOMPARE(t->indexPathForSelectedRow(), (IndexPath{2, 0}));
    QVERIFY(t->cellForRowAtIndexPath({2, 0})->isSelected());
    t->deselectRowAtIndexPath({2, 0}, true);
    QVERIFY(!t->cellForRowAtIndexPath({2, 0})->isSelected());
    // A tap on a header or below the rows selects nothing.
    st.tap(windowPoint(t, QPointF(100, 10)));
    st.tap(windowPoint(t, QPointF(100, 400)));
    QCOMPARE(screen->selected.size(), 1);
}

void TestTableView::swipeToDelete_data()
{
    QTest::addColumn<IndexPath>("row");
    QTest::addColumn<bool>("editable");
    QTest::newRow("editable") << IndexPath{2, 1} << true;
    QTest::newRow("not editable") << IndexPath{0, 0} << false;
}

void TestTableView::swipeToDelete()
{
    QFETCH(IndexPath, row);
    QFETCH(bool, editable);
    ScreenTest st;
    auto* screen = new ListScreen;
    st.show(screen);
    TableView* t = screen->table;
    const QRectF r = t->rectForRowAtIndexPath(row);
    st.drag(windowPoint(t, QPointF(250, r.center().y())), windowPoint(t, QPointF(120, r.center().y())));
    st.advance(1);
    TableViewCell* cell = t->cellForRowAtIndexPath(row);
    QCOMPARE(cell->showsDeleteConfirmation(), editable);
    QCOMPARE(t->contentOffset(), QPointF(0, 0));
    QVERIFY(screen->selected.isEmpty());
    if (!editable) {
        QVERIFY(!t->showDeleteConfirmationForRowAtIndexPath(row));
        return;
    }
    Button* del = cell->deleteConfirmationButton();
    QCOMPARE(del->currentTitle(), QStringLiteral("删除"));
    st.shot(QStringLiteral("table_swipe_delete"));
    QVERIFY(st.tap(del));
    QCOMPARE(screen->committed, (QList<IndexPath>{row}));
    QVERIFY(!cell->showsDeleteConfirmation());
    QVERIFY(screen->selected.isEmpty());
}

void TestTableView::rowSlidesAsideForItsDeleteButton_data()
{
    QTest::addColumn<bool>("minus");
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("instant");
    QTest::newRow("swipe, tap on another row") << false << "tap" << false;
    QTest::newRow("swipe, scroll") << false << "scroll" << false;
    QTest::newRow("swipe, delete") << false << "delete" << false;
    QTest::newRow("edit mode's minus, tap on another row") << true << "tap" << false;
    QTest::newRow("instant animations, swipe, delete") << false << "delete" << true;
}

// The delete button takes the right end of the row; what the row showed
// there (its content view's detail, a figure put on the row itself) moves
// left with the rest of the row, and comes back once the button has gone.
void TestTableView::rowSlidesAsideForItsDeleteButton()
{
    QFETCH(bool, minus);
    QFETCH(QString, close);
    QFETCH(bool, instant);
    Clock::setInstantAnimations(instant);
    auto restore = qScopeGuard([] { Clock::setInstantAnimations(false); });
    ScreenTest st;
    auto* screen = new ListScreen;
    screen->rows = {2, 0, 8};
    screen->figures = true;
    st.show(screen);
    TableView* t = screen->table;
    if (minus) {
        t->setEditing(true);
        st.settle();
    }
    const IndexPath row{2, 1};
    const QRectF r = t->rectForRowAtIndexPath(row);
    TableViewCell* cell = t->cellForRowAtIndexPath(row);
    QVERIFY(cell);
    const QList<View*> moving{cell->contentView(), cell->textLabel(), cell->detailTextLabel(),
                              cell->viewWithTag(ListScreen::kFigureTag)};
    QVERIFY(!moving.contains(nullptr));
    QHash<View*, QRectF> atRest;
    for (View* v : moving)
        atRest.insert(v, shownInRow(v, cell));

    if (minus) {
        st.tap(windowPoint(t, QPointF(20, r.center().y())));
    } else {
        st.drag(windowPoint(t, QPointF(250, r.center().y())), windowPoint(t, QPointF(120, r.center().y())));
        QPointer<Button> opening = cell->deleteConfirmationButton();
        QVERIFY(opening);
        const double width = opening->frame().width();
        const QRectF end(r.width() - width, 0, width, r.height());
        // The button is at the row's end at once, so a tap there reaches it
        // while the content still slides; the slide runs on the clock.
        QCOMPARE(shownInRow(opening, cell), end);
        if (!instant) {
            st.advance(0.05);
            const double moved = atRest.value(cell->contentView()).x() - shownInRow(cell->contentView(), cell).x();
            QVERIFY2(moved > 0 && moved < width, qPrintable(QString::number(moved)));
            QCOMPARE(shownInRow(opening, cell), end);
        }
    }
    st.advance(1);
    QCOMPARE(t->indexPathShowingDeleteConfirmation(), row);
    QPointer<Button> del = cell->deleteConfirmationButton();
    QVERIFY(del);
    const QRectF button = shownInRow(del, cell);
    QCOMPARE(button, QRectF(r.width() - del->frame().width(), 0, del->frame().width(), r.height()));
    for (View* v : moving) {
        const QRectF shown = shownInRow(v, cell);
        QCOMPARE(shown, atRest.value(v).translated(-button.width(), 0));
        QVERIFY2(shown.right() <= button.left(),
                 qPrintable(QStringLiteral("%1 ends at %2, under the button from %3")
                                .arg(QString::fromLatin1(v->metaObject()->className()))
                                .arg(shown.right())
                                .arg(button.left())));
    }
    st.shot(QStringLiteral("table_row_slid_") + QLatin1String(minus ? "edit" : "swipe"));

    if (close == QLatin1String("tap")) {
        st.tap(windowPoint(t, QPointF(160, t->rectForRowAtIndexPath({0, 0}).center().y())));
        QVERIFY(screen->selected.isEmpty());
    } else if (close == QLatin1String("scroll")) {
        st.drag(windowPoint(t, QPointF(160, 380)), windowPoint(t, QPointF(160, 340)), 20);
        QVERIFY(t->contentOffset().y() > 0);
    } else {
        QVERIFY(st.tap(del));
        QCOMPARE(screen->committed, (QList<IndexPath>{row}));
    }
    QVERIFY(!cell->showsDeleteConfirmation());
    st.advance(1);
    QTRY_VERIFY(!del);
    QCOMPARE(t->cellForRowAtIndexPath(row), cell);
    for (View* v : moving)
        QCOMPARE(shownInRow(v, cell), atRest.value(v));
}

void TestTableView::rowAtPoint_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<IndexPath>("expected");
    QTest::newRow("first row") << QPointF(5, 24) << IndexPath{0, 0};
    QTest::newRow("last pixel of row 0-1") << QPointF(300, 111.5) << IndexPath{0, 1};
    QTest::newRow("header of empty section") << QPointF(100, 120) << IndexPath();
    QTest::newRow("last row") << QPointF(10, 339) << IndexPath{2, 2};
    QTest::newRow("below the last row") << QPointF(10, 341) << IndexPath();
    QTest::newRow("far below") << QPointF(10, 4000) << IndexPath();
    QTest::newRow("left of the table") << QPointF(-1, 30) << IndexPath();
}

void TestTableView::rowAtPoint()
{
    QFETCH(QPointF, point);
    QFETCH(IndexPath, expected);
    ScreenTest st;
    auto* screen = new ListScreen;
    st.show(screen);
    QCOMPARE(screen->table->indexPathForRowAtPoint(point), expected);
}

void TestTableView::scrollingReusesCells()
{
    ScreenTest st;
    auto* screen = new ListScreen;
    screen->rows = {40};
    st.show(screen);
    TableView* t = screen->table;
    const int first = screen->cellsMade;
    QCOMPARE(first, 9); // 24 + 9*44 covers 416 points
    t->setContentOffset(QPointF(0, 44 * 20));
    QCOMPARE(t->indexPathsForVisibleRows().first(), (IndexPath{0, 19}));
    QCOMPARE(t->cellForRowAtIndexPath({0, 21})->textLabel()->text(), QStringLiteral("0-21"));
    QVERIFY(screen->cellsMade <= first + 1);
    QCOMPARE(t->cellForRowAtIndexPath({0, 0}), nullptr);
}

void TestTableView::insertAndScrollIntoView()
{
    ScreenTest st;
    auto* screen = new ListScreen;
    screen->rows = {5};
    st.show(screen);
    TableView* t = screen->table;
    screen->rows = {12};
    t->beginUpdates();
    t->insertRowsAtIndexPaths({{0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}, {0, 10}, {0, 11}}, TableView::RowAnimationMiddle);
    t->endUpdates();
    QCOMPARE(t->numberOfRowsInSection(0), 12);
    t->scrollToRowAtIndexPath({0, 11}, TableView::ScrollPositionBottom, false);
    QCOMPARE(t->contentOffset().y(), 24 + 12 * 44 - 416.0);
    QVERIFY(t->cellForRowAtIndexPath({0, 11}));
    // A row that is not there leaves the offset alone.
    t->scrollToRowAtIndexPath({3, 0}, TableView::ScrollPositionTop, false);
    QCOMPARE(t->contentOffset().y(), 24 + 12 * 44 - 416.0);
}

void TestTableView::editModeOffersDeleteOnEditableRowsOnly()
{
    ScreenTest st;
    auto* screen = new ListScreen;
    st.show(screen);
    TableView* t = screen->table;
    t->setEditing(true, true);
    QVERIFY(t->cellForRowAtIndexPath({2, 0})->isEditing());
    QVERIFY(!t->cellForRowAtIndexPath({0, 0})->isEditing());
    // The red minus of a row offers its delete button.
    st.tap(windowPoint(t, QPointF(20, 190)));
    QVERIFY(t->cellForRowAtIndexPath({2, 0})->showsDeleteConfirmation());
    QVERIFY(st.tap(t->cellForRowAtIndexPath({2, 0})->deleteConfirmationButton()));
    QCOMPARE(screen->committed, (QList<IndexPath>{{2, 0}}));
    // Taps in edit mode select nothing.
    st.tap(windowPoint(t, QPointF(200, 40)));
    QVERIFY(screen->selected.isEmpty());
    t->setEditing(false);
    QVERIFY(!t->cellForRowAtIndexPath({2, 0})->isEditing());
}

void TestTableView::pagingSettlesOnWholePages()
{
    ScreenTest st;
    auto* screen = new PagerScreen;
    st.show(screen);
    ScrollView* p = screen->pager;
    // Two thirds of a page to the left, released: settles on page 1.
    st.drag(windowPoint(p, QPointF(300, 200)), windowPoint(p, QPointF(90, 200)), 8);
    st.advance(1);
    QCOMPARE(screen->settled.size(), 1);
    QCOMPARE(screen->settled.first(), QPointF(320, 0));
    QCOMPARE(screen->dots->currentPage(), 1);
    // A short drag back settles where it started.
    st.drag(windowPoint(p, QPointF(100, 200)), windowPoint(p, QPointF(160, 200)), 8);
    st.advance(1);
    QCOMPARE(screen->settled.size(), 2);
    QCOMPARE(std::fmod(screen->settled.last().x(), 320.0), 0.0);
    QCOMPARE(screen->dots->currentPage(), int(screen->settled.last().x() / 320));
    st.shot(QStringLiteral("pager"));
    // An offset set from code over a given time arrives there.
    const double start = p->contentOffset().x();
    p->setContentOffset(QPointF(640, 0), 0.5);
    st.advance(0.25);
    QVERIFY(p->contentOffset().x() > start && p->contentOffset().x() < 640);
    st.advance(0.5);
    QCOMPARE(p->contentOffset(), QPointF(640, 0));
}

void TestTableView::pullToRefresh()
{
    ScreenTest st;
    auto* screen = new ListScreen;
    st.show(screen);
    TableView* t = screen->table;
    PullRefreshHeader* h = screen->header;
    QCOMPARE(h->frame(), QRectF(0, -416, 320, 416));
    // A short pull does nothing.
    st.drag(windowPoint(t, QPointF(160, 100)), windowPoint(t, QPointF(160, 180)), 8);
    st.advance(1);
    QCOMPARE(screen->triggers, 0);
    QCOMPARE(t->contentOffset(), QPointF(0, 0));
    // Past the threshold: one trigger, held open at the loading inset.
    st.drag(windowPoint(t, QPointF(160, 60)), windowPoint(t, QPointF(160, 300)), 8);
    st.advance(1);
    QCOMPARE(screen->triggers, 1);
    QCOMPARE(h->state(), PullRefreshHeader::Loading);
    QCOMPARE(t->contentInset().top, PullRefreshHeader::kLoadingInset);
    QCOMPARE(t->contentOffset().y(), -PullRefreshHeader::kLoadingInset);
    st.shot(QStringLiteral("pull_refresh_loading"));
    // A second pull while loading does nothing.
    st.drag(windowPoint(t, QPointF(160, 60)), windowPoint(t, QPointF(160, 300)), 8);
    st.advance(1);
    QCOMPARE(screen->triggers, 1);
    // Finished loading: back to normal, content back at the top.
    screen->loading = false;
    h->dataSourceDidFinishLoading(t);
    st.advance(1);
    QCOMPARE(h->state(), PullRefreshHeader::Normal);
    QCOMPARE(t->contentInset().top, 0.0);
    QCOMPARE(t->contentOffset(), QPointF(0, 0));
    // Pulled without a drag, as a screen's test would.
    t->setContentOffset(QPointF(0, -80));
    h->scrollViewDidEndDragging(t);
    QCOMPARE(screen->triggers, 2);
}

void TestTableView::refreshStartedFromCode()
{
    ScreenTest st;
    auto* screen = new ListScreen;
    st.show(screen);
    screen->loading = true; // even a loading data source gets the call
    screen->header->startRefresh(screen->table);
    QCOMPARE(screen->triggers, 1);
    QCOMPARE(screen->header->state(), PullRefreshHeader::Loading);
    QCOMPARE(screen->table->contentOffset().y(), -PullRefreshHeader::kLoadingInset);
    QVERIFY(screen->header->lastUpdatedText().startsWith(QStringLiteral("最后更新")));
}

void TestTableView::plainTablesPinTheSectionHeader_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("plain") << int(TableView::StylePlain);
    QTest::newRow("grouped") << int(TableView::StyleGrouped);
}

// Two sections of ten 44-point rows under 24-point headers: section 0 ends
// at 464, where section 1's header starts.
void TestTableView::plainTablesPinTheSectionHeader()
{
    QFETCH(int, style);
    const bool plain = style == TableView::StylePlain;
    ScreenTest st;
    auto* screen = new ListScreen;
    screen->rows = {10, 10};
    st.show(screen);
    TableView* t = screen->table;
    t->setStyle(TableView::Style(style));
    View* h0 = t->headerViewForSection(0);
    View* h1 = t->headerViewForSection(1);
    QVERIFY(h0 && h1);
    const double tableTop = t->convertToWindow(t->contentOffset()).y();

    // A finger pushes the rows up, slowly enough to stay within section 0.
    st.drag(windowPoint(t, QPointF(160, 300)), windowPoint(t, QPointF(160, 100)), 40);
    st.advance(3);
    const double offset = t->contentOffset().y();
    QVERIFY2(offset > 100 && offset < 440, qPrintable(QString::number(offset)));
    if (plain) {
        // Section 0's header stays at the table's top, over its rows.
        QCOMPARE(h0->frame().y(), offset);
        QCOMPARE(h0->convertToWindow(QPointF(0, 0)).y(), tableTop);
        QVERIFY(h0->isShownOnScreen());
        QVERIFY(t->subviews().indexOf(h0) > t->subviews().indexOf(t->visibleCells().first()));
    } else {
        QCOMPARE(h0->frame().y(), 0.0);
        QCOMPARE(h0->convertToWindow(QPointF(0, 0)).y(), tableTop - offset);
    }
    QCOMPARE(t->rectForHeaderInSection(0), QRectF(0, 0, 320, 24));
    st.shot(QStringLiteral("table_pinned_header_") + QLatin1String(plain ? "plain" : "grouped"));

    // Near the end of section 0, the next header pushes it up; past it, the
    // next one is pinned and the first left at its section's end.
    t->setContentOffset(QPointF(0, 450));
    QCOMPARE(h0->frame().y(), plain ? 440.0 : 0.0);
    QCOMPARE(h1->frame().y(), 464.0);
    t->setContentOffset(QPointF(0, 600));
    QCOMPARE(h1->frame().y(), plain ? 600.0 : 464.0);
    QCOMPARE(h0->frame().y(), plain ? 440.0 : 0.0);
    // Pulled down past the top, headers stay where their sections begin.
    t->setContentOffset(QPointF(0, -40));
    QCOMPARE(h0->frame().y(), 0.0);
    QCOMPARE(h1->frame().y(), 464.0);
}

void TestTableView::aHeaderMadeAheadGoesWithItsScreen_data()
{
    QTest::addColumn<bool>("laidOut");
    QTest::newRow("table never laid out") << false;
    QTest::newRow("table holds the header") << true;
}

// A page that is never shown never lays its table out: the header it made
// for the table must still go when the page goes, and only once.
void TestTableView::aHeaderMadeAheadGoesWithItsScreen()
{
    QFETCH(bool, laidOut);
    ScreenTest st;
    QPointer<View> header;
    {
        auto* screen = new HeldHeaderScreen;
        screen->view();
        header = screen->header;
        QVERIFY(header);
        if (laidOut) {
            screen->table->reloadData();
            QCOMPARE(header->superview(), static_cast<View*>(screen->table));
        }
        QVERIFY(laidOut || !header->parentWidget());
        delete screen;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!header);
}

// Two hundred sections, some empty, scrolled a little, far down in one
// jump and back: the rows on screen are exactly those that lie in view,
// every header sits where pinning puts it, and those in view lie over the rows.
void TestTableView::longTableScrolledInJumps()
{
    ScreenTest st;
    auto* screen = new ListScreen;
    screen->rows.clear();
    for (int s = 0; s < 200; ++s)
        screen->rows << (s % 7 == 3 ? 0 : 1 + s % 4);
    st.show(screen);
    TableView* t = screen->table;
    const double height = t->frame().height();
    const double last = t->contentSize().height() - height;
    for (const double y : {0.0, 30.0, 95.0, 5000.0, 5010.0, last, 2000.0, 12.0, last - 500, 0.0}) {
        t->setContentOffset(QPointF(0, y));
        st.settle();
        QList<IndexPath> inView;
        for (int s = 0; s < t->numberOfSections(); ++s)
            for (int r = 0; r < t->numberOfRowsInSection(s); ++r) {
                const QRectF rect = t->rectForRowAtIndexPath(IndexPath{s, r});
                if (rect.bottom() > y && rect.top() < y + height)
                    inView << IndexPath{s, r};
            }
        QCOMPARE(t->indexPathsForVisibleRows(), inView);
        for (const IndexPath& ip : std::as_const(inView))
            QCOMPARE(t->cellForRowAtIndexPath(ip)->textLabel()->text(),
                     QStringLiteral("%1-%2").arg(ip.section).arg(ip.row));

        const QList<View*> order = t->subviews();
        for (int s = 0; s < t->numberOfSections(); ++s) {
            View* h = t->headerViewForSection(s);
            const QRectF own = t->rectForHeaderInSection(s);
            const int rows = t->numberOfRowsInSection(s);
            const double end = rows ? t->rectForRowAtIndexPath(IndexPath{s, rows - 1}).bottom() : own.bottom();
            // Below the top: in its place; passed: at its section's end;
            // the section at the top: pinned there.
            const double want = own.top() >= y ? own.top() : end - 24 <= y ? end - 24 : y;
            QVERIFY2(h->frame() == QRectF(0, want, 320, 24),
                     qPrintable(QStringLiteral("offset %1, section %2 at %3, not %4").arg(y).arg(s).arg(h->frame().y()).arg(want)));
            if (h->frame().bottom() > y && h->frame().top() < y + height) {
                for (TableViewCell* cell : t->visibleCells())
                    QVERIFY2(order.indexOf(h) > order.indexOf(cell), qPrintable(QStringLiteral("section %1 under a row").arg(s)));
            }
        }
    }
}

// Two hundred sections of two rows (112 points each, 144 for section 2,
// whose rows are higher): the table asks for the
// headers of the sections it shows, and of those coming into view as it
// scrolls, never of all. A reload asks again for the headers it holds: the
// one the screen keeps stays, those made anew replace the old, which go.
void TestTableView::headersAreMadeAsTheirSectionsComeIntoView()
{
    ScreenTest st;
    auto* screen = new ListScreen;
    screen->rows = QList<int>(200, 2);
    screen->keptSection = 1;
    st.show(screen);
    TableView* t = screen->table;
    // 416 points show sections 0 to 3.
    QCOMPARE(screen->headersAsked, (QList<int>{0, 1, 2, 3}));

    t->setContentOffset(QPointF(0, 112 * 10 + 50));
    st.settle();
    // Sections 10 to 13 lie between 1,170 and 1,586.
    QCOMPARE(screen->headersAsked, (QList<int>{0, 1, 2, 3, 10, 11, 12, 13}));
    QCOMPARE(t->headerViewForSection(10)->frame(), QRectF(0, 112 * 10 + 50, 320, 24));
    // Only the headers in view lie among the table's own views.
    const auto headersInTable = [t] {
        QStringList texts;
        for (Label* l : t->findChildren<Label*>(QString(), Qt::FindDirectChildrenOnly))
            texts << l->text();
        texts.sort();
        return texts;
    };
    QCOMPARE(headersInTable(), (QStringList{"section 10", "section 11", "section 12", "section 13"}));

    // A header asked for by code is made then, wherever its section lies.
    auto* far = qobject_cast<Label*>(t->headerViewForSection(150));
    QVERIFY(far);
    QCOMPARE(far->text(), QStringLiteral("section 150"));
    QCOMPARE(far->frame(), QRectF(0, 112 * 150 + 32, 320, 24));

    QPointer<View> old0 = t->headerViewForSection(0);
    QPointer<Label> kept = screen->keptHeader;
    screen->headersAsked.clear();
    t->reloadData();
    QCOMPARE(screen->headersAsked, (QList<int>{0, 1, 2, 3, 10, 11, 12, 13, 150}));
    QCOMPARE(t->headerViewForSection(1), static_cast<View*>(kept.data()));
    QVERIFY(t->headerViewForSection(0) != old0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old0);
    QVERIFY(kept);
    QCOMPARE(headersInTable(), (QStringList{"section 10", "section 11", "section 12", "section 13"}));
    // The headers put aside are held still: asking for them makes none anew.
    for (const int s : {0, 2, 3, 150})
        QVERIFY(t->headerViewForSection(s));
    QCOMPARE(screen->headersAsked.size(), 9);

    // Back at the top, the kept header is in the table again, in its place.
    t->setContentOffset(QPointF(0, 0));
    st.settle();
    QCOMPARE(kept->superview(), static_cast<View*>(t));
    QCOMPARE(kept->frame(), QRectF(0, 112, 320, 24));
    QVERIFY(kept->isShownOnScreen());
    QCOMPARE(headersInTable(), (QStringList{"kept", "section 0", "section 2", "section 3"}));

    // The screen goes with its kept header put aside: it goes once, with the
    // table (the sanitizers report a leak or a second delete).
    t->setContentOffset(QPointF(0, 112 * 20));
    st.settle();
    QVERIFY(kept && kept->superview() != t && !kept->isVisible());
}

TESSALY_TEST_MAIN(TestTableView)
#include "tst_tableview.moc"
