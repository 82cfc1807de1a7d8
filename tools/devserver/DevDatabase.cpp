/*
 * Keeps the server's state in one SQLite file: opens it, creates its tables, hands out change
 * stamps and wraps writes in transactions. open() ends with either a usable handle or a closed
 * one, and it must succeed before a transaction can start. A DevTransaction sends BEGIN, COMMIT
 * and ROLLBACK through the database object it refers to, which must outlive it. Fixed SQL leaves
 * its failure text in m_failure, which errorText() prefers over SQLite's own last message.
 */
#include "DevDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {
// IF NOT EXISTS lets this text run on each open, but it also means an existing table keeps its old
// columns: a column added here reaches newly created tables only. UNIQUE (user_id, por_id) limits
// a user to one book per portfolio.
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  phone TEXT NOT NULL UNIQUE,
  display_name TEXT,
  salt BLOB NOT NULL,
  pwd_hash BLOB NOT NULL,
  iterations INTEGER NOT NULL,
  ref_source TEXT,
  balance REAL NOT NULL DEFAULT 0,
  created_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
  token_hash BLOB PRIMARY KEY,
  user_id INTEGER NOT NULL,
  created_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS codes (
  phone TEXT PRIMARY KEY,
  code TEXT NOT NULL,
  expires_ms INTEGER NOT NULL,
  failures INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS books (
  book_id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL,
  por_id INTEGER NOT NULL,
  UNIQUE (user_id, por_id)
);
CREATE TABLE IF NOT EXISTS holdings (
  pos_id INTEGER PRIMARY KEY,
  book_id INTEGER NOT NULL,
  symbol TEXT NOT NULL,
  name TEXT,
  security_type TEXT NOT NULL,
  status TEXT NOT NULL,
  amount INTEGER NOT NULL,
  total_amount INTEGER NOT NULL,
  buy_cost REAL NOT NULL,
  total_cost REAL NOT NULL,
  profit REAL NOT NULL,
  start_time TEXT,
  end_time TEXT,
  earnpoint REAL NOT NULL DEFAULT 0,
  cutpoint REAL NOT NULL DEFAULT 0,
  is_deleted INTEGER NOT NULL DEFAULT 0,
  created_ms INTEGER NOT NULL,
  modified_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS holdings_book ON holdings (book_id, symbol);
CREATE TABLE IF NOT EXISTS trades (
  trans_id INTEGER PRIMARY KEY,
  book_id INTEGER NOT NULL,
  pos_id INTEGER NOT NULL DEFAULT 0,
  symbol TEXT NOT NULL,
  name TEXT,
  security_type TEXT NOT NULL,
  type TEXT NOT NULL,
  amount INTEGER NOT NULL,
  price REAL NOT NULL,
  tr_time TEXT NOT NULL,
  tax REAL NOT NULL DEFAULT 0,
  changefee REAL NOT NULL DEFAULT 0,
  commission REAL NOT NULL DEFAULT 0,
  earnpoint REAL NOT NULL DEFAULT 0,
  cutpoint REAL NOT NULL DEFAULT 0,
  remarks TEXT,
  is_deleted INTEGER NOT NULL DEFAULT 0,
  created_ms INTEGER NOT NULL,
  modified_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS trades_book ON trades (book_id, symbol);
CREATE TABLE IF NOT EXISTS portfolios (
  por_id INTEGER PRIMARY KEY,
  owner_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  description TEXT,
  privacy TEXT NOT NULL,
  style TEXT,
  range_text TEXT,
  period TEXT,
  start_date TEXT NOT NULL,
  start_cash REAL NOT NULL,
  price REAL NOT NULL DEFAULT 0,
  remain_goods INTEGER NOT NULL DEFAULT 0,
  risk INTEGER NOT NULL DEFAULT 0,
  category TEXT
);
CREATE TABLE IF NOT EXISTS traders (
  user_id INTEGER PRIMARY KEY,
  gender INTEGER NOT NULL DEFAULT 0,
  salary_range INTEGER NOT NULL DEFAULT 0,
  intro TEXT,
  invest_age TEXT,
  asset_status TEXT,
  risk_attitude TEXT,
  pl_status TEXT
);
CREATE TABLE IF NOT EXISTS orders (
  order_id INTEGER PRIMARY KEY,
  por_id INTEGER NOT NULL,
  symbol TEXT NOT NULL,
  name TEXT,
  security_type TEXT NOT NULL,
  type TEXT NOT NULL,
  amount INTEGER NOT NULL,
  price REAL NOT NULL,
  earnpoint REAL NOT NULL DEFAULT 0,
  cutpoint REAL NOT NULL DEFAULT 0,
  status TEXT NOT NULL,
  created_time TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS subscriptions (
  user_id INTEGER NOT NULL,
  por_id INTEGER NOT NULL,
  period INTEGER NOT NULL,
  paid_amount REAL NOT NULL,
  created_ms INTEGER NOT NULL,
  PRIMARY KEY (user_id, por_id)
);
CREATE TABLE IF NOT EXISTS messages (
  id INTEGER PRIMARY KEY,
  sender_id INTEGER NOT NULL,
  receiver_id INTEGER NOT NULL,
  sender_name TEXT,
  content TEXT NOT NULL,
  type INTEGER NOT NULL,
  send_time TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS messages_pair ON messages (sender_id, receiver_id, send_time);
CREATE TABLE IF NOT EXISTS push_info (
  user_id INTEGER PRIMARY KEY,
  app_id TEXT,
  push_user_id TEXT,
  channel_id TEXT,
  device_token TEXT,
  device_type TEXT,
  modified_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT
);
)SQL";
} // namespace

DevDatabase::~DevDatabase()
{
    close();
}

bool DevDatabase::open(const QString& path)
{
    // Opening again first drops the handle already held, which would otherwise be overwritten and
    // leaked.
    close();
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // This also narrows a directory that already existed, so the path should lie in one meant for
    // this state. The files SQLite adds beside the database in WAL mode land here too.
    QFile::setPermissions(info.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must be closed all
        // the same.
        close();
        return false;
    }
    QFile::setPermissions(info.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner);
    sqlite3_busy_timeout(m_db, 5000);
    // WAL with NORMAL sync keeps the file consistent; a power cut may cost the last operation only.
    if (!execFixed("PRAGMA journal_mode=WAL;") || !execFixed("PRAGMA synchronous=NORMAL;") || !createSchema()) {
        close();
        return false;
    }
    // Stamps continue from the newest one in these two tables, so a restart with the clock set
    // back still sorts new changes after old ones. The aggregate yields one row even when both
    // tables are empty.
    DevStatement last(m_db, "SELECT MAX(m) FROM (SELECT MAX(modified_ms) AS m FROM holdings "
                            "UNION ALL SELECT MAX(modified_ms) FROM trades)");
    if (last.next())
        m_lastStamp = last.integer(0);
    return true;
}

void DevDatabase::close()
{
    if (m_db) {
        // The v2 close tolerates statements not yet finalized: SQLite frees the connection once
        // the last of them is gone.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

QString DevDatabase::errorText() const
{
    if (!m_failure.isEmpty())
        return m_failure;
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no database");
}

bool DevDatabase::execFixed(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        m_failure = QString::fromUtf8(error ? error : "statement failed");
        qWarning("devserver: %s", qPrintable(m_failure));
        sqlite3_free(error);
        return false;
    }
    // Success clears the old text, so after a good BEGIN errorText() falls back to SQLite's
    // message for a prepared statement that failed since.
    m_failure.clear();
    return true;
}

bool DevDatabase::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

void DevDatabase::rollback()
{
    // Left to execFixed, a ROLLBACK with nothing to undo would complain, and
    // its complaint would stand in for the error that ended the transaction.
    if (!inTransaction())
        return;
    char* error = nullptr;
    if (sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, &error) != SQLITE_OK)
        qWarning("devserver: cannot roll back: %s", error ? error : "ROLLBACK failed");
    sqlite3_free(error);
}

bool DevDatabase::createSchema()
{
    return execFixed(kSchema);
}

qint64 DevDatabase::stampMs()
{
    const qint64 now = m_nowMs ? m_nowMs() : QDateTime::currentMSecsSinceEpoch();
    // Stamps strictly increase, even within one millisecond: after 1000, a clock reading of 1000
    // gives 1001, and one stepped back to 400 then gives 1002.
    m_lastStamp = now > m_lastStamp ? now : m_lastStamp + 1;
    return m_lastStamp;
}

DevTransaction::DevTransaction(DevDatabase& db)
    : m_db(db)
{
    // IMMEDIATE takes the write lock at once, so a competing writer is met here and not halfway
    // through the operation. BEGIN also fails inside an open transaction; m_active then stays
    // false and the destructor leaves the outer one alone.
    m_active = m_db.execFixed("BEGIN IMMEDIATE");
}

DevTransaction::~DevTransaction()
{
    if (m_active)
        m_db.rollback();
}

bool DevTransaction::commit()
{
    if (!m_active)
        return false;
    // Cleared before the outcome is known, so the destructor does not roll back again and a second
    // commit() returns false.
    m_active = false;
    // A statement that failed on a full disk may have ended the transaction
    // already, taking what it wrote with it: there is nothing to commit.
    if (!m_db.inTransaction())
        return false;
    if (m_db.execFixed("COMMIT"))
        return true;
    // A COMMIT that fails as busy leaves the transaction open, and the next BEGIN would then fail.
    m_db.rollback();
    return false;
}
