/*
 * Writes a candle's date and prices into a column of labels and sizes the box around them. The
 * labels are created once, without frames; showDataPoint fills in their texts and
 * layoutTooltipView, reached through placeAtPosition, gives them places and style. Because the box
 * is measured from the fitted labels, the texts have to be set before the layout runs.
 */
#include "TYStockChartTooltip.h"

#include "Label.h"
#include "TYFigureText.h"
#include "TessalyWidget.h"

#include <QDateTime>

TYStockChartTooltip::TYStockChartTooltip(QWidget* parent)
    : CrosshairTooltip(QRectF(), parent)
{
    configSubViews();
}

void TYStockChartTooltip::configSubViews()
{
    m_highPriceLabel = new Label(QRectF());
    m_lowPriceLabel = new Label(QRectF());
    m_openPriceLabel = new Label(QRectF());
    m_closePriceLabel = new Label(QRectF());
    for (Label* label : {m_highPriceLabel.data(), m_lowPriceLabel.data(), m_openPriceLabel.data(), m_closePriceLabel.data()})
        addSubview(label);
}

void TYStockChartTooltip::showDataPoint(const ChartDataPoint& point, ChartSeries*, ChartView*)
{
    // The prices as the reader read them: in single precision 123456789012.34
    // would read 123456790528.00.
    const double high = point.value(QStringLiteral("High"));
    const double low = point.value(QStringLiteral("Low"));
    const double open = point.value(QStringLiteral("Open"));
    const double close = point.value(QStringLiteral("Close"));
    // The date goes into the label inherited from the base class, the prices into the four made
    // here.
    label()->setText(TessalyWidget::stringFromDate(point.xValue().toDateTime(), QStringLiteral("yyyy-MM-dd")));
    m_highPriceLabel->setText(QStringLiteral("最高价: ") + TYFigureText::fixed(high, 2));
    m_lowPriceLabel->setText(QStringLiteral("最低价: ") + TYFigureText::fixed(low, 2));
    m_openPriceLabel->setText(QStringLiteral("开盘价: ") + TYFigureText::fixed(open, 2));
    m_closePriceLabel->setText(QStringLiteral("收盘价: ") + TYFigureText::fixed(close, 2));
}

void TYStockChartTooltip::placeAtPosition(const QPointF&, View*)
{
    // The position passed in is ignored, so moving the finger changes the texts but not the place
    // of the box.
    layoutTooltipView();
}

void TYStockChartTooltip::layoutTooltipView()
{
    // Each row hangs on the one above with a gap of 5: open at y 20, close at 20 + 10 + 5 = 35,
    // high at 50, low at 65. Moving the first row moves them all.
    m_openPriceLabel->setFrame(QRectF(10, 20, 100, 10));
    auto below = [](Label* label, const Label* above) {
        const QRectF a = above->frame();
        label->setFrame(QRectF(a.x(), a.y() + a.height() + 5, a.width(), a.height()));
    };
    below(m_closePriceLabel, m_openPriceLabel);
    below(m_highPriceLabel, m_closePriceLabel);
    below(m_lowPriceLabel, m_highPriceLabel);
    label()->setFrame(QRectF(QPointF(10, 5), m_highPriceLabel->frame().size()));

    StyleNode* st = style();
    const QFont font = st ? st->font(QStringLiteral("defaultFont"), Label::systemFont(12)) : Label::systemFont(12);
    const QColor text = st ? st->color(QStringLiteral("defaultTextColor"), Qt::black) : QColor(Qt::black);
    const QColor labelBg = st ? st->color(QStringLiteral("defaultLabelBackgroundColor"), Qt::transparent)
                              : QColor(Qt::transparent);
    for (Label* l : {label(), m_openPriceLabel.data(), m_closePriceLabel.data(), m_highPriceLabel.data(), m_lowPriceLabel.data()}) {
        l->setFont(font);
        l->setTextColor(text);
        l->setBackgroundColor(labelBg.alpha() > 0 ? QBrush(labelBg) : QBrush(Qt::NoBrush));
    }
    // Fitting comes after the font is set, because the font decides how much room a text needs.
    for (Label* l : {m_highPriceLabel.data(), m_lowPriceLabel.data(), m_openPriceLabel.data(), m_closePriceLabel.data(), label()})
        l->sizeToFit();

    // Without a style node the corners and colours stay as they were; the border width below is
    // set either way.
    if (st) {
        setCornerRadius(st->real(QStringLiteral("defaultCornerRadius"), 0));
        setBorderColor(st->color(QStringLiteral("defaultBorderColor"), Qt::gray));
        setBoxColor(st->color(QStringLiteral("defaultBackgroundColor"), Qt::white));
    }
    setBorderWidth(1);
    // Read after the fitting. With the low row at y 65 and 14 high, the box is 65 + 14 + 5 = 84
    // high; a date 70 wide makes it 120 wide.
    const QRectF low = m_lowPriceLabel->frame();
    setFrame(QRectF(30, 0, label()->frame().width() + 50, low.y() + low.height() + 5));
}
