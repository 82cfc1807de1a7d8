#pragma once
#include <QString>
#include <optional>

class TextField;

// The default charges and prices the trade forms propose while the user
// types: commission at the user's rate (at least 5, none for a fund), the
// Shanghai transfer fee (0.1 % of the value, at least 1), the stamp tax of a
// stock sale (0.1 %), and the target (1.2 x) and stop-loss (0.9 x) prices of
// a stock buy. It only proposes texts: the forms write them into their fields,
// the user may type over them, and what the fields hold at save is posted.
class TYTradeFeeDefaults
{
public:
    // New texts for the five fields, "%.2f" each, or empty where the figure
    // is past the bound of the figure labels (as the sync refuses it); a
    // field left unset keeps whatever it shows.
    struct Result
    {
        std::optional<QString> commission;
        std::optional<QString> changeFee;
        std::optional<QString> tax;
        std::optional<QString> earnPoint;
        std::optional<QString> cutPoint;
    };

    // The rate of the "TY_FEE" setting, stored in thousandths of a per cent
    // ("0030" is 0.0003); 0 when nothing is stored.
    static double commissionRate();

    // The buy and sell form and the edit form: quantity and price as typed,
    // the security type ("STOCK" or "FUND"), the symbol ("sh..." pays the
    // transfer fee) and the trade type ("BUY" or "SELL").
    static Result fullRun(const QString& quantityText, const QString& priceText, const QString& securityType,
                          const QString& symbol, const QString& tradeType);
    // The add-position form, which only buys: scope 0 is a stock, 1 a fund.
    static Result addPositionRun(const QString& quantityText, const QString& priceText, const QString& symbol,
                                 int scope);
    // Buy and sell switched on a stock: a sell gets its stamp tax, a buy an
    // empty stamp tax and fresh target and stop-loss prices. Commission and
    // transfer fee stay.
    static Result tradeTypeSwitch(const QString& quantityText, const QString& priceText, const QString& tradeType);

    // Writes the texts of result into the fields that are given.
    static void apply(const Result& result, TextField* commission, TextField* changeFee, TextField* tax,
                      TextField* earnPoint, TextField* cutPoint);
};
