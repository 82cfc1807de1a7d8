#include "ChartSnapshot.h"
#include "ChartTestSupport.h"
#include "Clock.h"
#include "ImageView.h"
#include "Label.h"
#include "Screenshot.h"
#include "TYConversion.h"
#include "TYLegendView.h"
#include "TYStaticTextView.h"
#include "TestEnv.h"
#include "charts/CategoryAxis.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"
#include "charts/ColumnSeries.h"
#include "charts/NumberAxis.h"

#include <QLineEdit>
#include <memory>

using namespace ChartTestSupport;

class TestSmallViews : public QObject
{
    Q_OBJECT
private:
    // A screen-sized view with a heading and a column chart below it.
    struct Screen
    {
        std::unique_ptr<View> root;
        ChartView* chart = nullptr;
        ChartTestSource source;
    };
    void makeScreen(Screen& s)
    {
        s.root = std::make_unique<View>(QRectF(0, 0, 320, 480));
        s.root->setBackgroundColor(QColor(36, 36, 36));
        auto* heading = new Label(QRectF(10, 10, 300, 30));
        heading->setText(QStringLiteral("现金流"));
        heading->setTextColor(QColor(239, 239, 239));
        s.root->addSubview(heading);
        s.source.points = {{ChartDataPoint("05-02", -3.0), ChartDataPoint("05-09", 4.5), ChartDataPoint("05-16", 2.0)}};
        s.source.makeSeries = [](int) { return new ColumnSeries(); };
        s.chart = new ChartView(QRectF(0, 64, 320, 200));
        s.chart->setXAxis(new CategoryAxis());
        s.chart->setYAxis(new NumberAxis());
        s.chart->setDataSource(&s.source);
        s.root->addSubview(s.chart);
        s.root->show();
        s.chart->layoutIfNeeded();
    }
    static QRect surfaceFrameIn(View* root, ChartView* chart)
    {
        ChartSurface* surface = chart->drawingSurface();
        return QRect(surface->mapTo(root, QPoint(0, 0)), surface->size());
    }

private slots:
    void init()
    {
        Clock::setInstantAnimations(true);
    }

    void hexadecimalString_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("three bytes") << QByteArray::fromHex("0aff00") << "0aff00";
        QTest::newRow("no bytes") << QByteArray() << "";
        QTest::newRow("token") << QByteArray("\x01\xAB\xcd\x7f", 4) << "01abcd7f";
    }
    void hexadecimalString()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(TYConversion::hexadecimalString(bytes), text);
    }

    void legendViewLayout()
    {
        TYLegendView legend(QRectF(0, 0, 300, 30));
        QCOMPARE(legend.indicatorView()->frame(), QRectF(10, 10, 10, 10));
        QCOMPARE(legend.nameLabel()->frame(), QRectF(25, 6, 135, 18));
        QCOMPARE(legend.palLabel()->frame(), QRectF(165, 6, 135, 18));
        QCOMPARE(legend.nameLabel()->textColor(), QColor(139, 138, 138));
        QCOMPARE(legend.palLabel()->shadowColor(), QColor(52, 51, 52));
        QCOMPARE(legend.palLabel()->shadowOffset(), QPointF(0, 1));
        QVERIFY(legend.nameLabel()->adjustsFontSizeToFitWidth());
        // Back to front: profit label, name label, indicator.
        const QList<View*> order = legend.subviews();
        QCOMPARE(order, (QList<View*>{legend.palLabel(), legend.nameLabel(), legend.indicatorView()}));
        legend.nameLabel()->setText(QStringLiteral("贵州茅台"));
        legend.palLabel()->setText(QStringLiteral("-120.50"));
        legend.indicatorView()->setBackgroundColor(QColor(Qt::red));
        legend.show();
        shoot(&legend, "legend-view");
    }

    void staticTextViewNeverTakesFocus()
    {
        QWidget window;
        window.resize(320, 200);
        auto* field = new QLineEdit(&window);
        field->setGeometry(10, 150, 200, 30);
        auto* text = new TYStaticTextView(QRectF(10, 10, 300, 120), &window);
        text->setPlainText(QStringLiteral("您好，有什么可以帮您？"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!text->canBecomeFirstResponder());
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!text->hasFocus());
        QVERIFY(!text->becomeFirstResponder());
        text->setFocus();
        QVERIFY(!text->isFirstResponder());
        QCOMPARE(text->toPlainText(), QStringLiteral("您好，有什么可以帮您？"));
    }

    void layerRenderingLeavesSurfaceBlank()
    {
        Screen s;
        makeScreen(s);
        const QImage shot = Screenshot::snapshotWithOpenGLViews(s.root.get(), {}).toImage();
        QCOMPARE(shot.size(), QSize(320, 480));
        const QRect surface = surfaceFrameIn(s.root.get(), s.chart);
        const QColor blank = shot.pixelColor(surface.topLeft());
        for (int y = surface.top(); y <= surface.bottom(); y += 3)
            for (int x = surface.left(); x <= surface.right(); x += 3)
                QVERIFY2(shot.pixelColor(x, y) == blank, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // Outside the surface the rendering is the view's own.
        const QImage grab = s.root->grab().toImage();
        QCOMPARE(shot.copy(0, 0, 320, 64), grab.copy(0, 0, 320, 64).convertToFormat(shot.format()));
        // Charts keep drawing once the shot is taken.
        QVERIFY(!ChartSurface::layerRenderingActive());
    }

    void snapshotLaidOverMatchesGrab()
    {
        Screen s;
        makeScreen(s);
        const Image chartImage = ChartSnapshot::snapshot(s.chart->drawingSurface());
        const QRect surface = surfaceFrameIn(s.root.get(), s.chart);
        QCOMPARE(chartImage.size(), QSizeF(surface.size()));
        auto overlay = std::make_unique<ImageView>(chartImage);
        overlay->setFrame(QRectF(surface.topLeft(), chartImage.size()));
        const QImage shot = Screenshot::snapshotWithOpenGLViews(s.root.get(), {overlay.get()}).toImage();
        const QImage grab = s.root->grab().toImage().convertToFormat(shot.format());
        shoot(s.root.get(), "chart-snapshot-window");
        QCOMPARE(shot.size(), grab.size());
        int worst = 0;
        for (int y = 0; y < grab.height(); ++y)
            for (int x = 0; x < grab.width(); ++x)
                worst = std::max(worst, colourDistance(shot.pixelColor(x, y), grab.pixelColor(x, y)));
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
        // The overlay is only borrowed.
        QVERIFY(overlay->parentWidget() == nullptr);
    }

    void wholeChartSnapshot()
    {
        Screen s;
        makeScreen(s);
        const QImage whole = ChartSnapshot::snapshot(s.chart).toImage();
        const QImage grab = s.chart->grab().toImage().convertToFormat(whole.format());
        QCOMPARE(whole.size(), grab.size());
        QCOMPARE(whole.pixelColor(s.chart->plotArea().center().toPoint()), grab.pixelColor(s.chart->plotArea().center().toPoint()));
    }
};

TESSALY_TEST_MAIN(TestSmallViews)
#include "tst_smallviews.moc"
