/*
 * Builds a dark-themed chart with a date axis and a price axis, and separately makes the series to
 * draw in it. The two steps are independent: the chart comes back without a data source, and a
 * data source such as Datasource asks for its series by key later.
 */
#include "StockChartFactory.h"

#include "charts/BandSeries.h"
#include "charts/CandlestickSeries.h"
#include "charts/ChartTheme.h"
#include "charts/ChartView.h"
#include "charts/ColumnSeries.h"
#include "charts/DarkChartTheme.h"
#include "charts/DateTimeAxis.h"
#include "charts/NumberAxis.h"

namespace {
void allGestures(ChartAxis* axis)
{
    axis->setEnableGesturePanning(true);
    axis->setEnableGestureZooming(true);
    axis->setEnableMomentumPanning(true);
    axis->setEnableMomentumZooming(true);
}
} // namespace

ChartView* StockChartFactory::candlestickChartForStockData(const QRectF& frame)
{
    auto* chart = new ChartView(frame);
    chart->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleWidth | View::FlexibleRightMargin
        | View::FlexibleTopMargin | View::FlexibleHeight | View::FlexibleBottomMargin);
    chart->setTheme(new DarkChartTheme());
    chart->setDoubleTapResetsZoom(true);
    auto* x = new DateTimeAxis();
    allGestures(x);
    x->setRangePaddingHighDays(5);
    chart->setXAxis(x);
    auto* y = new NumberAxis();
    // A starting scale; Datasource replaces it with the range of its records when it hands out
    // series 0.
    y->setDefaultRange(ChartRange(0, 50));
    y->style()->child("titleStyle")->setValue("titleOrientation", 0);
    allGestures(y);
    y->setNumberStyle(NumberAxis::CurrencyStyle);
    y->setCurrencySymbol(QString());
    y->setLabelFormat(QStringLiteral("%.2f"));
    chart->setYAxis(y);
    return chart;
}

ChartSeries* StockChartFactory::seriesForKey(ChartView* chart, const QString& key)
{
    if (key == QLatin1String("band")) {
        auto* band = new BandSeries();
        // The theme's style is cloned so that later changes to this band leave the theme's own
        // node alone. Without a chart, a theme or a band style, the series keeps the style it was
        // made with.
        if (chart && chart->theme())
            if (StyleNode* style = chart->theme()->seriesStyle(StyleNode::BandSeries, 0, false))
                band->setStyle(style->clone());
        band->setEntryAnimation(ChartSeries::EntryFade);
        band->setAnimationEnabled(true);
        return band;
    }
    if (key == QLatin1String("stock"))
        return new CandlestickSeries();
    if (key == QLatin1String("volume")) {
        auto* volume = new ColumnSeries();
        // The same grey serves as area colour and gradient colour, which makes the columns flat,
        // and the transparent line colour leaves them without a visible outline.
        const QColor grey = QColor::fromRgbF(0.4f, 0.4f, 0.4f, 1.0f);
        volume->style()->setValue("lineColor", QColor(Qt::transparent));
        volume->style()->setValue("areaColor", grey);
        volume->style()->setValue("areaColorGradient", grey);
        volume->setAnimationEnabled(true);
        return volume;
    }
    // Keys are matched by case, so "Stock" ends here too; callers must be ready for null.
    return nullptr;
}
