// Applies a "DataSync" reply of 1,000 holdings and 20,000 trades to a fresh
// database and prints medians of several runs beside plain prepared inserts
// of the same rows: the whole apply against the inserts from opening the
// database to closing it (the last connection to close folds the log back
// into the file, in both), the app's writers against the inserts between
// BEGIN and COMMIT, and the peak memory one apply adds against the size of
// the encoded reply. The reply read as a document, as the smaller replies
// of other screens are, is timed for comparison, and so is the reply
// applied again over the book it wrote, with and without a record the book
// waits for.
#include "BenchMemory.h"
#include "TYDataBaseManager.h"
#include "TYDatabase.h"
#include "TYHttpService.h"
#include "TYSyncService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <malloc.h>

namespace {

constexpr int kPositions = 1000;
constexpr int kTrades = 20000;
constexpr int kRuns = 7;

// refuseOne: the oldest holding's price is past what a figure shows, so
// the book waits for it and every later sync brings the whole book again.
QString buildReply(bool refuseOne = false)
{
    QJsonArray positions;
    for (int i = 1; i <= kPositions; ++i) {
        positions.append(QJsonObject{
            {"pos_id", i}, {"portfolio_id", 1}, {"symbol", QStringLiteral("sh%1").arg(600000 + i)},
            {"name", QStringLiteral("股票%1").arg(i)}, {"buy_cost", 10.5 + i}, {"total_cost", 10500.0 + i},
            {"amount", 1000}, {"profit", 12.5}, {"rate", 1.25}, {"security_type", "STOCK"}, {"risk", 1},
            {"status", i % 3 ? "LIVE" : "SOLD"}, {"price", 11.0}, {"assets", 11000.0}, {"weight", 0.1},
            {"start_time", "2013-01-02"}, {"end_time", ""}, {"total_amount", 2000}, {"earnpoint", 15.0},
            {"cutpoint", 8.0}, {"floatProfit", 3.0}, {"floatamount", 0}, {"isDeleted", 0},
            {"createdTime", qint64(1388505600000LL + i)}, {"modifiedTime", qint64(1388505600000LL + i)}});
    }
    if (refuseOne) {
        QJsonObject first = positions.at(0).toObject();
        first.insert(QStringLiteral("price"), 1e308);
        positions.replace(0, first);
    }
    QJsonArray trades;
    for (int i = 1; i <= kTrades; ++i) {
        const int pos = 1 + i % kPositions;
        trades.append(QJsonObject{
            {"trans_id", i}, {"posId", pos}, {"portfolio_id", 1}, {"symbol", QStringLiteral("sh%1").arg(600000 + pos)},
            {"name", QStringLiteral("股票%1").arg(pos)}, {"amount", 100}, {"price", 10.25},
            {"type", i % 2 ? "BUY" : "SELL"}, {"security_type", "STOCK"}, {"tr_time", "2014-01-02 10:00:00"},
            {"tax", 1.0}, {"changefee", 0.6}, {"commission", 5.0}, {"earnpoint", 15.0}, {"cutpoint", 8.0},
            {"isDeleted", 0}, {"createdTime", qint64(1388505600000LL + i)},
            {"modifiedTime", qint64(1388505600000LL + i)}, {"remarks", QStringLiteral("第%1笔，it's fine").arg(i)}});
    }
    const QJsonObject payload{{"position", positions},
                              {"transaction", trades},
                              {"portfolioweeklyrate", QJsonArray{}},
                              {"portfoliomonthlyrate", QJsonArray{}},
                              {"portfolioyearlyrate", QJsonArray{}},
                              {"portfolioanalysis", QJsonArray{}}};
    return QString::fromLatin1(TYHttpService::percentEncode(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))));
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

QString databasePath()
{
    return QDir(TYDataBaseManager::documentRootPath()).filePath(TYDataBaseManager::kDatabaseFileName);
}

// Puts a fresh copy of the prepared empty database in place.
void freshDatabase(const QString& templatePath)
{
    const QString path = databasePath();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    QFile::copy(templatePath, path);
}

bool bindText(sqlite3_stmt* s, int i, const QString& text)
{
    if (text.isNull())
        return sqlite3_bind_null(s, i) == SQLITE_OK;
    const QByteArray u = text.toUtf8();
    return sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// What one apply adds to the resident memory at its peak, in KiB: freed
// heap goes back to the system first and the peak mark is reset, so memory
// the process held before does not hide what the apply needs.
qint64 applyPeakKiB(const QString& reply)
{
    const qint64 before = resetPeak();
    if (!TYSyncService::applyDataSyncResponse(reply))
        return -1;
    return peakSince(before);
}

struct BaselineTimes
{
    double inserts = 0; // BEGIN to COMMIT
    double whole = 0;   // open to close
};

// The same rows by plain prepared inserts, one statement per table, one transaction.
BaselineTimes baseline(const QList<TYPositionEntity>& positions, const QList<TYTransactionEntity>& trades)
{
    QElapsedTimer whole;
    whole.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* ps = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into t_position (pos_id,portfolio_id,symbol,name,buy_cost,total_cost,amount,profit,rate,"
                       "security_type,risk,status,weight,created_time,modified_time,start_time,end_time,total_amount,"
                       "earn_point,cut_point,is_deleted,price,assets) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &ps, nullptr);
    for (const auto& p : positions) {
        int i = 1;
        sqlite3_bind_int64(ps, i++, p.pos_id());
        sqlite3_bind_int64(ps, i++, p.portfolio_id());
        bindText(ps, i++, p.symbol());
        bindText(ps, i++, p.name());
        sqlite3_bind_double(ps, i++, p.buy_cost());
        sqlite3_bind_double(ps, i++, p.total_cost());
        sqlite3_bind_int64(ps, i++, p.amount());
        sqlite3_bind_double(ps, i++, p.profit());
        sqlite3_bind_double(ps, i++, p.rate());
        bindText(ps, i++, p.security_type());
        sqlite3_bind_int64(ps, i++, p.risk());
        bindText(ps, i++, p.status());
        sqlite3_bind_double(ps, i++, p.weight());
        bindText(ps, i++, p.createdTime());
        bindText(ps, i++, p.modifiedTime());
        bindText(ps, i++, p.start_time());
        bindText(ps, i++, p.end_time());
        sqlite3_bind_int64(ps, i++, p.total_amount());
        sqlite3_bind_double(ps, i++, p.earnpoint());
        sqlite3_bind_double(ps, i++, p.cutpoint());
        sqlite3_bind_int64(ps, i++, p.isDeleted());
        sqlite3_bind_double(ps, i++, p.price());
        sqlite3_bind_double(ps, i++, p.assets());
        sqlite3_step(ps);
        sqlite3_reset(ps);
    }
    sqlite3_finalize(ps);
    sqlite3_stmt* ts = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into t_transaction (tr_id,portfolio_id,symbol,name,amount,price,type,security_type,"
                       "tr_time,created_time,modified_time,tax,changefee,commission,earn_point,cut_point,pos_id,"
                       "is_deleted,remarks) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &ts, nullptr);
    for (const auto& r : trades) {
        int i = 1;
        sqlite3_bind_int64(ts, i++, r.trans_id());
        sqlite3_bind_int64(ts, i++, r.portfolio_id());
        bindText(ts, i++, r.symbol());
        bindText(ts, i++, r.name());
        sqlite3_bind_int64(ts, i++, r.amount());
        sqlite3_bind_double(ts, i++, r.price());
        bindText(ts, i++, r.type());
        bindText(ts, i++, r.security_type());
        bindText(ts, i++, r.tr_time());
        bindText(ts, i++, r.createdTime());
        bindText(ts, i++, r.modifiedTime());
        sqlite3_bind_double(ts, i++, r.tax());
        sqlite3_bind_double(ts, i++, r.changefee());
        sqlite3_bind_double(ts, i++, r.commission());
        sqlite3_bind_double(ts, i++, r.earnpoint());
        sqlite3_bind_double(ts, i++, r.cutpoint());
        sqlite3_bind_int64(ts, i++, r.posId());
        sqlite3_bind_int64(ts, i++, r.isDeleted());
        bindText(ts, i++, r.remarks());
        sqlite3_step(ts);
        sqlite3_reset(ts);
    }
    sqlite3_finalize(ts);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    BaselineTimes times;
    times.inserts = t.nsecsElapsed() / 1e6;
    sqlite3_close_v2(db);
    times.whole = whole.nsecsElapsed() / 1e6;
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    // A private documents and settings folder, so the benchmark never
    // touches a real installation.
    QTemporaryDir home;
    for (const char* sub : {"config", "data", "cache"})
        QDir().mkpath(home.path() + QLatin1Char('/') + QLatin1String(sub));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("QT_LOGGING_RULES", "tessaly.debug=false;tessaly.info=false");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));

    TYDataBaseManager::createEditableCopyOfDatabaseIfNeeded();
    TYDataBaseManager::performDatabaseDelta();
    const QString templatePath = home.path() + QStringLiteral("/template.sqlite");
    QFile::copy(databasePath(), templatePath);

    const QString reply = buildReply();
    freshDatabase(templatePath);
    const qint64 peakKiB = applyPeakKiB(reply);
    if (peakKiB < 0) {
        std::fprintf(stderr, "apply failed\n");
        return 1;
    }

    QList<double> decode, parse, write, apply, base, baseWhole, again, againRefused;
    const QString replyRefusingOne = buildReply(true);
    QList<TYPositionEntity> parsedPositions;
    QList<TYTransactionEntity> parsedTrades;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        const QJsonValue d = TYSyncService::parseResponseString(reply);
        decode << t.nsecsElapsed() / 1e6;
        QList<TYPositionEntity> positions = TYSyncService::parsePositionSyncResponse(d[QStringLiteral("position")]);
        const QList<TYTransactionEntity> trades = TYSyncService::parseTransactionSyncResponse(d[QStringLiteral("transaction")]);
        parse << t.nsecsElapsed() / 1e6;
        if (positions.size() != kPositions || trades.size() != kTrades) {
            std::fprintf(stderr, "parsed %lld holdings and %lld trades\n", qlonglong(positions.size()), qlonglong(trades.size()));
            return 1;
        }
        parsedPositions = positions;
        parsedTrades = trades;

        freshDatabase(templatePath);
        {
            auto db = TYDataBaseManager::connection();
            db->open();
            t.restart();
            db->beginTransaction();
            TYSyncService::updatePositionWithSyncResult(*db, positions);
            TYSyncService::updateTransactionWithSyncResult(*db, trades);
            db->commit();
            write << t.nsecsElapsed() / 1e6;
        }

        freshDatabase(templatePath);
        t.restart();
        if (!TYSyncService::applyDataSyncResponse(reply)) {
            std::fprintf(stderr, "apply failed\n");
            return 1;
        }
        apply << t.nsecsElapsed() / 1e6;

        freshDatabase(templatePath);
        const BaselineTimes b = baseline(parsedPositions, parsedTrades);
        base << b.inserts;
        baseWhole << b.whole;

        // The same reply brought again over the book it wrote, as each sync
        // brings the records since a refused one: nothing waited for, and
        // one holding waited for (looked for among the records of each reply).
        for (const QString* r : {&reply, &replyRefusingOne}) {
            freshDatabase(templatePath);
            if (!TYSyncService::applyDataSyncResponse(*r)) {
                std::fprintf(stderr, "apply failed\n");
                return 1;
            }
            t.restart();
            if (!TYSyncService::applyDataSyncResponse(*r)) {
                std::fprintf(stderr, "apply failed\n");
                return 1;
            }
            (r == &reply ? again : againRefused) << t.nsecsElapsed() / 1e6;
        }
    }

    const double replyKiB = reply.size() / 1024.0; // percent-encoded, so one byte per character
    QTextStream out(stdout);
    out << "DataSync reply: " << kPositions << " holdings, " << kTrades << " trades, " << qint64(replyKiB)
        << " KiB encoded; medians of " << kRuns << " runs\n";
    out << QStringLiteral("whole apply        %1 ms   baseline, open to close %2 ms   %3 x   (goal <= 2.0 x)\n")
               .arg(median(apply), 7, 'f', 1).arg(median(baseWhole), 7, 'f', 1).arg(median(apply) / median(baseWhole), 0, 'f', 2);
    out << QStringLiteral("write              %1 ms   baseline inserts        %2 ms   %3 x   (goal <= 1.3 x)\n")
               .arg(median(write), 7, 'f', 1).arg(median(base), 7, 'f', 1).arg(median(write) / median(base), 0, 'f', 2);
    out << QStringLiteral("peak memory        %1 MiB  encoded reply           %2 MiB  %3 x   (goal <= 4 x)\n")
               .arg(peakKiB / 1024.0, 6, 'f', 1).arg(replyKiB / 1024.0, 6, 'f', 1).arg(peakKiB / replyKiB, 0, 'f', 2);
    out << QStringLiteral("as a document      %1 ms   decoding and parsing, decode alone %2 ms\n")
               .arg(median(parse), 7, 'f', 1).arg(median(decode), 0, 'f', 1);
    out << QStringLiteral("applied again      %1 ms   one record waited for   %2 ms   %3 x\n")
               .arg(median(again), 7, 'f', 1).arg(median(againRefused), 7, 'f', 1)
               .arg(median(againRefused) / median(again), 0, 'f', 2);
    return 0;
}
