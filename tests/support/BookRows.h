/*
 * Describes rows with ready defaults, so a test sets just the fields it cares about and passes the
 * struct to store(). The default trade's posId matches the default position's id.
 */
#pragma once
#include <QList>
#include <QString>

// Holdings and trades written straight into the test database, as a
// synchronisation would have left them.
namespace BookRows {
struct Position
{
    int id = 1;
    QString symbol = QStringLiteral("sh600030");
    QString name = QStringLiteral("中信证券");
    QString type = QStringLiteral("STOCK");
    QString status = QStringLiteral("LIVE");
    double price = 12;
    double buyCost = 10;
    int amount = 10;
    double profit = 0;
    // Not derived: the default is buyCost 10 * amount 10, so a test that changes either must set
    // this too.
    double totalCost = 100;
    double rate = 0;
    int totalAmount = 10;
    QString start = QStringLiteral("2013-03-01");
    QString end;
    double earn = 0;
    double cut = 0;
};

struct Trade
{
    // Trades stored together share this id unless the test sets it.
    int id = 1;
    int posId = 1;
    QString symbol = QStringLiteral("sh600030");
    QString name = QStringLiteral("中信证券");
    QString type = QStringLiteral("BUY");
    int amount = 100;
    double price = 10;
    QString time = QStringLiteral("2013-07-01 14:30:00");
    bool deleted = false;
};

bool store(const Position& p);
bool store(const Trade& t);
bool store(const QList<Trade>& trades);
} // namespace BookRows
