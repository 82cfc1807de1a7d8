/*
 * Exercises the static helpers of TessalyWidget: date texts, symbols and fees, stored defaults,
 * device names and the screen snapshot. Most tests come in pairs: a _data function fills a table,
 * and the test of the same name runs once per row. The helpers depend on process-wide state
 * (UserDefaults, the Clock, a machine name override, a side bar hook), which the tests set
 * directly. Hence init asks for a fresh home before every row, and cleanup takes the overrides
 * back after it, so that rows do not depend on their order.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "Color.h"
#include "LogCapture.h"
#include "ScreenTest.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "View.h"
#include "ViewController.h"

#include <QTimeZone>

// QTest pairs a test with its table by name, so a renamed test must take its _data function along.
// A Q_OBJECT class declared in a .cpp file also needs the .moc include at the end.
class TestTessalyWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void formatDates_data();
    void formatDates();
    void parseDates_data();
    void parseDates();
    void datesFromTheClockAndAnotherThread();
    void shortSymbol_data();
    void shortSymbol();
    void tyFee_data();
    void tyFee();
    void initialUserDefaults_data();
    void initialUserDefaults();
    void networkStatus_data();
    void networkStatus();
    void getModel_data();
    void getModel();
    void chatViewFlag();
    void sideBarHook();
    void snapshotCurrentScreen();
};

void TestTessalyWidget::init()
{
    TestEnv::freshHome();
}

// Runs after a failed row too. A failing check returns from the test at once and skips any
// resetting at the test's own end, so what must not leak into the next row is undone here.
void TestTessalyWidget::cleanup()
{
    Clock::setManual(false);
    Clock::resetNow();
    TessalyWidget::setMachineNameOverride(QString());
    // The hook set in sideBarHook refers to a local variable of that test, so it must not stay
    // installed once the test has returned.
    TessalyWidget::setSideBarVisibleHook(nullptr);
}

// The rows share one instant, so the style alone decides the text.
void TestTessalyWidget::formatDates_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("text");
    QTest::newRow("date and time") << "yyyy-MM-dd HH:mm:ss" << "2014-03-02 08:05:09";
    QTest::newRow("date") << "yyyy-MM-dd" << "2014-03-02";
    QTest::newRow("compact day") << "yyyyMMdd" << "20140302";
    QTest::newRow("month") << "yyyy-MM" << "2014-03";
    QTest::newRow("chart label") << "MM-dd" << "03-02";
}

void TestTessalyWidget::formatDates()
{
    QFETCH(QString, style);
    QFETCH(QString, text);
    // 00:05:09 UTC is 08:05:09 in Shanghai: the local time zone applies.
    const QDateTime utc(QDate(2014, 3, 2), QTime(0, 5, 9), QTimeZone::utc());
    // The expected texts hold only if the process runs in a zone eight hours ahead of UTC.
    QCOMPARE(TessalyWidget::stringFromDate(utc, style), text);
    // An invalid date must give a null string; an empty one would not pass.
    QVERIFY(TessalyWidget::stringFromDate(QDateTime(), style).isNull());
}

void TestTessalyWidget::parseDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("style");
    QTest::addColumn<qint64>("epoch"); // -1: absent
    // Midnight in Shanghai is 16:00 UTC of the day before, so this is 28800 seconds less than
    // 2014-03-02 00:00 UTC (1393718400).
    QTest::newRow("local midnight") << "2014-03-02" << "yyyy-MM-dd" << qint64(1393689600);
    QTest::newRow("compact day") << "20140228" << "yyyyMMdd" << qint64(1393516800);
    // 8 h 5 min 9 s are 29109 seconds after the local midnight of the first row: 1393689600 +
    // 29109 = 1393718709.
    QTest::newRow("date and time") << "2014-03-02 08:05:09" << "yyyy-MM-dd HH:mm:ss" << qint64(1393718709);
    QTest::newRow("wrong pattern") << "20140302" << "yyyy-MM-dd" << qint64(-1);
    // An impossible day is refused; it must not roll over to 2 March.
    QTest::newRow("no such day") << "2014-02-30" << "yyyy-MM-dd" << qint64(-1);
    QTest::newRow("no such month") << "2014-13-01" << "yyyy-MM-dd" << qint64(-1);
    // The pattern has to cover the whole text, so a valid date with something behind it is
    // refused.
    QTest::newRow("trailing text") << "2014-03-02x" << "yyyy-MM-dd" << qint64(-1);
    QTest::newRow("time missing") << "2014-03-02" << "yyyy-MM-dd HH:mm:ss" << qint64(-1);
    QTest::newRow("words") << "yesterday" << "yyyy-MM-dd" << qint64(-1);
    QTest::newRow("empty") << "" << "yyyy-MM-dd" << qint64(-1);
    QTest::newRow("absent") << QString() << "yyyy-MM-dd" << qint64(-1);
}

void TestTessalyWidget::parseDates()
{
    QFETCH(QString, text);
    QFETCH(QString, style);
    QFETCH(qint64, epoch);
    const QDateTime date = TessalyWidget::dateFromString(text, style);
    // Rows with epoch -1 end with this check; the others go on to the exact second.
    QCOMPARE(date.isValid(), epoch >= 0);
    if (epoch >= 0) {
        QCOMPARE(date.toSecsSinceEpoch(), epoch);
        // Formatting with the same style must give back the text that was parsed, which ties the
        // two directions together.
        QCOMPARE(TessalyWidget::stringFromDate(date, style), text);
    }
}

void TestTessalyWidget::datesFromTheClockAndAnotherThread()
{
    Clock::setManual(true);
    Clock::setNow(QDateTime(QDate(2014, 1, 1), QTime(0, 0, 30)));
    // Seconds that the style leaves out are dropped, not rounded: 00:00:30 reads 00:00.
    QCOMPARE(TessalyWidget::stringFromDate(Clock::now(), QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2014-01-01 00:00"));
    // The return calculation formats dates on its own thread.
    QString fromThread;
    QThread* thread = QThread::create([&] {
        fromThread = TessalyWidget::stringFromDate(TessalyWidget::dateFromString(QStringLiteral("20131231"), QStringLiteral("yyyyMMdd")),
                                                   QStringLiteral("yyyy-MM-dd"));
    });
    thread->start();
    // The lambda writes fromThread by reference, so the thread must have ended before the string
    // is read, and before the thread object is deleted.
    QVERIFY(thread->wait(TESSALY_TEST_WAIT_MS));
    delete thread;
    QCOMPARE(fromThread, QStringLiteral("2013-12-31"));
    Clock::setManual(false);
}

void TestTessalyWidget::shortSymbol_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Shanghai") << "sh600030" << "600030";
    QTest::newRow("fund") << "of121007" << "121007";
    // Dropping the two-character prefix leaves nothing here; the next row is shorter than the
    // prefix and must give an empty text as well.
    QTest::newRow("prefix only") << "sz" << "";
    QTest::newRow("one character") << "s" << "";
    QTest::newRow("empty") << "" << "";
}

void TestTessalyWidget::shortSymbol()
{
    QFETCH(QString, symbol);
    QFETCH(QString, expected);
    QCOMPARE(TessalyWidget::shortSymbol(symbol), expected);
    // Comparing strings treats null and empty as equal, so the null result needs a check of its
    // own.
    QVERIFY(TessalyWidget::shortSymbol(QString()).isNull());
}

void TestTessalyWidget::tyFee_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: absent
    QTest::addColumn<double>("fee");
    QTest::newRow("absent") << QVariant() << 0.0;
    // The stored text counts hundred-thousandths: "0030" is 30 / 100000 = 0.0003, and "1000" is
    // 0.01.
    QTest::newRow("0030") << QVariant(QStringLiteral("0030")) << 0.0003;
    QTest::newRow("1000") << QVariant(QStringLiteral("1000")) << 0.01;
    QTest::newRow("0") << QVariant(QStringLiteral("0")) << 0.0;
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 0.0;
}

void TestTessalyWidget::tyFee()
{
    QFETCH(QVariant, stored);
    QFETCH(double, fee);
    UserDefaults::setValue(TessalyWidget::kFeeKey, stored);
    // Doubles are compared with a relative tolerance, so 0.0003 need not match to the last bit,
    // but an expected 0.0 must be exact.
    QCOMPARE(TessalyWidget::tyFee(), fee);
}

void TestTessalyWidget::initialUserDefaults_data()
{
    QTest::addColumn<QVariant>("cash");
    QTest::addColumn<QVariant>("network");
    QTest::addColumn<QString>("cashAfter");
    QTest::addColumn<QString>("networkAfter");
    QTest::newRow("fresh installation") << QVariant() << QVariant() << "8523" << "1";
    // A stored "0" is a value the user may have, not a missing one, so the initial 8523 must not
    // replace it.
    QTest::newRow("zero cash stays") << QVariant(QStringLiteral("0")) << QVariant() << "0" << "1";
    QTest::newRow("user's cash stays") << QVariant(QStringLiteral("12000.5")) << QVariant() << "12000.5" << "1";
    QTest::newRow("network down stays") << QVariant() << QVariant(QStringLiteral("0")) << "8523" << "0";
}

void TestTessalyWidget::initialUserDefaults()
{
    QFETCH(QVariant, cash);
    QFETCH(QVariant, network);
    QFETCH(QString, cashAfter);
    QFETCH(QString, networkAfter);
    UserDefaults::setValue(TessalyWidget::kStockCashKey, cash);
    UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, network);
    TessalyWidget::initialUserDefaults();
    // The second call finds the defaults already filled in and must leave them as they are.
    TessalyWidget::initialUserDefaults();
    // The keys are spelled out here instead of using the constants, so changing a constant's text,
    // which would orphan values already stored, fails the test.
    QCOMPARE(UserDefaults::string(QStringLiteral("kSTOCKCASH")), cashAfter);
    QCOMPARE(UserDefaults::string(QStringLiteral("kNETWORKSTATUS")), networkAfter);
}

void TestTessalyWidget::networkStatus_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("normal");
    // With nothing stored the network counts as up; a stored zero means down, whether it is a text
    // or a number.
    QTest::newRow("absent") << QVariant() << true;
    QTest::newRow("up") << QVariant(QStringLiteral("1")) << true;
    QTest::newRow("down") << QVariant(QStringLiteral("0")) << false;
    QTest::newRow("down as a number") << QVariant(0) << false;
}

void TestTessalyWidget::networkStatus()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, normal);
    UserDefaults::setValue(TessalyWidget::kNetworkStatusKey, stored);
    QCOMPARE(TessalyWidget::isNetworkStatusNormal(), normal);
}

void TestTessalyWidget::getModel_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("model");
    QTest::newRow("x86_64") << "x86_64" << "Simulator";
    QTest::newRow("i386") << "i386" << "Simulator";
    QTest::newRow("ends in 86") << "i686" << "Simulator";
    QTest::newRow("iPhone1,1") << "iPhone1,1" << "iPhone1G";
    QTest::newRow("iPhone1,2") << "iPhone1,2" << "iPhone3G";
    QTest::newRow("iPhone2,1") << "iPhone2,1" << "iPhone3GS";
    QTest::newRow("iPhone3,1 (table quirk)") << "iPhone3,1" << "iPhone3GS";
    QTest::newRow("iPhone3,3") << "iPhone3,3" << "iPhone4";
    QTest::newRow("iPhone4,1") << "iPhone4,1" << "iPhone4S";
    QTest::newRow("iPhone5,1") << "iPhone5,1" << "iPhone5";
    QTest::newRow("iPhone6,1") << "iPhone6,1" << "iPhone5s";
    // Models without an entry of their own fall back to their family. The spelling matters: the
    // family gives "iPhone4s", the exact entry for iPhone4,1 gives "iPhone4S", and the comparison
    // is case-sensitive.
    QTest::newRow("iPhone7,2 by family") << "iPhone7,2" << "iPhone4s";
    QTest::newRow("iPhone3,4 by family") << "iPhone3,4" << "iPhone4";
    QTest::newRow("iPod4,1") << "iPod4,1" << "iPod4thGen";
    QTest::newRow("iPod5,1 by family") << "iPod5,1" << "iPod4thGen";
    QTest::newRow("iPad1,1") << "iPad1,1" << "iPadWiFi";
    QTest::newRow("iPad1,3 by family") << "iPad1,3" << "iPad3G";
    QTest::newRow("iPad3,2") << "iPad3,2" << "iPad3";
    QTest::newRow("iPad4,1 by family") << "iPad4,1" << "iPad2";
    // With neither an exact entry nor a known family, the machine name itself comes back.
    QTest::newRow("unknown iPod family") << "iPod0,1" << "iPod0,1";
    QTest::newRow("other device") << "AppleTV2,1" << "AppleTV2,1";
    QTest::newRow("arm64 desktop") << "arm64" << "arm64";
}

void TestTessalyWidget::getModel()
{
    QFETCH(QString, machine);
    QFETCH(QString, model);
    TessalyWidget::setMachineNameOverride(machine);
    // Must exist before the call, since the log line is written during it. The line carries the
    // raw machine name, not the model.
    LogCapture log;
    QCOMPARE(TessalyWidget::getModel(), model);
    QVERIFY(log.contains(QStringLiteral("device model:") + machine));
}

void TestTessalyWidget::chatViewFlag()
{
    QCOMPARE(TessalyWidget::chatViewActiveStatus(), false);
    TessalyWidget::setChatViewActiveStatus(true);
    QCOMPARE(TessalyWidget::chatViewActiveStatus(), true);
    // Reading the key directly shows that the setter stores the flag in the defaults and not
    // merely in a variable.
    QVERIFY(UserDefaults::boolValue(QStringLiteral("TY_KEY_CHATVIEW_ACTIVE_STATUS")));
    TessalyWidget::setChatViewActiveStatus(false);
    QCOMPARE(TessalyWidget::chatViewActiveStatus(), false);
}

void TestTessalyWidget::sideBarHook()
{
    QCOMPARE(TessalyWidget::isSideBarVisible(), false);
    bool showing = true;
    // The hook captures showing by reference, so flipping the variable below shows that the hook
    // is asked again on a later call and its first answer is not kept.
    TessalyWidget::setSideBarVisibleHook([&] { return showing; });
    QCOMPARE(TessalyWidget::isSideBarVisible(), true);
    showing = false;
    QCOMPARE(TessalyWidget::isSideBarVisible(), false);
    QCOMPARE(TessalyWidget::convertChinese2PinYin(QStringLiteral("任何")), QStringLiteral("ni hao"));
}

void TestTessalyWidget::snapshotCurrentScreen()
{
    // Has to come before ScreenTest puts up a window.
    QVERIFY(TessalyWidget::snapshotCurrentScreen().isNull()); // no window yet
    ScreenTest screen;
    auto* controller = new ViewController();
    screen.show(controller);
    // The red band covers rows 100 to 199, the blue one 300 to 399. In an upside-down snapshot row
    // 150 would come from row 329 and read blue, so the two colours also prove the orientation.
    auto* top = new View(QRectF(0, 100, 320, 100));
    top->setBackgroundColor(QColor(Qt::red));
    auto* bottom = new View(QRectF(0, 300, 320, 100));
    bottom->setBackgroundColor(QColor(Qt::blue));
    controller->view()->addSubview(top);
    controller->view()->addSubview(bottom);
    screen.settle();

    const QImage snap = TessalyWidget::snapshotCurrentScreen();
    QCOMPARE(snap.size(), QSize(320, 480));
    QCOMPARE(snap.format(), QImage::Format_RGBA8888);
    QCOMPARE(snap.depth(), 32);
    // Four bytes a pixel with no padding: 1280 bytes a row.
    QCOMPARE(snap.bytesPerLine(), qsizetype(320 * 4));
    // The first row is the top of the screen.
    QCOMPARE(snap.pixelColor(160, 150), QColor(Qt::red));
    QCOMPARE(snap.pixelColor(160, 350), QColor(Qt::blue));
    // What the screen shows, pixel for pixel.
    const QImage shown = screen.grab().scaled(snap.size()).convertToFormat(QImage::Format_RGBA8888);
    // Both points lie outside the coloured bands (row 470 below them, row 30 above), so they
    // compare the rest of the screen with a grab brought to the same size and format.
    QCOMPARE(snap.pixelColor(5, 470), shown.pixelColor(5, 470));
    QCOMPARE(snap.pixelColor(300, 30), shown.pixelColor(300, 30));
}

TESSALY_TEST_MAIN(TestTessalyWidget)
#include "tst_tessaly_widget.moc"
