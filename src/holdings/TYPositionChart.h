#pragma once
#include "TYPositionEntity.h"
#include "charts/ChartDataPoint.h"

#include <QList>
#include <QString>

class ChartSeries;
class ChartTheme;
class ChartView;

// What the home's header chart and the landscape holdings chart share: one
// column per stock at its price, with its stop-loss and target as points,
// on a category x axis that shows about five holdings and pans for more.
namespace TYPositionChart {
// Series keys by index: 0 "currentPrice", 1 "cut_point", 2 "earn_point".
QString keyForIndex(int index);
constexpr int kSeriesCount = 3;
// Category x axis and number y axis with the pan and zoom switches, short
// tick marks and no grid lines.
void configureAxes(ChartView* chart);
// Columns in blue (not in a legend); stop-loss points green, targets red.
ChartSeries* seriesForKey(const QString& key, ChartTheme* theme);
// x: the holding's name; y: its price, stop-loss or target by series index,
// none where the figure rule would show a dash. narrowPrice gives the price
// in single precision, as the landscape chart has always drawn it.
ChartDataPoint dataPoint(const TYPositionEntity& position, int seriesIndex, bool narrowPrice);
// 10 with no holding; otherwise 5 above the largest of the prices plotted.
double calculateMaxPoint(const QList<TYPositionEntity>& positions);
// Sets the y axis's default range to 0 .. calculateMaxPoint() cut to a whole number.
void applyYRange(ChartView* chart, const QList<TYPositionEntity>& positions);
} // namespace TYPositionChart
