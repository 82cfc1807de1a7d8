// The quote grids of the stock detail screen: the stock's header and eight
// figures, and the fund's net values and six facts.
#include "TYStockDetailViewController.h"

#include "ActivityIndicator.h"
#include "Color.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "Screen.h"
#include "ScrollView.h"
#include "SegmentedControl.h"
#include "TYCellStyle.h"
#include "TYFigureText.h"
#include "TYKLineChart.h"
#include "View.h"

namespace {
const QString kUpImage = QStringLiteral("icon_up_big.png");
const QColor kTitleGrey(128, 128, 128);

// A figure or heading of the grids; nothing in them changes colour with the sign.
Label* makeLabel(View* parent, const QRectF& frame, double fontSize, bool figure)
{
    auto* label = new Label(frame);
    label->setFont(Label::systemFont(fontSize));
    label->setBackgroundColor(Color::clear());
    label->setTextColor(figure ? Color::lightText() : kTitleGrey);
    label->setShadowColor(Color::lightTextShadow());
    label->setShadowOffset(QPointF(0, 1));
    label->setAdjustsFontSizeToFitWidth(true);
    TYCellStyle::keepReadable(label, fontSize);
    parent->addSubview(label);
    return label;
}

// A figure is never cut like a name: it shrinks, drops its decimals, or
// reads as a dash. The fund's texts (style, type, status) stay names.
Label* makeFigureLabel(View* parent, const QRectF& frame, double fontSize)
{
    Label* label = makeLabel(parent, frame, fontSize, true);
    label->setShowsFigure(true);
    return label;
}

void setText(Label* label, const QString& text)
{
    if (label)
        label->setText(text);
}

// A figure with decimals: too wide, it is written again from the value
// without them.
void setFigure(Label* label, double value, int decimals, const QString& unit = QString())
{
    TYCellStyle::showFigure(label, value, decimals, unit);
}

// The arrow, then the price and the change below it, centred.
struct PriceBlock
{
    ImageView* arrow;
    Label* price;
    Label* change;
};

PriceBlock priceBlock(View* header)
{
    auto* arrow = new ImageView(Images::named(kUpImage));
    arrow->setFrame(QRectF(QPointF(10, 14), arrow->frame().size()));
    // The arrow keeps its place but shows nothing until a quote gives a
    // figure: a rise beside no figure, while the quote is refused, would be
    // a rise nobody quoted.
    arrow->setImage(Image());
    header->addSubview(arrow);
    const QRectF a = arrow->frame();
    Label* price = makeFigureLabel(header, QRectF(a.x() + a.width() + 5, 10, 70, 25), 23);
    price->setTextAlignment(Qt::AlignHCenter);
    const QRectF p = price->frame();
    Label* change = makeFigureLabel(header, QRectF(10, p.y() + p.height() + 6, p.x() + p.width() + 12, 20), 18);
    change->setTextAlignment(Qt::AlignHCenter);
    return {arrow, price, change};
}

ActivityIndicator* centredSpinner(View* header)
{
    auto* spinner = new ActivityIndicator(ActivityIndicator::WhiteLarge);
    const QSizeF s = spinner->frame().size();
    spinner->setFrame(QRectF(QPointF((header->frame().width() - s.width()) / 2, (header->frame().height() - s.height()) / 2), s));
    header->addSubview(spinner);
    return spinner;
}
} // namespace

Label* TYStockDetailViewController::gridLabel(View* parent, const QRectF& frame, bool figure, const QString& title)
{
    Label* label = makeLabel(parent, frame, 13, figure);
    if (!figure)
        label->setText(title);
    return label;
}

Label* TYStockDetailViewController::gridFigureLabel(View* parent, const QRectF& frame)
{
    Label* label = gridLabel(parent, frame, true);
    label->setShowsFigure(true);
    return label;
}

void TYStockDetailViewController::configStockView(View* header)
{
    const double w = view()->frame().width();
    const double h = header->frame().height();

    m_segControl = new SegmentedControl({QStringLiteral("日K"), QStringLiteral("周K"), QStringLiteral("月K")});
    m_segControl->setFrame(QRectF(40, h - 40, w - 80, m_segControl->frame().height()));
    m_segControl->setSelectedSegmentIndex(0);
    m_segControl->setTintColor(kTitleGrey);
    QPointer<SegmentedControl> control = m_segControl;
    m_segControl->addTarget(this, [this, control] {
        if (control)
            handleSegControlValueChanged(control->selectedSegmentIndex());
    }, Control::ValueChanged);
    header->addSubview(m_segControl);

    const PriceBlock block = priceBlock(header);
    m_indicatorImgView = block.arrow;
    m_currentPriceLabel = block.price;
    m_currentFloatLabel = block.change;

    // Two rows of small pairs, placed from the middle of the header.
    const double mid = w / 2;
    m_lastCloseTitleLabel = gridLabel(header, QRectF(mid - 30, 15, 30, 15), false, QStringLiteral("昨收"));
    m_lastPriceLabel = gridFigureLabel(header, QRectF(mid + 15, 15, 50, 15));
    m_openPriceTitleLabel = gridLabel(header, QRectF(mid + 70, 15, 30, 15), false, QStringLiteral("今开"));
    m_openPriceLabel = gridFigureLabel(header, QRectF(mid + 115, 15, 40, 15));
    m_dealVolumnTitleLabel = gridLabel(header, QRectF(mid - 30, 45, 40, 15), false, QStringLiteral("成交量"));
    m_dealVolumnLabel = gridFigureLabel(header, QRectF(mid + 15, 45, 50, 15));
    m_turnoverRateTitleLabel = gridLabel(header, QRectF(mid + 70, 45, 40, 15), false, QStringLiteral("换手率"));
    m_turnoverRateLabel = gridFigureLabel(header, QRectF(mid + 115, 45, 40, 15));

    const QRectF change = m_currentFloatLabel->frame();
    const double chartTop = change.y() + change.height() + 10;
    m_candleChartView = new View(QRectF(0, chartTop, w, m_segControl->frame().y() - 12 - chartTop));
    m_candleChartView->setBackgroundColor(QColor(Qt::black));
    header->addSubview(m_candleChartView);
    m_indicator = centredSpinner(header);
    m_scrollView->addSubview(header);

    // Three rows of pairs below the header.
    struct Pair
    {
        QPointer<Label>* title;
        QString text;
        QPointer<Label>* figure;
    };
    const QList<QList<Pair>> rows = {
        {{&m_highPriceTitleLabel, QStringLiteral("最高"), &m_highPriceLabel},
         {&m_lowPriceTitleLabel, QStringLiteral("最低"), &m_lowPriceLabel},
         {&m_dealAmountTitleLabel, QStringLiteral("成交额"), &m_dealAmountLabel}},
        {{&m_markectValueTitleLabel, QStringLiteral("市值"), &m_markectValueLabel},
         {&m_peRatioTitleLabel, QStringLiteral("市盈率"), &m_peRationLabel},
         {&m_sellTitleLabel, QStringLiteral("内盘"), &m_sellLabel}},
        {{&m_buyTitleLabel, QStringLiteral("外盘"), &m_buyLabel},
         {&m_valueTitleLabel, QStringLiteral("流通市值"), &m_valueLabel}},
    };
    for (int r = 0; r < rows.size(); ++r) {
        const double y = h + 10 + 30 * r;
        double x = 10;
        for (const Pair& pair : rows[r]) {
            const double titleWidth = pair.text.size() > 3 ? 55 : 40;
            *pair.title = gridLabel(m_scrollView, QRectF(x, y, titleWidth, 15), false, pair.text);
            x += titleWidth + 5;
            *pair.figure = gridFigureLabel(m_scrollView, QRectF(x, y, 50, 15));
            x += 50 + 5;
        }
    }
}

void TYStockDetailViewController::configFundView(View* header)
{
    const double w = view()->frame().width();
    const double h = header->frame().height();

    // The legend of the net-value line, shown once the chart has drawn.
    m_marker = new View(QRectF(130, h - 15, 10, 10));
    m_marker->setBackgroundColor(TYKLineChart::netValueColour());
    header->addSubview(m_marker);
    m_marker->setAlpha(0);
    m_titleLabel = new Label(QRectF(145, h - 20, 45, 15));
    m_titleLabel->setText(QStringLiteral("单位净值"));
    m_titleLabel->setBackgroundColor(Color::clear());
    m_titleLabel->setTextColor(kTitleGrey);
    m_titleLabel->setShadowColor(Color::lightTextShadow());
    m_titleLabel->setShadowOffset(QPointF(0, 1));
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    header->addSubview(m_titleLabel);
    m_titleLabel->setAlpha(0);
    m_scrollView->addSubview(header);

    const PriceBlock block = priceBlock(header);
    m_indicatorImgView = block.arrow;
    m_fundCurrentPriceLabel = block.price;
    m_fundCurrentFloatLabel = block.change;

    const double mid = w / 2;
    m_fundValueTitleLabe = gridLabel(header, QRectF(mid + 40, 15, 55, 15), false, QStringLiteral("累计净值"));
    m_fundValueLabe = gridFigureLabel(header, QRectF(mid + 100, 15, 50, 15));
    m_investStyleTitleLabe = gridLabel(header, QRectF(mid + 40, 45, 55, 15), false, QStringLiteral("投资风格"));
    m_investStyleLabe = gridLabel(header, QRectF(mid + 100, 45, 50, 15), true);

    const QRectF change = m_fundCurrentFloatLabel->frame();
    const double chartTop = change.y() + change.height() + 10;
    m_candleChartView = new View(QRectF(0, chartTop, w, m_marker->frame().y() - 5 - chartTop));
    m_candleChartView->setBackgroundColor(QColor(Qt::black));
    header->addSubview(m_candleChartView);
    m_indicator = centredSpinner(header);

    struct Fact
    {
        QPointer<Label>* title;
        QString text;
        QPointer<Label>* figure;
    };
    const Fact facts[3][2] = {
        {{&m_fundTypeTitleLabe, QStringLiteral("基金类型"), &m_fundTypeLabe},
         {&m_fundStyleTitleLabe, QStringLiteral("基金风格"), &m_fundStyleLabe}},
        {{&m_fundQuantityTitleLabe, QStringLiteral("基金份额"), &m_fundQuantityLabe},
         {&m_fundAssetValueTitleLabe, QStringLiteral("资产净值"), &m_fundAssetValueLabe}},
        {{&m_fundBuyStatusTitleLabe, QStringLiteral("申购状态"), &m_fundBuyStatusLabe},
         {&m_fundSellStatusTitleLabe, QStringLiteral("赎回状态"), &m_fundSellStatusLabe}},
    };
    for (int r = 0; r < 3; ++r) {
        const double y = h + 10 + 30 * r;
        const double figureWidth = r == 2 ? 50 : 70;
        for (int c = 0; c < 2; ++c) {
            const double x = c == 0 ? 10 : mid + 5;
            *facts[r][c].title = gridLabel(m_scrollView, QRectF(x, y, 55, 15), false, facts[r][c].text);
            // Size and net assets are figures; type, style and status are names.
            const QRectF frame(x + 60, y, figureWidth, 15);
            *facts[r][c].figure = r == 1 ? gridFigureLabel(m_scrollView, frame) : gridLabel(m_scrollView, frame, true);
        }
    }
}

namespace {
// "change(rate%)", each half a dash on its own when the feed's figure cannot be shown.
QString changeText(double change, int decimals, double rate, int rateDecimals)
{
    return QStringLiteral("%1(%2)").arg(TYFigureText::fixed(change, decimals), TYFigureText::percent(rate, rateDecimals));
}

// The change under the price, and the arrow beside the price that points the
// way the change reads as drawn: up beside a change drawn "0(...)", none
// beside a dash.
void showChange(Label* label, ImageView* arrow, double change, int decimals, double rate)
{
    if (label)
        label->setFigure(changeText(change, decimals, rate, 2), changeText(change, 0, rate, 0));
    if (arrow && label)
        arrow->setImage(TYCellStyle::bigArrowFor(TYFigureText::toneOf(label->displayedText())));
}
} // namespace

void TYStockDetailViewController::fillStockGrid(const TYSecurity& s)
{
    // Each figure in the unit the quote delivers it; the format only names the unit.
    setFigure(m_currentPriceLabel, s.markectPrice(), 2);
    showChange(m_currentFloatLabel, m_indicatorImgView, s.changeValue(), 2, s.floatRate());
    setFigure(m_lastPriceLabel, s.lastPrice(), 2);
    setFigure(m_openPriceLabel, s.openPrice(), 2);
    // Volumes are counts of lots: never negative, never a fraction.
    setText(m_dealVolumnLabel, TYFigureText::count(s.dealsVolume(), QStringLiteral("手")));
    setFigure(m_turnoverRateLabel, s.turnoverRate(), 2, QStringLiteral("%"));
    setFigure(m_highPriceLabel, s.highPrice(), 2);
    setFigure(m_lowPriceLabel, s.lowPrice(), 2);
    setText(m_dealAmountLabel, TYFigureText::withUnit(s.dealsNumber(), 0, QStringLiteral("万")));
    setFigure(m_markectValueLabel, s.circulationMarketValue(), 1, QStringLiteral("亿"));
    setFigure(m_peRationLabel, s.peRate(), 2);
    setText(m_sellLabel, TYFigureText::count(s.buy()));
    setText(m_buyLabel, TYFigureText::count(s.sell()));
    setFigure(m_valueLabel, s.stockValue(), 1, QStringLiteral("亿"));
}

void TYStockDetailViewController::fillFundGrid(const TYSecurity& s)
{
    setFigure(m_fundCurrentPriceLabel, s.markectPrice(), 4);
    // An up arrow beside a falling net value would read as a gain.
    showChange(m_fundCurrentFloatLabel, m_indicatorImgView, s.changeValue(), 4, s.floatRate());
    setFigure(m_fundValueLabe, s.fundValue(), 4);
    setText(m_investStyleLabe, s.investStyle());
    setText(m_fundTypeLabe, s.fundType());
    setText(m_fundStyleLabe, s.fundStyle());
    // Size and net assets come in units of ten thousand; shown in hundred millions.
    setFigure(m_fundQuantityLabe, s.fundQuantity() / 10000.0, 2, QStringLiteral("亿份"));
    setFigure(m_fundAssetValueLabe, s.fundAssetValue() / 10000.0, 2, QStringLiteral("亿元"));
    setText(m_fundBuyStatusLabe, s.fundBuyStatus());
    setText(m_fundSellStatusLabe, s.fundSellStatus());
}
