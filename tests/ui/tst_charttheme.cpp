/*
 * Checks that colours, fonts and switches set on a chart theme reach the style nodes that charts
 * are drawn from. Most tests set a value on a PaletteChartTheme and read it back by key path from
 * series, axis or chart styles, usually next to a style that must stay as it was. Others compare
 * the app's theme from CustomChartTheme with its expected settings, or copy one theme into
 * another. The last two put a real ChartView on screen, and one of them measures the drawn axis
 * labels in pixels.
 */
#include "ChartTestSupport.h"
#include "CustomChartTheme.h"
#include "LogCapture.h"
#include "PaletteChartTheme.h"
#include "TestEnv.h"
#include "Label.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"
#include "charts/DarkChartTheme.h"
#include "charts/DateTimeAxis.h"
#include "charts/LineSeries.h"
#include "charts/NumberAxis.h"

#include <QChart>
#include <QLegend>
#include <memory>

namespace {
// Kept as fractions because QColor compares 16-bit channels: 0.412 is stored as 27000, while the
// nearest 8-bit value, 105, is stored as 26985 and would not be equal.
const QColor kPurple = QColor::fromRgbF(0.412f, 0.347f, 0.653f);

// A missing path or a value of another type gives an invalid QColor, so a comparison with a real
// colour fails.
QColor colourAt(StyleNode* s, const QString& path)
{
    return s->valueForKeyPath(path).value<QColor>();
}

// The lowest band of rows that hold a pixel standing out from the
// background, within the rectangle: the height of the text drawn there
// (tick marks above it are a band of their own).
int inkHeight(const QImage& image, const QRect& area, const QColor& background)
{
    // Callers may pass an area reaching past the image; reading pixels there would give no colour
    // to compare.
    const QRect r = area.intersected(image.rect());
    int bottom = -1;
    // Scans upwards and stops at the first clean row above the ink. With ink in rows 20 to 28,
    // bottom is 28, row 19 is clean and the result is 9.
    for (int y = r.bottom(); y >= r.top(); --y) {
        bool ink = false;
        // The distance of 60 passes over faint edge pixels from antialiasing, which would
        // otherwise make the band look taller.
        for (int x = r.left(); x <= r.right() && !ink; ++x)
            ink = ChartTestSupport::colourDistance(image.pixelColor(x, y), background) > 60;
        if (ink && bottom < 0)
            bottom = y;
        if (!ink && bottom >= 0)
            return bottom - y;
    }
    // Reached when no ink was found, or when the band touches the top of the area and has no clean
    // row above it; the + 1 then counts the top row itself.
    return bottom < 0 ? 0 : bottom - r.top() + 1;
}
} // namespace

// Each slot builds its own themes, so tests share no state and can run alone or in another order.
class TestChartTheme : public QObject
{
    Q_OBJECT
private slots:
    // One palette colour feeds many styles, but only those of series index 0. Line index 1 is read
    // before the change and compared afterwards, to catch a setter that writes to too many
    // indexes.
    void redColorLightReachesIndexZero()
    {
        PaletteChartTheme theme;
        const QColor c(1, 2, 3);
        const QColor before1 = colourAt(theme.seriesStyle(StyleNode::LineSeries, 1), "lineColor");
        theme.setRedColorLight(c);
        QCOMPARE(theme.redColorLight(), c);
        // This pointer is used again after the second setter call, so the test also relies on the
        // theme updating its nodes in place and not replacing them.
        StyleNode* line = theme.seriesStyle(StyleNode::LineSeries, 0);
        for (const char* path : {"lineColor", "lineColorBelowBaseline", "pointStyle.color", "pointStyle.colorBelowBaseline"})
            QCOMPARE(colourAt(line, path), c);
        for (StyleNode::Kind kind : {StyleNode::ColumnSeries, StyleNode::BarSeries})
            for (const char* path : {"areaColor", "areaColorBelowBaseline", "lineColor", "lineColorBelowBaseline"})
                QCOMPARE(colourAt(theme.seriesStyle(kind, 0), path), c);
        StyleNode* scatter = theme.seriesStyle(StyleNode::ScatterSeries, 0);
        for (const char* path : {"pointStyle.color", "pointStyle.innerColor", "pointStyle.innerColorBelowBaseline"})
            QCOMPARE(colourAt(scatter, path), c); // filled, since showFill is on by default
        // Donut slices take their colours from one list in a single style, so index 0 is an entry
        // of the list here and not a style of its own.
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

    // The dark shade goes to areas and gradients where the light one goes to lines and markers.
    // The band's area takes it as well, but partly transparent.
    void darkColourAndBandAlpha()
    {
        PaletteChartTheme theme;
        const QColor c(10, 20, 30);
        theme.setRedColorDark(c);
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::LineSeries, 0), "areaColor"), c);
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::ColumnSeries, 0), "areaColorGradient"), c);
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::CandlestickSeries, 0), "fallingColorGradient"), c);
        const QColor band = colourAt(theme.seriesStyle(StyleNode::BandSeries, 0), "areaColorNormal");
        // rgb() reports an opaque colour whatever the alpha, so this line compares the three
        // channels alone and the next one the transparency.
        QCOMPARE(band.rgb(), c.rgb());
        QCOMPARE(band.alphaF(), 0.6f);
    }

    void donutColourIsAppendedPastTheList()
    {
        PaletteChartTheme theme;
        StyleNode* donut = theme.seriesStyle(StyleNode::DonutSeries, 0);
        // Cut to two entries so that yellow's own place lies past the end. The setter must then
        // append: three entries, the new one at index 2, with no empty places in between.
        donut->setValue("flavourColors", QVariantList{QColor(Qt::red), QColor(Qt::blue)});
        theme.setYellowColorLight(QColor(1, 1, 1));
        const QVariantList list = donut->value("flavourColors").toList();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[2].value<QColor>(), QColor(1, 1, 1));
    }

    // A hollow marker is one whose inside has the chart's background colour. Its outline must
    // differ from that colour, or the marker would vanish altogether.
    void showFillOffMakesScatterHollow()
    {
        PaletteChartTheme theme;
        const QColor background = theme.chartStyle()->color("backgroundColor");
        theme.setShowFill(false);
        for (StyleNode* s : theme.seriesStyles(StyleNode::ScatterSeries)) {
            QCOMPARE(colourAt(s, "pointStyle.innerColor"), background);
            QVERIFY(colourAt(s, "pointStyle.color") != background);
        }
        // The value passed second is the opposite of the one expected, here and below, so a result
        // that merely echoed it would fail.
        for (StyleNode* s : theme.seriesStyles(StyleNode::LineSeries))
            QCOMPARE(s->flag("showFill", true), false);
        QCOMPARE(theme.seriesStyle(StyleNode::ColumnSeries, 0)->flag("showArea", true), false);
        // Setting the value it already has changes nothing.
        theme.seriesStyle(StyleNode::LineSeries, 0)->setValue("showFill", true);
        // The switch is already off, so this call must return without touching styles. The flag
        // set to true by hand on the line above would be overwritten if the setter ran through the
        // styles again.
        theme.setShowFill(false);
        QCOMPARE(theme.seriesStyle(StyleNode::LineSeries, 0)->flag("showFill", false), true);
    }

    void lineWidthReachesLinesAndBandsOnly()
    {
        PaletteChartTheme theme;
        // Goes in as an integer through the key path and is read back as a real number, so the
        // conversion is covered too.
        theme.setValueForKeyPath(3, QStringLiteral("lineWidth"));
        for (bool selected : {false, true}) {
            for (StyleNode* s : theme.seriesStyles(StyleNode::LineSeries, selected) + theme.seriesStyles(StyleNode::BandSeries, selected))
                QCOMPARE(s->real("lineWidth"), 3.0);
            // Columns have a lineWidth as well; it must keep its 1.0 in both the normal and the
            // selected style.
            QCOMPARE(theme.seriesStyle(StyleNode::ColumnSeries, 0, selected)->real("lineWidth"), 1.0);
        }
    }

    void refusedKeysAreLoggedNeverThrown_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("line");
        // A single unknown key and a longer path that leads nowhere are logged in different words,
        // so each row carries the exact line it expects.
        QTest::newRow("unknown theme key") << "foo" << QVariant(1) << "The requested key (foo) is not known";
        QTest::newRow("unknown style key") << "chartStyle.foo" << QVariant(1) << "Requested keypath (chartStyle.foo) is not assignable";
        QTest::newRow("wrong value type") << "chartStyle.backgroundColor" << QVariant(QStringLiteral("not a colour"))
                                          << "Requested keypath (chartStyle.backgroundColor) is not assignable";
        QTest::newRow("path under unknown key") << "foo.bar" << QVariant(1) << "Requested keypath (foo.bar) is not assignable";
        // The value is a real style node, but of a kind that does not belong at this path, so a
        // check for merely any node would let it through. The row allocates it and the test
        // deletes it.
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
        LogCapture log;
        // The single key foo is let off the check of the return value; for the other paths false
        // is required. What must hold for each row is the log line and the unchanged settings.
        QVERIFY(!theme.setValueForKeyPath(value, path) || path == QLatin1String("foo"));
        QCOMPARE(log.count(line), 1);
        // Counts the log lines containing "not", which the expected wordings do, so a second
        // complaint about the same key would show.
        QCOMPARE(log.lines().filter(QStringLiteral("not")).size(), 1);
        QCOMPARE(theme.settings(), before);
        // Frees the node of the last data row. The other rows hold no object, so the pointer is
        // null and deleting it does nothing. The refused node must not have been kept by the
        // theme.
        delete value.value<QObject*>();
    }

    // The caller owns what getTheme() returns. Equal settings with different chart style nodes
    // show that the two are built alike but share nothing, and the last check that a change to one
    // does not reach the other.
    void getThemeGivesDistinctEqualThemes()
    {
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
        // Capture starts before the theme is built, so a key path refused during its set-up is
        // caught: such refusals are logged with the word "not".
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
        // Index 1 is checked as well, to show that the purple of index 0 was not spread over the
        // other lines.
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

    // The midnight theme keeps a colour set of its own besides its palette. The update must map
    // that set onto the palette by fixed pairs, not copy equal names.
    void updateFromMidnightThemeMapsItsColourSet()
    {
        PaletteChartTheme theme;
        DarkChartTheme midnight;
        // A reference into midnight, which therefore has to live until the end of the test.
        const DarkChartTheme::MidnightColours& m = midnight.midnightColours();
        theme.updateFromTheme(&midnight);
        QCOMPARE(theme.chartStyle()->color("backgroundColor"), midnight.chartStyle()->color("backgroundColor"));
        QCOMPARE(theme.chartStyle()->color("backgroundColorGradient"), midnight.chartStyle()->color("backgroundColorGradient"));
        // Each pair is the colour found and the colour it should come from. Several targets share
        // a source: grey serves both blacks, a light shade also serves the bright one, and brown
        // stands in for red.
        const QList<QPair<QColor, QColor>> expected = {
            {theme.blackColor(), m.grey}, {theme.blackColorLowAlpha(), m.grey},
            {theme.blueColorDark(), m.blueDark}, {theme.blueColorLight(), m.blueLight},
            {theme.greenColorDark(), m.greenDark}, {theme.greenColorLight(), m.greenLight},
            {theme.greenColorBrightLight(), m.greenLight},
            {theme.orangeColorDark(), m.orangeDark}, {theme.orangeColorLight(), m.orangeLight},
            {theme.purpleColorDark(), m.purpleDark}, {theme.purpleColorLight(), m.purpleLight},
            {theme.redColorDark(), m.brownDark}, {theme.redColorLight(), m.brownLight},
            {theme.redColorBrightLight(), m.brownLight},
            {theme.yellowColorDark(), m.yellowDark}, {theme.yellowColorLight(), m.yellowLight}};
        // The message is the index of the pair in the list above, since the colours alone would
        // not tell which mapping failed.
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(expected[i].first == expected[i].second, qPrintable(QString::number(i)));
        // Not the midnight theme's palette under the same names.
        QVERIFY(theme.greenColorBrightLight() != midnight.greenColorBrightLight());
        // These two fail if the palette was copied by name, the path taken for other themes.
        QVERIFY(theme.redColorLight() != midnight.redColorLight());
        // Through the palette setters: the series follow.
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::LineSeries, 0), "lineColor"), m.brownLight);
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::LineSeries, 2), "areaColor"), m.blueDark);
        // Rising candles follow the bright light green, which the mapping fills from the set's
        // light green.
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::CandlestickSeries, 0), "risingColor"), m.greenLight);
        QCOMPARE(theme.valueForKeyPath("xAxisStyle.majorTickStyle.labelColor").value<QColor>(), m.grey);
    }

    // A theme that is not the midnight one is copied key by key. The three values set on the
    // source are unlikely as defaults, so a copy that did nothing would be noticed.
    void updateFromOtherThemeCopiesPaletteByName()
    {
        PaletteChartTheme source;
        source.setRedColorLight(QColor(1, 2, 3));
        source.setGreenColorBrightLight(QColor(4, 5, 6));
        source.chartStyle()->setValue("backgroundColor", QColor(7, 8, 9));
        PaletteChartTheme theme;
        theme.updateFromTheme(&source);
        // Goes through the theme's own list of palette keys, so a key added there is covered
        // without a change here.
        for (const QString& key : ChartTheme::paletteKeys())
            QCOMPARE(theme.valueForKeyPath(key).value<QColor>(), source.valueForKeyPath(key).value<QColor>());
        QCOMPARE(theme.chartStyle()->color("backgroundColor"), QColor(7, 8, 9));
        // Equal palette values are not enough: the styles must follow too, so the copy has to go
        // through the setters or do the same work.
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::LineSeries, 0), "lineColor"), QColor(1, 2, 3));
        QCOMPARE(colourAt(theme.seriesStyle(StyleNode::CandlestickSeries, 0), "risingColor"), QColor(4, 5, 6));
    }

    // pixels is the size a Label would be given for the same height. The custom theme and the
    // plain palette theme differ on the x axis labels, 12 against 13, so both kinds are listed.
    void themeFontsUseTheAppsUnit_data()
    {
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("pixels");
        QTest::newRow("custom title") << true << "chartTitleStyle.font" << 20;
        QTest::newRow("custom legend") << true << "legendStyle.font" << 14;
        QTest::newRow("custom x labels") << true << "xAxisStyle.majorTickStyle.labelFont" << 12;
        QTest::newRow("custom y labels") << true << "yAxisStyle.majorTickStyle.labelFont" << 10;
        QTest::newRow("custom x minor labels") << true << "xAxisStyle.minorTickStyle.labelFont" << 7;
        QTest::newRow("custom crosshair") << true << "crosshairStyle.defaultFont" << 12;
        QTest::newRow("palette title") << false << "chartTitleStyle.font" << 20;
        QTest::newRow("palette x labels") << false << "xAxisStyle.majorTickStyle.labelFont" << 13;
        QTest::newRow("palette axis title") << false << "yAxisStyle.titleStyle.font" << 14;
    }
    void themeFontsUseTheAppsUnit()
    {
        QFETCH(bool, custom);
        QFETCH(QString, path);
        QFETCH(int, pixels);
        std::unique_ptr<PaletteChartTheme> theme(custom ? CustomChartTheme::getTheme() : new PaletteChartTheme());
        const QFont font = theme->valueForKeyPath(path).value<QFont>();
        // What a Label of that many points draws at: as many pixels.
        QCOMPARE(QFontInfo(font).pixelSize(), QFontInfo(Label::systemFont(pixels)).pixelSize());
    }

    // Checks on drawn pixels what themeFontsUseTheAppsUnit() checks on font objects: axis text as
    // tall as a Label of the same size.
    void axisLabelRendersAtLabelHeight()
    {
        ChartView chart(QRect(0, 0, 320, 180));
        ChartTestSource source;
        source.points = {{ChartDataPoint(QDateTime(QDate(2013, 7, 1), QTime()), 1.2),
            ChartDataPoint(QDateTime(QDate(2013, 7, 9), QTime()), 1.25),
            ChartDataPoint(QDateTime(QDate(2013, 7, 17), QTime()), 1.22)}};
        source.makeSeries = [](int) { return new LineSeries(); };
        auto* dates = new DateTimeAxis();
        // Labels such as 07-09 hold digits and a hyphen, like the Label's text below. Letters
        // reaching lower or higher would change the measured height.
        dates->setLabelFormat(QStringLiteral("MM-dd"));
        chart.setXAxis(dates);
        chart.setYAxis(new NumberAxis());
        chart.setDataSource(&source);
        CustomChartTheme::configureChartAppearance(&chart);
        chart.show();
        // Layout has to be done before the grab, or the plot area read below would not match the
        // picture.
        chart.layoutIfNeeded();
        const QImage shot = ChartTestSupport::shoot(&chart, QStringLiteral("chart-theme-axis-labels"));
        const QImage surface = chart.drawingSurface()->grab().toImage();
        const QColor background = chart.theme()->chartStyle()->color("backgroundColor");
        const QRectF plot = chart.plotArea();
        // The x axis labels: below the axis line, across the plot's width.
        const QRect below(int(plot.left()), int(plot.bottom()) + 3, int(plot.width()), surface.height());
        // The background is taken from the picture itself, near the lower left corner, so the
        // measurement compares with what was really drawn there.
        const int chartInk = inkHeight(surface, below, surface.pixelColor(2, surface.height() - 2));
        QVERIFY2(chartInk > 0, "no axis labels drawn");

        // A Label of the same size with the same kind of text.
        Label label(QRectF(0, 0, 120, 40));
        // 12 is the size that themeFontsUseTheAppsUnit_data() expects for the custom theme's x
        // labels; the two have to change together.
        label.setFont(Label::systemFont(12));
        label.setText(QStringLiteral("07-09"));
        label.setTextColor(chart.theme()->valueForKeyPath("xAxisStyle.majorTickStyle.labelColor").value<QColor>());
        label.setBackgroundColor(background);
        const QImage labelShot = label.grab().toImage();
        const int labelInk = inkHeight(labelShot, labelShot.rect(), background);
        // Both heights must be above 0 before they are compared, or two blank pictures would pass
        // as equal.
        QVERIFY(labelInk > 0);
        // One pixel of difference is allowed, since the two texts may fall differently on the
        // pixel grid.
        QVERIFY2(qAbs(chartInk - labelInk) <= 1, qPrintable(QStringLiteral("axis label %1 px, Label %2 px").arg(chartInk).arg(labelInk)));
    }

    void configureChartAppearanceHidesLegendAndTitle()
    {
        ChartView chart(QRect(0, 0, 320, 180));
        ChartTestSource source;
        source.points = {{ChartDataPoint(QDateTime(QDate(2013, 7, 1), QTime()), 1.2),
            ChartDataPoint(QDateTime(QDate(2013, 7, 2), QTime()), 1.25)}};
        source.makeSeries = [](int) {
            auto* s = new LineSeries();
            // A title on the series gives the legend something to show, so that hiding it is a
            // real effect; the chart's title is filled below for the same reason.
            s->setTitle(QStringLiteral("单位净值"));
            return s;
        };
        chart.setTitle(QStringLiteral("x"));
        chart.setDataSource(&source);
        CustomChartTheme::configureChartAppearance(&chart);
        chart.show();
        chart.layoutIfNeeded();
        QVERIFY(chart.legendHidden());
        // The chart's own flag is not enough: the legend of the underlying Qt chart is asked too,
        // after showing and layout, either of which could bring it back.
        QVERIFY(!chart.qtChart()->legend()->isVisible());
        QCOMPARE(chart.title(), QString());
        // Ties the appearance to the theme: the chart must end up with a PaletteChartTheme and not
        // keep the theme it was created with.
        QVERIFY(qobject_cast<PaletteChartTheme*>(chart.theme()));
    }
};

// The class declares Q_OBJECT in a source file, so its moc output has to be included here, after
// the class definition.
TESSALY_TEST_MAIN(TestChartTheme)
#include "tst_charttheme.moc"
