#include "TestEnv.h"

#include "NavigationController.h"
#include "RevealController.h"
#include "ScreenTest.h"
#include "ScrollView.h"
#include "TYSideMenuOwner.h"
#include "TableView.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "View.h"
#include "ViewController.h"

namespace {
class Owner : public QObject, public TYSideMenuOwner
{
protected:
    QObject* sideMenuOwnerObject() override { return this; }
};

// A screen with a plain strip on top, a sideways pager in the middle and a
// list that only scrolls up and down at the bottom.
class PagerScreen : public ViewController
{
public:
    ScrollView* pager = nullptr;
    ScrollView* list = nullptr;
    void loadView() override
    {
        auto* root = new View(QRectF(0, 0, 320, 416));
        pager = new ScrollView(QRectF(0, 100, 320, 150));
        pager->setPagingEnabled(true);
        pager->setContentSize(QSizeF(640, 150));
        root->addSubview(pager);
        for (int i = 0; i < 2; ++i) {
            auto* page = new View(QRectF(320 * i, 0, 320, 150));
            page->setBackgroundColor(i ? QColor(Qt::darkBlue) : QColor(Qt::darkGreen));
            pager->addSubview(page);
        }
        list = new ScrollView(QRectF(0, 260, 320, 150));
        list->setContentSize(QSizeF(320, 600));
        root->addSubview(list);
        setView(root);
    }
};
} // namespace

class TestSideMenuGate : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestDatabase::installFresh();
        UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, QStringLiteral("0"));
        UserDefaults::setBool(TessalyWidget::kHideMaskKey, true);
    }

    void innerScrollerKeepsItsSwipe_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("menuOpens");
        QTest::addColumn<double>("pagerOffset");
        QTest::newRow("on the pager") << 64 + 170.0 << false << 320.0;
        QTest::newRow("on the strip above it") << 64 + 50.0 << true << 0.0;
        QTest::newRow("on a list that only scrolls vertically") << 64 + 330.0 << true << 0.0;
    }
    void innerScrollerKeepsItsSwipe()
    {
        QFETCH(double, y);
        QFETCH(bool, menuOpens);
        QFETCH(double, pagerOffset);
        ScreenTest st;
        Owner owner;
        owner.configRevealController();
        RevealController* container = owner.revealController();
        st.show(container);
        st.settle();
        auto* nav = qobject_cast<NavigationController*>(container->contentViewController());
        QVERIFY(nav);
        auto* screen = new PagerScreen();
        nav->pushViewController(screen, false);
        st.settle();

        // A swipe to the left first: on the pager it pages.
        st.drag(QPointF(300, y), QPointF(40, y), 10);
        st.advance(1);
        QVERIFY(!container->isMenuShowing());
        QCOMPARE(screen->pager->contentOffset().x(), pagerOffset);
        // To the right: the pager pages back, elsewhere the menu opens.
        st.drag(QPointF(40, y), QPointF(300, y), 10);
        st.advance(1);
        QCOMPARE(container->isMenuShowing(), menuOpens);
        QCOMPARE(screen->pager->contentOffset().x(), 0.0);
        if (!menuOpens)
            return;
        // An open menu closes with a swipe on the content, pager or not.
        st.drag(QPointF(300, 64 + 170), QPointF(60, 64 + 170), 10);
        st.advance(1);
        QVERIFY(!container->isMenuShowing());
    }
};

TESSALY_TEST_MAIN(TestSideMenuGate)
#include "tst_sidemenugate.moc"
