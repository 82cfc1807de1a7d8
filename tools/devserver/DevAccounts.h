#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

class DevDatabase;

struct DevUser
{
    qint64 id = 0;
    QString phone;
    QString displayName;
};

// Accounts, passwords and sign-in tokens. Passwords are kept only as salted
// PBKDF2 hashes; tokens come from the system's random source and are kept
// only as their SHA-256, so the state file gives neither away.
class DevAccounts
{
public:
    static constexpr int kDefaultIterations = 100000;
    static constexpr qint64 kCodeLifetimeMs = 10 * 60 * 1000;
    static constexpr int kCodeAttempts = 5;

    explicit DevAccounts(DevDatabase& db);

    static bool isValidPhone(const QString& phone);
    static bool isValidPassword(const QString& password);

    std::optional<DevUser> userByPhone(const QString& phone) const;
    std::optional<DevUser> userById(qint64 id) const;
    std::optional<DevUser> userByToken(const QString& token) const;
    // New accounts get ids from 1000 up; the ones below are kept for the
    // service accounts (customer service is 3).
    std::optional<DevUser> createUser(const QString& phone, const QString& password, const QString& displayName,
                                      const QString& refSource, qint64 fixedId = 0);
    // An account nobody can sign in to (customer service, the traders).
    bool createServiceAccount(qint64 id, const QString& name);
    bool checkPassword(qint64 userId, const QString& password) const;
    // A new password ends every sign-in of the account but the one that set
    // it (keepToken; none for a recovery by code): whoever held the old
    // password is out. A second sign-in ends no other: two phones of one
    // person share one book.
    bool setPassword(qint64 userId, const QString& password, const QString& keepToken = QString());
    bool setBalance(qint64 userId, double balance);
    // A new token for every sign-in; the text is handed to the client once.
    QString issueToken(qint64 userId);

    // A six-digit code for the phone, valid for ten minutes.
    QString issueCode(const QString& phone);
    // True once for a matching, unexpired code; too many wrong tries spend it.
    bool consumeCode(const QString& phone, const QString& code);

    void setIterations(int iterations) { m_iterations = iterations; }

private:
    static QByteArray hashPassword(const QString& password, const QByteArray& salt, int iterations);
    static QByteArray tokenHash(const QString& token);
    DevDatabase& m_db;
    int m_iterations = kDefaultIterations;
};
