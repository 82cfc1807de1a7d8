// A process applying a large "DataSync" reply is killed at random moments.
// Whatever the moment, the database must come back whole: integrity_check
// passes, the book (holdings and trades) is either all old or all new, the
// rates step never runs ahead of the book, and the watermark is the one of
// the book that is there.
#include "TestEnv.h"

#include "SqliteFile.h"
#include "TYDataBaseManager.h"
#include "TYHttpService.h"
#include "TYSyncService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define TESSALY_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSALY_UNDER_ASAN 1
#endif
#endif

namespace {
// Under AddressSanitizer every apply takes four times as long; the sanitizer
// stage looks for memory faults, and a quarter of the kills still reaches
// both outcomes. The normal stage makes all forty.
#ifdef TESSALY_UNDER_ASAN
constexpr int kKills = 10;
#else
constexpr int kKills = 40;
#endif
const QByteArray kChildFlag = "--apply-reply";

// The "returnCode" of a reply as the server sends it: percent-encoded JSON.
QString encoded(const QJsonObject& payload)
{
    return QString::fromLatin1(
        TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))));
}

// A book of the given size; the new one replaces every old row and adds more.
QJsonObject book(int positions, int trades, qint64 stampBase, const QString& tag)
{
    QJsonArray pos;
    for (int i = 1; i <= positions; ++i)
        pos.append(QJsonObject{{"pos_id", i}, {"portfolio_id", 1}, {"symbol", QStringLiteral("sh%1").arg(600000 + i)},
                               {"name", QStringLiteral("股票%1%2").arg(tag).arg(i)}, {"buy_cost", 10.5 + i},
                               {"total_cost", 1050.0 * i}, {"amount", 100 * (i % 7 + 1)}, {"status", "LIVE"},
                               {"security_type", "STOCK"}, {"isDeleted", 0}, {"createdTime", stampBase + i},
                               {"modifiedTime", stampBase + i}});
    QJsonArray tr;
    for (int i = 1; i <= trades; ++i)
        tr.append(QJsonObject{{"trans_id", i}, {"posId", 1 + i % positions}, {"portfolio_id", 1},
                              {"symbol", QStringLiteral("sh%1").arg(600001 + i % positions)}, {"name", tag},
                              {"amount", 100}, {"price", 9.5 + i % 13}, {"type", i % 2 ? "BUY" : "SELL"},
                              {"security_type", "STOCK"}, {"tr_time", "2014-01-02 10:00:00"},
                              {"createdTime", stampBase + 2 * i}, {"modifiedTime", stampBase + 2 * i},
                              {"remarks", QStringLiteral("%1 第%2笔").arg(tag).arg(i)}});
    QJsonArray weeks;
    for (int i = 0; i < 300; ++i)
        weeks.append(QJsonObject{{"portfolioId", 1}, {"weekDate", QDate(2013, 1, 7).addDays(7 * i).toString(Qt::ISODate)},
                                 {"rate", i * 0.1}, {"profit", tag == QLatin1String("new") ? 2.0 * i : 1.0 * i}});
    return QJsonObject{{"position", pos}, {"transaction", tr}, {"portfolioweeklyrate", weeks}};
}

QString databasePath()
{
    return QDir(TYDataBaseManager::documentRootPath()).filePath(TYDataBaseManager::kDatabaseFileName);
}

// A digest of every stored row of the tables, in id order.
QByteArray digest(const QString& sql)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QString error;
    const auto rows = SqliteFile::rows(databasePath(), sql, &error);
    if (!error.isEmpty())
        return "unreadable: " + error.toUtf8();
    for (const QVariantList& row : rows)
        for (const QVariant& v : row)
            hash.addData(v.toString().toUtf8() + '\x1f');
    return hash.result().toHex();
}

struct State
{
    QByteArray book;
    QByteArray rates;
    QString watermark;
};

State readState()
{
    return {digest(QStringLiteral("select * from t_position order by pos_id"))
                + digest(QStringLiteral("select * from t_transaction order by tr_id")),
            digest(QStringLiteral("select * from t_portfolio_weekly_rate order by week_date")),
            TYSyncService::clientFromDateString()};
}

void restore(const QByteArray& file)
{
    const QString path = databasePath();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(file), file.size());
}

// The child: applies the reply in the file it is given, in the home it inherits.
int applyInChild(const char* replyFile)
{
    int argc = 1;
    char name[] = "tst_synckill";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    QFile in(QString::fromLocal8Bit(replyFile));
    if (!in.open(QIODevice::ReadOnly))
        return 2;
    const QString reply = QString::fromLatin1(in.readAll());
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    const bool ok = TYSyncService::applyDataSyncResponse(reply);
    std::fputs(ok ? "done\n" : "failed\n", stdout);
    std::fflush(stdout);
    return ok ? 0 : 1;
}
} // namespace

class TestSyncKill : public QObject
{
    Q_OBJECT
private slots:
    void killedApplyLeavesOldOrNewBook();

private:
    // Starts the child on the reply and waits until it is about to apply.
    bool startChild(QProcess& child, const QString& replyFile)
    {
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QString::fromLatin1(kChildFlag), replyFile});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Its log lines would only bury the test's own output.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessaly.info=false"));
        child.setProcessEnvironment(env);
        child.start();
        if (!child.waitForStarted(30000))
            return false;
        while (!child.canReadLine())
            if (!child.waitForReadyRead(30000))
                return false;
        return child.readLine() == "ready\n";
    }
};

void TestSyncKill::killedApplyLeavesOldOrNewBook()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    TYDataBaseManager::performDatabaseDelta();
    QVERIFY(TYSyncService::applyDataSyncResponse(encoded(book(200, 2000, 1388505600000LL, QStringLiteral("old")))));
    const State before = readState();
    QFile oldFile(databasePath());
    QVERIFY(oldFile.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = oldFile.readAll();
    oldFile.close();

    const QString replyFile = scratch.filePath(QStringLiteral("reply.txt"));
    {
        QFile out(replyFile);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(encoded(book(600, 6000, 1420041600000LL, QStringLiteral("new"))).toLatin1());
    }

    // One undisturbed run gives the new state and how long an apply takes.
    QProcess child;
    QVERIFY(startChild(child, replyFile));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(child.waitForFinished(120000));
    // How long an apply takes now: the machine's load can change while the
    // kills go on, so every apply that ends on its own measures it afresh.
    qint64 applyMs = qMax<qint64>(timer.elapsed(), 20);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const State after = readState();
    QVERIFY(after.book != before.book);
    QVERIFY(after.rates != before.rates);
    QVERIFY(after.watermark > before.watermark);

    int interrupted = 0;
    int oldBooks = 0;
    int newBooks = 0;
    for (int k = 0; k < kKills; ++k) {
        restore(oldBytes);
        QProcess victim;
        QVERIFY(startChild(victim, replyFile));
        // A moment anywhere in the apply, a little past its usual end included.
        const int delayMs = int(QRandomGenerator::global()->bounded(applyMs + applyMs / 10 + 1));
        QElapsedTimer ran;
        ran.start();
        if (victim.waitForFinished(delayMs)) {
            if (victim.exitStatus() == QProcess::NormalExit)
                applyMs = qMax<qint64>(ran.elapsed(), 20);
        } else {
            victim.kill();
            QVERIFY(victim.waitForFinished(30000));
        }
        if (victim.exitStatus() == QProcess::CrashExit)
            ++interrupted;

        QCOMPARE(SqliteFile::scalar(databasePath(), QStringLiteral("pragma integrity_check")).toString(),
                 QStringLiteral("ok"));
        const State now = readState();
        const QString at = QStringLiteral("kill %1 after %2 ms").arg(k).arg(delayMs);
        if (now.book == before.book) {
            ++oldBooks;
            // The rates are written after the book, never before it.
            QVERIFY2(now.rates == before.rates, qPrintable(at));
            QVERIFY2(now.watermark == before.watermark, qPrintable(at));
        } else {
            ++newBooks;
            QVERIFY2(now.book == after.book, qPrintable(at + QStringLiteral(": a mixed book")));
            QVERIFY2(now.rates == before.rates || now.rates == after.rates, qPrintable(at + QStringLiteral(": mixed rates")));
            QVERIFY2(now.watermark == after.watermark, qPrintable(at));
        }
    }
    // The kills must really have cut applies short, both before and after the book's commit.
    qInfo("an apply takes %lld ms; %d of %d kills interrupted one; %d left the old book, %d the new one", applyMs,
          interrupted, kKills, oldBooks, newBooks);
    QVERIFY(interrupted >= kKills / 4);
    QVERIFY(oldBooks > 0);
}

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == kChildFlag)
        return applyInChild(argv[2]);
    TestEnv::prepareProcess();
    QApplication app(argc, argv);
    TestEnv::prepareApp();
    TestSyncKill tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_synckill.moc"
