#include "TestEnv.h"

#include "NotificationCenter.h"
#include "Reachability.h"

#include <QProcess>
#include <QThread>
#include <cstdio>

namespace {
const char* const kInTurnVariable = "TESSALY_REACHABILITY_APPLICATIONS_IN_TURN";

// The child: one application after the other, each reading the status with
// a started notifier. Each read must have waited for that application's
// watching thread: Qt's network information is then loaded on a thread that
// runs, and the status is what it tells. Exits 0 when every one held.
// Whether an application's end leaves its backend behind (on a thread that
// is gone) depends on the order two threads run in, so there are many.
int applicationsInTurn(int argc, char** argv)
{
    for (int round = 1; round <= 24; ++round) {
        QCoreApplication app(argc, argv);
        Reachability* reach = Reachability::reachabilityForInternetConnection();
        reach->startNotifier();
        const Reachability::NetworkStatus status = reach->currentReachabilityStatus();
        QNetworkInformation* info = QNetworkInformation::instance();
        if (!info || !info->thread() || !info->thread()->isRunning() || info->thread() == app.thread()) {
            std::fprintf(stderr, "application %d: the read did not wait for its watching thread\n", round);
            return 10;
        }
        if (status != Reachability::statusFor(info->reachability(), info->transportMedium())) {
            std::fprintf(stderr, "application %d: the status is not what the system tells\n", round);
            return 20;
        }
        delete reach;
    }
    return 0;
}
} // namespace

class TestReachability : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Reachability::clearSimulatedStatus(); }

    void changeReachesStartedNotifierOnMainLoop()
    {
        Reachability* reach = Reachability::reachabilityForInternetConnection(this);
        QVERIFY(reach->startNotifier());
        QList<Reachability::NetworkStatus> seen;
        QList<QThread*> threads;
        QList<QObject*> posted;
        QObject observer;
        NotificationCenter::defaultCenter()->addObserver(&observer, QString::fromLatin1(Reachability::kChangedNotification),
                                                         nullptr, [&](const Notification& n) { posted.append(n.object()); });
        connect(reach, &Reachability::reachabilityChanged, this, [&](Reachability* r) {
            QCOMPARE(r, reach);
            seen.append(r->currentReachabilityStatus());
            threads.append(QThread::currentThread());
        });

        Reachability::setSimulatedStatus(Reachability::NotReachable);
        // Announced later on the loop, not from inside the call.
        QVERIFY(seen.isEmpty());
        QCOMPARE(reach->currentReachabilityStatus(), Reachability::NotReachable);
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen.first(), Reachability::NotReachable);
        QCOMPARE(threads.first(), qApp->thread());
        QCOMPARE(posted, QList<QObject*>{reach});

        Reachability::setSimulatedStatus(Reachability::ReachableViaWWAN);
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.last(), Reachability::ReachableViaWWAN);
        delete reach;
    }

    void onlyStartedNotifiersAnnounce()
    {
        Reachability* idle = Reachability::reachabilityForInternetConnection(this);
        Reachability* stopped = Reachability::reachabilityForInternetConnection(this);
        Reachability* running = Reachability::reachabilityForInternetConnection(this);
        stopped->startNotifier();
        stopped->stopNotifier();
        running->startNotifier();
        running->startNotifier(); // a second start does not double the announcements
        int idleCalls = 0, stoppedCalls = 0, runningCalls = 0;
        connect(idle, &Reachability::reachabilityChanged, this, [&] { ++idleCalls; });
        connect(stopped, &Reachability::reachabilityChanged, this, [&] { ++stoppedCalls; });
        connect(running, &Reachability::reachabilityChanged, this, [&] { ++runningCalls; });

        Reachability::setSimulatedStatus(Reachability::ReachableViaWiFi);
        QTRY_COMPARE(runningCalls, 1);
        QCoreApplication::processEvents();
        QCOMPARE(runningCalls, 1);
        QCOMPARE(idleCalls, 0);
        QCOMPARE(stoppedCalls, 0);
        // Every notifier reads the status, started or not.
        QCOMPARE(idle->currentReachabilityStatus(), Reachability::ReachableViaWiFi);

        // A notifier destroyed with a change on its way is simply skipped.
        Reachability::setSimulatedStatus(Reachability::NotReachable);
        delete running;
        QCoreApplication::processEvents();
        delete idle;
        delete stopped;
    }

    // The system's network information is loaded and watched on a thread of
    // its own; the first read waits for it, and what the system then tells
    // reaches started notifiers on the main loop.
    void systemStatusWatchedOffTheMainThread()
    {
        Reachability* reach = Reachability::reachabilityForInternetConnection(this);
        QVERIFY(reach->startNotifier());
        const Reachability::NetworkStatus status = reach->currentReachabilityStatus();
        QNetworkInformation* info = QNetworkInformation::instance();
        if (QNetworkInformation::availableBackends().isEmpty()) {
            QVERIFY(!info);
            QCOMPARE(status, Reachability::ReachableViaWiFi);
            delete reach;
            QSKIP("no network information backend on this machine");
        }
        QVERIFY2(info, "the read did not wait for the backend");
        QVERIFY(info->thread() != qApp->thread());
        QVERIFY(info->thread()->isRunning());
        QCOMPARE(status, Reachability::statusFor(info->reachability(), info->transportMedium()));

        QList<QThread*> threads;
        connect(reach, &Reachability::reachabilityChanged, this, [&] { threads.append(QThread::currentThread()); });
        emit info->reachabilityChanged(info->reachability());
        QTRY_COMPARE(threads.size(), 1);
        emit info->transportMediumChanged(info->transportMedium());
        QTRY_COMPARE(threads.size(), 2);
        QCOMPARE(threads, QList<QThread*>({qApp->thread(), qApp->thread()}));

        // A simulated status wins over what the system tells.
        Reachability::setSimulatedStatus(Reachability::NotReachable);
        QTRY_COMPARE(threads.size(), 3);
        emit info->reachabilityChanged(info->reachability());
        // A marker behind the change on the watching thread, behind what that
        // posts to the main loop, and behind what that posts in turn (an
        // announcement): when it has run, an announcement would have too.
        bool markerRan = false;
        QMetaObject::invokeMethod(info, [&markerRan] {
            QMetaObject::invokeMethod(qApp, [&markerRan] {
                QMetaObject::invokeMethod(qApp, [&markerRan] { markerRan = true; }, Qt::QueuedConnection);
            }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
        QTRY_VERIFY(markerRan);
        QCOMPARE(threads.size(), 3);
        QCOMPARE(reach->currentReachabilityStatus(), Reachability::NotReachable);
        delete reach;
    }

    // A second application in the same process reads the system's status
    // afresh, from a watching thread of its own, not what the first one's
    // thread last read.
    void secondApplicationReadsAfresh()
    {
        if (QNetworkInformation::availableBackends().isEmpty())
            QSKIP("no network information backend on this machine");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kInTurnVariable), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY(child.state() == QProcess::NotRunning);
        const QByteArray err = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, err.constData());
        QVERIFY2(child.exitCode() == 0, (QByteArray::number(child.exitCode()) + "\n" + err).constData());
    }

    void systemStatus_data()
    {
        using R = QNetworkInformation::Reachability;
        using M = QNetworkInformation::TransportMedium;
        QTest::addColumn<R>("reachability");
        QTest::addColumn<M>("medium");
        QTest::addColumn<Reachability::NetworkStatus>("status");
        QTest::newRow("offline") << R::Disconnected << M::Unknown << Reachability::NotReachable;
        QTest::newRow("link only") << R::Local << M::WiFi << Reachability::NotReachable;
        QTest::newRow("online wifi") << R::Online << M::WiFi << Reachability::ReachableViaWiFi;
        QTest::newRow("online ethernet") << R::Online << M::Ethernet << Reachability::ReachableViaWiFi;
        QTest::newRow("online cellular") << R::Online << M::Cellular << Reachability::ReachableViaWWAN;
        QTest::newRow("intranet") << R::Site << M::Ethernet << Reachability::ReachableViaWiFi;
        QTest::newRow("unknown") << R::Unknown << M::Unknown << Reachability::ReachableViaWiFi;
    }
    void systemStatus()
    {
        QFETCH(QNetworkInformation::Reachability, reachability);
        QFETCH(QNetworkInformation::TransportMedium, medium);
        QFETCH(Reachability::NetworkStatus, status);
        QCOMPARE(Reachability::statusFor(reachability, medium), status);
    }
};

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty(kInTurnVariable))
        return applicationsInTurn(argc, argv);
    TestEnv::prepareProcess();
    QApplication app(argc, argv);
    TestEnv::prepareApp();
    TestReachability tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_reachability.moc"
