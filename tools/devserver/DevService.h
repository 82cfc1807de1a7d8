#pragma once
#include "DevAccounts.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>

class DevDatabase;

// The maker's service endpoint: one operation per request, body p1 (the
// request JSON, percent-encoded) and p2 (the sign-in token, or "token"
// before sign-in), reply {"returnType","returnCode"}. Every operation runs
// in one transaction: an error leaves the state as it was.
class DevService
{
public:
    struct Reply
    {
        bool success = false;
        QString returnCode;
        QByteArray body() const;
    };

    explicit DevService(DevDatabase& db);

    // The operation named in "?op=" with the form body as it arrived.
    Reply handle(const QString& operation, const QByteArray& formBody);
    // The same with the two fields already taken apart (p1 decoded).
    Reply call(const QString& operation, const QString& p1, const QString& p2);

    // Customer service answers this long after a message (0 in tests).
    void setReplyDelayMs(qint64 ms) { m_replyDelayMs = ms; }
    // Where verification codes go instead of a text message.
    void setCodeSink(std::function<void(const QString& phone, const QString& code)> sink) { m_codeSink = std::move(sink); }
    DevAccounts& accounts() { return m_accounts; }

    static const QStringList& operations();

private:
    using Handler = Reply (DevService::*)(const QJsonObject& p1, const DevUser& user);

    Reply dispatch(const QString& operation, const QString& p1, const QString& p2, bool* commitAnyway);

    Reply sendCode(const QJsonObject& p1);
    Reply registerUser(const QJsonObject& p1, bool* commitAnyway);
    Reply login(const QJsonObject& p1);
    Reply forgetPassword(const QJsonObject& p1, bool* commitAnyway);
    Reply resetPassword(const QJsonObject& p1, const DevUser& user);
    Reply remoteLogin(const QJsonObject& p1, const DevUser& user);
    Reply dataSync(const QJsonObject& p1, const DevUser& user);
    Reply addTrans(const QJsonObject& p1, const DevUser& user);
    Reply updateTrans(const QJsonObject& p1, const DevUser& user);
    Reply deleteTrans(const QJsonObject& p1, const DevUser& user);
    Reply importTransactions(const QJsonObject& p1, const DevUser& user);
    Reply regenPositions(const QJsonObject& p1, const DevUser& user);
    Reply refreshUserRate(const QJsonObject& p1, const DevUser& user);
    Reply saveUserBalance(const QJsonObject& p1, const DevUser& user);
    Reply savePushInfo(const QJsonObject& p1, const DevUser& user);
    Reply queryMessage(const QJsonObject& p1, const DevUser& user);
    Reply sendMessage(const QJsonObject& p1, const DevUser& user);
    Reply getMyPortfolio(const QJsonObject& p1, const DevUser& user);
    Reply getMyPortfolioList(const QJsonObject& p1, const DevUser& user);
    Reply getPortfolio(const QJsonObject& p1, const DevUser& user);
    Reply subscribePortfolio(const QJsonObject& p1, const DevUser& user);
    Reply historyHoldings(const QJsonObject& p1, const DevUser& user);
    Reply portfolioTrans(const QJsonObject& p1, const DevUser& user);

    DevDatabase& m_db;
    DevAccounts m_accounts;
    QString m_requestToken; // the sign-in of the request being handled
    qint64 m_replyDelayMs = 2000;
    std::function<void(const QString&, const QString&)> m_codeSink;
};
