// Bad requests to the stand-in: the documented error key, no crash, and no
// change to its state. And a disk that fills up under an operation: the
// error SQLite gave is what the log says, and the state stays as it was.
#include "DevDatabase.h"
#include "DevSeed.h"
#include "DevService.h"
#include "DevTime.h"
#include "LogCapture.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <sqlite3.h>

namespace {
// initTestCase seeds the demo account with this number and password and signs in with them. Rows
// of badRequests_data use them too, so that a refused request has just one thing wrong with it,
// such as a taken number or a short new password beside the right current one.
const QString kPhone = QStringLiteral("13800138000");
const QString kPassword = QStringLiteral("demo-pass-1");

// Every table but the verification codes, whose failed tries are kept on purpose.
const char* const kTables[] = {"users", "tokens", "books", "holdings", "trades", "portfolios", "orders",
                               "subscriptions", "messages", "push_info"};

// A file system that fills up on demand: while full, every write fails as
// one to a full disk does, reads go on. It stands in for the default one of
// SQLite, so the stand-in's own database runs on it unchanged.
class FullDisk
{
public:
    // Has to run before the database is opened, because a SQLite connection keeps the VFS it was
    // opened with. A second call must do nothing: sqlite3_vfs_find would by then return s_vfs
    // itself, and open() would forward to itself without end.
    static void install()
    {
        if (s_real)
            return;
        s_real = sqlite3_vfs_find(nullptr);
        // The whole struct is copied, so that what is not replaced below, such as deleting a file
        // or resolving a path, is still done by the real VFS functions with the real pAppData.
        s_vfs = *s_real;
        s_vfs.zName = "tessaly-full-disk";
        // SQLite allocates this many bytes for a file handle and leaves their use to the VFS. They
        // hold a File and, right behind it, the handle of the real VFS: with a File of 16 bytes
        // and a real handle of 120, that is 136.
        s_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
        s_vfs.xOpen = &FullDisk::open;
        // The 1 makes this the default VFS, the one used by a connection that names none. SQLite
        // keeps the pointer, so s_vfs has to live as long as the process, which its static storage
        // gives.
        sqlite3_vfs_register(&s_vfs, 1);
    }
    // The flag is shared by the files opened through this VFS, journals included, and counts from
    // the next xWrite on. A test that sets it must clear it again, or later tests on the same
    // database fail as well.
    static void setFull(bool full) { s_full = full; }

private:
    // What SQLite sees as a sqlite3_file. The base has to stay the first member, since the same
    // address is used both as sqlite3_file* and as File*.
    struct File
    {
        sqlite3_file base;
        sqlite3_file* real;
    };
    // Valid only for handles that open() below has filled in, as the cast is not checked.
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* f = reinterpret_cast<File*>(file);
        // f + 1 is the first byte behind the File, inside the block that SQLite sized by szOsFile.
        // The real handle therefore needs no allocation of its own and goes away with the block.
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        const int rc = s_real->xOpen(s_real, name, f->real, flags, outFlags);
        // An open that reports success but sets no methods is treated as a failure too, since
        // there would be nothing to forward to. It is reported as SQLITE_CANTOPEN.
        if (rc != SQLITE_OK || !f->real->pMethods) {
            // A VFS may set its methods even when its open fails, and such a handle still has to
            // be closed. SQLite does not know of the inner handle, so it is done here.
            if (f->real->pMethods)
                f->real->pMethods->xClose(f->real);
            // SQLite calls xClose on a handle with methods even after a failed open. Null tells it
            // that there is nothing to close.
            f->base.pMethods = nullptr;
            return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
        }
        // One table, built at the first successful open, serves all files. The lambdas capture
        // nothing, so they convert to the plain function pointers SQLite wants, and they find the
        // file to act on through real().
        static sqlite3_io_methods methods = [] {
            sqlite3_io_methods m{};
            // Version 3 tells SQLite that the shared-memory members and xFetch and xUnfetch are
            // there. They are forwarded without a null check, so this counts on the default VFS
            // offering them as well.
            m.iVersion = 3;
            m.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
            m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); };
            // The only member that looks at the flag. When full it returns before anything reaches
            // the real file, so no part of the block is written. Truncating, syncing and locking
            // still work, as they do on a real full disk.
            m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
                return s_full ? SQLITE_FULL : real(f)->pMethods->xWrite(real(f), b, n, o);
            };
            m.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); };
            m.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
            m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); };
            m.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
            m.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
            m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
            m.xFileControl = [](sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
            m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
            m.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
            m.xShmMap = [](sqlite3_file* f, int i, int s, int e, void volatile** p) {
                return real(f)->pMethods->xShmMap(real(f), i, s, e, p);
            };
            m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); };
            m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            m.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
            // Passing on memory-mapped reads does not get round the flag, because SQLite maps the
            // file for reading and sends its changes through xWrite.
            m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); };
            m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); };
            return m;
        }();
        // Set last, once the real file is open, so that a handle with methods has a real file
        // behind it.
        f->base.pMethods = &methods;
        return SQLITE_OK;
    }

    // Also tells install() whether it has run: null means not yet.
    static inline sqlite3_vfs* s_real = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline bool s_full = false;
};

// JSON of one trade. The extra text goes in just before the closing brace, so it must start with a
// comma. It may repeat a key: ",\"tax\":-3" follows "tax":0, and the row "negative fee" relies on
// the later value being the one that counts.
QString trade(const QString& type, int amount, const QString& extra = QString())
{
    // Tests change single members by replacing exact text, for example "trans_id":0 without a
    // blank after the colon. If the spelling here changes, those replacements find nothing and the
    // tests send the plain trade instead.
    return QStringLiteral("{\"trans_id\":0,\"portfolio_id\":1,\"symbol\":\"sh600036\",\"name\":\"招商银行\",\"type\":\"%1\","
                          "\"amount\":%2,\"price\":30.5,\"security_type\":\"STOCK\",\"tr_time\":\"2024-03-01 10:00:00\","
                          "\"tax\":0,\"changefee\":0,\"commission\":5%3}")
        .arg(type)
        .arg(amount)
        .arg(extra);
}
} // namespace

// The tests share one database, service and token, and Qt Test runs the slots in the order they
// are declared. That order matters: "sell of more than is held" in badRequests needs a book
// without 100 shares of sh600036, and importIsAllOrNothing later leaves 300 there.
class TestDevServerInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void badRequests_data();
    void badRequests();
    void formBodies_data();
    void formBodies();
    void importIsAllOrNothing();
    void fuzzedBodies();
    void pushRecordKeepsWhatItLeavesOut_data();
    void pushRecordKeepsWhatItLeavesOut();
    void fullDiskLeavesTheStateAsItWas_data();
    void fullDiskLeavesTheStateAsItWas();

private:
    QString snapshot() const;
    QString pushRow() const;

    // Members are destroyed in reverse order: the service first, then the database it was built
    // on, and last the directory with the file. Moving m_dir below m_db would remove the directory
    // while the database is still open.
    QTemporaryDir m_dir;
    DevDatabase m_db;
    std::unique_ptr<DevService> m_service;
    // Set by initTestCase. If the sign-in fails there, Qt Test skips the other tests, so they can
    // count on a token.
    QString m_token;
};

// Builds the state that the other tests start from. The steps depend on their order: the disk
// before the database, the database before the service, the seed before the sign-in.
void TestDevServerInput::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A fixed day keeps the results from depending on when the test runs. The trade dates used
    // here, 2024-03-01 and 2024-03-02, lie before it.
    DevTime::setToday(QDate(2024, 6, 28));
    FullDisk::install();
    QVERIFY(m_db.open(m_dir.filePath(QStringLiteral("state.sqlite"))));
    m_service = std::make_unique<DevService>(m_db);
    // Set before the seeding, which goes through the same accounts object.
    m_service->accounts().setIterations(1000);
    m_service->setReplyDelayMs(0);
    {
        // Both seeds go into one transaction. A failing QVERIFY returns from the function, so the
        // commit is reached only if both worked, and the block ends the transaction object's life
        // before the first request is made.
        DevTransaction t(m_db);
        QVERIFY(DevSeed::seedService(m_service->accounts()));
        QVERIFY(DevSeed::seedDemo(m_db, m_service->accounts(), {kPhone, kPassword}));
        QVERIFY(t.commit());
    }
    // There is no session yet, so the second parameter is the plain word "token", as in the other
    // requests of this file that come before a sign-in.
    const DevService::Reply r = m_service->call(
        QStringLiteral("MobileLogin"), QStringLiteral("{\"userName\":\"%1\",\"pwd\":\"%2\"}").arg(kPhone, kPassword),
        QStringLiteral("token"));
    QVERIFY(r.success);
    // After a success, returnCode carries percent-encoded JSON, here an object with the token.
    // After a refusal the same field carries the error key, which is what badRequests compares.
    m_token = QJsonDocument::fromJson(QUrl::fromPercentEncoding(r.returnCode.toUtf8()).toUtf8())
                  .object()
                  .value(QStringLiteral("tessalytoken"))
                  .toString();
    // A missing member would give an empty string, so this catches a changed reply as well. The
    // row "unknown token" uses 64 letters to match this length and be refused for being unknown,
    // not for being short.
    QCOMPARE(m_token.size(), 64);
}

// Writes the tables of kTables out as one text, a line for each row with "|" after each column, so
// that two states can be compared as strings. The rows are sorted by their first two columns to
// make the texts comparable.
QString TestDevServerInput::snapshot() const
{
    QString out;
    for (const char* table : kTables) {
        sqlite3_stmt* stmt = nullptr;
        // SQLite cannot bind a table name as a parameter, so it is joined into the statement. The
        // names come from the constant list kTables.
        const QByteArray sql = QByteArray("SELECT * FROM ") + table + " ORDER BY 1, 2";
        if (sqlite3_prepare_v2(m_db.handle(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return QStringLiteral("cannot read %1").arg(QLatin1String(table));
        out += QLatin1String(table) + QLatin1Char('\n');
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // The text is fetched before the byte count below, because fetching it may convert
                // the value and the count is then that of the converted text: the integer 100
                // gives 3.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                out += QString::fromUtf8(text ? text : "NULL", sqlite3_column_bytes(stmt, c)) + QLatin1Char('|');
            }
            out += QLatin1Char('\n');
        }
        // A statement left open would keep its read going on the connection that the service works
        // with.
        sqlite3_finalize(stmt);
    }
    return out;
}

// The stored push record of the signed-in user: app id, push user id,
// channel, device token and device type, "NULL" for a value never given.
QString TestDevServerInput::pushRow() const
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db.handle(),
                           "SELECT app_id, push_user_id, channel_id, device_token, device_type FROM push_info", -1,
                           &stmt, nullptr) != SQLITE_OK)
        return QStringLiteral("cannot read push_info");
    // The query has no filter by user. A second row would show up as a second line and fail the
    // comparison, so the test empties the table first.
    QStringList rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < 5; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            // A value never given and an empty text have to look different here: the first is
            // "NULL", the second leaves nothing between the bars, as in
            // "app-1|user-1|chan-1||IOS".
            row << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
        }
        rows << row.join(QLatin1Char('|'));
    }
    sqlite3_finalize(stmt);
    return rows.join(QLatin1Char('\n'));
}

// The rows run one after another on the same seeded database. Where a row checks one member, the
// rest of its request is meant to be acceptable, so that the key points at that member. Ids such
// as 103, 105 and 3 rely on the seed.
void TestDevServerInput::badRequests_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("p1");
    QTest::addColumn<QString>("p2"); // "TOKEN" stands for the signed-in token
    QTest::addColumn<QString>("key");

    QTest::newRow("unknown operation") << "MobileDropTables" << "{}" << "TOKEN" << "UNKNOWN_OPERATION";
    QTest::newRow("p1 not JSON") << "DataSync" << "{\"clientFromDate\":" << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("p1 an array") << "DataSync" << "[1,2]" << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("unknown token") << "DataSync" << "{\"clientFromDate\":\"1980-01-01 00:00:00\"}"
                                   << QString(64, QLatin1Char('a')) << "INVALID_TOKEN";
    // The same body with a valid token is refused as INVALID_REQUEST in "push info empty", so this
    // row also fixes the order of checks: the token comes before the content.
    QTest::newRow("no token yet") << "MobileSavePushInfo" << "{\"pushTag\":\"\"}" << "(null)" << "INVALID_TOKEN";
    QTest::newRow("token pasted as SQL") << "DataSync" << "{\"clientFromDate\":\"1980-01-01 00:00:00\"}"
                                         << "' OR '1'='1" << "INVALID_TOKEN";
    QTest::newRow("watermark not a time") << "DataSync" << "{\"clientFromDate\":\"yesterday\"}" << "TOKEN"
                                          << "INVALID_REQUEST";
    QTest::newRow("portfolio id not a number") << "MobileGetPortfolio" << "{\"por_id\":\"abc\"}" << "TOKEN"
                                               << "INVALID_REQUEST";
    // A conversion that stops at the first character that is no digit would read 101 here and
    // answer with that portfolio.
    QTest::newRow("portfolio id as SQL") << "MobileGetPortfolio" << "{\"por_id\":\"101 OR 1=1\"}" << "TOKEN"
                                         << "INVALID_REQUEST";
    // The id is well formed, so the key says that nothing was found rather than that the request
    // is wrong.
    QTest::newRow("unknown portfolio") << "MobileGetPortfolio" << "{\"por_id\":\"99999\"}" << "TOKEN"
                                       << "PORTFOLIO_NOT_FOUND";
    // Cutting off the fraction would delete trade 1.
    QTest::newRow("trade id a fraction") << "MobileUserDeleteTrans" << "{\"trans_id\":1.5}" << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("trade id a word") << "MobileUserDeleteTrans" << "{\"trans_id\":\"x1\"}" << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("unknown trade id") << "MobileUserDeleteTrans" << "{\"trans_id\":987654}" << "TOKEN"
                                      << "TRANSACTION_NOT_FOUND";
    QTest::newRow("edit of an unknown trade") << "MobileUserUpdateTrans"
                                              << trade("BUY", 100).replace("\"trans_id\":0", "\"trans_id\":987654")
                                              << "TOKEN" << "TRANSACTION_NOT_FOUND";
    QTest::newRow("negative amount") << "MobileUserAddTrans" << trade("BUY", -100) << "TOKEN" << "INVALID_REQUEST";
    // Zero is refused for a single trade, while importIsAllOrNothing shows that an import accepts
    // a row of no shares.
    QTest::newRow("no amount") << "MobileUserAddTrans" << trade("BUY", 0) << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("side neither buy nor sell") << "MobileUserAddTrans" << trade("HOLD", 100) << "TOKEN"
                                               << "INVALID_REQUEST";
    // The replacement is as long as the real symbol, eight characters, so a check of the length
    // alone would let it through.
    QTest::newRow("symbol with a quote") << "MobileUserAddTrans"
                                         << trade("BUY", 100).replace("sh600036", "sh60003'") << "TOKEN"
                                         << "INVALID_REQUEST";
    QTest::newRow("trade time not a time") << "MobileUserAddTrans"
                                           << trade("BUY", 100).replace("2024-03-01 10:00:00", "2024-13-45")
                                           << "TOKEN" << "INVALID_REQUEST";
    // Unlike the row before, this is a well-formed time, so it has to be refused for its range.
    QTest::newRow("trade time centuries ago") << "MobileUserAddTrans"
                                              << trade("BUY", 100).replace("2024-03-01 10:00:00", "0001-01-01 10:00:00")
                                              << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("negative fee") << "MobileUserAddTrans" << trade("BUY", 100, ",\"tax\":-3") << "TOKEN"
                                  << "INVALID_REQUEST";
    QTest::newRow("fund type on a stock") << "MobileUserAddTrans"
                                          << trade("BUY", 100).replace("\"STOCK\"", "\"FUND\"") << "TOKEN"
                                          << "INVALID_REQUEST";
    QTest::newRow("another portfolio's book") << "MobileUserAddTrans"
                                              << trade("BUY", 100).replace("\"portfolio_id\":1", "\"portfolio_id\":103")
                                              << "TOKEN" << "INVALID_REQUEST";
    // Nothing else is wrong with this sale: it is refused because the book does not hold 100
    // shares at this point of the run.
    QTest::newRow("sell of more than is held") << "MobileUserAddTrans" << trade("SELL", 100) << "TOKEN"
                                               << "INSUFFICIENT_AMOUNT";
    QTest::newRow("rebuild of another book") << "MobileUserReGenPositions" << "{\"por_id\":103}" << "TOKEN"
                                             << "INVALID_REQUEST";
    QTest::newRow("balance not a number") << "MobileSaveUserBalance" << "{\"por_id\":1,\"balance\":\"lots\"}"
                                          << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("page zero") << "MobileGetMyPortfolioList" << "{\"pageSize\":10,\"pageNo\":0,\"privacy\":\"PUBLIC\"}"
                               << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("page size a word") << "MobileGetPortfolioTrans"
                                      << "{\"pfid\":\"103\",\"pageNo\":\"1\",\"pageSize\":\"all\"}" << "TOKEN"
                                      << "INVALID_REQUEST";
    QTest::newRow("chat time not a time") << "MobileQueryMessage"
                                          << "{\"userId\":\"1000\",\"clientType\":\"0\",\"maxTime\":\"now\"}"
                                          << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("message to nobody") << "MobileSendMessage"
                                       << "{\"type\":1,\"senderId\":1000,\"receiverId\":424242,\"content\":\"hi\"}"
                                       << "TOKEN" << "INVALID_REQUEST";
    // Content made of blanks counts as empty.
    QTest::newRow("empty message") << "MobileSendMessage"
                                   << "{\"type\":1,\"senderId\":1000,\"receiverId\":3,\"content\":\"  \"}" << "TOKEN"
                                   << "INVALID_REQUEST";
    // Members of the wrong kind are refused, not stored as defaults.
    QTest::newRow("message type a word") << "MobileSendMessage"
                                         << "{\"type\":\"chat\",\"senderId\":1000,\"receiverId\":3,\"content\":\"hi\"}"
                                         << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("message type a fraction") << "MobileSendMessage"
                                             << "{\"type\":1.5,\"senderId\":1000,\"receiverId\":3,\"content\":\"hi\"}"
                                             << "TOKEN" << "INVALID_REQUEST";
    // 4294967297 is 2^32 + 1. Cut down to 32 bits it would be 1, the type that the well-formed
    // messages here use.
    QTest::newRow("message type past int") << "MobileSendMessage"
                                           << "{\"type\":4294967297,\"senderId\":1000,\"receiverId\":3,\"content\":\"hi\"}"
                                           << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("sender name a number") << "MobileSendMessage"
                                          << "{\"type\":1,\"senderName\":7,\"receiverId\":3,\"content\":\"hi\"}"
                                          << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("sender id an object") << "MobileSendMessage"
                                         << "{\"type\":1,\"senderId\":{},\"receiverId\":3,\"content\":\"hi\"}"
                                         << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("message content a number") << "MobileSendMessage"
                                              << "{\"type\":1,\"receiverId\":3,\"content\":12}" << "TOKEN"
                                              << "INVALID_REQUEST";
    QTest::newRow("push info of numbers") << "MobileSavePushInfo"
                                          << "{\"pushAppId\":5,\"pushUserId\":6,\"pushChannelId\":7}" << "TOKEN"
                                          << "INVALID_REQUEST";
    QTest::newRow("push info with an object") << "MobileSavePushInfo"
                                              << "{\"pushAppId\":\"a\",\"pushUserId\":{\"x\":1},\"pushChannelId\":\"c\"}"
                                              << "TOKEN" << "INVALID_REQUEST";
    // A null is not the same as a member left out: pushRecordKeepsWhatItLeavesOut shows that
    // missing members are accepted and keep their stored values.
    QTest::newRow("push info with a null") << "MobileSavePushInfo"
                                           << "{\"pushAppId\":\"a\",\"pushUserId\":null,\"pushChannelId\":\"c\"}"
                                           << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("push info empty") << "MobileSavePushInfo" << "{\"pushTag\":\"\"}" << "TOKEN" << "INVALID_REQUEST";
    QTest::newRow("role unknown") << "MobileGetMyPortfolio" << "{\"category\":\"ADMIN\"}" << "TOKEN"
                                  << "INVALID_REQUEST";
    QTest::newRow("subscription to nothing") << "MobileSubscribePortfolio"
                                             << "{\"portfolioId\":999,\"period\":12,\"paidAmount\":0}" << "TOKEN"
                                             << "PORTFOLIO_NOT_FOUND";
    QTest::newRow("paid portfolio unpaid") << "MobileSubscribePortfolio"
                                           << "{\"portfolioId\":105,\"period\":12,\"paidAmount\":0}" << "TOKEN"
                                           << "PAYMENT_REQUIRED";
    QTest::newRow("wrong current password") << "MobileResetPassword"
                                            << "{\"pwd\":\"not-mine-1\",\"newpwd\":\"another-1\"}" << "TOKEN"
                                            << "PASSWORD_ERROR";
    // The current password is right here, so the key has to come from the new one, which has five
    // characters. In the row above it is the other way round.
    QTest::newRow("new password too short") << "MobileResetPassword"
                                            << QStringLiteral("{\"pwd\":\"%1\",\"newpwd\":\"12345\"}").arg(kPassword)
                                            << "TOKEN" << "INVALID_PASSWORD";
    QTest::newRow("code to a bad number") << "SendCode" << "{\"userName\":\"12345\"}" << "token" << "INVALID_PHONE_NUMBER";
    QTest::newRow("register without a code") << "MobileRegister"
                                             << "{\"userName\":\"13711112222\",\"pwd\":\"secret-1\",\"code\":\"\"}"
                                             << "token" << "VERIFY_CODE_ERROR";
    // The code "1" is not what the refusal names: the taken number is reported ahead of the code.
    // "recovery of nobody" expects the same order for an unknown number.
    QTest::newRow("register a taken number") << "MobileRegister"
                                             << QStringLiteral("{\"userName\":\"%1\",\"pwd\":\"secret-1\",\"code\":\"1\"}").arg(kPhone)
                                             << "token" << "USER_ALREADY_EXISTS";
    QTest::newRow("sign-in of nobody") << "MobileLogin" << "{\"userName\":\"13700000000\",\"pwd\":\"x\"}" << "token"
                                       << "USER_NOT_FOUND";
    QTest::newRow("sign-in with the wrong password") << "MobileLogin"
                                                     << QStringLiteral("{\"userName\":\"%1\",\"pwd\":\"x\"}").arg(kPhone)
                                                     << "token" << "LOGIN_FAILED";
    QTest::newRow("recovery of nobody") << "MobileForgetPassword"
                                        << "{\"userName\":\"13700000000\",\"newpwd\":\"secret-1\",\"code\":\"1\"}"
                                        << "token" << "USER_NOT_FOUND";
}

void TestDevServerInput::badRequests()
{
    QFETCH(QString, op);
    QFETCH(QString, p1);
    QFETCH(QString, p2);
    QFETCH(QString, key);
    // Taken anew for each row, so the comparison shows what this one request did, whatever ran
    // before it.
    const QString before = snapshot();
    const DevService::Reply r = m_service->call(op, p1, p2 == QLatin1String("TOKEN") ? m_token : p2);
    QVERIFY(!r.success);
    QCOMPARE(r.returnCode, key);
    QCOMPARE(snapshot(), before);
    // The key is checked once more in the serialized reply, as that is what a client reads.
    const QJsonObject body = QJsonDocument::fromJson(r.body()).object();
    QCOMPARE(body.value(QStringLiteral("returnType")).toString(), QStringLiteral("ERROR"));
    QCOMPARE(body.value(QStringLiteral("returnCode")).toString(), key);
}

// A record names what it changes: the app leaves out what it has not
// stored, and the stand-in keeps what the record leaves out.
void TestDevServerInput::pushRecordKeepsWhatItLeavesOut_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("stored");
    const QString whole = QStringLiteral("{\"pushAppId\":\"app-1\",\"pushUserId\":\"user-1\",\"pushChannelId\":\"chan-1\","
                                         "\"pushDeviceToken\":\"0a1b2c\",\"pushTag\":\"\",\"pushDeviceType\":\"IOS\"}");
    // Traced through: the first call stores app-1, user-1, chan-1, 0a1b2c and IOS, the second
    // names the app id alone, so just app-1 turns into app-2.
    QTest::newRow("only the app id") << whole << "{\"pushAppId\":\"app-2\"}" << "app-2|user-1|chan-1|0a1b2c|IOS";
    QTest::newRow("as the app sends it before a device token")
        << whole
        << "{\"pushAppId\":\"app-2\",\"pushUserId\":\"user-2\",\"pushChannelId\":\"chan-2\",\"pushTag\":\"\","
           "\"pushDeviceType\":\"IOS\"}"
        << "app-2|user-2|chan-2|0a1b2c|IOS";
    QTest::newRow("an empty text is a value") << whole << "{\"pushDeviceToken\":\"\"}" << "app-1|user-1|chan-1||IOS";
    QTest::newRow("the whole record again") << whole << whole << "app-1|user-1|chan-1|0a1b2c|IOS";
    QTest::newRow("a first record that leaves some out")
        << QString() << "{\"pushDeviceToken\":\"ff00\",\"pushDeviceType\":\"IOS\"}" << "NULL|NULL|NULL|ff00|IOS";
}

void TestDevServerInput::pushRecordKeepsWhatItLeavesOut()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, stored);
    // Each row starts without a record. Otherwise the last row, which expects "NULL" for three
    // columns, would find the values left by the row before it.
    QCOMPARE(sqlite3_exec(m_db.handle(), "DELETE FROM push_info", nullptr, nullptr, nullptr), SQLITE_OK);
    // A null string, as QString() gives, means that there is no first record.
    if (!first.isNull())
        QVERIFY(m_service->call(QStringLiteral("MobileSavePushInfo"), first, m_token).success);
    const DevService::Reply r = m_service->call(QStringLiteral("MobileSavePushInfo"), second, m_token);
    QVERIFY2(r.success, qPrintable(r.returnCode));
    QCOMPARE(pushRow(), stored);
}

// These rows give handle() a raw form body, which it has to split and decode itself, while call()
// takes both parameters already decoded.
void TestDevServerInput::formBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("key");

    // The JSON is encoded before it goes into the form, so that its quotes, braces and colons
    // arrive as plain data of p1.
    const QByteArray sync = QUrl::toPercentEncoding(QStringLiteral("{\"clientFromDate\":\"1980-01-01 00:00:00\"}"));
    QTest::newRow("no p1") << QByteArray("p2=TOKEN") << false << "INVALID_REQUEST";
    QTest::newRow("empty body") << QByteArray() << false << "INVALID_REQUEST";
    // %7B is a brace, but ZZ are no hex digits.
    QTest::newRow("broken escape") << QByteArray("p1=%7B%ZZ&p2=TOKEN") << false << "INVALID_REQUEST";
    // The bytes FF and FE never occur in UTF-8. The rest decodes to {}, so a decoder that dropped
    // the bad bytes would be left with a valid object.
    QTest::newRow("escapes that are no UTF-8") << QByteArray("p1=%FF%FE%7B%7D&p2=TOKEN") << false << "INVALID_REQUEST";
    QTest::newRow("a well-formed body") << QByteArray("p1=" + sync + "&p2=TOKEN") << true << "";
    QTest::newRow("fields the other way round") << QByteArray("p2=TOKEN&p1=" + sync) << true << "";
}

void TestDevServerInput::formBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, key);
    // The token is known only at run time, so the rows carry a word in its place.
    body.replace("TOKEN", m_token.toLatin1());
    const QString before = snapshot();
    const DevService::Reply r = m_service->handle(QStringLiteral("DataSync"), body);
    QCOMPARE(r.success, success);
    if (!success) {
        QCOMPARE(r.returnCode, key);
        QCOMPARE(snapshot(), before);
    } else {
        // The reply to a sync is the percent-encoded object itself, so decoding it must give a
        // JSON object.
        QVERIFY(QJsonDocument::fromJson(QUrl::fromPercentEncoding(r.returnCode.toUtf8()).toUtf8()).isObject());
    }
}

// The sale is dated one day after the buys, so they count towards it: 100 + 200 = 300 shares, too
// few for 500. The buys alone would be valid, which is why the unchanged snapshot shows that they
// were taken back.
void TestDevServerInput::importIsAllOrNothing()
{
    const QString before = snapshot();
    // Two good buys and a sale too big for them: none of the three is kept.
    const QString items = QStringLiteral("{\"pfid\":1,\"items\":[%1,%2,%3]}")
                              .arg(trade("BUY", 100), trade("BUY", 200),
                                   trade("SELL", 500).replace("2024-03-01", "2024-03-02"));
    const DevService::Reply r = m_service->call(QStringLiteral("MobileUserImportTransactions"), items, m_token);
    QCOMPARE(r.returnCode, QStringLiteral("INSUFFICIENT_AMOUNT"));
    QCOMPARE(snapshot(), before);

    // Without the sale, and with a legacy row of no shares, the two buys are kept.
    const QString good = QStringLiteral("{\"pfid\":1,\"items\":[%1,%2,%3]}")
                             .arg(trade("BUY", 100), trade("BUY", 200), trade("SELL", 0));
    // These 300 shares stay in the book for the tests that follow.
    QVERIFY(m_service->call(QStringLiteral("MobileUserImportTransactions"), good, m_token).success);
    QVERIFY(snapshot() != before);
}

// Sends 1000 mutated requests and checks two things for each: the reply is a JSON object with a
// returnType, and a refused request has left the tables alone. Successful ones may change them, so
// the state moves on during the run.
void TestDevServerInput::fuzzedBodies()
{
    // A fixed seed: a failure names the body that caused it and repeats.
    QRandomGenerator random(20240601);
    // Adds a name that is no operation and a null one to the real names.
    const QStringList ops = DevService::operations() + QStringList{QStringLiteral("Nonsense"), QString()};
    // Each body beside the operation it belongs to; a quarter go to another operation.
    const QList<QPair<QString, QString>> bases = {
        {"MobileUserAddTrans", trade("BUY", 100)},
        {"MobileUserAddTrans", trade("SELL", 100)},
        {"MobileUserDeleteTrans", QStringLiteral("{\"trans_id\":1}")},
        {"MobileUserUpdateTrans", trade("BUY", 300).replace("\"trans_id\":0", "\"trans_id\":1")},
        {"DataSync", QStringLiteral("{\"clientFromDate\":\"2024-06-01 00:00:00\",\"clientTransId\":1}")},
        {"MobileGetPortfolio", QStringLiteral("{\"por_id\":\"101\"}")},
        {"MobileGetPortfolioTrans", QStringLiteral("{\"pfid\":\"103\",\"pageNo\":\"1\",\"pageSize\":\"20\"}")},
        {"MobileGetMyPortfolioList", QStringLiteral("{\"pageSize\":10,\"pageNo\":1,\"privacy\":\"PUBLIC\"}")},
        {"MobileQueryMessage", QStringLiteral("{\"userId\":\"1000\",\"clientType\":\"0\",\"maxTime\":\"\"}")},
        {"MobileSendMessage", QStringLiteral("{\"type\":1,\"senderId\":1000,\"receiverId\":3,\"content\":\"你好\"}")},
        {"MobileSubscribePortfolio", QStringLiteral("{\"portfolioId\":101,\"period\":12,\"paidAmount\":0}")},
        {"MobileUserImportTransactions", QStringLiteral("{\"pfid\":1,\"items\":[%1]}").arg(trade("BUY", 100))},
        {"MobileSaveUserBalance", QStringLiteral("{\"por_id\":1,\"balance\":12.5}")},
        {"MobileUserReGenPositions", QStringLiteral("{\"por_id\":1}")},
        {"MobileSavePushInfo", QStringLiteral("{\"pushAppId\":\"a\",\"pushTag\":\"\",\"pushDeviceType\":\"IOS\"}")},
        {"MobileGetMyPortfolio", QStringLiteral("{\"category\":\"INVESTOR\"}")},
    };
    // Each entry is valid JSON on its own, so replacing a value keeps the body parseable and the
    // request gets as far as the checks of its members. 99999999999999999999 is beyond 64 bits,
    // and 1e308 is close to the largest double.
    const QStringList junk = {QStringLiteral("null"), QStringLiteral("-1"), QStringLiteral("1e308"), QStringLiteral("[]"),
                              QStringLiteral("{}"), QStringLiteral("\"\""), QStringLiteral("\"'; DROP TABLE trades; --\""),
                              QStringLiteral("\"%1\"").arg(QString(3000, QLatin1Char('x'))), QStringLiteral("0.0001"),
                              QStringLiteral("99999999999999999999"), QStringLiteral("true")};
    // Carried from one round to the next, so each round needs one snapshot instead of two.
    QString state = snapshot();
    int succeeded = 0;
    for (int i = 0; i < 1000; ++i) {
        // bounded(n) gives 0 to n - 1, a valid index. The draws form a single sequence: an added
        // operation, base or junk entry changes the requests that follow, even with the same seed.
        const QPair<QString, QString> base = bases.at(random.bounded(int(bases.size())));
        const QString op = random.bounded(4) == 0 ? ops.at(random.bounded(int(ops.size()))) : base.first;
        QString p1 = base.second;
        // Zero to three edits, so about a quarter of the bodies stay whole.
        const int edits = random.bounded(4);
        for (int e = 0; e < edits; ++e) {
            switch (random.bounded(4)) {
            case 0: { // one value replaced by something of another kind
                // Finds a colon followed by a quoted text or a number; group 1 leaves out the
                // colon. In {"trans_id":1} the group is 1, and the junk null makes it
                // {"trans_id":null}. The colons inside a quoted time are not found separately, as
                // the match takes in the whole text.
                const QRegularExpression value(QStringLiteral(":(\"[^\"]*\"|[-0-9.e]+)"));
                QList<QRegularExpressionMatch> matches;
                for (auto it = value.globalMatch(p1); it.hasNext();)
                    matches.append(it.next());
                // An earlier cut may have left no value, and there is no index to draw from an
                // empty list.
                if (!matches.isEmpty()) {
                    const QRegularExpressionMatch m = matches.at(random.bounded(int(matches.size())));
                    p1.replace(m.capturedStart(1), m.capturedLength(1), junk.at(random.bounded(int(junk.size()))));
                }
                break;
            }
            case 1: // cut short
                // The + 1 allows the full length, which changes nothing, and keeps the bound above
                // zero for an empty body. A draw of 0 empties it.
                p1.truncate(random.bounded(int(p1.size()) + 1));
                break;
            case 2: // a character flipped
                // The new character lies between 32 and 0x9ffe, above the control characters and
                // below the surrogates, so it is a complete character by itself.
                if (!p1.isEmpty())
                    p1[random.bounded(int(p1.size()))] = QChar(ushort(random.bounded(32, 0x9fff)));
                break;
            // Removes the first key found from a random position on. For
            // {"por_id":1,"balance":12.5} a start at 0 leaves {"balance":12.5}, while a start
            // behind the first quote leaves {"por_id":1,}, which is no longer valid JSON. Both
            // outcomes are useful here.
            default: { // a key removed
                const QRegularExpressionMatch m =
                    QRegularExpression(QStringLiteral("\"[a-zA-Z_]+\":[^,}]*,?")).match(p1, random.bounded(int(p1.size()) + 1));
                if (m.hasMatch())
                    p1.remove(m.capturedStart(), m.capturedLength());
                break;
            }
            }
        }
        // One request in eight comes without a session. Roughly 3/4 × 1/4 × 7/8, or 164 in 1000,
        // are then sent unedited, to their own operation and with the token, so the 200 demanded
        // at the end also needs edits that do no harm.
        const QString p2 = random.bounded(8) == 0 ? QStringLiteral("token") : m_token;
        const DevService::Reply r = m_service->call(op, p1, p2);
        // Anything but a JSON object parses to an empty one here, so the check below also catches
        // a broken reply.
        const QJsonObject body = QJsonDocument::fromJson(r.body()).object();
        QVERIFY2(body.contains(QStringLiteral("returnType")), qPrintable(op + QLatin1Char(' ') + p1));
        const QString now = snapshot();
        if (!r.success)
            QVERIFY2(now == state, qPrintable(QStringLiteral("%1 %2 -> %3 changed the state").arg(op, p1, r.returnCode)));
        state = now;
        succeeded += r.success ? 1 : 0;
    }
    // The mutations must leave some requests whole, or the test says little.
    QVERIFY2(succeeded > 200, qPrintable(QString::number(succeeded)));
}

// The two rows reach the same SQLite error by different routes: a write that the file system
// refuses, and a page that SQLite itself refuses to add.
void TestDevServerInput::fullDiskLeavesTheStateAsItWas_data()
{
    QTest::addColumn<bool>("atCommit"); // the disk is full when the operation commits, or the file may not grow
    QTest::newRow("the disk fills as the operation commits") << true;
    QTest::newRow("the file may not grow for a statement") << false;
}

void TestDevServerInput::fullDiskLeavesTheStateAsItWas()
{
    QFETCH(bool, atCommit);
    // Enough buys that their rows need pages the file does not have yet.
    QStringList buys;
    // The remarks alone come to 400 × 80 = 32,000 bytes.
    for (int i = 0; i < 400; ++i)
        buys << trade("BUY", 100 + i, QStringLiteral(",\"remarks\":\"%1\"").arg(QString(80, QLatin1Char('r'))));
    const QString import = QStringLiteral("{\"pfid\":1,\"items\":[%1]}").arg(buys.join(QLatin1Char(',')));
    const QString before = snapshot();
    {
        // Lives only in this block, so the requests after it, which are meant to succeed, are not
        // captured.
        LogCapture log;
        if (atCommit) {
            FullDisk::setFull(true);
        } else {
            sqlite3_stmt* pages = nullptr;
            // The limit is set to the number of pages the file has now. Existing pages can still
            // be changed, but the first insert that needs a new one fails with SQLITE_FULL, before
            // any commit.
            QCOMPARE(sqlite3_prepare_v2(m_db.handle(), "PRAGMA page_count", -1, &pages, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_step(pages), SQLITE_ROW);
            const QByteArray limit = "PRAGMA max_page_count = " + QByteArray::number(sqlite3_column_int64(pages, 0));
            // The statement is finished before the limit is changed on the same connection.
            sqlite3_finalize(pages);
            QVERIFY(m_db.execFixed(limit.constData()));
        }
        const DevService::Reply r = m_service->call(QStringLiteral("MobileUserImportTransactions"), import, m_token);
        // Read before the next statement on this connection, which could replace the error text.
        const QString error = m_db.errorText(); // as the stand-in prints it when it cannot seed its file
        // Both limits are lifted before the first comparison, because a failing one returns at
        // once and would leave the database unable to grow. In each row one of the two lines has
        // nothing to undo.
        FullDisk::setFull(false);
        QVERIFY(m_db.execFixed("PRAGMA max_page_count = 1073741823"));
        QCOMPARE(r.returnCode, QStringLiteral("SERVER_ERROR"));
        // What the log says is why the operation failed.
        QVERIFY2(log.contains(QStringLiteral("database or disk is full")), qPrintable(log.lines().join('\n')));
        // SQLite may roll a transaction back by itself when the disk is full. A further ROLLBACK
        // then fails with this message, which would hide the real cause in the log.
        QVERIFY2(!log.contains(QStringLiteral("no transaction is active")), qPrintable(log.lines().join('\n')));
        QCOMPARE(error, QStringLiteral("database or disk is full"));
    }
    // Read through the same connection, so it also shows that the connection still works after the
    // failure.
    QCOMPARE(snapshot(), before);
    // With room again, the same operation is kept whole.
    QVERIFY(m_service->call(QStringLiteral("MobileUserImportTransactions"), import, m_token).success);
    QVERIFY(snapshot() != before);
    // The book must still be one that the service can rebuild its positions from after the failed
    // and the repeated import.
    QVERIFY(m_service->call(QStringLiteral("MobileUserReGenPositions"), QStringLiteral("{\"por_id\":1}"), m_token).success);
    QVERIFY(m_db.execFixed("PRAGMA integrity_check"));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output is
// included below it, where the class is known.
TESSALY_TEST_MAIN(TestDevServerInput)
#include "tst_devserver_input.moc"
