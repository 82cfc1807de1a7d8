#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

class DevDatabase;

// The community's strategy portfolios: each keeps a book of its own under
// its trader, valued from the same generated prices as the users' books.
class DevCommunity
{
public:
    enum class Subscribe { Done, NotFound, PaymentRequired };

    explicit DevCommunity(DevDatabase& db);

    bool exists(qint64 porId) const;
    // The portfolio as one JSON object, seen by the user (subscribed, owner).
    std::optional<QJsonObject> portfolio(qint64 porId, qint64 userId) const;
    // Public portfolios, newest first, one page.
    QJsonArray list(int pageNo, int pageSize, qint64 userId) const;
    // The portfolio the server assigns to a role ("INVESTOR" or "MASTER").
    std::optional<qint64> assigned(const QString& category) const;
    Subscribe subscribe(qint64 userId, qint64 porId, int period, double paidAmount);
    // Closed holdings, newest first, and trades, newest first; one page each.
    QJsonArray closedHoldings(qint64 porId, int pageNo, int pageSize) const;
    QJsonArray trades(qint64 porId, int pageNo, int pageSize) const;

private:
    qint64 bookOf(qint64 porId) const;
    DevDatabase& m_db;
};
