/*
 * Keeps the dev server's users, sign-in tokens and one-time phone codes in its database. Passwords
 * and tokens are stored as hashes, so a check hashes what the client sent and compares or looks up
 * the result. A token from issueToken leads back to its user through userByToken until setPassword
 * deletes it, and a code from issueCode is spent by consumeCode. Failures come back as false,
 * nullopt or an empty string.
 */
#include "DevAccounts.h"

#include "DevDatabase.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
// Fills whole 32-bit words, so count must be a multiple of 4: 16 bytes are four words and 32 are
// eight. A remainder would stay uninitialised.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), count / 4);
    return bytes;
}

// Expects id, phone and display name as the first three columns, in that order; the user queries
// here select them so.
DevUser readUser(const DevStatement& s)
{
    DevUser u;
    u.id = s.integer(0);
    u.phone = s.text(1);
    u.displayName = s.text(2);
    return u;
}

// Equal-time comparison, so the time a check takes tells nothing about the hash.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Collects the differing bits of all positions instead of stopping at the first difference.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}
} // namespace

DevAccounts::DevAccounts(DevDatabase& db)
    : m_db(db)
{
}

bool DevAccounts::isValidPhone(const QString& phone)
{
    static const QRegularExpression re(QStringLiteral("^1[0-9]{10}$"));
    return re.match(phone).hasMatch();
}

bool DevAccounts::isValidPassword(const QString& password)
{
    // QString counts UTF-16 units, so a character outside the basic plane counts as two.
    return password.size() >= 6 && password.size() <= 20;
}

QByteArray DevAccounts::hashPassword(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}

QByteArray DevAccounts::tokenHash(const QString& token)
{
    // No salt, unlike a password: the same token must give the same hash, because userByToken
    // finds the row by it.
    return QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256);
}

std::optional<DevUser> DevAccounts::userByPhone(const QString& phone) const
{
    DevStatement s(m_db.handle(), "SELECT id, phone, display_name FROM users WHERE phone = ?");
    s.bindAll(phone);
    return s.next() ? std::optional<DevUser>(readUser(s)) : std::nullopt;
}

std::optional<DevUser> DevAccounts::userById(qint64 id) const
{
    DevStatement s(m_db.handle(), "SELECT id, phone, display_name FROM users WHERE id = ?");
    s.bindAll(id);
    return s.next() ? std::optional<DevUser>(readUser(s)) : std::nullopt;
}

std::optional<DevUser> DevAccounts::userByToken(const QString& token) const
{
    // A token is 32 random bytes in hex, so 64 characters. Other lengths are turned away without a
    // query.
    if (token.size() != 64)
        return std::nullopt;
    DevStatement s(m_db.handle(), "SELECT u.id, u.phone, u.display_name FROM tokens t JOIN users u ON u.id = t.user_id "
                                  "WHERE t.token_hash = ?");
    s.bindAll(tokenHash(token));
    return s.next() ? std::optional<DevUser>(readUser(s)) : std::nullopt;
}

std::optional<DevUser> DevAccounts::createUser(const QString& phone, const QString& password,
                                               const QString& displayName, const QString& refSource, qint64 fixedId)
{
    qint64 id = fixedId;
    if (id == 0) {
        DevStatement next(m_db.handle(), "SELECT MAX(id) FROM users");
        // The next id is one above the highest, but at least 1000. With 3 as the highest it is
        // max(3, 999) + 1 = 1000, with 1005 it is 1006. A fixedId other than 0 skips this.
        id = next.next() ? std::max<qint64>(next.integer(0), 999) + 1 : 1000;
    }
    const QByteArray salt = randomBytes(16);
    DevStatement add(m_db.handle(), "INSERT INTO users (id, phone, display_name, salt, pwd_hash, iterations, ref_source, "
                                    "created_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    add.bindAll(id, phone, displayName, salt, hashPassword(password, salt, m_iterations), m_iterations,
                refSource.left(100), QDateTime::currentMSecsSinceEpoch());
    if (!add.exec())
        return std::nullopt;
    return userById(id);
}

bool DevAccounts::createServiceAccount(qint64 id, const QString& name)
{
    // A random hash that no password produces, and a name no phone number has.
    DevStatement add(m_db.handle(), "INSERT OR IGNORE INTO users (id, phone, display_name, salt, pwd_hash, iterations, "
                                    "ref_source, created_ms) VALUES (?, ?, ?, ?, ?, ?, '', ?)");
    // OR IGNORE skips a row that clashes with an existing one, so setting the account up again
    // does not overwrite it.
    add.bindAll(id, QStringLiteral("service-%1").arg(id), name, randomBytes(16), randomBytes(32), m_iterations,
                QDateTime::currentMSecsSinceEpoch());
    return add.exec();
}

bool DevAccounts::checkPassword(qint64 userId, const QString& password) const
{
    DevStatement s(m_db.handle(), "SELECT salt, pwd_hash, iterations FROM users WHERE id = ?");
    s.bindAll(userId);
    if (!s.next())
        return false;
    // The iteration count comes from the user's row, not from m_iterations, so hashes made under
    // another setting still match.
    return sameBytes(hashPassword(password, s.blob(0), int(s.integer(2))), s.blob(1));
}

bool DevAccounts::setPassword(qint64 userId, const QString& password, const QString& keepToken)
{
    // A new password gets a new salt, and the row takes the current iteration count with it.
    const QByteArray salt = randomBytes(16);
    DevStatement s(m_db.handle(), "UPDATE users SET salt = ?, pwd_hash = ?, iterations = ? WHERE id = ?");
    s.bindAll(salt, hashPassword(password, salt, m_iterations), m_iterations, userId);
    if (!s.exec())
        return false;
    // IS NOT gives true or false even against NULL, where <> would give NULL and delete nothing.
    // Without a keepToken no stored hash matches the bound value, so all of the user's tokens go.
    DevStatement end(m_db.handle(), "DELETE FROM tokens WHERE user_id = ? AND token_hash IS NOT ?");
    end.bindAll(userId, keepToken.isEmpty() ? QByteArray() : tokenHash(keepToken));
    return end.exec();
}

bool DevAccounts::setBalance(qint64 userId, double balance)
{
    DevStatement s(m_db.handle(), "UPDATE users SET balance = ? WHERE id = ?");
    s.bindAll(balance, userId);
    return s.exec();
}

QString DevAccounts::issueToken(qint64 userId)
{
    // The plain token exists just in this return value, as the table gets its hash. An empty
    // string means that it was not stored.
    const QString token = QString::fromLatin1(randomBytes(32).toHex());
    DevStatement s(m_db.handle(), "INSERT INTO tokens (token_hash, user_id, created_ms) VALUES (?, ?, ?)");
    s.bindAll(tokenHash(token), userId, QDateTime::currentMSecsSinceEpoch());
    return s.exec() ? token : QString();
}

QString DevAccounts::issueCode(const QString& phone)
{
    // Leading zeros are kept: 42 becomes 000042.
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    // A new code starts with no failures, so asking again also lifts the lock left by too many
    // wrong tries.
    DevStatement s(m_db.handle(), "INSERT OR REPLACE INTO codes (phone, code, expires_ms, failures) VALUES (?, ?, ?, 0)");
    s.bindAll(phone, code, QDateTime::currentMSecsSinceEpoch() + kCodeLifetimeMs);
    return s.exec() ? code : QString();
}

bool DevAccounts::consumeCode(const QString& phone, const QString& code)
{
    DevStatement s(m_db.handle(), "SELECT code, expires_ms, failures FROM codes WHERE phone = ?");
    s.bindAll(phone);
    if (!s.next())
        return false;
    const bool expired = s.integer(1) < QDateTime::currentMSecsSinceEpoch();
    const int failures = int(s.integer(2));
    // After five failures even the right code is refused until a new one is issued. Spaces around
    // the typed code are ignored.
    if (!expired && failures < kCodeAttempts && sameBytes(s.text(0).toUtf8(), code.trimmed().toUtf8())) {
        DevStatement del(m_db.handle(), "DELETE FROM codes WHERE phone = ?");
        del.bindAll(phone);
        // The code counts as accepted when its row is really gone; if the delete fails, the answer
        // is false.
        return del.exec();
    }
    // A try on an expired or locked code is counted as well.
    DevStatement fail(m_db.handle(), "UPDATE codes SET failures = failures + 1 WHERE phone = ?");
    fail.bindAll(phone);
    fail.exec();
    return false;
}
