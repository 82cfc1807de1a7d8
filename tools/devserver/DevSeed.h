#pragma once
#include <QString>

class DevDatabase;
class DevAccounts;

// What a fresh state file starts with: the customer-service account always;
// with the demo, an account with about a year of trades, the community's
// portfolios with their traders, and a first chat message.
class DevSeed
{
public:
    struct Demo
    {
        QString phone;
        QString password;
    };

    static bool seedService(DevAccounts& accounts);
    // Seeds once: an existing demo account (or community) is left as it is;
    // created says whether the account was made now.
    static bool seedDemo(DevDatabase& db, DevAccounts& accounts, const Demo& demo, bool* created = nullptr);
};
