/*
 * Checks the list of sold holdings that sits beside the home screen: which positions it lists, how
 * each figure and arrow is drawn, what a tap opens and when it lets the side menu's pan through.
 * Each test writes positions to a fresh database, then builds Home, which shows the real screens
 * against a local fake server. The cells are read back as the text and images they carry.
 * Positions are stored before Home is built, since no test asks the page to reload.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "BookRows.h"
#include "FakeServer.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PageChecks.h"
#include "PanGestureRecognizer.h"
#include "ScreenTest.h"
#include "ScrollView.h"
#include "SummaryViewController.h"
#include "TYHistoryPosViewController.h"
#include "TYPosDetailViewController.h"
#include "TYPositionCell.h"
#include "TableView.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "Touch.h"
#include "UserDefaults.h"

#include <QFontMetricsF>
#include <cmath>

using BookRows::Position;

namespace {
// A closed holding has nothing left in amount, so the share count the row shows has to come from
// totalAmount: 1200 there appears as 1200 in the amount column. Fields not set here keep the
// defaults of Position.
Position sold(int id, const QString& symbol, const QString& name, double rate, int totalAmount, double buyCost)
{
    Position p;
    p.id = id;
    p.symbol = symbol;
    p.name = name;
    p.status = "SOLD";
    p.amount = 0;
    p.rate = rate;
    p.totalAmount = totalAmount;
    p.buyCost = buyCost;
    p.end = "2013-06-30";
    return p;
}

// The home screen with its closed page, on a quote feed that answers nothing.
struct Home
{
    // Declared first so that it is destroyed last: the screens in st go away while the server
    // still exists.
    FakeServer server;
    ScreenTest st;
    SummaryViewController* home = nullptr;
    NavigationController* nav = nullptr;
    PanGestureRecognizer* sidePan = new PanGestureRecognizer();

    // The server has to run and stand in for the hosts before the controllers are created, so that
    // whatever they request reaches it. The pan is attached before the screen is shown, because
    // the page becomes its delegate on appearing.
    Home()
    {
        QVERIFY(server.start());
        server.useAsHost("TESSALY_QUOTE_LIST_HOST");
        server.useAsHost("TESSALY_QUOTE_SINGLE_HOST");
        server.useAsMakerServer();
        home = new SummaryViewController();
        nav = new NavigationController(home);
        nav->view()->addGestureRecognizer(sidePan);
        st.show(nav);
        st.settle();
    }
    TYHistoryPosViewController* page() const { return home->historyViewController(); }
    TableView* table() const { return page()->tableView(); }
    // Joins one row's texts and its arrow's image name with bars, so a test compares the whole row
    // at once. A closed row leaves the last label, cash, empty, which is why expected strings end
    // in a bar. A missing cell, or one of another type, gives an empty string.
    QString row(int r)
    {
        auto* c = qobject_cast<TYPositionCell*>(table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(r, 0)));
        if (!c)
            return QString();
        return QStringList{c->stockNameLabel()->text(), c->stockSymbolLabel()->text(), c->stockAmountLabel()->text(),
                           c->imgArrow()->image().name(), c->stockPriceLabel()->text(),
                           c->stockMarkectValueLabel()->text(), c->cashLabel()->text()}
            .join('|');
    }
};
} // namespace

class TestClosedPositions : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before each test and each data row. The side bar hook is cleared here too,
    // because a failed check returns early and would leave the hook set for the next test.
    void init()
    {
        TestDatabase::installFresh();
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
        Analytics::clearRecords();
        TessalyWidget::setSideBarVisibleHook({});
    }

    void noSoldHoldingShowsOnlyTheColumnBar()
    {
        // An unsold position is in the book, so the zero rows below show that it is filtered out,
        // not that the book is empty.
        QVERIFY(BookRows::store(Position{}));
        Home h;
        QCOMPARE(h.table()->numberOfSections(), 1);
        QCOMPARE(h.table()->numberOfRowsInSection(0), 0);
        QCOMPARE(h.table()->rectForHeaderInSection(0).height(), 21.0);
        View* bar = h.page()->sectionHeaderView();
        QStringList titles;
        for (Label* l : bar->findChildren<Label*>())
            titles << l->text();
        QCOMPARE(titles, (QStringList{"股票名称", "数量", "收益", "成本"}));
        QCOMPARE(bar->frame(), QRectF(0, 0, 320, 21));
        // The fourth title is the cost column; 240 + 80 = 320 puts its right edge at the bar's.
        QCOMPARE(bar->findChildren<Label*>().at(3)->frame(), QRectF(240, 5, 80, 11));
    }

    void rows_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("totalAmount");
        QTest::addColumn<double>("buyCost");
        QTest::addColumn<QString>("shown");
        // Figures are written with two decimals, so -12.345 reads -12.35% and a cost of 2.999
        // reads 3.00. The symbol loses its market prefix, and a rate of exactly zero takes the up
        // arrow.
        QTest::newRow("loss") << -12.345 << 1200 << 10.5 << "唐山港|601000|1200|icon_down.png|-12.35%|10.50|";
        QTest::newRow("even") << 0.0 << 300 << 3.0 << "唐山港|601000|300|icon_up.png|0.00%|3.00|";
        QTest::newRow("gain") << 45.678 << 100 << 2.999 << "唐山港|601000|100|icon_up.png|45.68%|3.00|";
    }
    void rows()
    {
        QFETCH(double, rate);
        QFETCH(int, totalAmount);
        QFETCH(double, buyCost);
        QFETCH(QString, shown);
        QVERIFY(BookRows::store(Position{}));
        QVERIFY(BookRows::store(sold(2, "sh601000", "唐山港", rate, totalAmount, buyCost)));
        Home h;
        QCOMPARE(h.table()->numberOfRowsInSection(0), 1);
        QCOMPARE(h.row(0), shown);
        QCOMPARE(h.table()->rectForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)).height(), 44.0);
        QVERIFY(!Images::named(rate >= 0 ? "icon_up.png" : "icon_down.png").isNull());
    }

    // Where the rate's column is too narrow for its decimals, the figure is
    // written again from the rate without them, and the arrow points the way
    // the figure drawn reads.
    void rateAsDrawn_data()
    {
        QTest::addColumn<double>("rate");
        // The column's width: that of this text at the least size of the
        // cell's 15 px figures (empty: as the cell lays it out).
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("arrow");
        QTest::newRow("room enough") << -0.4 << "" << "-0.40%" << "icon_down.png";
        // 1234.5049 is written 1234.50%; rounded from that text (to even) it
        // would read 1234%, rounded from the rate it is 1235%.
        QTest::newRow("rounded once, from the rate") << 1234.5049 << "1235%" << "1235%" << "icon_up.png";
        // Rounding twice would go through 12345678.50 and then to the even 12345678; rounding the
        // rate once gives 12345679.
        QTest::newRow("eight digits, rounded once") << 12345678.5049 << "12345679%" << "12345679%" << "icon_up.png";
        // Rounded whole, the rate has thirteen digits.
        QTest::newRow("rounded past the bound") << 999999999999.5 << "1000000000000%" << "--" << "";
        // A loss that reads 0% for want of room points no way down.
        QTest::newRow("a loss drawn as zero") << -0.4 << "0%" << "0%" << "icon_up.png";
        // Unlike the loss above, this one is still negative once rounded, so its arrow stays down.
        QTest::newRow("a loss drawn whole") << -12345.678 << "-12346%" << "-12346%" << "icon_down.png";
    }
    void rateAsDrawn()
    {
        QFETCH(double, rate);
        QFETCH(QString, room);
        QFETCH(QString, shown);
        QFETCH(QString, arrow);
        QVERIFY(BookRows::store(Position{}));
        QVERIFY(BookRows::store(sold(2, "sh601000", "唐山港", rate, 100, 3)));
        Home h;
        auto* c = qobject_cast<TYPositionCell*>(h.table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        QVERIFY(c);
        Label* figure = c->stockPriceLabel();
        if (!room.isEmpty()) {
            QRectF narrow = figure->frame();
            // Measured at the smallest font size, then rounded up with half a pixel to spare, so
            // the wanted text just fits while the longer one with decimals does not.
            narrow.setWidth(std::ceil(QFontMetricsF(Label::systemFont(11)).horizontalAdvance(room)) + 0.5);
            figure->setFrame(narrow);
        }
        QCOMPARE(figure->displayedText(), shown);
        QCOMPARE(c->imgArrow()->image().name(), arrow);
        // Wide again, the rate with its decimals and the arrow of its sign.
        QRectF wide = figure->frame();
        // Narrowing must lose nothing: -0.4, drawn as 0% with an up arrow, has to return to -0.40%
        // with a down arrow.
        wide.setWidth(300);
        figure->setFrame(wide);
        QCOMPARE(figure->displayedText(), figure->text());
        QCOMPARE(c->imgArrow()->image().name(),
                 figure->text() == QLatin1String("--") ? QString() : rate < 0 ? QString("icon_down.png") : QString("icon_up.png"));
    }

    void rowOpensAClosedDetail()
    {
        QVERIFY(BookRows::store(sold(2, "sh601000", "唐山港", -3, 100, 3)));
        QVERIFY(BookRows::store(BookRows::Trade{1, 2, "sh601000", "唐山港"}));
        Home h;
        // The closed page lies one screen width, 320, to the right, so it is scrolled into view
        // before its row is tapped.
        h.home->scrollView()->setContentOffset(QPointF(320, 0));
        h.st.settle();
        QVERIFY(h.st.tap(h.table()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0))));
        h.st.advance(1);
        auto* detail = qobject_cast<TYPosDetailViewController*>(h.nav->topViewController());
        QVERIFY(detail);
        QCOMPARE(detail->position().pos_id(), 2);
        QCOMPARE(detail->position().status(), QString("SOLD"));
        QVERIFY(!detail->isCurrentPosition());
        QVERIFY(!detail->navigationItem()->rightBarButtonItem());
    }

    void onTheHomeAPanOnlyClosesTheMenu_data()
    {
        QTest::addColumn<bool>("menuShown");
        QTest::newRow("menu hidden") << false;
        QTest::newRow("menu shown") << true;
    }
    void onTheHomeAPanOnlyClosesTheMenu()
    {
        QFETCH(bool, menuShown);
        Home h;
        // The page is shown after its parent and takes the recognisers last.
        QCOMPARE(h.sidePan->delegate(), h.page());
        // The page's answer has to follow the menu: with the menu hidden it refuses the touch,
        // with it shown it accepts.
        TessalyWidget::setSideBarVisibleHook([menuShown] { return menuShown; });
        QCOMPARE(h.page()->shouldReceiveTouch(h.sidePan, Touch()), menuShown);
        TessalyWidget::setSideBarVisibleHook({});
        // The pan belongs to the navigation view and outlives the page's turn on screen, so a
        // covered page must give up being its delegate.
        h.nav->pushViewController(new ViewController(), false);
        h.st.settle();
        QVERIFY(!h.sidePan->delegate());
        QCOMPARE(Analytics::records().last().kind, QString("endPage"));
    }

    void looks()
    {
        // A loss, a gain and an even result, with names and figures of different lengths, to try
        // the label widths.
        QVERIFY(BookRows::store(sold(2, "sh601000", "唐山港", -12.345, 1200, 3.05)));
        QVERIFY(BookRows::store(sold(3, "sz000002", "万科Ａ", 8.5, 300, 9.87)));
        QVERIFY(BookRows::store(sold(4, "of000001", "华夏成长混合", 0, 20000, 1.0235)));
        Home h;
        // A real drag of 260 pixels to the left, so the title checked below changes through the
        // gesture itself.
        h.st.drag(QPointF(300, 300), QPointF(40, 300));
        h.st.advance(2.5); // the home's offline notice goes
        QCOMPARE(h.home->title(), QString("历史持仓"));
        QString why;
        QVERIFY2(PageChecks::labelsFit(h.page()->view(), &why), qPrintable(why));
        QVERIFY2(PageChecks::imagesLoaded(h.page()->view(), &why), qPrintable(why));
        h.st.shot("closed_positions");
    }
};

// The test class is declared in this .cpp, so its moc output has to be included after it.
TESSALY_TEST_MAIN(TestClosedPositions)
#include "tst_closedpositions.moc"
