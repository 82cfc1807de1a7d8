/*
 * Draws a progress ring off screen, samples single pixels by angle and radius, and reads the text,
 * font and frame of the label in the middle. The drawing tests go through one path: Stage puts a
 * ring on a coloured backdrop, render() grabs it into an image, and at() turns a polar position
 * into a pixel that near() compares with the expected colour. The label tests that need no drawing
 * build a bare ring instead. Table functions ending in _data feed the test of the same name, which
 * Qt Test runs once per row. Total and counter are set before the image is grabbed, so a picture
 * shows the state at that moment.
 */
#include "TestEnv.h"

#include "RGRadialProgressLabel.h"
#include "RGRadialProgressTheme.h"
#include "RGRadialProgressView.h"
#include "Label.h"
#include "View.h"

#include <QImage>
#include <QtMath>
#include <limits>

namespace {
// The three colours lie far apart in at least one channel, so the tolerance in near() cannot
// mistake one for another. The to-do colour is 10 per channel rather than 0, which also keeps it
// apart from pure black.
const QColor kBelow(20, 60, 200);   // what lies under the ring
const QColor kDone(200, 10, 10);
const QColor kToDo(10, 10, 10);

// A ring of 80 points on a coloured backdrop, so that the hole in the
// middle shows whether it lets the backdrop through.
struct Stage
{
    View backdrop{QRectF(0, 0, 100, 100)};
    // Set in the constructor and then added to the backdrop; tests reach the ring through this
    // pointer and must not use it after the Stage is gone.
    RGRadialProgressView* ring = nullptr;

    explicit Stage(const QSharedPointer<RGRadialProgressTheme>& theme)
    {
        backdrop.setBackgroundColor(kBelow);
        // The frame runs from 10 to 90 both ways, so the centre is (50, 50) in the backdrop's
        // coordinates, which at() reads back from the frame.
        ring = new RGRadialProgressView(QRectF(10, 10, 80, 80), theme);
        backdrop.addSubview(ring);
    }
    QImage render() const
    {
        // grab() is not const, hence the cast; render() stays callable on a const Stage.
        const QImage image = const_cast<View&>(backdrop).grab().toImage();
        // ARGB32 holds plain, not premultiplied, channels, so the colours and alpha that near()
        // checks come straight from the stored pixel.
        return image.convertToFormat(QImage::Format_ARGB32);
    }
    // The colour at radius r from the ring's centre, degrees clockwise from the top.
    QColor at(const QImage& image, double degrees, double r) const
    {
        const double a = qDegreesToRadians(degrees);
        const QPointF c = ring->frame().center();
        // Sine goes to x and minus cosine to y because zero degrees is the top and y grows
        // downwards. For 90 degrees at radius 35.5 this gives (85.5, 50), so pixel (85, 50).
        // Points are taken as pixels one to one, so the image must be grabbed without scaling.
        return image.pixelColor(int(std::floor(c.x() + r * std::sin(a))), int(std::floor(c.y() - r * std::cos(a))));
    }
};

// A theme with flat colours and no dividers, so that a sample near the start or the end of the arc
// meets either the done or the to-do colour and no white line. A new theme is made per call, so a
// test may change its own without touching another's.
QSharedPointer<RGRadialProgressTheme> plainTheme()
{
    auto theme = QSharedPointer<RGRadialProgressTheme>::create();
    theme->completedColor = kDone;
    theme->incompletedColor = kToDo;
    theme->sliceDividerHidden = true;
    theme->labelShadowColor = QColor(0, 0, 0, 0);
    return theme;
}

bool near(const QColor& a, const QColor& b)
{
    // Six steps per channel leave room for blending and rounding. Only the first colour's alpha is
    // checked, so the sampled pixel has to be passed first; a pixel that is not fully opaque fails
    // even when its red, green and blue match.
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 && std::abs(a.blue() - b.blue()) <= 6
        && a.alpha() == 255;
}

QString describe(const QColor& c)
{
    return QStringLiteral("(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The band between the hole (radius 32.5) and the disc's edge (38).
constexpr double kBand = 35.5;

using Samples = QList<QPair<double, QColor>>;
} // namespace

// Covers the arc, the slices, the label text and the label's fit. Counters travel through the
// tables as double and are cast to float at the setter, so the infinity and NaN rows start from
// float values and survive the cast unchanged.
class TestRadialRing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnv::freshHome(); }

    void continuousRing_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("counter");
        QTest::addColumn<bool>("clockwise");
        // Holds pairs of an angle in degrees and the colour expected there. The samples stay about
        // two degrees away from the end of the arc, as at radius 35.5 one degree is only some 0.6
        // of a pixel.
        QTest::addColumn<Samples>("samples");
        // 3.456 of 100 is 12.44 degrees.
        QTest::newRow("3.456 of 100")
            << 100.0 << 3.456 << true << Samples{{1, kDone}, {6, kDone}, {10.5, kDone}, {14.5, kToDo}, {20, kToDo}, {180, kToDo}, {354, kToDo}};
        // Drawn the other way, the same 12.44 degrees end at 360 - 12.44 = 347.56, so 349 is still
        // done while 6, done in the row above, is now to do.
        QTest::newRow("3.456 of 100, counter-clockwise")
            << 100.0 << 3.456 << false << Samples{{354, kDone}, {349, kDone}, {6, kToDo}, {180, kToDo}};
        // A counter of zero still draws the whole track in the to-do colour, unlike a total of
        // zero, which draws nothing.
        QTest::newRow("none done")
            << 100.0 << 0.0 << true << Samples{{1, kToDo}, {90, kToDo}, {180, kToDo}, {270, kToDo}, {359, kToDo}};
        QTest::newRow("half")
            << 100.0 << 50.0 << true << Samples{{5, kDone}, {175, kDone}, {185, kToDo}, {355, kToDo}};
        // One and a half turns must not wrap round and leave half of the ring to do; the fill
        // stops at one full turn.
        QTest::newRow("more than the whole")
            << 100.0 << 150.0 << true << Samples{{1, kDone}, {90, kDone}, {180, kDone}, {270, kDone}, {359, kDone}};
        QTest::newRow("exactly the whole") << 4.0 << 4.0 << true << Samples{{1, kDone}, {180, kDone}, {359, kDone}};
        // With no total there is no share to draw, so not even the track appears and the backdrop
        // shows in the band.
        QTest::newRow("total 0 draws nothing")
            << 0.0 << 3.456 << true << Samples{{6, kBelow}, {180, kBelow}};
        QTest::newRow("negative total draws nothing") << -5.0 << 1.0 << true << Samples{{6, kBelow}, {180, kBelow}};
        // Rates no ring can hold fill it once.
        QTest::newRow("infinite counter") << 100.0 << double(std::numeric_limits<float>::infinity()) << true
                                          << Samples{{1, kDone}, {180, kDone}, {359, kDone}};
        // 5e9 is above 4294967296, the count of values an unsigned 32-bit integer has, so a slice
        // count kept in such a type could not hold it.
        QTest::newRow("counter past 2^32") << 100.0 << 5e9 << true << Samples{{1, kDone}, {180, kDone}, {359, kDone}};
    }

    // The counters here would be absurd as numbers of slices to loop over; the test ends in time
    // only if the drawing bounds them by the total of 4.
    void slicedRingWithHostileCounter_data()
    {
        QTest::addColumn<double>("counter");
        QTest::addColumn<int>("doneQuarters");
        QTest::newRow("inf") << double(std::numeric_limits<float>::infinity()) << 4;
        QTest::newRow("5e9") << 5e9 << 4;
        // Just below the largest float, about 3.4e38, so the value stays finite after the cast and
        // does not repeat the infinity row.
        QTest::newRow("3e38") << 3e38 << 4;
        // NaN compares false with everything, so it counts as no progress and no quarter may turn
        // green.
        QTest::newRow("NaN") << double(std::numeric_limits<float>::quiet_NaN()) << 0;
        QTest::newRow("2") << 2.0 << 2;
    }
    void slicedRingWithHostileCounter()
    {
        QFETCH(double, counter);
        QFETCH(int, doneQuarters);
        Stage s(RGRadialProgressTheme::standardTheme());
        s.ring->setProgressTotal(4);
        s.ring->setProgressCounter(float(counter));
        const QImage image = s.render();
        const QColor green = RGRadialProgressTheme::green();
        const QColor grey(204, 204, 204);
        int done = 0;
        // The angles are the middles of the four quarters, as far as possible from the white
        // dividers at 0, 90, 180 and 270 degrees.
        for (double d : {45.0, 135.0, 225.0, 315.0}) {
            const QColor got = s.at(image, d, kBand);
            // For NaN the colour is left open here, and only the count below has to hold: zero
            // green quarters.
            QVERIFY2(near(got, green) || near(got, grey) || std::isnan(counter), qPrintable(describe(got)));
            done += near(got, green) ? 1 : 0;
        }
        QCOMPARE(done, doneQuarters);
    }
    void continuousRing()
    {
        QFETCH(double, total);
        QFETCH(double, counter);
        QFETCH(bool, clockwise);
        // The alias is needed for the macro: the comma inside the pair's template arguments would
        // otherwise split them into two macro arguments.
        QFETCH(Samples, samples);
        Stage s(plainTheme());
        s.ring->setClockwise(clockwise);
        s.ring->setProgressTotal(float(total));
        s.ring->setProgressCounter(float(counter));
        const QImage image = s.render();
        // Samples are taken in the middle of the band, 3 points from the hole and 2.5 from the
        // edge, so neither rim blends into them.
        for (const auto& [degrees, colour] : samples) {
            const QColor got = s.at(image, degrees, kBand);
            QVERIFY2(near(got, colour), qPrintable(QStringLiteral("%1 degrees: %2, not %3").arg(degrees).arg(describe(got), describe(colour))));
        }
        // The hole shows what lies below, and nothing is drawn outside the disc.
        QVERIFY2(near(s.at(image, 0, 28), kBelow), qPrintable(describe(s.at(image, 0, 28))));
        // Radius 39.5 is 1.5 beyond the disc's edge but still inside the ring's own 80 point
        // square, so the view has to leave its corners unpainted.
        QVERIFY2(near(s.at(image, 45, 39.5), kBelow), qPrintable(describe(s.at(image, 45, 39.5))));
    }

    void defaultThemeOutlinesItsSlices()
    {
        // The standard theme: green done, light grey to do, white dividers 2 wide.
        Stage s(RGRadialProgressTheme::standardTheme());
        s.ring->setProgressTotal(4);
        s.ring->setProgressCounter(1);
        const QImage image = s.render();
        const QColor green = RGRadialProgressTheme::green();
        const QColor grey(204, 204, 204);
        // With 1 of 4 done the first quarter, 0 to 90 degrees, is green. The samples keep 20
        // degrees from the dividers, which is about 12 points at this radius.
        for (double d : {20.0, 45.0, 70.0})
            QVERIFY2(near(s.at(image, d, kBand), green), qPrintable(QString::number(d)));
        for (double d : {110.0, 160.0, 225.0, 300.0, 340.0})
            QVERIFY2(near(s.at(image, d, kBand), grey), qPrintable(QString::number(d)));
        // The dividers at the quarters and the outer edge are white.
        for (double d : {0.0, 90.0, 180.0, 270.0}) {
            const double a = qDegreesToRadians(d);
            const QPointF c = s.ring->frame().center();
            bool white = false;
            // The line is 2 wide: one of the pixels beside the exact angle is covered in full.
            for (double side : {-0.6, 0.0, 0.6}) {
                const QPointF p(c.x() + kBand * std::sin(a) + side * std::cos(a), c.y() - kBand * std::cos(a) + side * std::sin(a));
                white = white || near(image.pixelColor(int(std::floor(p.x())), int(std::floor(p.y()))), Qt::white);
            }
            QVERIFY2(white, qPrintable(QStringLiteral("divider at %1").arg(d)));
        }
        // So is the disc's outer edge.
        bool edge = false;
        // The outline crosses the pixel grid at a slant at 45 degrees, so the scan goes outwards
        // in quarter points and one nearly white pixel is enough. The floor of 235 is looser than
        // near() because such a pixel may be blended with its neighbours.
        for (double r = 36; r <= 39.5; r += 0.25) {
            const QColor c = s.at(image, 45, r);
            edge = edge || (c.red() >= 235 && c.green() >= 235 && c.blue() >= 235);
        }
        QVERIFY(edge);
        QCOMPARE(s.ring->label()->text(), QString("25%"));
    }

    // The text is the share cut or rounded to whole percent. It does not stop at 100 as the drawn
    // arc does, and a total of 0 gives 0% instead of a division by zero.
    void labelTexts_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("counter");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<QString>("text");
        QTest::newRow("share") << 100.0 << 3.456 << false << "3%";
        QTest::newRow("share of a loss") << 100.0 << 3.456 << true << "-3%";
        QTest::newRow("quarter") << 4.0 << 1.0 << false << "25%";
        QTest::newRow("over the whole") << 100.0 << 150.0 << false << "150%";
        QTest::newRow("total 0") << 0.0 << 3.456 << false << "0%";
        QTest::newRow("nothing of nothing") << 0.0 << 0.0 << false << "0%";
    }
    void labelTexts()
    {
        QFETCH(double, total);
        QFETCH(double, counter);
        QFETCH(bool, negative);
        QFETCH(QString, text);
        RGRadialProgressView ring(QRectF(0, 0, 80, 80), plainTheme());
        ring.setIsNagitive(negative);
        ring.setProgressTotal(float(total));
        ring.setProgressCounter(float(counter));
        QCOMPARE(ring.label()->text(), text);
        // Speech output gets the same guard: the zero total rows must not reach it as inf or nan.
        QVERIFY(!ring.accessibilityValue().contains("inf") && !ring.accessibilityValue().contains("nan"));
    }

    // Losses are green and gains red here. The colour has to follow the rounded text: -0.001
    // becomes 0.00% without a minus sign and takes the neutral grey, not the green of a loss.
    void rateReplacesThePercentage_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("loss") << -3.456 << "-3.46%" << RGRadialProgressTheme::green();
        // Neither gain nor loss: the neutral grey.
        QTest::newRow("zero") << 0.0 << "0.00%" << QColor(158, 158, 158);
        QTest::newRow("rounds to zero") << -0.001 << "0.00%" << QColor(158, 158, 158);
        QTest::newRow("gain") << 12.5 << "12.50%" << RGRadialProgressTheme::red();
    }
    void rateReplacesThePercentage()
    {
        QFETCH(double, rate);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        RGRadialProgressView ring(QRectF(0, 0, 80, 80), plainTheme());
        ring.setIsNagitive(true);
        ring.setProgressTotal(100);
        ring.setProgressCounter(3.456f);
        QCOMPARE(ring.label()->text(), QString("-3%"));
        // The rate comes after the counter on purpose, since whichever of the two was set last
        // decides the text. It also ignores the negative flag, so a rate of 12.5 shows no minus.
        ring.setPfRate(float(rate));
        QCOMPARE(ring.label()->text(), text);
        QCOMPARE(ring.label()->textColor(), colour);
        // A later change of the counter brings the percentage back.
        ring.setProgressCounter(50);
        QCOMPARE(ring.label()->text(), QString("-50%"));
    }

    void labelFitsTheHole()
    {
        auto theme = plainTheme();
        theme->font = Label::systemFont(64);
        theme->labelColor = QColor(1, 2, 3);
        Stage s(theme);
        // The ring hands out its label as a plain Label; the cast proves which class it really is.
        RGRadialProgressLabel* label = qobject_cast<RGRadialProgressLabel*>(s.ring->label());
        QVERIFY(label);
        // The ring is 80 wide and the label 65, so it is inset by 7.5 on each side and spans the
        // hole of radius 32.5.
        QCOMPARE(label->frame(), QRectF(7.5, 7.5, 65, 65));
        // The theme's size is still in place here; the smaller size appears only after the ring
        // has been rendered.
        QCOMPARE(label->font().pixelSize(), 64);
        QCOMPARE(label->textColor(), QColor(1, 2, 3));
        s.ring->setProgressTotal(100);
        s.ring->setProgressCounter(3.456f);
        s.render();
        // 65 wide at half a point per point of width: 32.5, so 32.
        QCOMPARE(label->font().pixelSize(), 32);
        // A later theme colour is the ring's, not the label's.
        theme->labelColor = Qt::white;
        QCOMPARE(label->textColor(), QColor(1, 2, 3));

        // A thicker ring leaves a smaller label, still centred.
        theme->setThickness(25);
        QCOMPARE(label->frame(), QRectF(12.5, 12.5, 55, 55));
        s.render();
        QCOMPARE(label->font().pixelSize(), 27);
        // A ring given another theme follows that theme's thickness.
        auto other = plainTheme();
        other->setThickness(5);
        s.ring->setTheme(other);
        QCOMPARE(label->frame(), QRectF(2.5, 2.5, 75, 75));
        // The old theme is still alive and is changed after the swap; the unmoved frame shows that
        // the ring no longer listens to it.
        theme->setThickness(40);
        QCOMPARE(label->frame(), QRectF(2.5, 2.5, 75, 75));
    }
};

// The test class is defined in a source file, so its generated meta-object code has to be included
// after it.
TESSALY_TEST_MAIN(TestRadialRing)
#include "tst_radialring.moc"
