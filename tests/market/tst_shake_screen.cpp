/*
 * Drives the shake screen from a simulated accelerometer sample through the stock search to the
 * card, the detail screen and the share menu. The Shake fixture runs a loopback market-list
 * server, shows the screen in a navigation container and sets the device acceleration; a test then
 * moves time forward and checks state, labels, sounds, recorded events and requests. In these
 * tests shakeState() is 0 while the prompt waits, 1 while a shake is being searched for, and 2
 * once a stock has been picked. Acceleration, online state and analytics records are shared by the
 * whole process, so init() and the fixture put them back. Delays are passed with advance(), while
 * replies come through the event loop and are awaited with QTRY_ macros.
 */
#include "TestEnv.h"

#include "ActivityIndicator.h"
#include "AppDelegate.h"
#include "Application.h"
#include "RevealController.h"
#include "ScreenChecks.h"
#include "SideMenuApp.h"
#include "SideMenuController.h"
#include "TYConfiguration.h"
#include "Analytics.h"
#include "AudioPlayer.h"
#include "Button.h"
#include "Clock.h"
#include "Endpoints.h"
#include "FakeServer.h"
#include "ImageView.h"
#include "Images.h"
#include "Label.h"
#include "LogCapture.h"
#include "MotionManager.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "ScreenTest.h"
#include "ShareClient.h"
#include "ShareMenu.h"
#include "TYShakeViewController.h"
#include "TYStockDetailViewController.h"
#include "TYStockQuoteService.h"
#include "TYWatchlistService.h"
#include "TestDatabase.h"
#include "TessalyWidget.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QSet>
#include <QSettings>

namespace {
// The server's handler and listRequests() both match on this path, so requests for other paths are
// neither answered with the list nor counted as a fetch.
const QString kListPath = QStringLiteral("/quotes_service/api/json_v2.php/Market_Center.getHQNodeData");

// One market-list entry as the feed writes it: keys without quotes.
QString entry(const QString& symbol, const QString& name, const QString& changePercent)
{
    // The code is the symbol without its two-letter prefix, so sh600030 gives 600030. The
    // four-string arg() fills all places in one pass, so a percent sign inside a value is not
    // taken for another place.
    return QStringLiteral("{symbol:\"%1\",code:\"%2\",name:\"%3\",trade:\"21.500\",pricechange:\"0.660\","
                          "changepercent:\"%4\",buy:\"21.490\",sell:\"21.500\",settlement:\"20.840\",open:\"20.900\","
                          "high:\"21.800\",low:\"20.800\",volume:1234500,amount:26543000,ticktime:\"15:00:00\",per:12.3,"
                          "pb:1.8,mktcap:23456789.1,nmc:1234567.8,turnoverratio:0.8}")
        .arg(symbol, symbol.mid(2), name, changePercent);
}

QString list(const QStringList& entries)
{
    return QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The text is sent as GBK bytes under a matching charset header, so the Chinese names are only
// readable if the reply is decoded by that charset.
FakeReply listReply(const QString& text)
{
    return FakeReply::raw(FakeServer::gbk(text), "application/json; charset=GBK");
}

// The shake screen in its navigation container, on the loopback market list.
struct Shake
{
    // Members are destroyed in reverse order, so the server, declared first, is still there while
    // the ScreenTest goes down.
    FakeServer server;
    ScreenTest st;
    // These pointers watch and do not own: they turn null when the object is deleted.
    QPointer<TYShakeViewController> screen;
    QPointer<NavigationController> nav;
    // The handler reads this member at each request, so a test may replace or alter it up to the
    // moment the fetch goes out, also between two shakes.
    FakeReply reply = listReply(list({entry("sh600030", "中信证券", "3.21")}));

    // With show false the screen and its container are built but neither shown nor settled.
    explicit Shake(bool show = true)
    {
        QVERIFY(server.start());
        server.useAsHost("TESSALY_MARKET_LIST_HOST");
        server.setHandler([this](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path == kListPath)
                return reply;
            return std::nullopt;
        });
        // Rest is set before the screen exists, so that movement left over from earlier cannot
        // count as its first shake.
        MotionManager::setDeviceAcceleration(MotionManager::restingAcceleration());
        screen = new TYShakeViewController(QStringLiteral("TYShakeViewController"));
        nav = new NavigationController(screen);
        if (show) {
            st.show(nav);
            st.settle();
        }
    }
    // The acceleration is static state and would outlive the fixture, so a test that stops in the
    // middle of a movement must not hand it to the next one.
    ~Shake() { MotionManager::setDeviceAcceleration(MotionManager::restingAcceleration()); }

    // Holds the device at a for one sample, then lets it rest.
    void sample(const Acceleration& a)
    {
        // The sample takes 0.2 s in all, 0.1 s held and 0.1 s at rest, which tests that add up
        // delays have to count in. Going back to rest keeps later steps from reading the same
        // movement again.
        MotionManager::setDeviceAcceleration(a);
        st.advance(0.1);
        MotionManager::setDeviceAcceleration(MotionManager::restingAcceleration());
        st.advance(0.1);
    }
    // A shake, returning once the screen has taken it.
    void shake()
    {
        // Each axis alone is past its limit here: thresholds() shows that 2.1 in x, 1.4 in y and
        // -2.7 in z are already enough.
        MotionManager::setDeviceAcceleration({2.4, 1.6, -2.8});
        // Stopping at the first step that reaches state 1 keeps the time of the shake known to
        // within one 0.1 s step. Tests that bracket the delay before the fetch count from here.
        for (int i = 0; i < 3 && screen->shakeState() != 1; ++i)
            st.advance(0.1);
        MotionManager::setDeviceAcceleration(MotionManager::restingAcceleration());
        QCOMPARE(screen->shakeState(), 1);
    }
    QList<RecordedRequest> listRequests() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.path == kListPath)
                out << r;
        return out;
    }
    // Gives the bare file name of the sound the player was last given, and an empty string when
    // the screen has no player.
    QString sound() const
    {
        AudioPlayer* p = screen->player();
        return p ? QFileInfo(p->filePath()).fileName() : QString();
    }
    // A message that is already hiding counts as gone, so the text turns empty when the hiding
    // starts and not when the view is removed.
    QString hudText() const
    {
        ProgressHUD* hud = ProgressHUD::HUDForView(screen->view());
        return hud && !hud->isHiding() ? hud->labelText() : QString();
    }
    // Each comparison adds 0 or 1. The count runs from the last clearRecords(), which init()
    // calls, so it covers all shakes made in the current test.
    int events(const QString& name) const
    {
        int n = 0;
        for (const Analytics::Record& r : Analytics::records())
            n += r.kind == QLatin1String("event") && r.name == name;
        return n;
    }
    // A whole shake through to the card.
    void pick()
    {
        // The reply must hold a usable entry, since the helper waits for state 2. The 1.2 s
        // reaches the moment of the fetch, and the last 0.4 s outlasts the card's 0.38 s slide, so
        // the card stands still on return.
        shake();
        st.advance(1.2);
        QTRY_COMPARE(screen->shakeState(), 2);
        st.advance(0.4);
    }
};
} // namespace

// Each slot builds its own screen on the state that init() lays down, so no slot relies on another
// having run first.
class TestShakeScreen : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and every data row. Going online again matters
    // because offline() switches it off and does not switch it back.
    void init()
    {
        TestDatabase::installFresh();
        TestEnv::setOnline(true);
        Analytics::clearRecords();
        // A silent player still keeps its file path, which is what sound() reads.
        AudioPlayer::setForceSilent(true);
    }

    void idleLayout()
    {
        Shake s;
        QCOMPARE(s.screen->title(), QStringLiteral("摇一摇"));
        ImageView* picture = s.screen->imgShake();
        const Image step1 = picture->image();
        QCOMPARE(step1.name(), QStringLiteral("shake_step1.png"));
        QVERIFY(!step1.isNull());
        // The expected frame follows from the picture's own size: centred on x 160, the middle of
        // the 320 point screen, with its top at 82.
        QCOMPARE(picture->frame(), QRectF(QPointF(160 - step1.size().width() / 2, 82), step1.size()));
        // The prompt line begins at 290, so the picture has to end above it.
        QVERIFY(picture->frame().bottom() < 290);
        QCOMPARE(picture->animationImages().size(), 2);
        QCOMPARE(picture->animationImages()[1].name(), QStringLiteral("shake_step2.png"));
        QVERIFY(!picture->animationImages()[1].isNull());
        QCOMPARE(picture->animationDuration(), 0.3);
        QCOMPARE(s.screen->labelSummary()->text(), QStringLiteral("摇一摇，摇出大牛股"));
        QCOMPARE(s.screen->labelSummary()->frame(), QRectF(0, 290, 320, 30));
        // The centre's y of 305 is the middle of the prompt line, 290 + 30 / 2, so the spinner
        // stands level with the text.
        QCOMPARE(s.screen->activityLoading()->center(), QPointF(30, 305));
        QVERIFY(!s.screen->activityLoading()->isShownOnScreen());
        Button* share = s.screen->shareButton();
        const Image icon = share->imageForState(Control::Normal);
        QVERIFY(!icon.isNull());
        // The button is as large as its icon and keeps 20 points from the top and right edges.
        QCOMPARE(share->frame(), QRectF(QPointF(320 - 20 - icon.size().width(), 20), icon.size()));
        QCOMPARE(s.screen->shakeState(), 0);
        QVERIFY(s.screen->motionManager());
        QVERIFY(s.screen->motionManager()->isAccelerometerActive());
        // Looking at the last record means that nothing else may be recorded after the page
        // begins.
        QCOMPARE(Analytics::records().last().kind, QStringLiteral("beginPage"));
        QCOMPARE(Analytics::records().last().name, QStringLiteral("摇一摇界面"));
        ScreenChecks::verifyLabelsFit(s.nav->view());
        s.st.shot(QStringLiteral("shake_idle"));
    }

    // The rows lie close on both sides of each limit: between 1.9 and 2.1 in x, 1.2 and 1.4 in y,
    // -2.5 and -2.7 in z. The other two axes stay at 0, 0 and -1, so a row also shows that one
    // axis is enough.
    void thresholds_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::addColumn<bool>("starts");
        QTest::newRow("x 2.1") << 2.1 << 0.0 << -1.0 << true;
        QTest::newRow("x -2.1") << -2.1 << 0.0 << -1.0 << true;
        QTest::newRow("y 1.4") << 0.0 << 1.4 << -1.0 << true;
        QTest::newRow("y -1.4") << 0.0 << -1.4 << -1.0 << true;
        QTest::newRow("z -2.7") << 0.0 << 0.0 << -2.7 << true;
        QTest::newRow("x 1.9") << 1.9 << 0.0 << -1.0 << false;
        QTest::newRow("y 1.2") << 0.0 << 1.2 << -1.0 << false;
        QTest::newRow("z -2.5") << 0.0 << 0.0 << -2.5 << false;
        // Unlike x and y, which count in both directions, z starts a shake only on the negative
        // side.
        QTest::newRow("z 2.7") << 0.0 << 0.0 << 2.7 << false;
    }
    void thresholds()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        QFETCH(bool, starts);
        Shake s;
        LogCapture log;
        s.sample({x, y, z});
        QCOMPARE(s.screen->shakeState(), starts ? 1 : 0);
        QCOMPARE(s.screen->isShaking(), starts);
        QCOMPARE(s.events(QStringLiteral("shakeTriggerd")), starts ? 1 : 0);
        QCOMPARE(s.sound(), starts ? QStringLiteral("shake_sound_male.mp3") : QString());
        // Every sample is logged.
        QVERIFY(log.contains(QString::asprintf("Accelerometer\n-------\nx:%+.2f\ny: %+.2f\nz: %+.2f", x, y, z)));
        // There are at least two readings because sample() holds the movement for one step and
        // rest for another.
        QVERIFY(log.count(QStringLiteral("Accelerometer\n-------\n")) >= 2);
    }

    void shakeToCard_data()
    {
        QTest::addColumn<QString>("changePercent");
        QTest::addColumn<QString>("rateText");
        QTest::addColumn<QString>("arrow");
        // No change at all takes the rising arrow, and -1.234 is written with two decimals as
        // -1.23%.
        QTest::newRow("rising") << "3.21" << "3.21%" << "icon_up_big.png";
        QTest::newRow("falling") << "-1.234" << "-1.23%" << "icon_down_big.png";
        QTest::newRow("unchanged") << "0" << "0.00%" << "icon_up_big.png";
    }
    void shakeToCard()
    {
        QFETCH(QString, changePercent);
        QFETCH(QString, rateText);
        QFETCH(QString, arrow);
        Shake s;
        s.reply = listReply(list({entry("sh600030", "中信证券", changePercent)}));
        s.shake();
        QCOMPARE(s.sound(), QStringLiteral("shake_sound_male.mp3"));
        QVERIFY(QFileInfo::exists(s.screen->player()->filePath()));
        QCOMPARE(s.screen->labelSummary()->text(), QStringLiteral("正在为您筛选大牛股"));
        QVERIFY(s.screen->activityLoading()->isAnimating());
        QVERIFY(s.screen->activityLoading()->isShownOnScreen());
        QVERIFY(s.screen->imgShake()->isAnimating());
        if (changePercent == QLatin1String("3.21"))
            s.st.shot(QStringLiteral("shake_searching"));
        // The two steps bracket the delay before the fetch: 1.15 s after the shake nothing has
        // been asked, and 0.06 s later, at 1.21 s, the picture has stopped and the request goes
        // out.
        s.st.advance(1.15);
        // The marker is awaited before counting to zero, because a request already on its way
        // might otherwise not have been counted yet.
        QVERIFY(s.server.waitForMarker());
        QCOMPARE(s.listRequests().size(), 0);
        s.st.advance(0.06);
        QVERIFY(!s.screen->imgShake()->isAnimating());
        QTRY_COMPARE(s.listRequests().size(), 1);
        // The query asks for one page of 100 entries sorted by changepercent.
        // picksAvoidRecentPositions() serves a list of just that length.
        QCOMPARE(s.listRequests()[0].query, QStringLiteral("page=1&num=100&sort=changepercent&asc=0&node=hs_a&_s_r_a=init"));
        QTRY_COMPARE(s.screen->shakeState(), 2);
        QVERIFY(!s.screen->isShaking());
        QCOMPARE(s.sound(), QStringLiteral("shake_match.mp3"));
        QVERIFY(QFileInfo::exists(s.screen->player()->filePath()));
        QVERIFY(!s.screen->labelSummary()->isShownOnScreen());
        QVERIFY(!s.screen->activityLoading()->isAnimating());
        QCOMPARE(s.screen->redSecrurity()->symbol(), QStringLiteral("sh600030"));

        Button* card = s.screen->btnShakeBg();
        // The card does not exist before the first pick, as noPick() checks, so it must be fetched
        // here and not before the shake.
        QVERIFY(card);
        const Image face = card->backgroundImageForState(Control::Normal);
        QCOMPARE(face.name(), QStringLiteral("btn_shake.png"));
        QVERIFY(!face.isNull());
        QVERIFY(!card->backgroundImageForState(Control::Highlighted).isNull());
        const QSizeF size = face.size();
        // Slides up from below the screen to the prompt's place in 0.38 s:
        // the frame is the final one at once, what shows follows the clock.
        QCOMPARE(card->frame(), QRectF(QPointF(160 - size.width() / 2, 290), size));
        QCOMPARE(card->y(), 480);
        // Half way, at 0.2 s, the card must be strictly between its ends; at 0.39 s the 0.38 s
        // slide is over.
        s.st.advance(0.2);
        QVERIFY2(card->y() < 480 && card->y() > 290, qPrintable(QString::number(card->y())));
        s.st.advance(0.19);
        QCOMPARE(card->y(), 290);
        // The left edge can fall on a half point, and int() cuts it: a card 125 wide would start
        // at 97.5 and be compared as 97.
        QCOMPARE(card->x(), int(160 - size.width() / 2));
        QVERIFY(card->isShownOnScreen());
        QCOMPARE(s.screen->lableStockName()->text(), QStringLiteral("中信证券"));
        QCOMPARE(s.screen->lableStockCode()->text(), QStringLiteral("600030"));
        QCOMPARE(s.screen->lableStockRate()->text(), rateText);
        QCOMPARE(s.screen->imgArrow()->image().name(), arrow);
        QVERIFY(!s.screen->imgArrow()->image().isNull());
        QCOMPARE(s.screen->lableStockName()->frame(), QRectF(10, 3, 80, 30));
        QCOMPARE(s.screen->lableStockCode()->frame(), QRectF(10, 24, 80, 30));
        QCOMPARE(s.screen->imgArrow()->frame(), QRectF(110, 0, s.screen->imgArrow()->image().size().width(), size.height()));
        // The label reaches to 128 + 80 = 208, so the card picture has to be at least that wide.
        QCOMPARE(s.screen->lableStockRate()->frame(), QRectF(128, -2, 80, size.height()));
        // The rate ends inside the card.
        QVERIFY(s.screen->lableStockRate()->frame().right() <= size.width());
        ScreenChecks::verifyLabelsFit(s.nav->view());
        if (changePercent == QLatin1String("3.21"))
            s.st.shot(QStringLiteral("shake_card"));
    }

    // The card writes the market list's change by the figure rule: a figure
    // no label can show is a dash with no arrow, one that rounds to zero is
    // unsigned with the rising arrow, and nothing is cut.
    void cardWritesTheRateByTheRule_data()
    {
        QTest::addColumn<QString>("changePercent"); // as it stands in the list, quotes and all
        QTest::addColumn<QString>("rateText");
        QTest::addColumn<QString>("arrow"); // beside the text whole; empty: none
        QTest::newRow("1e308 as text") << "\"1e308\"" << "--" << "";
        QTest::newRow("-1e308 as a number") << "-1e308" << "--" << "";
        QTest::newRow("1e300 as text") << "\"1e300\"" << "--" << "";
        QTest::newRow("a tenth of a cent below zero") << "\"-0.001\"" << "0.00%" << "icon_up_big.png";
        QTest::newRow("negative zero") << "-0.0" << "0.00%" << "icon_up_big.png";
        QTest::newRow("a cent below zero") << "\"-0.01\"" << "-0.01%" << "icon_down_big.png";
        QTest::newRow("twelve digits") << "\"123456789012.34\"" << "123456789012.34%" << "icon_up_big.png";
    }
    void cardWritesTheRateByTheRule()
    {
        QFETCH(QString, changePercent);
        QFETCH(QString, rateText);
        QFETCH(QString, arrow);
        Shake s;
        QString item = entry("sh600030", "中信证券", "@");
        // entry() writes the value in quotes. Replacing the placeholder together with its quotes
        // lets the row decide between text and number, so -1e308 arrives bare and \"-0.001\"
        // arrives quoted.
        item.replace(QStringLiteral("\"@\""), changePercent);
        s.reply = listReply(list({item}));
        s.pick();
        Label* rate = s.screen->lableStockRate();
        QCOMPARE(rate->text(), rateText);
        // What shows is never cut: the text whole, without its decimals, or a
        // dash; the arrow goes the way it reads, none beside a dash.
        QVERIFY(rate->showsFigure());
        // text() is the full figure and displayedText() is what the label draws when that figure
        // does not fit, so the two are checked separately.
        const QString shown = rate->displayedText();
        // The arrow follows what is drawn: a figure that falls back to a dash for lack of room
        // loses its arrow too, even where the row names one.
        const QString drawnArrow = shown == QLatin1String("--") ? QString() : arrow;
        QCOMPARE(s.screen->imgArrow()->image().name(), drawnArrow);
        QCOMPARE(s.screen->imgArrow()->image().isNull(), drawnArrow.isEmpty());
        QVERIFY2(!shown.contains(QStringLiteral("…")), qPrintable(shown));
        // The width is measured in the displayed font, since the label may draw in another one
        // than it was given.
        QVERIFY2(QFontMetricsF(rate->displayedFont()).horizontalAdvance(shown) <= rate->bounds().width(), qPrintable(shown));
        // Only the twelve-digit row is longer than 10 characters. How much of it fits depends on
        // the font, so 123456789012.34%, 123456789012% and a dash are all accepted; the short
        // texts must show whole.
        const QStringList fitted = rateText.size() > 10
            ? QStringList{rateText, QString(rateText).remove(QStringLiteral(".34")), QStringLiteral("--")}
            : QStringList{rateText};
        QVERIFY2(fitted.contains(shown), qPrintable(shown));
        if (QByteArray(QTest::currentDataTag()) == "1e308 as text")
            s.st.shot(QStringLiteral("shake_card_hostile"));
        if (QByteArray(QTest::currentDataTag()) == "a tenth of a cent below zero")
            s.st.shot(QStringLiteral("shake_card_rounds_to_zero"));
    }

    void nextShakeMovesCardAway()
    {
        Shake s;
        s.pick();
        Button* card = s.screen->btnShakeBg();
        QCOMPARE(card->frame().top(), 290.0);
        // The new reply takes effect with the next fetch. Its different name and rate prove that
        // the card is filled again and does not keep the first pick.
        s.reply = listReply(list({entry("sz000002", "万科A", "-2.5")}));
        s.shake();
        // 480 is the bottom of the screen. The frame takes its final value at once, so no time has
        // to pass before this check.
        QCOMPARE(card->frame().top(), 480.0);
        QCOMPARE(s.screen->labelSummary()->text(), QStringLiteral("正在为您筛选大牛股"));
        s.st.advance(1.2);
        QTRY_COMPARE(s.screen->shakeState(), 2);
        s.st.advance(0.4);
        QCOMPARE(s.screen->lableStockName()->text(), QStringLiteral("万科A"));
        QCOMPARE(s.screen->lableStockRate()->text(), QStringLiteral("-2.50%"));
        // The same button is used again for the second pick; no second card is laid over the
        // first.
        QCOMPARE(s.screen->btnShakeBg(), card);
        QCOMPARE(card->frame().top(), 290.0);
    }

    void shakeDuringSearchIgnored()
    {
        Shake s;
        // The held reply keeps the search open until releaseHeld(), so the second movement surely
        // falls between request and answer.
        s.reply.hold = true;
        s.shake();
        s.st.advance(0.5);
        s.sample({3, 3, -3});
        QCOMPARE(s.events(QStringLiteral("shakeTriggerd")), 1);
        QCOMPARE(s.sound(), QStringLiteral("shake_sound_male.mp3"));
        // The fetch still follows the first shake.
        s.st.advance(0.5);
        // Since the shake 0.5 + 0.2 + 0.5 = 1.2 s have passed, the sample included. Had the
        // movement in between restarted the delay, only about 0.7 s of it would be over and no
        // request would come.
        QTRY_COMPARE(s.listRequests().size(), 1);
        s.sample({3, 3, -3});
        QCOMPARE(s.events(QStringLiteral("shakeTriggerd")), 1);
        s.server.releaseHeld();
        QTRY_COMPARE(s.screen->shakeState(), 2);
        // One request in all shows that the ignored movements did not queue a search for later.
        QCOMPARE(s.listRequests().size(), 1);
    }

    void noPick_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("server error") << "status";
        QTest::newRow("unreadable list") << "garbage";
        QTest::newRow("empty list") << "empty";
        QTest::newRow("no reply within 5 s") << "hang";
        QTest::newRow("connection dropped") << "drop";
    }
    // Each kind of failure has to end alike: the no-match sound, the prompt back, no card and no
    // message, with the screen free for another shake.
    void noPick()
    {
        QFETCH(QString, failure);
        Shake s;
        if (failure == QLatin1String("status")) {
            s.reply.status = 502;
        } else if (failure == QLatin1String("garbage")) {
            s.reply = listReply(QStringLiteral("<html>维护中</html>"));
        } else if (failure == QLatin1String("empty")) {
            s.reply = listReply(QStringLiteral("[]"));
        } else if (failure == QLatin1String("hang")) {
            s.reply.hang = true;
        } else {
            s.reply.drop = true;
        }
        s.shake();
        s.st.advance(1.2);
        // Qt's HTTP stack sends a GET once more by itself when the connection
        // closes before any answer; the screen itself asks once.
        const int sent = failure == QLatin1String("drop") ? 2 : 1;
        QTRY_VERIFY(s.listRequests().size() >= 1);
        if (failure == QLatin1String("hang")) {
            // The limit of 5 s is bracketed: after 4.9 s the search is still open, and the next
            // 0.2 s take it to 5.1 s and end it.
            s.st.advance(4.9);
            QVERIFY(s.server.waitForMarker());
            QCOMPARE(s.screen->shakeState(), 1);
            s.st.advance(0.2);
        }
        QTRY_COMPARE(s.screen->shakeState(), 0);
        QVERIFY(!s.screen->isShaking());
        QCOMPARE(s.sound(), QStringLiteral("shake_nomatch.mp3"));
        QVERIFY(QFileInfo::exists(s.screen->player()->filePath()));
        QCOMPARE(s.screen->labelSummary()->text(), QStringLiteral("摇一摇，摇出大牛股"));
        QVERIFY(s.screen->labelSummary()->isShownOnScreen());
        // No pick has succeeded in this fixture, so the card was never made.
        QVERIFY(!s.screen->btnShakeBg());
        // A failed search shows no message; offline() covers the case that does.
        QVERIFY(s.hudText().isEmpty());
        QVERIFY(!s.screen->activityLoading()->isAnimating());
        // The count is an upper bound because the repeated GET after a dropped connection may or
        // may not have arrived by now.
        QVERIFY(s.listRequests().size() <= sent);
        // Ready for the next shake.
        s.shake();
    }

    void offline()
    {
        Shake s;
        TestEnv::setOnline(false);
        s.shake();
        QVERIFY(s.screen->imgShake()->isAnimating());
        // The lost connection shows only when the fetch is due: until then the picture moves as in
        // any search, and the message then comes in place of a request.
        s.st.advance(1.2);
        QCOMPARE(s.hudText(), QStringLiteral("网络连接已断开"));
        QCOMPARE(s.sound(), QStringLiteral("shake_nomatch.mp3"));
        QVERIFY(!s.screen->imgShake()->isAnimating());
        // Under the message a shake is ignored.
        s.sample({3, 0, -1});
        QCOMPARE(s.events(QStringLiteral("shakeTriggerd")), 1);
        // The message lasts about a second: the sample's 0.2 s and these 0.75 s make 0.95 s with
        // the text still up, and 0.1 s more sees it gone.
        s.st.advance(0.75);
        QCOMPARE(s.hudText(), QStringLiteral("网络连接已断开"));
        s.st.advance(0.1);
        QVERIFY(s.hudText().isEmpty());
        QCOMPARE(s.screen->shakeState(), 0);
        QVERIFY(!s.screen->isShaking());
        QCOMPARE(s.screen->labelSummary()->text(), QStringLiteral("摇一摇，摇出大牛股"));
        QVERIFY(s.server.waitForMarker());
        // Nothing was sent at all, so the failure does not come from a request that went wrong.
        QCOMPARE(s.listRequests().size(), 0);
    }

    void picksAvoidRecentPositions()
    {
        // The list runs from sh600000 to sh600099 with changes falling from 10 to 5.05, so a
        // pick's code tells its position: 600007 is position 7.
        QStringList entries;
        for (int i = 0; i < 100; ++i)
            entries << entry(QStringLiteral("sh6%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("股%1").arg(i),
                             QString::number(10 - i * 0.05));
        QList<int> picks;
        {
            // The inner scope takes the first screen and its server down before a second one is
            // built, as at a new start.
            Shake s;
            s.reply = listReply(list(entries));
            for (int n = 0; n < 30; ++n) {
                s.pick();
                // The codes run 600000, 600001, ... in list order.
                picks << s.screen->lableStockCode()->text().toInt() - 600000;
            }
            QCOMPARE(s.listRequests().size(), 30);
        }
        // Eleven picks in a row must all differ, so each pick avoids the ten before it. Thirty
        // picks give twenty such windows.
        for (int i = 0; i + 10 < picks.size(); ++i) {
            const QList<int> window = picks.mid(i, 11);
            QCOMPARE(QSet<int>(window.begin(), window.end()).size(), 11);
        }
        // The stored history is the last ten picks as strings, oldest first: mid(20) leaves
        // numbers 20 to 29 of the thirty.
        QStringList expected;
        for (int p : picks.mid(20))
            expected << QString::number(p);
        QCOMPARE(UserDefaults::value(TYStockQuoteService::kShakeHistoryKey).toStringList(), expected);
        // It is on disk, so a new start keeps avoiding those ten.
        QSettings file(UserDefaults::filePath(), QSettings::IniFormat);
        QCOMPARE(file.value(TYStockQuoteService::kShakeHistoryKey).toStringList(), expected);
        Shake again;
        again.reply = listReply(list(entries));
        again.pick();
        // The new screen has made no pick of its own yet, so it can only know these ten positions
        // from the stored history.
        QVERIFY(!expected.contains(QString::number(again.screen->lableStockCode()->text().toInt() - 600000)));
    }

    void returningShowsPrompt()
    {
        Shake s;
        s.pick();
        QVERIFY(s.screen->btnShakeBg()->isShownOnScreen());
        s.nav->pushViewController(new ViewController(), false);
        s.st.advance(1);
        s.nav->popViewController(false);
        s.st.advance(1);
        // Coming back hides the card and also parks it at 480, below the screen, so the next pick
        // can slide it up again.
        QVERIFY(s.screen->btnShakeBg()->isHidden());
        QCOMPARE(s.screen->btnShakeBg()->frame().top(), 480.0);
        QVERIFY(s.screen->labelSummary()->isShownOnScreen());
        QCOMPARE(s.screen->labelSummary()->text(), QStringLiteral("摇一摇，摇出大牛股"));
        // The state falls from 2 to 0 on the return; goneScreenHearsNothing() shows that it stays
        // at 2 while the screen is covered.
        QCOMPARE(s.screen->shakeState(), 0);
        // Shakes are heard again, and the card comes back with the next pick.
        s.pick();
        QVERIFY(s.screen->btnShakeBg()->isShownOnScreen());
    }

    // Here watched is 0 for never added, 1 for added and 2 for added and then removed. Removal
    // leads to status 3, the same as a stock that was never there.
    void cardOpensDetail_data()
    {
        QTest::addColumn<int>("watched");
        QTest::addColumn<int>("status");
        QTest::newRow("not in the watchlist") << 0 << 3;
        QTest::newRow("in the watchlist") << 1 << 2;
        QTest::newRow("removed from the watchlist") << 2 << 3;
    }
    void cardOpensDetail()
    {
        QFETCH(int, watched);
        QFETCH(int, status);
        if (watched) {
            TYSecurity s;
            s.setSymbol(QStringLiteral("sh600030"));
            s.setName(QStringLiteral("中信证券"));
            s.setSecurityTypeId(1);
            QVERIFY(TYWatchlistService::addSecurityToWatchlist(s));
            // The local object was given no id, so the stored entry is looked up by symbol and
            // type to get the id that removal needs.
            if (watched == 2)
                QVERIFY(TYWatchlistService::removeSecurityFromWatchlist(
                    TYWatchlistService::securityWithSymbol(QStringLiteral("sh600030"), 1)->securityId()));
        }
        Shake s;
        // The detail screen's own feeds stay on loopback too.
        s.server.useAsHost("TESSALY_QUOTE_SINGLE_HOST");
        s.server.useAsMakerServer();
        s.pick();
        QVERIFY(s.st.tap(s.screen->btnShakeBg()));
        s.st.advance(1);
        // The event is recorded whether or not the stock is already in the watchlist.
        QCOMPARE(s.events(QStringLiteral("addWatchlistFromShakeView")), 1);
        QCOMPARE(s.nav->viewControllers().size(), 2);
        auto* detail = qobject_cast<TYStockDetailViewController*>(s.nav->topViewController());
        QVERIFY(detail);
        QCOMPARE(detail->stockSymbol(), QStringLiteral("sh600030"));
        QCOMPARE(detail->stockName(), QStringLiteral("中信证券"));
        QCOMPARE(detail->securityType(), 1);
        QCOMPARE(detail->stockStatus(), status);
        // Back on the shake screen the card is gone and the prompt is back.
        s.nav->popViewController(false);
        s.st.advance(1);
        QVERIFY(!s.screen->btnShakeBg()->isShownOnScreen());
        QVERIFY(s.screen->labelSummary()->isShownOnScreen());
        QCOMPARE(s.screen->labelSummary()->text(), QStringLiteral("摇一摇，摇出大牛股"));
    }

    // Row 5 of the side menu, as the app builds it: shakes are heard only
    // while it is the row shown.
    void inTheSideMenu()
    {
        // The Shake fixture is not used because the menu builds its own screens. All four feed
        // hosts are turned to the loopback server, since other rows may ask for more than the
        // market list.
        FakeServer server;
        QVERIFY(server.start());
        for (const char* host : {"TESSALY_QUOTE_SINGLE_HOST", "TESSALY_QUOTE_LIST_HOST", "TESSALY_SUGGEST_HOST",
                                 "TESSALY_MARKET_LIST_HOST"})
            server.useAsHost(host);
        server.useAsMakerServer();
        MotionManager::setDeviceAcceleration(MotionManager::restingAcceleration());
        TYConfiguration::setToken(QStringLiteral("t"));
        SideMenuApp menu;
        auto* screen = menu.openRow<TYShakeViewController>(5);
        QVERIFY(screen);
        QVERIFY(screen->revealBlock());
        MotionManager::setDeviceAcceleration({3, 0, -1});
        menu.st.advance(0.1);
        MotionManager::setDeviceAcceleration(MotionManager::restingAcceleration());
        QCOMPARE(screen->shakeState(), 1);
        // This passes the moment of the fetch, so the row is changed after the search has gone
        // out.
        menu.st.advance(1.2);
        // The menu's next row leaves the shake screen deaf.
        menu.selectRow(4);
        // Without a motion manager the screen has no source of samples left, which is stronger
        // than checking that one shake is ignored.
        QVERIFY(!screen->motionManager());
    }

    void goneScreenHearsNothing()
    {
        Shake s;
        s.pick();
        QVERIFY(s.screen->player());
        s.nav->pushViewController(new ViewController(), false);
        s.st.advance(1);
        // Leaving drops the player, the motion manager and the timer, though the container still
        // holds the screen for the way back.
        QVERIFY(!s.screen->player());
        QVERIFY(!s.screen->motionManager());
        QVERIFY(!s.screen->updateTimer());
        QCOMPARE(Analytics::records().last().kind, QStringLiteral("endPage"));
        QCOMPARE(Analytics::records().last().name, QStringLiteral("摇一摇界面"));
        // pick() has already recorded a shake, so the records are cleared to count only what
        // happens after leaving.
        Analytics::clearRecords();
        s.sample({3, 3, -3});
        s.st.advance(2);
        QCOMPARE(s.events(QStringLiteral("shakeTriggerd")), 0);
        QCOMPARE(s.screen->shakeState(), 2);
    }

    void searchOutlivesTheScreen()
    {
        Shake s;
        s.shake();
        s.st.advance(0.5);
        s.nav->pushViewController(new ViewController(), false);
        s.st.advance(0.5);
        QVERIFY(!s.screen->player());
        // The steps add up to 0.5 + 0.5 + 0.3 = 1.3 s, past the 1.2 s delay, so the fetch goes out
        // while another screen is on top.
        s.st.advance(0.3);
        QTRY_COMPARE(s.listRequests().size(), 1);
        QTRY_COMPARE(s.screen->shakeState(), 2);
        // The player was gone after the push, so the match sound shows that the finished search
        // makes a new one.
        QCOMPARE(s.sound(), QStringLiteral("shake_match.mp3"));
    }

    void share_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<QString>("logged");
        QTest::newRow("shared") << int(ShareClient::Shared) << "分享成功" << "邮件分享成功";
        QTest::newRow("failed") << int(ShareClient::Failed) << "分享失败"
                                << "短信分享失败\n error code:2;\n error message:无法保存图片";
        QTest::newRow("cancelled") << int(ShareClient::Cancelled) << "" << "分享取消";
    }
    void share()
    {
        QFETCH(int, result);
        QFETCH(QString, overlay);
        QFETCH(QString, logged);
        Shake s;
        s.pick();
        // The point lies inside the card, and its colour is read before the menu opens, as the
        // menu could cover it. The shared picture must later show the same colour there.
        const QPointF cardCentre = s.screen->btnShakeBg()->convertToWindow(QPointF(60, 30));
        const QRgb onScreen = s.st.grab().pixel(cardCentre.toPoint());
        LogCapture log;
        QVERIFY(s.st.tap(s.screen->shareButton()));
        QCOMPARE(s.events(QStringLiteral("shareFromShakeView")), 1);
        ShareMenu* menu = ShareClient::currentMenu();
        QVERIFY(menu);
        QCOMPARE(menu->content().description, QStringLiteral("#Kestova#一不小心就摇出了一支大牛股哟!@Kestova"));
        QCOMPARE(menu->content().title, QStringLiteral("Kestova"));
        QCOMPARE(menu->content().url, Endpoints::value(QStringLiteral("shareUrl")));
        QVERIFY(!menu->content().url.isEmpty());
        QCOMPARE(menu->content().contentType, 1);
        QCOMPARE(menu->menuStyle(), 0);
        // The whole screen, the card included.
        const QImage shot = menu->content().image.toImage();
        QCOMPARE(shot.size(), QSize(320, 480));
        QCOMPARE(shot.pixel(cardCentre.toPoint()), onScreen);
        if (result == ShareClient::Shared)
            s.st.shot(QStringLiteral("shake_share_menu"));
        // The three ways of ending the menu: choosing email leads to success by itself, while the
        // failure is handed in with code 2 and a message, both of which must turn up in the log.
        switch (result) {
        case ShareClient::Shared:
            menu->chooseTarget(QStringLiteral("email"));
            break;
        case ShareClient::Failed:
            menu->complete(ShareClient::Failed, QStringLiteral("短信"), {}, {2, QStringLiteral("无法保存图片")});
            break;
        default:
            menu->cancel();
            break;
        }
        s.st.settle();
        QVERIFY(log.contains(logged));
        // A cancelled share is only logged, so the expected overlay is empty and the timing below
        // is skipped.
        QCOMPARE(s.hudText(), overlay);
        if (!overlay.isEmpty()) {
            // The overlay stays about two seconds: it is still up after 1.9 s and gone after 2.1
            // s.
            s.st.advance(1.9);
            QCOMPARE(s.hudText(), overlay);
            s.st.advance(0.2);
        }
        QVERIFY(s.hudText().isEmpty());
    }
};

// The macro stands in for main(). The moc output is included after it because a Q_OBJECT class
// defined in a source file needs its generated code in the same unit, below the class.
TESSALY_TEST_MAIN(TestShakeScreen)
#include "tst_shake_screen.moc"
