/*
 * Checks the page of portfolio statistics: how stored figures are rounded and labelled, where they
 * sit on the card, when a mask replaces them and what the share button sends. Tests write a
 * statistics row through PalBook, or leave it out, before they build the Statistics fixture, which
 * shows the page and reads its labels. Once the page is up, a change in the store reaches it
 * through updateDisplay. Database and analytics records are renewed before each test, and the
 * share client is ended after it.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "Button.h"
#include "Endpoints.h"
#include "ImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "PageChecks.h"
#include "PalBook.h"
#include "PortfolioPageHost.h"
#include "ProgressHUD.h"
#include "ScreenTest.h"
#include "ShareClient.h"
#include "ShareMenu.h"
#include "SqliteFile.h"
#include "TYPalDetailViewController.h"
#include "TestDatabase.h"
#include "Window.h"

namespace {
struct Statistics
{
    ScreenTest st;
    TYPalDetailViewController* page = nullptr;
    PortfolioPageHost* host = nullptr;

    Statistics()
    {
        page = new TYPalDetailViewController();
        host = new PortfolioPageHost(page);
        host->showIn(st);
        st.settle();
    }
    // The order is that of the rows on the card, top to bottom, and the expected lists depend on
    // it. The last two are fixed reference ranges that read the same with or without a stored row.
    QStringList values() const
    {
        return {page->pfFrequencyLabel()->text(), page->pfWinRateLabel()->text(), page->pfMaxBackLabel()->text(),
                page->pfProfitWaveLabel()->text(), page->pfSharpLabel()->text(), page->openFundSharpLabel()->text(),
                page->privateFundSharpLabel()->text()};
    }
    bool maskShown() const { return page->emptyMask() && page->emptyMask()->isShownOnScreen(); }
};
} // namespace

class TestPalStats : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestDatabase::installFresh();
        Analytics::clearRecords();
    }
    void cleanup() { ShareClient::end(); }

    void storedFiguresAsTheyAre_data()
    {
        // Figures are printed as stored, without scaling: 0.555 reads "0.56%" and not "55.50%". In
        // the row of exact halves the values are multiples of 1/8, which a double holds exactly,
        // so 0.125 really is a tie and goes to "0.12", while 7.375 goes to "7.38".
        QTest::addColumn<QList<double>>("row"); // frequency, win rate, drawdown, volatility, Sharpe
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("rounded") << QList<double>{2.6, 55.5, 12.3, 7.456, 1.234}
                                 << QStringList{"3 次／周", "55.50%", "12.30", "7.46%", "1.23"};
        QTest::newRow("unscaled fractions") << QList<double>{0.4, 0.555, 0.123, 0.2, -0.5}
                                            << QStringList{"0 次／周", "0.56%", "0.12", "0.20%", "-0.50"};
        // Exact halves of the last place shown go to the even neighbour, as
        // "%.0f" and "%.2f" round them.
        QTest::newRow("exact halves") << QList<double>{2.5, 12.125, 0.125, 7.375, -0.625}
                                      << QStringList{"2 次／周", "12.12%", "0.12", "7.38%", "-0.62"};
        QTest::newRow("large and negative") << QList<double>{12.4, 100, -35.25, 120.0, 3.999}
                                            << QStringList{"12 次／周", "100.00%", "-35.25", "120.00%", "4.00"};
    }
    void storedFiguresAsTheyAre()
    {
        QFETCH(QList<double>, row);
        QFETCH(QStringList, expected);
        PalBook::storeStatistics(row[0], row[1], row[2], row[3], row[4]);
        // Another portfolio's row is not the user's book.
        PalBook::storeStatistics(99, 99, 99, 99, 99, 7);
        Statistics s;
        QCOMPARE(s.values(), (expected + QStringList{"0.01~0.45", "0.71~3.61"}));
        QVERIFY(!s.maskShown());
        // currentDataTag() is a plain char pointer; wrapping the other side in QByteArray compares
        // the text and not the addresses.
        if (QTest::currentDataTag() == QByteArray("rounded")) {
            s.st.shot(QStringLiteral("pal_statistics"));
            QString why;
            QVERIFY2(PageChecks::labelsFit(s.host->view(), &why), qPrintable(why));
            QVERIFY2(PageChecks::imagesLoaded(s.host->view(), &why), qPrintable(why));
        }
    }

    void layoutOnTheCard()
    {
        // Nothing is stored here, so the card is hidden under the mask, yet its frames are laid
        // out and can be measured.
        Statistics s;
        ImageView* card = s.page->backgroundView();
        QVERIFY(card && !card->image().isNull());
        QCOMPARE(card->image().name(), QStringLiteral("palBackground.png"));
        QCOMPARE(card->frame().y(), 20.0);
        QCOMPARE(card->frame().center().x(), 160.0);
        // Seven rows 35 apart inside the card, the last one ending on it.
        QCOMPARE(s.page->pfFrequencyLabel()->superview(), static_cast<View*>(card));
        QCOMPARE(s.page->pfFrequencyLabel()->frame(), QRectF(165, 20, 100, 30));
        // Row seven starts at 20 + 6 x 35 = 230 and ends at 260, which the card's height must
        // reach.
        QCOMPARE(s.page->privateFundSharpLabel()->frame(), QRectF(165, 230, 100, 30));
        QVERIFY(s.page->privateFundSharpLabel()->frame().bottom() <= card->frame().height());
        QVERIFY(card->frame().right() <= 320);
        QCOMPARE(s.page->shareButton()->frame().topLeft(), QPointF(280, card->frame().bottom() + 20));
    }

    void noRowMasksTheFigures_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("nothing stored") << QString();
        QTest::newRow("deleted row") << QStringLiteral("deleted");
        QTest::newRow("another portfolio only") << QStringLiteral("other");
    }
    void noRowMasksTheFigures()
    {
        QFETCH(QString, stored);
        // An empty string falls through both branches and leaves the table without a row. The
        // deleted case keeps its row and just marks it, so the page has to heed is_deleted.
        if (stored == QLatin1String("deleted")) {
            PalBook::storeStatistics(2.6, 55.5, 12.3, 1, 1);
            QVERIFY(SqliteFile::run(TestDatabase::path(), QStringLiteral("update t_portfolio_analysis set is_deleted = 1"), {}));
        } else if (stored == QLatin1String("other")) {
            PalBook::storeStatistics(2.6, 55.5, 12.3, 1, 1, 3);
        }
        Statistics s;
        QVERIFY(s.maskShown());
        // 480 - 20 - 44 - 150 is 266, the height the mask also has on the rates page.
        QCOMPARE(s.page->emptyMask()->frame(), QRectF(0, 0, 320, 480 - 20 - 44 - 150));
        QCOMPARE(s.page->emptyMask()->superview(), s.page->view());
        // The last subview is drawn on top, so the mask has to be at the end of the list to cover
        // the others.
        QCOMPARE(s.page->view()->subviews().last(), s.page->emptyMask());
        auto* picture = s.page->emptyMask()->findChild<ImageView*>();
        QVERIFY(picture && picture->image().name() == QStringLiteral("emptysy.png"));
        QCOMPARE(picture->frame().y(), 70.0);
        // Under the mask every figure reads 0 and the references stand.
        QCOMPARE(s.values(), QStringList({"0 次／周", "0.00%", "0.00", "0.00%", "0.00", "0.01~0.45", "0.71~3.61"}));
        // The card, taller than the mask, waits hidden: no row shows cut below it.
        QVERIFY(!s.page->backgroundView()->isShownOnScreen());
        // The share button below the card is not covered.
        QVERIFY(s.page->shareButton()->isShownOnScreen());
        // Being visible is not enough: a view lying over the button would take the touch, so the
        // hit test at its centre must return the button itself. The casts give QCOMPARE two
        // operands of one type.
        QCOMPARE(s.st.window()->hitTest(s.page->shareButton()->convertToWindow(s.page->shareButton()->bounds().center())),
                 static_cast<View*>(s.page->shareButton()));
        if (stored.isEmpty())
            s.st.shot(QStringLiteral("pal_statistics_mask"));
    }

    void updateDisplayFollowsTheStore()
    {
        Statistics s;
        QVERIFY(s.maskShown());
        // A synchronisation brings the row: no new appearance needed.
        PalBook::storeStatistics(1, 60, 5, 2, 0.8);
        // The same page object goes from masked to filled and back, so updateDisplay has to switch
        // the mask and the card both ways.
        s.page->updateDisplay();
        QVERIFY(!s.maskShown());
        QVERIFY(s.page->backgroundView()->isShownOnScreen());
        QCOMPARE(s.page->pfWinRateLabel()->text(), QStringLiteral("60.00%"));
        // And one that deletes it puts the mask back.
        QVERIFY(SqliteFile::run(TestDatabase::path(), QStringLiteral("update t_portfolio_analysis set is_deleted = 1"), {}));
        s.page->updateDisplay();
        QVERIFY(s.maskShown());
        QVERIFY(!s.page->backgroundView()->isShownOnScreen());
    }

    void shareSendsTheWholeScreen()
    {
        ShareClient::registerApp(Endpoints::value(QStringLiteral("shareApiKey")), {"weixin_session", "email"});
        PalBook::storeStatistics(2.6, 55.5, 12.3, 7.456, 1.234);
        Statistics s;
        // Taken before the tap, as the menu it opens could otherwise be in the picture. The shared
        // image must match this one pixel for pixel, after both are brought to the same format.
        const QImage screen = s.st.window()->screenshot().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(s.st.tap(s.page->shareButton()));
        bool logged = false;
        // Searches the whole list, so the event counts wherever it stands among the records.
        for (const Analytics::Record& r : Analytics::records())
            logged = logged || (r.kind == "event" && r.name == QStringLiteral("shareFromPALView3rd"));
        QVERIFY(logged);
        ShareMenu* menu = ShareClient::currentMenu();
        QVERIFY(menu);
        QCOMPARE(menu->content().description, QStringLiteral("#Kestova#看看我的战绩如何？@Kestova"));
        QCOMPARE(menu->content().image.toImage().convertToFormat(QImage::Format_ARGB32), screen);
        // Choosing a target completes the share, and after the settle the page's own view must
        // carry the success message.
        menu->chooseTarget(QStringLiteral("email"));
        s.st.settle();
        ProgressHUD* hud = ProgressHUD::HUDForView(s.page->view());
        QVERIFY(hud);
        QCOMPARE(hud->labelText(), QStringLiteral("分享成功"));
    }
};

TESSALY_TEST_MAIN(TestPalStats)
#include "tst_palstats.moc"
