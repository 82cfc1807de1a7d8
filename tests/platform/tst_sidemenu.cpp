/*
 * Drives a menu that slides out from behind a content screen, and checks which screen is shown,
 * where it sits and when its view is built. Each screen writes its appearance calls into a string
 * list held by the test, so a single comparison covers both the calls and their order. Most tests
 * build the tree with buildMenu, put it in a window through ScreenTest, and step time with advance
 * so that slides finish before positions are read. The journal is cleared once the first
 * appearance is over wherever later calls are compared from scratch. One test leaves the menu out
 * and checks a bare navigation stack.
 */
#include "TestEnv.h"

#include "ImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "PanGestureRecognizer.h"
#include "RevealController.h"
#include "ScreenTest.h"
#include "SideMenuController.h"
#include "View.h"
#include "Window.h"

namespace {
// Writes every appearance call into a shared journal.
class Recording : public ViewController
{
public:
    Recording(const QString& name, QStringList* journal)
        : m_journal(journal)
    {
        setTitle(name);
    }
    // Building the view is not itself journalled; the "didLoad" entry from viewDidLoad stands for
    // it. The title is read here, at load time, not in the constructor.
    void loadView() override
    {
        auto* v = new View(QRectF(0, 0, 320, 416));
        v->setBackgroundColor(QColor(240, 236, 228));
        auto* label = new Label(QRectF(20, 20, 280, 40));
        label->setFont(Label::systemFont(18));
        label->setText(QStringLiteral("内容页：") + title());
        v->addSubview(label);
        setView(v);
    }
    void viewDidLoad() override { m_journal->append(title() + QStringLiteral(" didLoad")); }
    void viewWillAppear(bool) override { m_journal->append(title() + QStringLiteral(" willAppear")); }
    void viewDidAppear(bool) override { m_journal->append(title() + QStringLiteral(" didAppear")); }
    void viewWillDisappear(bool) override { m_journal->append(title() + QStringLiteral(" willDisappear")); }
    void viewDidDisappear(bool) override { m_journal->append(title() + QStringLiteral(" didDisappear")); }
    int taps = 0; // state the screen keeps between visits

private:
    // Borrowed from the test function, so the list has to outlive the screen. Locals die in
    // reverse order: where the journal is declared after ScreenTest it goes first, and deleting
    // the container at the end of the test lets any last calls still find it alive.
    QStringList* m_journal;
};

// Plain pointers into one tree, with nothing freed here; tests delete the container. Index i means
// the same row in both lists: screens[i] is the root of navs[i].
struct Menu
{
    RevealController* container = nullptr;
    SideMenuController* menu = nullptr;
    QList<NavigationController*> navs;
    QList<Recording*> screens;
};

// Makes one navigation stack per title, in menu row order. The screens stay unloaded: asking a
// stack for its own view to attach the pan does not build the screen inside it, which the tests
// rely on when they expect an empty journal.
Menu buildMenu(const QStringList& titles, const QStringList& images, QStringList* journal)
{
    Menu m;
    m.container = new RevealController();
    QList<ViewController*> controllers;
    for (const QString& t : titles) {
        auto* screen = new Recording(t, journal);
        auto* nav = new NavigationController(screen);
        auto* pan = new PanGestureRecognizer(nav->view());
        // The lambda keeps its own guarded copy, which turns null when the container is destroyed,
        // so a late gesture callback does nothing instead of using a dead pointer.
        QPointer<RevealController> container(m.container);
        pan->addTarget(m.container, [container](GestureRecognizer* g) {
            if (container)
                container->dragContentView(g);
        });
        pan->setCancelsTouchesInView(true);
        nav->view()->addGestureRecognizer(pan);
        m.screens.append(screen);
        m.navs.append(nav);
        controllers.append(nav);
    }
    // Constructing the menu also makes the first controller the container's content, so navs[0] is
    // in place before anything is shown.
    m.menu = new SideMenuController(m.container, {QStringLiteral("Tessaly")}, controllers, titles, images);
    return m;
}

// Left edge of the current content in window coordinates: 0 when the menu is closed, kMenuWidth
// when it is fully open, and in between during a slide.
double contentX(const Menu& m)
{
    return m.container->contentViewController()->view()->convertToWindow(QPointF(0, 0)).x();
}
} // namespace

// Qt Test runs each private slot as a separate test, so each one builds its own tree and journal
// and none depends on another's order.
class TestSideMenu : public QObject
{
    Q_OBJECT
private slots:
    void tappedRowShowsItsControllerAndCloses()
    {
        ScreenTest st;
        QStringList journal;
        Menu m = buildMenu({"c0", "c1", "c2"}, {}, &journal);
        QCOMPARE(m.container->contentViewController(), m.navs[0]);
        QVERIFY(journal.isEmpty()); // nothing loads or appears before the window shows it
        st.show(m.container);
        QCOMPARE(journal, (QStringList{"c0 didLoad", "c0 willAppear", "c0 didAppear"}));
        journal.clear();

        m.container->showMenu(0.2);
        // The flag changes with the call, while the content still has to travel; 0.3 on the clock
        // then outlasts the 0.2 slide.
        QVERIFY(m.container->isMenuShowing());
        st.advance(0.3);
        QCOMPARE(contentX(m), RevealController::kMenuWidth);
        QVERIFY(journal.isEmpty()); // showing the menu gives no appearance calls

        QVERIFY(st.tap(m.menu->rowView(2)));
        QCOMPARE(m.container->contentViewController(), m.navs[2]);
        QVERIFY(!m.container->isMenuShowing());
        // The outgoing screen hears willDisappear before the incoming view is even loaded, and
        // both "did" calls come last, old before new. The list is complete before the clock is
        // advanced for the closing slide.
        QCOMPARE(journal, (QStringList{"c0 willDisappear", "c2 didLoad", "c2 willAppear", "c0 didDisappear",
                                       "c2 didAppear"}));
        QVERIFY(!m.screens[1]->isViewLoaded());
        st.advance(0.3);
        QCOMPARE(contentX(m), 0.0);
        QVERIFY(!m.menu->view()->isShownOnScreen());

        // The same row again: the same instance with its state, no new calls.
        m.screens[2]->taps = 5;
        auto* deeper = new Recording(QStringLiteral("c2 detail"), &journal);
        m.navs[2]->pushViewController(deeper, false);
        // Lets the push finish its own appearance calls before the journal is cleared; otherwise
        // they could be mistaken for calls caused by choosing the row again.
        st.settle();
        journal.clear();
        m.container->showMenu(0.2);
        st.advance(0.3);
        QVERIFY(st.tap(m.menu->rowView(2)));
        st.advance(0.3);
        QCOMPARE(m.container->contentViewController(), m.navs[2]);
        // Choosing the current row only closes the menu: the pushed detail stays on top, and the
        // stack is not popped to its root.
        QCOMPARE(m.navs[2]->topViewController(), deeper);
        QCOMPARE(m.screens[2]->taps, 5);
        QVERIFY(journal.isEmpty());
        QVERIFY(!m.container->isMenuShowing());
        delete m.container;
    }

    void selectInCodeWhileHidden()
    {
        ScreenTest st;
        QStringList journal;
        Menu m = buildMenu({"c0", "c1", "c2"}, {}, &journal);
        st.show(m.container);
        journal.clear();
        m.menu->selectRowAtIndexPath(0, 1, true, 0);
        QCOMPARE(m.container->contentViewController(), m.navs[1]);
        QCOMPARE(m.menu->selectedRow(), 1);
        QVERIFY(!m.container->isMenuShowing());
        QCOMPARE(journal, (QStringList{"c0 willDisappear", "c1 didLoad", "c1 willAppear", "c0 didDisappear",
                                       "c1 didAppear"}));
        QVERIFY(m.screens[1]->view()->isShownOnScreen());
        QVERIFY(!m.screens[0]->view()->isShownOnScreen());
        // Rows that do not exist change nothing.
        m.menu->selectRowAtIndexPath(0, 7, false, 0);
        // Names section 1 with row 0. If the section were ignored, this would bring back navs[0],
        // which the next check would catch.
        m.menu->didSelectRowAtIndexPath(1, 0);
        QCOMPARE(m.container->contentViewController(), m.navs[1]);
        delete m.container;
    }

    void offScreenContainerSwitchesSilently()
    {
        QStringList journal;
        Menu m = buildMenu({"c0", "c1"}, {}, &journal);
        // With no window yet, the choice only replaces the content controller; no view loads, so
        // c0 is skipped entirely when the container is shown later.
        m.menu->selectRowAtIndexPath(0, 1, true, 0);
        QCOMPARE(m.container->contentViewController(), m.navs[1]);
        QVERIFY(journal.isEmpty());
        // Shown at last, only the content then chosen loads.
        ScreenTest st;
        st.show(m.container);
        QCOMPARE(journal, (QStringList{"c1 didLoad", "c1 willAppear", "c1 didAppear"}));
        QVERIFY(!m.screens[0]->isViewLoaded());
        QVERIFY(!m.menu->isViewLoaded());
        // The menu's view is built when it is first revealed; a screen's view
        // still loads on demand for code that asks for it.
        m.container->showMenu(0.2);
        QVERIFY(m.menu->isViewLoaded());
        QVERIFY(m.screens[0]->view());
        // Loading on demand ends with didLoad: no appearance call follows, because c0 is not the
        // content.
        QCOMPARE(journal.last(), QString("c0 didLoad"));
        delete m.container;
    }

    void stackBuildsItsTopWhenShown()
    {
        QStringList journal;
        auto* r0 = new Recording(QStringLiteral("r0"), &journal);
        auto* nav = new NavigationController(r0);
        QVERIFY(nav->view()); // touching the stack's own view builds no screen
        auto* r1 = new Recording(QStringLiteral("r1"), &journal);
        // Even an animated push stays silent while the stack is off screen, so r0 is covered
        // before it was ever built.
        nav->pushViewController(r1, true);
        QVERIFY(journal.isEmpty());
        ScreenTest st;
        st.show(nav);
        QCOMPARE(journal, (QStringList{"r1 didLoad", "r1 willAppear", "r1 didAppear"}));
        QVERIFY(r1->view()->isShownOnScreen());
        QVERIFY(!r0->isViewLoaded());
        journal.clear();
        nav->popViewController(false);
        // Here the uncovered screen loads before the top one hears willDisappear, the reverse of a
        // menu row switch, where willDisappear comes first.
        QCOMPARE(journal, (QStringList{"r0 didLoad", "r1 willDisappear", "r0 willAppear", "r1 didDisappear",
                                       "r0 didAppear"}));
        st.settle();
        QVERIFY(r0->view()->isShownOnScreen());
    }

    void showAndHideFollowTheCalls()
    {
        ScreenTest st;
        QStringList journal;
        Menu m = buildMenu({"c0", "c1"}, {}, &journal);
        st.show(m.container);
        m.container->showMenu(0.5);
        QVERIFY(m.container->isMenuShowing());
        st.advance(0.25);
        const double halfway = contentX(m);
        // Only strictly between the two ends, so the check holds whatever easing the slide uses.
        // The next step brings the total to 0.55, past the 0.5 duration.
        QVERIFY(halfway > 0 && halfway < RevealController::kMenuWidth);
        st.advance(0.3);
        QCOMPARE(contentX(m), RevealController::kMenuWidth);
        m.container->hideMenu(0);
        QVERIFY(!m.container->isMenuShowing());
        st.advance(0.01);
        QCOMPARE(contentX(m), 0.0);
        delete m.container;
    }

    void dragMovesContentAside()
    {
        ScreenTest st;
        QStringList journal;
        Menu m = buildMenu({"c0", "c1"}, {}, &journal);
        st.show(m.container);
        st.drag(QPointF(20, 300), QPointF(220, 300), 10);
        st.advance(0.3);
        QVERIFY(m.container->isMenuShowing());
        QCOMPARE(contentX(m), RevealController::kMenuWidth);
        // buildMenu attaches the pan to the content's view, so the finger must land on the strip
        // of content left beside the open menu; x = 280 has to lie to the right of kMenuWidth.
        st.drag(QPointF(280, 300), QPointF(60, 300), 10);
        st.advance(0.3);
        QVERIFY(!m.container->isMenuShowing());
        QCOMPARE(contentX(m), 0.0);
        QCOMPARE(journal.size(), 3); // only the first load and appearance
        delete m.container;
    }

    void menuOverContentScreen()
    {
        ScreenTest st;
        QStringList journal;
        const QStringList titles{"我的持仓", "收益分析", "交易日志", "资金流水", "自选股",
                                 "摇一摇",   "消息",     "Velto",    "设置",     "关于"};
        const QStringList images{"side_leadin.png",  "side_earnings.png", "side_log.png",    "side_cash.png",
                                 "side_watchlist.png", "side_shake.png",  "side_notice.png", "side_velto.png",
                                 "side_setting.png", "side_info.png"};
        Menu m = buildMenu(titles, images, &journal);
        st.show(m.container);
        m.container->showMenu(0.2);
        st.advance(0.3);
        QCOMPARE(m.menu->numberOfRows(), 10);
        for (int row = 0; row < 10; ++row) {
            View* cell = m.menu->rowView(row);
            QVERIFY(cell->isShownOnScreen());
            // Found by object name, so the menu's cells must keep naming these children "icon" and
            // "title".
            auto* icon = cell->findChild<ImageView*>(QStringLiteral("icon"));
            QVERIFY2(icon && !icon->image().isNull(), qPrintable(images[row]));
            QCOMPARE(cell->findChild<Label*>(QStringLiteral("title"))->text(), titles[row]);
            // The whole row lies on the screen.
            QVERIFY(cell->convertToWindow(QPointF(0, cell->bounds().height())).y() <= 480);
        }
        st.shot(QStringLiteral("side_menu_open"));
        delete m.container;
    }

    void rowsMadeWhenFirstNeeded()
    {
        ScreenTest st;
        QStringList journal;
        QList<int> made;
        auto* container = new RevealController();
        // Row 2 has no controller to show.
        auto maker = [&journal, &made](int row) -> ViewController* {
            // Noted before the null answer for row 2, so refused rows are counted as well.
            made << row;
            if (row == 2)
                return nullptr;
            return new NavigationController(new Recording(QStringLiteral("c%1").arg(row), &journal));
        };
        auto* menu = new SideMenuController(container, {QStringLiteral("Tessaly")}, maker, {"c0", "c1", "c2", "c3"}, {});
        QCOMPARE(menu->numberOfRows(), 4);
        QCOMPARE(made, QList<int>{0});
        QCOMPARE(container->contentViewController(), menu->controllerAtRow(0));
        QCOMPARE(made, QList<int>{0});
        // Rows run from 0 to 3; asking about row 4 is allowed and answers false.
        QVERIFY(menu->isRowBuilt(0) && !menu->isRowBuilt(1) && !menu->isRowBuilt(4));

        // The menu lists every row without making their controllers.
        st.show(container);
        container->showMenu(0.2);
        st.advance(0.3);
        QCOMPARE(menu->rowView(3)->findChild<Label*>(QStringLiteral("title"))->text(), QString("c3"));
        QCOMPARE(made, QList<int>{0});
        journal.clear();

        // A tapped row's controller is made, owned by the container and shown.
        QVERIFY(st.tap(menu->rowView(1)));
        st.advance(0.3);
        QCOMPARE(made, (QList<int>{0, 1}));
        ViewController* first = menu->controllerAtRow(1);
        QVERIFY(first);
        QCOMPARE(container->contentViewController(), first);
        QVERIFY(container->childViewControllers().contains(first));
        QCOMPARE(journal, (QStringList{"c0 willDisappear", "c1 didLoad", "c1 willAppear", "c0 didDisappear",
                                       "c1 didAppear"}));
        // Again: the same instance, not made twice.
        container->showMenu(0.2);
        st.advance(0.3);
        // Going through row 0 makes the next tap on row 1 a real switch back, not a repeat of the
        // current row.
        QVERIFY(st.tap(menu->rowView(0)));
        st.advance(0.3);
        container->showMenu(0.2);
        st.advance(0.3);
        QVERIFY(st.tap(menu->rowView(1)));
        st.advance(0.3);
        QCOMPARE(container->contentViewController(), first);
        QCOMPARE(made, (QList<int>{0, 1}));

        // A row without a controller is asked once and changes nothing.
        container->showMenu(0.2);
        st.advance(0.3);
        QVERIFY(st.tap(menu->rowView(2)));
        // The first tap left the menu open, so the row can be tapped again at once. The list below
        // gains a single 2, which shows that the null answer is remembered.
        QVERIFY(st.tap(menu->rowView(2)));
        st.advance(0.3);
        QCOMPARE(container->contentViewController(), first);
        QVERIFY(container->isMenuShowing());
        QCOMPARE(made, (QList<int>{0, 1, 2}));

        // Asked for in code, a row is made without being shown.
        journal.clear();
        ViewController* last = menu->controllerAtRow(3);
        QVERIFY(last && container->childViewControllers().contains(last));
        QCOMPARE(made, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(container->contentViewController(), first);
        QVERIFY(journal.isEmpty());
        // Indexes outside 0 to 3 give null without calling the maker, so the count stays at 4.
        QVERIFY(!menu->controllerAtRow(4) && !menu->controllerAtRow(-1));
        QCOMPARE(made.size(), 4);
        delete container;
    }
};

// The Q_OBJECT class lives in a .cpp file, so the moc output has to be included below for its
// meta-object code to be built.
TESSALY_TEST_MAIN(TestSideMenu)
#include "tst_sidemenu.moc"
