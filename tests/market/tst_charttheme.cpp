/*
 * Checks the colour and style rules of the palette theme, then the customised theme built on it.
 * The theme tests change a freshly made theme through a setter or a key path and read the result
 * back from the style nodes, which are looked up by series kind, index and sometimes selected
 * state. Because no theme is shared between tests, their order doesn't matter. The refusal test
 * also compares a snapshot of the settings and the captured log, and the last test applies the
 * custom theme to a real chart view.
 */
#include "ChartTestSupport.h"
#include "CustomChartTheme.h"
#include "LogCapture.h"
#include "PaletteChartTheme.h"
#include "TestEnv.h"
#include "charts/ChartView.h"
#include "charts/LineSeries.h"

#include <QChart>
#include <QLegend>
#include <memory>

namespace {
// QColor keeps 16 bits per channel and compares them exactly, so the expected colour is built from
// the same kind of fractions; one rounded to 8 bits would not be equal.
const QColor kPurple = QColor::fromRgbF(0.412f, 0.347f, 0.653f);

// A missing or non-colour value converts to an invalid QColor, so a wrong path shows up as a
// failed comparison. The node itself must not be null.
QColor colourAt(StyleNode* s, const QString& path)
{
    return s->valueForKeyPath(path).value<QColor>();
}
} // namespace

class TestChartTheme : public QObject
{
    Q_OBJECT
private slots:
    void redColorLightReachesIndexZero()
    {
        PaletteChartTheme theme;
        const QColor c(1, 2, 3);
        // Read before the setter runs, as the reference for showing that index 1 is left alone.
        const QColor before1 = colourAt(theme.seriesStyle(StyleNode::LineSeries, 1), "lineColor");
        theme.setRedColorLight(c);
        QCOMPARE(theme.redColorLight(), c);
        // This pointer is kept and read again at the end, after the invalid colour has been set,
        // so the test relies on styles being altered in place.
        StyleNode* line = theme.seriesStyle(StyleNode::LineSeries, 0);
        for (const char* path : {"lineColor", "lineColorBelowBaseline", "pointStyle.color", "pointStyle.colorBelowBaseline"})
            QCOMPARE(colourAt(line, path), c);
        for (StyleNode::Kind kind : {StyleNode::ColumnSeries, StyleNode::BarSeries})
            for (const char* path : {"areaColor", "areaColorBelowBaseline", "lineColor", "lineColorBelowBaseline"})
                QCOMPARE(colourAt(theme.seriesStyle(kind, 0), path), c);
        StyleNode* scatter = theme.seriesStyle(StyleNode::ScatterSeries, 0);
        for (const char* path : {"pointStyle.color", "pointStyle.innerColor", "pointStyle.innerColorBelowBaseline"})
            QCOMPARE(colourAt(scatter, path), c); // filled, since showFill is on by default
        // Donut slices take their colours from one list inside a single style, so index 0 is a
        // list position here. value(0) gives an empty variant on a short list, which fails the
        // comparison instead of asserting.
        QCOMPARE(theme.seriesStyle(StyleNode::DonutSeries, 0)->value("flavourColors").toList().value(0).value<QColor>(), c);
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::BandSeries, 0), "lineColorHigh"), c);
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::BandSeries, 0), "pointStyle.color"), c);
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::OHLCSeries, 0), "fallingColorGradient"), c);
        // Other indexes keep theirs.
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::LineSeries, 1), "lineColor"), before1);
        // An absent colour changes no style.
        theme.setRedColorLight(QColor());
        QCOMPARE(colourAt(line, "lineColor"), c);
    }

    void darkColourAndBandAlpha()
    {
        PaletteChartTheme theme;
        const QColor c(10, 20, 30);
        theme.setRedColorDark(c);
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::LineSeries, 0), "areaColor"), c);
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::ColumnSeries, 0), "areaColorGradient"), c);
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::CandlestickSeries, 0), "fallingColorGradient"), c);
        const QColor band = colourAt(theme.seriesStyle(StyleNode::BandSeries, 0), "areaColorNormal");
        // rgb() reports every colour as opaque, so this compares only the three channels; the
        // band's own transparency is checked separately below.
        QCOMPARE(band.rgb(), c.rgb());
        QCOMPARE(band.alphaF(), 0.6f);
    }

    void donutColourIsAppendedPastTheList()
    {
        PaletteChartTheme theme;
        StyleNode* donut = theme.seriesStyle(StyleNode::DonutSeries, 0);
        // Cutting the list to two entries puts yellow's position beyond its end. The setter must
        // then grow the list by exactly one, from 2 to 3, with the new colour at index 2 and no
        // padding between.
        donut->setValue("flavourColors", QVariantList{QColor(Qt::red), QColor(Qt::blue)});
        theme.setYellowColorLight(QColor(1, 1, 1));
        const QVariantList list = donut->value("flavourColors").toList();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[2].value<QColor>(), QColor(1, 1, 1));
    }

    void showFillOffMakesScatterHollow()
    {
        PaletteChartTheme theme;
        // The hollow look is made by painting the inside of the marker in the chart's background
        // colour, so that colour is the expected value below. The marker's main colour must stay
        // different or the point would vanish.
        const QColor background = theme.chartStyle()->color("backgroundColor");
        theme.setShowFill(false);
        for (StyleNode* s : theme.seriesStyles(StyleNode::ScatterSeries)) {
            QCOMPARE(colourAt(s, "pointStyle.innerColor"), background);
            QVERIFY(colourAt(s, "pointStyle.color") != background);
        }
        // The second argument is the opposite of the expected result, so a style lacking the flag
        // cannot pass by falling back to it. Columns carry the same switch under showArea.
        for (StyleNode* s : theme.seriesStyles(StyleNode::LineSeries))
            QCOMPARE(s->flag("showFill", true), false);
        QCOMPARE(theme.seriesStyle(StyleNode::ColumnSeries, 0)->flag("showArea", true), false);
        // Setting the value it already has changes nothing.
        theme.seriesStyle(StyleNode::LineSeries, 0)->setValue("showFill", true);
        // The style was just set to true by hand while the theme still holds false. Were the
        // repeated value applied again, it would overwrite that true, so its survival shows that
        // the setter stops early.
        theme.setShowFill(false);
        QCOMPARE(theme.seriesStyle(StyleNode::LineSeries, 0)->flag("showFill", false), true);
    }

    void lineWidthReachesLinesAndBandsOnly()
    {
        PaletteChartTheme theme;
        // The value comes first and the path second. The integer 3 is read back as the real 3.0.
        theme.setValueForKeyPath(3, QStringLiteral("lineWidth"));
        for (bool selected : {false, true}) {
            for (StyleNode* s : theme.seriesStyles(StyleNode::LineSeries, selected) + theme.seriesStyles(StyleNode::BandSeries, selected))
                QCOMPARE(s->real("lineWidth"), 3.0);
            QCOMPARE(theme.seriesStyle(StyleNode::ColumnSeries, 0, selected)->real("lineWidth"), 1.0);
        }
    }

    void refusedKeysAreLoggedNeverThrown_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("unknown theme key") << "foo" << QVariant(1) << "The requested key (foo) is not known";
        QTest::newRow("unknown style key") << "chartStyle.foo" << QVariant(1) << "Requested keypath (chartStyle.foo) is not assignable";
        QTest::newRow("wrong value type") << "chartStyle.backgroundColor" << QVariant(QStringLiteral("not a colour"))
                                          << "Requested keypath (chartStyle.backgroundColor) is not assignable";
        QTest::newRow("path under unknown key") << "foo.bar" << QVariant(1) << "Requested keypath (foo.bar) is not assignable";
        // The node is allocated here and stays the test's property because the theme refuses it;
        // the test body deletes it.
        QTest::newRow("node of the wrong kind") << "xAxisStyle.majorTickStyle" << QVariant::fromValue(new StyleNode(StyleNode::Legend))
                                                << "Requested keypath (xAxisStyle.majorTickStyle) is not assignable";
    }
    void refusedKeysAreLoggedNeverThrown()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        QFETCH(QString, line);
        PaletteChartTheme theme;
        const QVariantMap before = theme.settings();
        // Capturing starts after the theme is built, so only messages from the single assignment
        // are counted.
        LogCapture log;
        // The assignment runs for each row because it stands first in the condition. For the plain
        // key foo the returned value is left open, and only the log and the unchanged settings are
        // checked.
        QVERIFY(!theme.setValueForKeyPath(value, path) || path == QLatin1String("foo"));
        QCOMPARE(log.count(line), 1);
        // Both refusal messages contain "not", so one match in total means the refusal was not
        // also reported in other words by another layer.
        QCOMPARE(log.lines().filter(QStringLiteral("not")).size(), 1);
        QCOMPARE(theme.settings(), before);
        // Rows holding a number or a string convert to a null pointer, and deleting that does
        // nothing.
        delete value.value<QObject*>();
    }

    void getThemeGivesDistinctEqualThemes()
    {
        // The caller owns each returned theme, hence the unique_ptr. Equal settings with different
        // chart style nodes mean that changing one theme cannot reach the other.
        std::unique_ptr<PaletteChartTheme> a(CustomChartTheme::getTheme());
        std::unique_ptr<PaletteChartTheme> b(CustomChartTheme::getTheme());
        QVERIFY(a.get() != b.get());
        QVERIFY(a->chartStyle() != b->chartStyle());
        QCOMPARE(a->settings(), b->settings());
        a->setRedColorLight(Qt::white);
        QVERIFY(a->settings() != b->settings());
    }

    void customThemeSettings()
    {
        // Capturing must begin before getTheme(), since the keys are assigned while the theme is
        // being built. A refused key would leave a line containing "not", and the joined log is
        // printed on failure.
        LogCapture log;
        std::unique_ptr<PaletteChartTheme> t(CustomChartTheme::getTheme());
        QVERIFY2(log.lines().filter(QStringLiteral("not")).isEmpty(), qPrintable(log.lines().join('\n')));
        // Line series 0 (the fund chart's) is purple, filled, 1.2903 wide, without markers.
        StyleNode* line0 = t->seriesStyle(StyleNode::LineSeries, 0);
        QCOMPARE(line0->color("lineColor"), kPurple);
        QCOMPARE(line0->color("areaColor"), QColor::fromRgbF(0.275f, 0.231f, 0.435f));
        QCOMPARE(line0->real("lineWidth"), 1.2903);
        QCOMPARE(line0->flag("showFill"), true);
        QCOMPARE(line0->valueForKeyPath("pointStyle.showPoints").toBool(), false);
        QCOMPARE(t->seriesStyle(StyleNode::LineSeries, 1)->color("lineColor"), QColor::fromRgbF(0.488f, 0.765f, 1.0f));
        // Inter-series paddings end cleared on both axes.
        for (const char* axis : {"xAxisStyle", "yAxisStyle"})
            for (const char* pad : {"interSeriesPadding", "interSeriesSetPadding"})
                QVERIFY(t->valueForKeyPath(QStringLiteral("%1.%2").arg(axis, pad)).isNull());
        // The grey reaches the new axis styles through blackColor.
        const QColor grey = QColor::fromRgbF(0.757f, 0.780f, 0.780f);
        QCOMPARE(t->valueForKeyPath("xAxisStyle.majorTickStyle.labelColor").value<QColor>(), grey);
        QCOMPARE(t->valueForKeyPath("yAxisStyle.titleStyle.titleOrientation").toInt(), 1);
        QCOMPARE(t->valueForKeyPath("xAxisStyle.majorGridLineStyle.showMajorGridLines").toBool(), false);
        QVERIFY(t->donutCrustThickness().isNull());
        QCOMPARE(t->regularFontName(), QStringLiteral("Nunito-Regular"));
        QCOMPARE(t->chartStyle()->color("backgroundColor"), QColor::fromRgbF(0.141f, 0.141f, 0.141f));
    }

    void configureChartAppearanceHidesLegendAndTitle()
    {
        ChartView chart(QRect(0, 0, 320, 180));
        ChartTestSource source;
        source.points = {{ChartDataPoint(QDateTime(QDate(2013, 7, 1), QTime()), 1.2),
            ChartDataPoint(QDateTime(QDate(2013, 7, 2), QTime()), 1.25)}};
        source.makeSeries = [](int) {
            auto* s = new LineSeries();
            // The series gets a title and the chart gets one below, so that hiding the legend and
            // clearing the title have something to act on.
            s->setTitle(QStringLiteral("单位净值"));
            return s;
        };
        chart.setTitle(QStringLiteral("x"));
        chart.setDataSource(&source);
        CustomChartTheme::configureChartAppearance(&chart);
        chart.show();
        chart.layoutIfNeeded();
        QVERIFY(chart.legendHidden());
        // The wrapper's flag alone would not prove that the legend is gone from the drawn chart,
        // so the underlying Qt legend is checked too.
        QVERIFY(!chart.qtChart()->legend()->isVisible());
        QCOMPARE(chart.title(), QString());
        QVERIFY(qobject_cast<PaletteChartTheme*>(chart.theme()));
    }
};

TESSALY_TEST_MAIN(TestChartTheme)
#include "tst_charttheme.moc"
