/*
 * Tests the services the screens rest on: the strings table, named images, the list of images a
 * launch loads, analytics, the application's life cycle and the hand-driven clock. Much of their
 * state is shared by the whole process, so a test that points Bundle at a temporary folder also
 * clears or reloads what was read from it, and does so again on the way out. Results are checked
 * twice over where it matters, by the returned value and by the text in a LogCapture set up before
 * the call.
 */
#include "TestEnv.h"

#include "Analytics.h"
#include "Application.h"
#include "ApplicationDelegate.h"
#include "Bundle.h"
#include "Clock.h"
#include "FeedbackViewController.h"
#include "Images.h"
#include "LocalizedStrings.h"
#include "LogCapture.h"
#include "NavigationController.h"
#include "ScreenTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QStandardPaths>
#include <sys/stat.h>

namespace {
class Delegate : public QObject, public ApplicationDelegate
{
public:
    // Every callback adds one entry, so the whole sequence can be compared as a list.
    QStringList calls;
    QVariantMap options;
    bool didFinishLaunchingWithOptions(Application*, const QVariantMap& launchOptions) override
    {
        calls << "launch";
        options = launchOptions;
        // The launch test expects Application::launch to report success with this answer.
        return true;
    }
    bool openURL(Application*, const QUrl& url, const QString&, const QVariant&) override
    {
        calls << "open " + url.toString();
        return true;
    }
    void applicationWillResignActive(Application*) override { calls << "resign"; }
    void applicationDidEnterBackground(Application*) override { calls << "background"; }
    void applicationWillEnterForeground(Application*) override { calls << "foreground"; }
    void applicationDidBecomeActive(Application*) override { calls << "active"; }
    void applicationWillTerminate(Application*) override { calls << "terminate"; }
};
} // namespace

class TestServices : public QObject
{
    Q_OBJECT
private slots:
    void localizedStrings_data();
    void localizedStrings();
    void brokenStringsTable();
    void namedImages();
    void namedImagePixels_data();
    void namedImagePixels();
    void bundledPngsAreStoredUnfiltered();
    void namedDrawings();
    void launchImagesFollowTheLastLaunch();
    void analyticsRecordsAndLogs();
    void applicationCallbacks();
    void manualClock();
};

void TestServices::localizedStrings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // An empty value stands for no default. The lookup order the rows pin down is the table, then
    // the given value, then the key itself.
    QTest::newRow("known key") << "REQUEST_TIMEOUT_ERROR" << "" << "网络请求超时，请稍后再试";
    QTest::newRow("missing key reads as itself") << "NO_SUCH_KEY" << "" << "NO_SUCH_KEY";
    QTest::newRow("missing key with a value") << "NO_SUCH_KEY" << "默认" << "默认";
}

void TestServices::localizedStrings()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(LocalizedStrings::localizedString(key, value), expected);
}

void TestServices::brokenStringsTable()
{
    QTemporaryDir dir;
    QFile f(dir.filePath("Localizable.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The entry for "a" is complete before the text breaks off, yet the lookup must return the
    // key: a table that does not parse is dropped whole rather than used up to the error.
    f.write("{ \"a\": \"甲\", broken");
    f.close();
    Bundle::setResourcePath(dir.path());
    LocalizedStrings::reload();
    // The capture starts after reload(), so the complaint is expected from the first lookup, which
    // is when the table has to be read.
    LogCapture log;
    QCOMPARE(LocalizedStrings::localizedString("a"), QStringLiteral("a"));
    QVERIFY(log.contains("localized strings: bad table"));
    // An empty path brings back the app's own resources. The reload has to follow it, or the
    // broken table would still be the one in memory for later tests.
    Bundle::setResourcePath(QString());
    LocalizedStrings::reload();
    QVERIFY(LocalizedStrings::contains("REQUEST_TIMEOUT_ERROR"));
}

void TestServices::namedImages()
{
    LogCapture log;
    const Image missing = Images::named("no_such_image.png");
    QVERIFY(missing.isNull());
    // A missing image has size zero, so layout code can ask for its size without testing for null
    // first.
    QCOMPARE(missing.size(), QSizeF(0, 0));
    QVERIFY(log.contains("image not found: no_such_image.png"));
    for (const char* name : {"bg.png", "bg_bar.png", "btn_back.png", "btn_back_press.png", "icon_side_nav.png",
                             "bg_btn_nav.png", "bg_btn_nav_press.png", "37x-Checkmark.png"})
        QVERIFY2(!Images::named(name).isNull(), name);
    QCOMPARE(Images::named("37x-Checkmark.png").size(), QSizeF(37, 37));
    QCOMPARE(Images::named("bg_bar").size(), Images::named("bg_bar.png").size()); // extension optional
    // The name climbs out of the images folder towards the strings table and must come back null,
    // like a missing image.
    QVERIFY(Images::named("../Localizable.json").isNull());
}

// Every named image is handed out premultiplied, whatever the file holds;
// the pixel a half-transparent or see-through source gives is known exactly.
void TestServices::namedImagePixels_data()
{
    QTest::addColumn<QImage::Format>("fileFormat");
    QTest::addColumn<QRgb>("filePixel");
    QTest::addColumn<QRgb>("namedPixel");
    // Premultiplying scales each colour by alpha/255: red 255 * 128 / 255 = 128, so alpha and red
    // both read 0x80.
    QTest::newRow("half-transparent red") << QImage::Format_ARGB32 << qRgba(255, 0, 0, 128) << 0x80800000u;
    QTest::newRow("opaque blue") << QImage::Format_ARGB32 << qRgba(0, 0, 255, 255) << 0xff0000ffu;
    // With alpha 0 the colour is lost, so the green in the file cannot be seen in the result.
    QTest::newRow("see-through green") << QImage::Format_ARGB32 << qRgba(0, 255, 0, 0) << 0x00000000u;
    // The smallest alpha that still shows: 255 * 1 / 255 = 1 in each channel.
    QTest::newRow("faint white") << QImage::Format_ARGB32 << qRgba(255, 255, 255, 1) << 0x01010101u;
    QTest::newRow("opaque rgb file") << QImage::Format_RGB32 << qRgb(10, 20, 30) << 0xff0a141eu;
    // Rounded to whole numbers: 200 * 64 / 255 is 50 (0x32) and 100 * 64 / 255 is 25 (0x19), with
    // alpha 64 as 0x40.
    QTest::newRow("palette file") << QImage::Format_Indexed8 << qRgba(200, 100, 0, 64) << 0x40321900u;
    QTest::newRow("grey file") << QImage::Format_Grayscale8 << qRgb(90, 90, 90) << 0xff5a5a5au;
}

void TestServices::namedImagePixels()
{
    QFETCH(QImage::Format, fileFormat);
    QFETCH(QRgb, filePixel);
    QFETCH(QRgb, namedPixel);
    QTemporaryDir bundle;
    QVERIFY(bundle.isValid());
    QVERIFY(QDir(bundle.path()).mkpath("images"));
    QImage file(3, 2, fileFormat);
    // Pixels of an indexed image are positions in its colour table, so the colour becomes the
    // table's one entry and the pixels are filled with its index, 0.
    if (fileFormat == QImage::Format_Indexed8) {
        file.setColorTable({filePixel});
        file.fill(0);
    } else {
        file.fill(QColor::fromRgba(filePixel));
    }
    QVERIFY(file.save(bundle.filePath("images/probe.png"), "PNG"));
    Bundle::setResourcePath(bundle.path());
    // An image of the same name cached by the previous data row would otherwise be returned
    // instead of the file just written.
    Images::clearCache();
    const Image named = Images::named("probe.png");
    // Put back ahead of the checks, because a failing check returns from the function and would
    // leave later tests on the temporary bundle. The image already fetched stays usable after the
    // cache is cleared.
    Bundle::setResourcePath(QString());
    Images::clearCache();
    QVERIFY(!named.isNull());
    const QImage pixels = named.toImage();
    // This comes before the pixel loop because reading the rows as QRgb is right just for a 32-bit
    // format.
    QCOMPARE(pixels.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(pixels.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(reinterpret_cast<const QRgb*>(pixels.constScanLine(y))[x], namedPixel);
}

// Drawings (SVG) are drawn at the size their document gives, see-through
// where nothing is drawn; a drawing that cannot be read is logged as such.
void TestServices::namedDrawings()
{
    QTemporaryDir bundle;
    QVERIFY(bundle.isValid());
    QVERIFY(QDir(bundle.path()).mkpath("images"));
    const auto write = [&](const char* name, const QByteArray& text) {
        QFile f(bundle.filePath(QStringLiteral("images/") + QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The viewBox is 8x4 units on a 4x2 pixel drawing, so one unit is half a pixel. The 4x4
    // rectangle therefore covers 2x2 pixels: columns 0 and 1 are red, columns 2 and 3 stay clear.
    write("probe.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"2\" viewBox=\"0 0 8 4\">"
                       "<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#ff0000\"/></svg>");
    write("broken.svg", "<svg");
    Bundle::setResourcePath(bundle.path());
    Images::clearCache();
    LogCapture log;
    const Image probe = Images::named("probe.png"); // asked for as a PNG, found as a drawing
    const Image broken = Images::named("broken.svg");
    // Restored before the checks, so a failure cannot leave the temporary folder set, and so the
    // shipped drawings at the end are looked up in the app's own resources.
    Bundle::setResourcePath(QString());
    Images::clearCache();

    QVERIFY(!probe.isNull());
    const QImage pixels = probe.toImage();
    QCOMPARE(pixels.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(pixels.size(), QSize(4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(reinterpret_cast<const QRgb*>(pixels.constScanLine(y))[x], x < 2 ? 0xffff0000u : 0x00000000u);
    QVERIFY(broken.isNull());
    // A drawing that fails to read leaves two traces in the log: the reason with the full path of
    // the file, then the ordinary message for a missing name.
    QVERIFY(log.contains(QStringLiteral("image ") + bundle.filePath("images/broken.svg") + QStringLiteral(": ")));
    QVERIFY(log.contains("image not found: broken.svg"));

    // The app's own drawings, at their documents' sizes.
    const QList<QPair<const char*, QSize>> shipped = {
        {"line1.png", {170, 2}}, {"line2.png", {300, 2}}, {"pdbackground.png", {115, 110}},
        {"pdbackground2.png", {320, 210}}, {"side_tool.png", {44, 30}},
    };
    for (const auto& [name, size] : shipped) {
        const Image drawing = Images::named(name);
        QVERIFY2(!drawing.isNull(), name);
        QCOMPARE(drawing.toImage().size(), size);
    }
}

// A row stored with a prediction filter is undone byte by byte on every
// decode, and the first screen decodes a dozen images before it shows; rows
// stored plain cost only the inflate. tools/png_unfiltered.py rewrites a new
// image that way with the same pixels.
void TestServices::bundledPngsAreStoredUnfiltered()
{
    const QDir images(Bundle::resourcePath() + QStringLiteral("/images"));
    const QStringList files = images.entryList({QStringLiteral("*.png")}, QDir::Files);
    // Without a lower bound the loop would pass on a wrong or empty folder, having looked at
    // nothing.
    QVERIFY2(files.size() > 50, qPrintable(images.path()));
    for (const QString& name : files) {
        QFile file(images.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray png = file.readAll();
        QVERIFY2(png.startsWith("\x89PNG\r\n\x1a\n"), qPrintable(name));
        QByteArray header, data;
        // Chunks start after the 8-byte signature and take 12 bytes besides their data: length,
        // type and checksum, 4 each. A 13-byte IHDR at 8 thus puts the next chunk at 8 + 12 + 13 =
        // 33. The loop condition keeps the reads of length and type inside the file.
        for (qsizetype at = 8; at + 12 <= png.size();) {
            const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
            const QByteArray type = png.mid(at + 4, 4);
            // The compressed stream may be split over several IDAT chunks at arbitrary points, so
            // the pieces are joined before inflating, while IHDR is a single chunk.
            if (type == "IHDR")
                header = png.mid(at + 8, length);
            else if (type == "IDAT")
                data += png.mid(at + 8, length);
            at += 12 + qsizetype(length);
        }
        QVERIFY2(header.size() == 13, qPrintable(name));
        const quint32 width = qFromBigEndian<quint32>(header.constData());
        const quint32 height = qFromBigEndian<quint32>(header.constData() + 4);
        const int depth = quint8(header.at(8));
        const int colourType = quint8(header.at(9));
        // Samples per pixel for each PNG colour type: 2 is RGB, 4 is grey with alpha, 6 is RGBA,
        // and 0 and 3 are one grey value or palette index. Anything else gives 0 and fails the
        // next check.
        const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : colourType == 0 || colourType == 3 ? 1 : 0;
        // Byte 12 of the header is the interlace method. Interlaced images store their rows in
        // several passes, which the single row length below does not describe.
        QVERIFY2(channels > 0 && header.at(12) == 0, qPrintable(name + QStringLiteral(": colour type or interlace")));
        // Bits are rounded up to whole bytes, and one more byte holds the row's filter type. A row
        // of 10 RGB pixels at depth 8 takes (240 + 7) / 8 + 1 = 31 bytes; 10 one-bit palette
        // pixels take (10 + 7) / 8 + 1 = 3.
        const qsizetype stride = (qsizetype(width) * channels * depth + 7) / 8 + 1;
        // qUncompress wants the expected size as four big-endian bytes in front of the zlib data,
        // which a PNG does not carry, so they are built here.
        QByteArray sized(4, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(stride * height), sized.data());
        const QByteArray rows = qUncompress(sized + data);
        // A failed inflate gives an empty array and stops here. The match also guarantees that the
        // row starts read below lie inside the data.
        QCOMPARE(rows.size(), stride * qsizetype(height));
        for (quint32 y = 0; y < height; ++y) {
            // The first byte of a row is its filter type, and 0 means none.
            if (rows.at(qsizetype(y) * stride) != 0)
                QFAIL(qPrintable(QStringLiteral("%1: row %2 is filtered").arg(name).arg(y)));
        }
    }
}

namespace {
QString launchList()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/launch-images");
}

QByteArray fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// Replacing a file with a newly created one gives the path another inode, so an unchanged number
// shows the list was not swapped for a fresh copy. Returns -1 when the path cannot be examined.
qint64 inodeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}

QRgb firstPixel(const Image& image)
{
    // A null image reads as 0, which differs from the three opaque test colours. The temporary
    // QImage lives to the end of the expression, long enough for the pixel to be copied out.
    return image.isNull() ? 0 : reinterpret_cast<const QRgb*>(image.toImage().constScanLine(0))[0];
}
} // namespace

// A launch keeps the list of the images it loaded, in order; the next launch
// has them decoded meanwhile on a thread of its own. Whatever the list says
// (another launch's order, names it no longer loads, lines that are no names),
// each name gives its own image, and the list ends as this launch loaded.
void TestServices::launchImagesFollowTheLastLaunch()
{
    // The first case asserts that no list has been written, so none may be left over from an
    // earlier run.
    TestEnv::freshHome();
    QTemporaryDir bundle;
    QVERIFY(bundle.isValid());
    QVERIFY(QDir(bundle.path()).mkpath("images"));
    // One solid colour per file, so a single pixel tells which image a name produced.
    const QList<QPair<QString, QRgb>> files{{"red.png", 0xffff0000u}, {"green.png", 0xff00ff00u}, {"blue.png", 0xff0000ffu}};
    for (const auto& [file, rgb] : files) {
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(QColor::fromRgba(rgb));
        QVERIFY(image.save(bundle.filePath("images/" + file), "PNG"));
    }
    Bundle::setResourcePath(bundle.path());
    // Imitates a new start within one process. Emptying the cache first makes the names load
    // afresh, and they are asked for between beginLaunch and endLaunch so that they count towards
    // the list.
    const auto launch = [](const QStringList& names) {
        Images::clearCache();
        Images::beginLaunch();
        QList<Image> images;
        for (const QString& name : names)
            images << Images::named(name);
        Images::endLaunch();
        return images;
    };

    // Before any launch of its own, the bundle's list; one that lists what
    // the launch loads is not copied.
    {
        // The enclosing braces close the file, so its text is on disk before the launch reads it.
        QFile bundled(bundle.filePath("launch-images"));
        QVERIFY(bundled.open(QIODevice::WriteOnly));
        bundled.write("green\nred.png\n");
    }
    QList<Image> shown = launch({"green", "red.png"});
    QCOMPARE(firstPixel(shown[0]), 0xff00ff00u);
    QCOMPARE(firstPixel(shown[1]), 0xffff0000u);
    QVERIFY(!QFile::exists(launchList()));
    // Removed so that the next launch finds neither a bundled list nor one of its own.
    QVERIFY(QFile::remove(bundle.filePath("launch-images")));

    // No list at all.
    shown = launch({"red.png", "green", "missing.png"});
    QCOMPARE(firstPixel(shown[0]), 0xffff0000u);
    QCOMPARE(firstPixel(shown[1]), 0xff00ff00u);
    QVERIFY(shown[2].isNull());
    // Names are listed as they were asked for: "green" without its extension, and the missing one
    // as well.
    QCOMPARE(fileText(launchList()), QByteArray("red.png\ngreen\nmissing.png\n"));

    // The same images again, taken in another order and one more.
    {
        LogCapture log;
        shown = launch({"missing.png", "blue.png", "green", "red.png"});
        // The previous list already held this name, but the failure still has to be logged for
        // this launch.
        QVERIFY(log.contains("image not found: missing.png"));
    }
    QVERIFY(shown[0].isNull());
    QCOMPARE(firstPixel(shown[1]), 0xff0000ffu);
    QCOMPARE(firstPixel(shown[2]), 0xff00ff00u);
    QCOMPARE(firstPixel(shown[3]), 0xffff0000u);
    // red.png was on the previous list, so an image prepared ahead must have the same pixel format
    // as one loaded on demand.
    QCOMPARE(shown[3].toImage().format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(fileText(launchList()), QByteArray("missing.png\nblue.png\ngreen\nred.png\n"));

    // A launch that loads what the list says leaves the file as it is.
    const qint64 inode = inodeOf(launchList());
    launch({"missing.png", "blue.png", "green", "red.png"});
    QCOMPARE(inodeOf(launchList()), inode);

    // A list someone else wrote.
    {
        QFile list(launchList());
        QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Paths out of the folder, a repeated name, bytes that are not UTF-8 and a very long line
        // stand ahead of "green". They must neither upset the images handed out nor survive in the
        // rewritten list.
        list.write("../images/red.png\n/etc/hostname\nblue.png\nblue.png\n\xff\xfe\x00garbage\n" + QByteArray(100000, 'x')
                   + "\ngreen\n");
    }
    shown = launch({"green", "red.png"});
    QCOMPARE(firstPixel(shown[0]), 0xff00ff00u);
    QCOMPARE(firstPixel(shown[1]), 0xffff0000u);
    QCOMPARE(fileText(launchList()), QByteArray("green\nred.png\n"));

    Bundle::setResourcePath(QString());
    Images::clearCache();
}

void TestServices::analyticsRecordsAndLogs()
{
    ScreenTest screen;
    // Records are shared by the process, so the count and positions below hold from an empty list.
    Analytics::clearRecords();
    LogCapture log;
    Analytics::startWithAppkey("secret-app-key", 1, "");
    Analytics::checkUpdate();
    Analytics::beginLogPageView("登录界面");
    Analytics::event("userLogin", {{"PHONE_NUMBER", "13800000000"}});
    Analytics::endLogPageView("登录界面");
    const auto records = Analytics::records();
    // One record per call: the start and the update check take 0 and 1, the page opening 2, the
    // event 3 and the page closing 4.
    QCOMPARE(records.size(), 5);
    QCOMPARE(records[2].kind, QStringLiteral("beginPage"));
    QCOMPARE(records[2].name, QStringLiteral("登录界面"));
    QCOMPARE(records[3].attributes.value("PHONE_NUMBER").toString(), QStringLiteral("13800000000"));
    QCOMPARE(Analytics::appKey(), QStringLiteral("secret-app-key"));
    QVERIFY(log.contains("userLogin"));
    // The key can be read back through appKey() but has to stay out of the log, while event names
    // do appear there.
    QVERIFY(!log.contains("secret-app-key"));

    auto* nav = new NavigationController(new ViewController());
    screen.show(nav);
    Analytics::showFeedback(nav, Analytics::appKey());
    screen.advance(1);
    QVERIFY(qobject_cast<FeedbackViewController*>(nav->topViewController()));
}

void TestServices::applicationCallbacks()
{
    Application* app = Application::sharedApplication();
    Delegate* d = nullptr;
    // The application calls the function to create its delegate; d keeps a pointer to it so that
    // the recorded calls can be read.
    QVERIFY(app->launch([&] { return d = new Delegate(); }, {{"k", 1}}));
    QCOMPARE(d->options.value("k").toInt(), 1);
    QVERIFY(app->handleOpenURL(QUrl("tessaly://share?x=1"), "other.app"));
    app->setApplicationState(Application::Background);
    app->setApplicationState(Application::Active);
    // The first "active" comes from the launch itself. Each later change of state produces two
    // calls: resign and background on the way out, foreground and active on the way back.
    QCOMPARE(d->calls, QStringList({"launch", "active", "open tessaly://share?x=1", "resign", "background",
                                    "foreground", "active"}));
    QVERIFY(!app->launch([] { return new Delegate(); })); // one delegate per run

    QList<QUrl> opened;
    // Links go to this function, so the test can count them without leaving the process.
    app->setURLOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    QVERIFY(app->openURL(QUrl("https://example.invalid/faq")));
    QCOMPARE(opened.size(), 1);

    app->setApplicationIconBadgeNumber(3);
    QCOMPARE(app->badgeText(), QStringLiteral("3"));
    // 3 - 4 gives -1, and the number is kept as it is instead of being held at zero; it is the
    // badge text that turns empty.
    app->setApplicationIconBadgeNumber(app->applicationIconBadgeNumber() - 4);
    QCOMPARE(app->applicationIconBadgeNumber(), -1);
    QCOMPARE(app->badgeText(), QString());
    QCOMPARE(Application::version(), Bundle::version());

    app->terminate();
    QCOMPARE(d->calls.last(), QStringLiteral("terminate"));
}

void TestServices::manualClock()
{
    Clock::setManual(true);
    const QDateTime start(QDate(2013, 5, 2), QTime(9, 30));
    Clock::setNow(start);
    QObject ctx;
    QList<int> order;
    // Registered in the opposite order to their delays, so the list shows that calls run by due
    // time and not by registration.
    Clock::callAfter(2, &ctx, [&] { order << 2; });
    Clock::callAfter(1, &ctx, [&] { order << 1; });
    ClockTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &ClockTimer::timeout, [&] { ++ticks; });
    timer.start(3.0);
    // At 1.5 s the call due at 1 s has run, the one due at 2 s has not, and the 3 s timer has yet
    // to tick.
    Clock::advance(1.5);
    QCOMPARE(order, QList<int>({1}));
    QCOMPARE(Clock::now(), start.addMSecs(1500));
    // The clock now stands 9.5 s after the start. The timer was due at 3, 6 and 9 s, so one long
    // step has to deliver all three ticks rather than a single late one.
    Clock::advance(8);
    QCOMPARE(order, QList<int>({1, 2}));
    QCOMPARE(ticks, 3);
    timer.stop();
    Clock::advance(10);
    QCOMPARE(ticks, 3);

    // Decimal steps that add up to the delay reach it, whatever the base.
    bool due = false;
    // Moves the clock off a round value first, so the delay is measured from an awkward base.
    Clock::advance(0.123456789);
    Clock::callAfter(60, &ctx, [&] { due = true; });
    // 590 steps of 0.1 s make 59 s, one short of the delay; the next ten bring it to 60. Since 0.1
    // has no exact binary form, a plain running sum could end slightly below 60 and miss the call.
    for (int i = 0; i < 590; ++i)
        Clock::advance(0.1);
    QVERIFY(!due);
    for (int i = 0; i < 10; ++i)
        Clock::advance(0.1);
    QVERIFY(due);
    // Manual mode and the set time belong to the whole process, so both are undone.
    Clock::setManual(false);
    Clock::resetNow();
}

TESSALY_TEST_MAIN(TestServices)
#include "tst_services.moc"
