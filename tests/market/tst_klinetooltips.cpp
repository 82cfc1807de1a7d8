#include "TestEnv.h"

#include "Label.h"
#include "TYFundChartTooltip.h"
#include "TYStockChartTooltip.h"
#include "View.h"
#include "charts/ChartDataPoint.h"
#include "charts/DarkChartTheme.h"

#include <QDateTime>
#include <limits>
#include <memory>

namespace {
ChartDataPoint candle(const QDate& date, double open, double high, double low, double close)
{
    return ChartDataPoint::multiValue(date.startOfDay(), {{"Open", open}, {"High", high}, {"Low", low}, {"Close", close}});
}

// The tooltip as the chart shows it: in the canvas, styled by the theme's
// crosshair style, filled and then placed.
template <typename Tooltip> struct Shown
{
    DarkChartTheme theme;
    View canvas{QRectF(0, 0, 480, 320)};
    Tooltip* tip = new Tooltip();

    Shown()
    {
        canvas.addSubview(tip);
        tip->setStyle(theme.crosshairStyle());
    }
    void show(const ChartDataPoint& point, const QPointF& at)
    {
        tip->showDataPoint(point, nullptr, nullptr);
        tip->placeAtPosition(at, &canvas);
    }
};
} // namespace

class TestKLineTooltips : public QObject
{
    Q_OBJECT
private slots:
    void stockTexts_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QList<double>>("ohlc");
        QTest::addColumn<QStringList>("texts"); // date, open, close, high, low
        QTest::newRow("2013-07-01") << QDate(2013, 7, 1) << QList<double>{10.5, 11.236, 10.1, 11}
                                    << QStringList{"2013-07-01", "开盘价: 10.50", "收盘价: 11.00", "最高价: 11.24", "最低价: 10.10"};
        // Prices as read, in double precision: 1.115 is just under the half
        // there (just over in single precision, where it read 1.12).
        QTest::newRow("as read") << QDate(2014, 12, 31) << QList<double>{1.115, 1.115, 0.995, 1.005}
                                 << QStringList{"2014-12-31", "开盘价: 1.11", "收盘价: 1.00", "最高价: 1.11", "最低价: 0.99"};
        // Twelve digits: single precision read 123456790528.00 and
        // 999999995904.00 where every other screen writes the price or a dash.
        QTest::newRow("twelve digits") << QDate(2014, 12, 31) << QList<double>{123456789012.34, 999999999999.996, 999999999999.99, 12345678.91}
                                       << QStringList{"2014-12-31", "开盘价: 123456789012.34", "收盘价: 12345678.91", "最高价: --", "最低价: 999999999999.99"};
        // By the figure rule: beyond single precision or the rule's bound a
        // dash, and a price that rounds to zero unsigned.
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("no figure") << QDate(2013, 7, 1) << QList<double>{1e308, inf, -1e308, 1e13}
                                   << QStringList{"2013-07-01", "开盘价: --", "收盘价: --", "最高价: --", "最低价: --"};
        QTest::newRow("just below zero") << QDate(2013, 7, 1) << QList<double>{-0.001, 0.004, -0.004, -0.0}
                                         << QStringList{"2013-07-01", "开盘价: 0.00", "收盘价: 0.00", "最高价: 0.00", "最低价: 0.00"};
    }
    void stockTexts()
    {
        QFETCH(QDate, date);
        QFETCH(QList<double>, ohlc);
        QFETCH(QStringList, texts);
        Shown<TYStockChartTooltip> s;
        s.show(candle(date, ohlc[0], ohlc[1], ohlc[2], ohlc[3]), QPointF(300, 200));
        QCOMPARE(s.tip->label()->text(), texts[0]);
        QCOMPARE(s.tip->openPriceLabel()->text(), texts[1]);
        QCOMPARE(s.tip->closePriceLabel()->text(), texts[2]);
        QCOMPARE(s.tip->highPriceLabel()->text(), texts[3]);
        QCOMPARE(s.tip->lowPriceLabel()->text(), texts[4]);
    }

    void stockBoxStaysInTheCorner_data()
    {
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");
        QTest::newRow("left then right") << QPointF(20, 300) << QPointF(460, 10);
        QTest::newRow("middle then corner") << QPointF(240, 160) << QPointF(0, 0);
    }
    void stockBoxStaysInTheCorner()
    {
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        Shown<TYStockChartTooltip> s;
        s.show(candle(QDate(2013, 7, 1), 10.5, 11.236, 10.1, 11), first);
        const QRectF box = s.tip->frame();
        const QRectF date = s.tip->label()->frame();
        QCOMPARE(box.topLeft(), QPointF(30, 0));
        QCOMPARE(box.width(), date.width() + 50);
        QVERIFY(date.width() > 20);
        // The date line, then the four prices 15 points apart.
        QCOMPARE(date.topLeft(), QPointF(10, 5));
        QCOMPARE(s.tip->openPriceLabel()->frame().topLeft(), QPointF(10, 20));
        QCOMPARE(s.tip->closePriceLabel()->frame().topLeft(), QPointF(10, 35));
        QCOMPARE(s.tip->highPriceLabel()->frame().topLeft(), QPointF(10, 50));
        QCOMPARE(s.tip->lowPriceLabel()->frame().topLeft(), QPointF(10, 65));
        const QRectF low = s.tip->lowPriceLabel()->frame();
        QCOMPARE(box.height(), low.y() + low.height() + 5);
        // Every line is as wide as its text and lies inside the box.
        for (Label* l : {s.tip->label(), s.tip->openPriceLabel(), s.tip->closePriceLabel(), s.tip->highPriceLabel(),
                         s.tip->lowPriceLabel()}) {
            QCOMPARE(l->frame().width(), l->sizeThatFits(QSizeF()).width());
            QVERIFY2(l->frame().right() <= box.width(), qPrintable(l->text()));
        }

        // Another candle under the finger elsewhere: new texts, same place.
        s.show(candle(QDate(2013, 7, 2), 11, 12, 10.9, 11.8), second);
        QCOMPARE(s.tip->label()->text(), QString("2013-07-02"));
        QCOMPARE(s.tip->closePriceLabel()->text(), QString("收盘价: 11.80"));
        QCOMPARE(s.tip->frame().topLeft(), QPointF(30, 0));
    }

    void stockBoxTakesTheCrosshairStyle()
    {
        Shown<TYStockChartTooltip> s;
        StyleNode* style = s.theme.crosshairStyle();
        style->setValue("defaultTextColor", QColor(1, 2, 3));
        style->setValue("defaultBackgroundColor", QColor(10, 20, 30, 200));
        style->setValue("defaultFont", Label::systemFont(9));
        s.show(candle(QDate(2013, 7, 1), 10.5, 11.236, 10.1, 11), QPointF(100, 100));
        QCOMPARE(s.tip->boxColor(), QColor(10, 20, 30, 200));
        for (Label* l : {s.tip->label(), s.tip->openPriceLabel(), s.tip->lowPriceLabel()}) {
            QCOMPARE(l->textColor(), QColor(1, 2, 3));
            QCOMPARE(l->font().pointSizeF(), Label::systemFont(9).pointSizeF());
        }
    }

    void fundText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.23456") << 1.23456 << "2013-07-01,\n1.2346";
        // Through single precision 1.00005 falls just under the half.
        QTest::newRow("single precision") << 1.00005 << "2013-07-01,\n1.0000";
        QTest::newRow("1e308") << 1e308 << "2013-07-01,\n--";
        QTest::newRow("just below zero") << -0.00001 << "2013-07-01,\n0.0000";
    }
    void fundText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        Shown<TYFundChartTooltip> s;
        s.show(ChartDataPoint(QDate(2013, 7, 1).startOfDay(), value), QPointF(200, 150));
        QCOMPARE(s.tip->label()->text(), text);
        // The component's own box: around the two lines, beside the finger, in the theme's colours.
        QVERIFY(s.tip->frame().width() >= s.tip->label()->frame().width());
        QVERIFY(s.tip->frame().height() >= s.tip->label()->frame().height());
        QVERIFY(s.tip->label()->frame().height() >= 2 * QFontMetricsF(s.tip->label()->font()).height() - 1);
        QCOMPARE(s.tip->label()->textColor(), s.theme.crosshairStyle()->color("defaultTextColor"));
        QVERIFY(s.tip->frame().topLeft() != QPointF(30, 0));
    }
};

TESSALY_TEST_MAIN(TestKLineTooltips)
#include "tst_klinetooltips.moc"
