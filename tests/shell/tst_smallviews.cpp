/*
 * Checks a hex converter, a legend, a read-only text view and chart screenshots against fixed
 * values or against what grab() returns. The chart cases share makeScreen(), which fills a Screen
 * with a 320x480 root view and a chart, and surfaceFrameIn(), which turns the drawing surface's
 * place into pixel coordinates of the captured image. The text view cases put the view on a
 * ScreenTest screen, settle it, tap it, and then look at focus or at the URLs handed to the
 * application's opener.
 */
#include "ChartSnapshot.h"
#include "ChartTestSupport.h"
#include "Application.h"
#include "Clock.h"
#include "FirstResponder.h"
#include "ImageView.h"
#include "Label.h"
#include "Screenshot.h"
#include "TYConversion.h"
#include "TYLegendView.h"
#include "ScreenTest.h"
#include "TYStaticTextView.h"
#include "TextField.h"
#include "ViewController.h"
#include "TestEnv.h"
#include "charts/CategoryAxis.h"
#include "charts/ChartSurface.h"
#include "charts/ChartView.h"
#include "charts/ColumnSeries.h"
#include "charts/NumberAxis.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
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
        // Non-owning pointer to the view that makeScreen() adds under root.
        ChartView* chart = nullptr;
        // makeScreen() gives the chart this object's address, so a filled Screen must stay where
        // it is.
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
        // One series of three points. The values -3.0, 4.5 and 2.0 put columns on both sides of
        // zero.
        s.source.points = {{ChartDataPoint("05-02", -3.0), ChartDataPoint("05-09", 4.5), ChartDataPoint("05-16", 2.0)}};
        s.source.makeSeries = [](int) { return new ColumnSeries(); };
        s.chart = new ChartView(QRectF(0, 64, 320, 200));
        s.chart->setXAxis(new CategoryAxis());
        s.chart->setYAxis(new NumberAxis());
        s.chart->setDataSource(&s.source);
        s.root->addSubview(s.chart);
        s.root->show();
        // Callers read the surface's frame and the plot area right after this without running the
        // event loop, so the layout has to be finished here.
        s.chart->layoutIfNeeded();
    }
    // Needs the chart's surface to be somewhere below root, as mapTo() only maps to an ancestor.
    // The result can index pixels directly because the captured image has root's size.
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
        // The 0a byte must keep its leading zero, and the final zero byte must come out as two
        // digits instead of ending the text.
        QTest::newRow("three bytes") << QByteArray::fromHex("0aff00") << "0aff00";
        QTest::newRow("no bytes") << QByteArray() << "";
        // The explicit length takes just the four bytes and leaves out the literal's terminator.
        // The output is lower case: AB becomes ab.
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
        // The frames follow from the 300x30 size. Across, the indicator ends at 20, the name label
        // runs from 25 to 160 and the profit label from 165 to 300, with gaps of 5. Down, (30 -
        // 10) / 2 gives 10 and (30 - 18) / 2 gives 6.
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
        ScreenTest st;
        auto* screen = new ViewController();
        st.show(screen);
        // An editable neighbour, needed at the end as a view that does take focus.
        auto* field = new TextField(QRectF(10, 150, 200, 30));
        screen->view()->addSubview(field);
        auto* text = new TYStaticTextView(QRectF(10, 10, 300, 120));
        text->setText(QStringLiteral("您好，有什么可以帮您？"));
        screen->view()->addSubview(text);
        st.settle();
        QVERIFY(!text->canBecomeFirstResponder());
        // Several routes to focus are tried in turn: a tap, the view's own request, the
        // FirstResponder call and Qt's setFocus().
        QVERIFY(st.tap(text));
        QVERIFY(!text->isFirstResponder());
        QVERIFY(!FirstResponder::isKeyboardVisible());
        QVERIFY(!text->becomeFirstResponder());
        QVERIFY(!FirstResponder::become(text));
        text->setFocus();
        QVERIFY(!text->isFirstResponder());
        // Keys reach nothing to edit.
        QTest::keyClicks(text, QStringLiteral("abc"));
        text->insertText(QStringLiteral("abc"));
        QCOMPARE(text->text(), QStringLiteral("您好，有什么可以帮您？"));
        // Tapping it leaves the keyboard with the field that has it.
        QVERIFY(st.tap(field));
        QVERIFY(field->isFirstResponder());
        QVERIFY(st.tap(text));
        QVERIFY(!text->isFirstResponder());
    }

    void staticTextViewOpensLinks_data()
    {
        QTest::addColumn<int>("detectors");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QUrl>("opened");
        const int both = TextView::DetectLinks | TextView::DetectPhoneNumbers;
        QTest::newRow("address") << both << "http://example.com" << QUrl("http://example.com");
        QTest::newRow("phone number") << both << "13800000000" << QUrl("tel:13800000000");
        // An empty QUrl in the last column stands for a tap that opens nothing.
        QTest::newRow("number, links only") << int(TextView::DetectLinks) << "13800000000" << QUrl();
        QTest::newRow("markup") << both << "<b>x</b>" << QUrl();
    }
    void staticTextViewOpensLinks()
    {
        QFETCH(int, detectors);
        QFETCH(QString, target);
        QFETCH(QUrl, opened);
        QList<QUrl> urls;
        Application::sharedApplication()->setURLOpener([&](const QUrl& u) {
            urls << u;
            return true;
        });
        ScreenTest st;
        auto* screen = new ViewController();
        st.show(screen);
        auto* text = new TYStaticTextView(QRectF(10, 10, 300, 120));
        // Holds the targets of all the rows, so they tap different places in the same text.
        const QString content = QStringLiteral("<b>x</b> http://example.com 13800000000");
        text->setDataDetectorTypes(detectors);
        text->setFont(Label::systemFont(16));
        text->setText(content);
        screen->view()->addSubview(text);
        st.settle();
        QCOMPARE(text->text(), content);
        // Markup stays the characters typed.
        QCOMPARE(text->editor()->toPlainText(), content);
        // The target's place in the drawn text, tapped like a finger.
        QTextCursor found = text->editor()->document()->find(target);
        QVERIFY(!found.isNull());
        QTextCursor middle(text->editor()->document());
        // Half way between the ends of the match, to land well inside it. The phone number spans
        // positions 28 to 39, so the tap goes to 33.
        middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        const QRect caret = text->editor()->cursorRect(middle);
        const QPointF at = text->editor()->mapTo(text, caret.center());
        urls.clear();
        // The point has gone from the editor to the text view and now goes on to window
        // coordinates.
        st.tap(text->convertToWindow(at));
        QCOMPARE(urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{opened});
        QVERIFY(!text->isFirstResponder());
        Application::sharedApplication()->setURLOpener({});
    }

    void layerRenderingLeavesSurfaceBlank()
    {
        Screen s;
        makeScreen(s);
        const QImage shot = Screenshot::snapshotWithOpenGLViews(s.root.get(), {}).toImage();
        QCOMPARE(shot.size(), QSize(320, 480));
        const QRect surface = surfaceFrameIn(s.root.get(), s.chart);
        // The first pixel sets the expected colour, so the check is that the surface is uniform,
        // whatever the colour. Every third pixel is sampled both ways; bottom() and right() are
        // still inside the rectangle, hence the <=.
        const QColor blank = shot.pixelColor(surface.topLeft());
        for (int y = surface.top(); y <= surface.bottom(); y += 3)
            for (int x = surface.left(); x <= surface.right(); x += 3)
                QVERIFY2(shot.pixelColor(x, y) == blank, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // Outside the surface the rendering is the view's own.
        const QImage grab = s.root->grab().toImage();
        // The chart starts at y = 64, so this strip holds only the heading and background. Both
        // images need the same pixel format to compare equal.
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
        // The frame is in root's coordinates, which lays the chart image exactly over the area
        // that stays blank without an overlay.
        overlay->setFrame(QRectF(surface.topLeft(), chartImage.size()));
        const QImage shot = Screenshot::snapshotWithOpenGLViews(s.root.get(), {overlay.get()}).toImage();
        const QImage grab = s.root->grab().toImage().convertToFormat(shot.format());
        shoot(s.root.get(), "chart-snapshot-window");
        QCOMPARE(shot.size(), grab.size());
        // Keeps the largest difference over all pixels, so a single pixel at distance 3 is enough
        // to fail.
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
        // The image is of the chart itself, so the plot area's centre is used without root's
        // offset.
        QCOMPARE(whole.pixelColor(s.chart->plotArea().center().toPoint()), grab.pixelColor(s.chart->plotArea().center().toPoint()));
    }
};

TESSALY_TEST_MAIN(TestSmallViews)
#include "tst_smallviews.moc"
