/*
 * Checks the layout, text fitting, selection and drawn look of the app's table cells, first on
 * single cells and at the end in a real table. Data rows name a cell kind and a view by strings:
 * make() and makeFigureCell() turn the kind into a cell, part() and figureLabel() turn the name
 * into one of its views. The strings in the rows therefore have to match those in the helpers. The
 * views are plain pointers into the cell, so a test keeps the cell's unique_ptr alive while it
 * uses them.
 */
#include "TestEnv.h"

#include "Color.h"
#include "FigureRule.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "ScreenChecks.h"
#include "ScreenTest.h"
#include "RGRadialProgressLabel.h"
#include "TYCashFlowCell.h"
#include "TYCellStyle.h"
#include "TYOptionalStockCell.h"
#include "TYOrderCell.h"
#include "TYPFCell.h"
#include "TYPositionCell.h"
#include "TYSearchResultCell.h"
#include "TYTLogCell.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "ViewController.h"

#include <QFontMetricsF>
#include <cmath>
#include <functional>
#include <memory>

namespace {
using Part = std::function<View*(TableViewCell*)>;

// The views of the three cells by the names the screens use.
View* part(TableViewCell* cell, const QString& name)
{
    // The cell's class picks the table of names, since names such as stockNameLabel occur in more
    // than one cell. An unlisted name gives null, because QHash::value() returns a default
    // pointer, and so does a cell of another class.
    if (auto* c = qobject_cast<TYPositionCell*>(cell)) {
        const QHash<QString, View*> views{{"stockNameLabel", c->stockNameLabel()},
                                          {"stockSymbolLabel", c->stockSymbolLabel()},
                                          {"stockAmountLabel", c->stockAmountLabel()},
                                          {"stockPriceLabel", c->stockPriceLabel()},
                                          {"stockMarkectValueLabel", c->stockMarkectValueLabel()},
                                          {"cashLabel", c->cashLabel()},
                                          {"imgArrow", c->imgArrow()}};
        return views.value(name);
    }
    if (auto* c = qobject_cast<TYCashFlowCell*>(cell)) {
        const QHash<QString, View*> views{{"typeLabel", c->typeLabel()},
                                          {"amountLabel", c->amountLabel()},
                                          {"dateLabel", c->dateLabel()},
                                          {"totalAssetLabel", c->totalAssetLabel()}};
        return views.value(name);
    }
    if (auto* c = qobject_cast<TYSearchResultCell*>(cell)) {
        const QHash<QString, View*> views{{"stockSymbolLabel", c->stockSymbolLabel()},
                                          {"stockNameLabel", c->stockNameLabel()}};
        return views.value(name);
    }
    return nullptr;
}

std::unique_ptr<TableViewCell> make(const QString& kind, TableViewCell::Style style = TableViewCell::StyleSubtitle)
{
    if (kind == "position")
        return std::make_unique<TYPositionCell>(style, QStringLiteral("stock position cell"));
    if (kind == "cashflow")
        return std::make_unique<TYCashFlowCell>(style, QStringLiteral("cash flow cell"));
    // Any kind other than "position" and "cashflow" ends here, a misspelled one included, so a new
    // kind needs its own branch above.
    return std::make_unique<TYSearchResultCell>(style, QStringLiteral("search cell"));
}

// The figure labels of every cell a 320-point table shows, by cell and name.
std::unique_ptr<TableViewCell> makeFigureCell(const QString& kind)
{
    const auto style = TableViewCell::StyleDefault;
    if (kind == "trade")
        return std::make_unique<TYTLogCell>(style, QStringLiteral("trade log cell"));
    if (kind == "order")
        return std::make_unique<TYOrderCell>(style, QStringLiteral("order cell"));
    if (kind == "watchlist")
        return std::make_unique<TYOptionalStockCell>(style, QStringLiteral("watchlist cell"));
    if (kind == "portfolio")
        return std::make_unique<TYPFCell>(style, QStringLiteral("portfolio cell"));
    // The remaining kinds go through make(), here with the default style instead of the subtitle
    // style that make() takes by itself.
    return make(kind, style);
}

Label* figureLabel(TableViewCell* cell, const QString& name)
{
    if (auto* c = qobject_cast<TYTLogCell*>(cell))
        return name == "priceLabel" ? c->priceLabel() : name == "amountLabel" ? c->amountLabel() : nullptr;
    if (auto* c = qobject_cast<TYOrderCell*>(cell))
        return name == "stockPriceLabel" ? c->stockPriceLabel() : name == "stockAmountLabel" ? c->stockAmountLabel() : nullptr;
    if (auto* c = qobject_cast<TYOptionalStockCell*>(cell)) {
        const QHash<QString, Label*> labels{{"labelMarketPrice", c->labelMarketPrice()},
                                            {"labelFloatRate", c->labelFloatRate()},
                                            {"labelTurnoverRate", c->labelTurnoverRate()}};
        return labels.value(name);
    }
    // "rate" is no accessor of the cell: it stands for the label inside the radial progress view.
    if (auto* c = qobject_cast<TYPFCell*>(cell))
        return name == "pfDaysLabel" ? c->pfDaysLabel() : name == "rate" ? c->radicalProgress()->label() : nullptr;
    // Position, cash flow and search cells share the lookup in part(). A null from there stays
    // null through the cast.
    return qobject_cast<Label*>(part(cell, name));
}

// The width of what the label draws (a figure's fitted form).
double textWidth(Label* label)
{
    // Measured with displayedFont(), not font(): the first is the size after shrinking, the second
    // the size asked for, and only the first tells whether the text fits.
    return QFontMetricsF(label->displayedFont()).horizontalAdvance(ScreenChecks::drawnText(label));
}

// A table of the three cells as the home, the cash-flow list and the search
// fill them, on the app's patterned background.
class CellsScreen : public ViewController, public TableViewDataSource
{
public:
    // Null until viewDidLoad() has run, so a test shows the screen before it touches the table.
    TableView* table = nullptr;
    void viewDidLoad() override
    {
        view()->setBackgroundColor(Color::patternImage(Images::named(QStringLiteral("bg.png"))));
        table = new TableView(QRectF(0, 20, 320, 300));
        // Clear, so that the pattern of the view behind shows between and through the cells.
        table->setBackgroundColor(Color::clear());
        table->setSeparatorStyle(TableView::SeparatorStyleNone);
        table->setDataSource(this);
        view()->addSubview(table);
    }
    // Rows 0 to 2 are position cells, row 3 is a cash flow cell and row 4 a search cell. A change
    // here has to go with the branches below and with the row numbers used in
    // lookOnTheBackground().
    int numberOfRowsInSection(TableView*, int) override { return 5; }
    TableViewCell* cellForRowAtIndexPath(TableView*, const IndexPath& ip) override
    {
        if (ip.row < 3) {
            // Each call builds a new cell, so no row can show text left over from another one.
            auto* c = new TYPositionCell(TableViewCell::StyleSubtitle, QStringLiteral("stock position cell"));
            // The cash row fills only its own label and the value. cashLabel lies across the name
            // and symbol labels (y 12 to 32 against 2 to 22 and 22 to 42), so a row sets either
            // the one or the other two.
            if (ip.row == 2) {
                c->cashLabel()->setText(QStringLiteral("余额"));
                c->stockMarkectValueLabel()->setText(QStringLiteral("8523.00"));
                return c;
            }
            // Row 0 is the gain with the red arrow, row 1 the loss with a name too long for its 70
            // points. The last test relies on both.
            const bool up = ip.row == 0;
            c->stockNameLabel()->setText(up ? QStringLiteral("中信证券") : QStringLiteral("中国石油天然气"));
            c->stockSymbolLabel()->setText(up ? QStringLiteral("600030") : QStringLiteral("600018"));
            c->stockAmountLabel()->setText(up ? QStringLiteral("12.30") : QStringLiteral("10.50"));
            c->imgArrow()->setImage(Images::named(up ? QStringLiteral("icon_up.png") : QStringLiteral("icon_down.png")));
            c->stockPriceLabel()->setText(up ? QStringLiteral("1230.00") : QStringLiteral("-50.00"));
            c->stockMarkectValueLabel()->setText(up ? QStringLiteral("123000.00") : QStringLiteral("2100.00"));
            return c;
        }
        if (ip.row == 3) {
            auto* c = new TYCashFlowCell(TableViewCell::StyleDefault, QStringLiteral("cash flow cell"));
            c->typeLabel()->setText(QStringLiteral("转入"));
            c->amountLabel()->setText(QStringLiteral("5000"));
            c->dateLabel()->setText(QStringLiteral("2014-03-01"));
            c->totalAssetLabel()->setText(QStringLiteral("13523"));
            return c;
        }
        auto* c = new TYSearchResultCell(TableViewCell::StyleDefault, QStringLiteral("search cell"));
        c->stockSymbolLabel()->setText(QStringLiteral("600030"));
        c->stockNameLabel()->setText(QStringLiteral("中信证券"));
        return c;
    }
};
} // namespace

class TestSharedCells : public QObject
{
    Q_OBJECT
private slots:
    void framesFromTheCreationWidth_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRectF>("frame");
        // Frames for a cell 320 wide. In the position cell the amount ends at 80 + 80 = 160 and
        // the price starts at 170, which leaves 10 points for the arrow; the value ends at 250 +
        // 70 = 320, the cell's edge.
        QTest::newRow("position name") << "position" << "stockNameLabel" << QRectF(10, 2, 70, 20);
        QTest::newRow("position symbol") << "position" << "stockSymbolLabel" << QRectF(10, 22, 70, 20);
        QTest::newRow("position amount") << "position" << "stockAmountLabel" << QRectF(80, 12, 80, 20);
        QTest::newRow("position price") << "position" << "stockPriceLabel" << QRectF(170, 12, 70, 20);
        QTest::newRow("position value") << "position" << "stockMarkectValueLabel" << QRectF(250, 12, 70, 20);
        QTest::newRow("position cash") << "position" << "cashLabel" << QRectF(10, 12, 80, 20);
        QTest::newRow("cash flow type") << "cashflow" << "typeLabel" << QRectF(20, 9, 50, 25);
        QTest::newRow("cash flow amount") << "cashflow" << "amountLabel" << QRectF(70, 9, 50, 25);
        QTest::newRow("cash flow date") << "cashflow" << "dateLabel" << QRectF(140, 9, 100, 25);
        QTest::newRow("cash flow total") << "cashflow" << "totalAssetLabel" << QRectF(250, 9, 70, 25);
        QTest::newRow("search symbol") << "search" << "stockSymbolLabel" << QRectF(0, 12, 80, 20);
        QTest::newRow("search name") << "search" << "stockNameLabel" << QRectF(110, 12, 160, 20);
    }
    void framesFromTheCreationWidth()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QRectF, frame);
        // Both styles must give the same frames: the layout comes from the width, not from the
        // style.
        for (auto style : {TableViewCell::StyleDefault, TableViewCell::StyleSubtitle}) {
            auto cell = make(kind, style);
            // Checked first, because the expected frames hold for this width only.
            QCOMPARE(cell->frame().width(), 320.0);
            View* v = part(cell.get(), name);
            QVERIFY(v);
            QCOMPARE(v->frame(), frame);
            // On the cell itself, drawn over its content view.
            QCOMPARE(v->superview(), cell.get());
            // The cast relies on every data row naming a label; the arrow has its own test.
            auto* label = qobject_cast<Label*>(v);
            QVERIFY(label->adjustsFontSizeToFitWidth());
            QCOMPARE(label->backgroundColor().color().alpha(), 0);
        }
        QCOMPARE(make(kind)->backgroundColor().color().alpha(), 0);
    }

    // The arrow sits in the gap before the third figure, as wide as the icon.
    void arrowFitsItsGap()
    {
        TYPositionCell cell(TableViewCell::StyleSubtitle, QStringLiteral("stock position cell"));
        const Image up = Images::named(QStringLiteral("icon_up.png"));
        const Image down = Images::named(QStringLiteral("icon_down.png"));
        QVERIFY(!up.isNull());
        QVERIFY(!down.isNull());
        // Equal sizes let one frame, as wide as the up icon, serve both pictures.
        QCOMPARE(down.size(), up.size());
        // The arrow's frame is 20 high and the picture is centred at its own size, so a taller
        // icon would not fit in it.
        QVERIFY(up.size().height() <= 20);
        QCOMPARE(cell.imgArrow()->frame(), QRectF(160, 14, up.size().width(), 20));
        QVERIFY(cell.imgArrow()->frame().right() <= cell.stockPriceLabel()->frame().left());
        // A new cell has no arrow; whoever fills the row sets one.
        QVERIFY(cell.imgArrow()->image().isNull());
        QCOMPARE(cell.imgArrow()->contentMode(), int(ImageView::Center));
        // Gain is red and loss green: the arrows carry the colour.
        auto dominant = [](const Image& image) {
            // Weighted by alpha, so transparent pixels add nothing whatever colour they hold. An
            // opaque pixel of (200, 30, 30) adds 51000 to red and 7650 to green; the sums are
            // 64-bit because each pixel can add up to 65025.
            qint64 r = 0, g = 0;
            const QImage px = image.toImage();
            for (int y = 0; y < px.height(); ++y)
                for (int x = 0; x < px.width(); ++x) {
                    const QColor c = px.pixelColor(x, y);
                    r += c.red() * c.alpha();
                    g += c.green() * c.alpha();
                }
            // One colour has to be more than twice the other. Grey, or a picture that is fully
            // transparent with both sums at 0, gives '?' and fails either comparison.
            return r > 2 * g ? 'r' : g > 2 * r ? 'g' : '?';
        };
        QCOMPARE(dominant(up), 'r');
        QCOMPARE(dominant(down), 'g');
    }

    void longTextShrinks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("position name") << "position" << "stockNameLabel" << "中国石油天然气";
        QTest::newRow("position value") << "position" << "stockMarkectValueLabel" << "1234567.89";
        QTest::newRow("cash flow total") << "cashflow" << "totalAssetLabel" << "12345678.90";
        QTest::newRow("search name") << "search" << "stockNameLabel" << "上海国际港务集团股份有限公司";
    }
    void longTextShrinks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, text);
        auto cell = make(kind);
        auto* label = qobject_cast<Label*>(part(cell.get(), name));
        label->setText(text);
        QVERIFY(label->displayedFont().pixelSize() < label->font().pixelSize());
        // Half a point of slack allows for rounding in the text metrics.
        QVERIFY2(textWidth(label) <= label->bounds().width() + 0.5,
                 qPrintable(QString("%1 in %2").arg(textWidth(label)).arg(label->bounds().width())));
        // A short text keeps the full size.
        label->setText(QStringLiteral("8.00"));
        // It is the same label that had shrunk, so this also shows that the size is worked out
        // anew for each text and does not stay small.
        QCOMPARE(label->displayedFont().pixelSize(), label->font().pixelSize());
    }

    // Every figure label of the cells a 320-point table shows, with the
    // widest figure of nines its writer's value gives it that it draws, not
    // dashed: too wide, it shrinks with its decimals, drops them, and shrinks
    // on to 10 px. One digit more reads "--" (for twelve digits, the bound of
    // every figure).
    void widestFigureDrawn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("digits"); // of the widest figure drawn
        QTest::addColumn<QString>("drawn");
        // The drawn text has no decimals even where the decimals column says 2, because at this
        // width they have already been dropped.
        QTest::newRow("position amount") << "position" << "stockAmountLabel" << 0 << "" << 12 << "999999999999";
        QTest::newRow("position price") << "position" << "stockPriceLabel" << 2 << "" << 12 << "999999999999";
        QTest::newRow("position value") << "position" << "stockMarkectValueLabel" << 2 << "" << 12 << "999999999999";
        // Rows with fewer than 12 digits are limited by their label's width. This one is 50 points
        // wide and stops at 9 digits, while the 70-point total of the same cell reaches 12.
        QTest::newRow("cash flow amount") << "cashflow" << "amountLabel" << 1 << "" << 9 << "999999999";
        QTest::newRow("cash flow total") << "cashflow" << "totalAssetLabel" << 2 << "" << 12 << "999999999999";
        QTest::newRow("trade price") << "trade" << "priceLabel" << 2 << "" << 12 << "999999999999";
        QTest::newRow("trade amount") << "trade" << "amountLabel" << 0 << "" << 12 << "999999999999";
        QTest::newRow("order price") << "order" << "stockPriceLabel" << 2 << "" << 9 << "999999999";
        QTest::newRow("order amount") << "order" << "stockAmountLabel" << 0 << "" << 11 << "99999999999";
        QTest::newRow("watchlist price") << "watchlist" << "labelMarketPrice" << 2 << "" << 12 << "999999999999";
        QTest::newRow("watchlist change") << "watchlist" << "labelFloatRate" << 2 << "%" << 12 << "999999999999%";
        QTest::newRow("watchlist turnover") << "watchlist" << "labelTurnoverRate" << 2 << "%" << 12 << "999999999999%";
        // The unit is drawn with the figure and takes its share of the width, so a longer unit
        // leaves room for fewer digits.
        QTest::newRow("portfolio days") << "portfolio" << "pfDaysLabel" << 0 << "天" << 5 << "99999天";
        QTest::newRow("portfolio rate") << "portfolio" << "rate" << 2 << "%" << 10 << "9999999999%";
    }
    void widestFigureDrawn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(int, decimals);
        QFETCH(QString, unit);
        QFETCH(int, digits);
        QFETCH(QString, drawn);
        // Returns the drawn text, or a sentence on what went wrong, so that a failing comparison
        // prints the reason. A new cell for each call keeps one figure's fitting from affecting
        // the next.
        const auto shown = [&](int nines) {
            auto cell = makeFigureCell(kind);
            // On failure QCOMPARE leaves with a plain return, which does not compile in a lambda
            // that returns a string; the inner lambda returns nothing. A failure is recorded there
            // and shown() carries on.
            [&] { QCOMPARE(cell->frame().width(), 320.0); }();
            Label* label = figureLabel(cell.get(), name);
            // The label must be set up for figures by its cell; showFigure() is not left to do
            // that unnoticed.
            if (!label || !label->showsFigure())
                return QStringLiteral("no figure label");
            // Ten to the power of nines, less one: 5 gives 99999. Even the 13 nines of the longest
            // case are held exactly in a double.
            TYCellStyle::showFigure(label, std::pow(10.0, nines) - 1, decimals, unit);
            // The ring's label settles its font as it is drawn.
            (void)cell->grab();
            const QString text = label->displayedText();
            const QFont font = label->displayedFont();
            // The dash stands for a figure that did not fit, so the limits on size and width apply
            // only to real figures.
            if (text != FigureRule::dash()) {
                if (font.pixelSize() < 10)
                    return QStringLiteral("%1 at %2 px").arg(text).arg(font.pixelSize());
                // No slack here, unlike in longTextShrinks(): a figure cut at the edge would read
                // as another number.
                if (QFontMetricsF(font).horizontalAdvance(text) > label->bounds().width())
                    return QStringLiteral("%1 wider than %2").arg(text).arg(label->bounds().width());
            }
            return text;
        };
        QCOMPARE(shown(digits), drawn);
        // Together the two lines pin the limit from both sides. For the portfolio days, 99999 is
        // drawn with its unit and 999999 gives the dash.
        QCOMPARE(shown(digits + 1), FigureRule::dash());
    }

    // Wider tables: the columns keep their order and the last one its edge.
    void columnsFollowTheWidth()
    {
        TYPositionCell cell(TableViewCell::StyleSubtitle, QString());
        // The cell was laid out at its creation width; the new frame has to lay the columns out
        // again.
        cell.setFrame(QRectF(0, 0, 480, 44));
        const QList<View*> row{cell.stockAmountLabel(), cell.stockPriceLabel(), cell.stockMarkectValueLabel()};
        for (int i = 1; i < row.size(); ++i)
            QVERIFY(row[i - 1]->frame().right() <= row[i]->frame().left() + 0.5);
        QCOMPARE(cell.stockMarkectValueLabel()->frame().right(), 480.0);
        // 70 is the width in a 320-point cell, so the column has to grow and not merely move to
        // the right.
        QVERIFY(cell.stockMarkectValueLabel()->frame().width() > 70);

        TYCashFlowCell flow(TableViewCell::StyleDefault, QString());
        flow.setFrame(QRectF(0, 0, 480, 44));
        QCOMPARE(flow.totalAssetLabel()->frame().right(), 480.0);
        QVERIFY(flow.amountLabel()->frame().right() <= flow.dateLabel()->frame().left() + 0.5);
    }

    void selectionShowsDarkGrey_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hasBackground");
        QTest::newRow("position") << "position" << true;
        QTest::newRow("cash flow") << "cashflow" << true;
        // The search cell has no selected background view, so its row ends after the null check
        // and the drawing checks cover the other two.
        QTest::newRow("search") << "search" << false;
    }
    void selectionShowsDarkGrey()
    {
        QFETCH(QString, kind);
        QFETCH(bool, hasBackground);
        auto cell = make(kind);
        cell->setSelectionStyle(TableViewCell::SelectionStyleGray);
        cell->setSelected(true);
        QCOMPARE(cell->isSelected(), true);
        // The pointer is kept and used again after deselecting, so the cell has to hide this view
        // then, not delete it.
        View* selected = cell->selectedBackgroundView();
        QCOMPARE(selected != nullptr, hasBackground);
        if (!hasBackground)
            return;
        QCOMPARE(selected->frame(), QRectF(0, 0, 320, 44));
        QVERIFY(!selected->isHidden());
        cell->show();
        const QImage shot = cell->grab().toImage();
        // A point near the lower right corner, clear of text: the labels in that column end at y
        // 32 in the position cell and at y 34 in the cash flow cell. Only the background can give
        // its colour.
        QCOMPARE(shot.pixelColor(300, 40), QColor(57, 57, 57));
        cell->setSelected(false);
        QVERIFY(selected->isHidden());
    }

    void lookOnTheBackground()
    {
        ScreenTest st;
        auto* screen = new CellsScreen();
        st.show(screen);
        screen->table->reloadData();
        st.settle();
        // All five rows must be visible, since the lines below take cells from this list by row
        // number.
        QCOMPARE(screen->table->visibleCells().size(), 5);
        // The long name of row 1 shrank to fit.
        auto* down = qobject_cast<TYPositionCell*>(screen->table->visibleCells()[1]);
        QVERIFY(textWidth(down->stockNameLabel()) <= down->stockNameLabel()->bounds().width() + 0.5);
        // The red arrow is drawn left of the figure: at its centre the pixel is red.
        const QImage shot = st.grab();
        auto* up = qobject_cast<TYPositionCell*>(screen->table->visibleCells()[0]);
        // The screenshot is read in window coordinates, so the point inside the arrow is converted
        // first; a fixed position would break as soon as the table moved.
        const QPointF arrow = up->imgArrow()->convertToWindow(QPointF(5, 8));
        const QColor px = shot.pixelColor(arrow.toPoint());
        // Loose limits rather than an exact colour, because the icon's edges blend with the
        // pattern behind. The message names the colour that was found.
        QVERIFY2(px.red() > 150 && px.green() < 90, qPrintable(px.name()));
        st.shot("shared_cells");
    }
};

TESSALY_TEST_MAIN(TestSharedCells)
#include "tst_sharedcells.moc"
