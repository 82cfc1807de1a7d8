/*
 * Computes the texts a trade form proposes for its charges and its target and stop-loss prices.
 * The three run functions parse the typed quantity and price, work out the figures for their case
 * and return a Result in which untouched fields stay unset. apply() then writes the set texts into
 * the fields. Nothing is kept between calls; the commission rate is read from the user defaults
 * when a commission is computed.
 */
#include "TYTradeFeeDefaults.h"

#include "TYFormNumber.h"
#include "TessalyWidget.h"
#include "TextField.h"
#include "UserDefaults.h"

namespace {
constexpr float kMinimumCommission = 5.0f;
constexpr double kMinimumTransferFee = 1.0;
constexpr double kTransferFeeRate = 0.001;
constexpr double kStampTaxRate = 0.001;
constexpr double kTargetFactor = 1.2;
constexpr double kStopLossFactor = 0.9;

// A figure past the bound the sync keeps to is proposed as an empty field:
// posted, it would be a trade the book never shows.
QString money(double value)
{
    return TYFormNumber::fieldText(value);
}

// The commission goes through single precision, as the book has always
// computed it, before the minimum is applied.
QString commissionText(double value, bool fund)
{
    // A fund gets the text for zero rather than an unset value, so apply() overwrites a commission
    // proposed earlier.
    if (fund)
        return money(0);
    // At a rate of 0.0003, a value of 10000 gives 3, which is raised to 5; a value of 100000 gives
    // 30 and stays.
    float commission = float(TYTradeFeeDefaults::commissionRate() * value);
    if (commission < kMinimumCommission)
        commission = kMinimumCommission;
    return money(double(commission));
}

bool isShanghai(const QString& symbol)
{
    return symbol.startsWith(QLatin1String("sh"));
}

void setIf(TextField* field, const std::optional<QString>& text)
{
    // Unset and empty differ: an unset text leaves the field as it is, an empty one clears it.
    if (field && text)
        field->setText(*text);
}
} // namespace

double TYTradeFeeDefaults::commissionRate()
{
    return UserDefaults::doubleValue(TessalyWidget::kFeeKey) / 1000.0 / 100.0;
}

TYTradeFeeDefaults::Result TYTradeFeeDefaults::fullRun(const QString& quantityText, const QString& priceText,
                                                       const QString& securityType, const QString& symbol,
                                                       const QString& tradeType)
{
    const double quantity = TYFormNumber::leadingDecimal(quantityText);
    const double price = TYFormNumber::leadingDecimal(priceText);
    const double value = price * quantity;
    const bool stock = securityType == QLatin1String("STOCK");
    Result r;
    r.commission = commissionText(value, securityType == QLatin1String("FUND"));
    // A value of 500 gives 0.5, raised to 1; a value of 5000 gives 5. For other symbols the text
    // stays unset.
    if (isShanghai(symbol))
        r.changeFee = money(std::max(value * kTransferFeeRate, kMinimumTransferFee));
    // A buy leaves the tax unset here, so this run does not remove a tax already shown;
    // tradeTypeSwitch() does that.
    if (stock && tradeType == QLatin1String("SELL"))
        r.tax = money(value * kStampTaxRate);
    if (stock && tradeType == QLatin1String("BUY")) {
        // A price of 10 proposes a target of 12 and a stop-loss of 9.
        r.earnPoint = money(price * kTargetFactor);
        r.cutPoint = money(price * kStopLossFactor);
    }
    return r;
}

TYTradeFeeDefaults::Result TYTradeFeeDefaults::addPositionRun(const QString& quantityText, const QString& priceText,
                                                              const QString& symbol, int scope)
{
    const double quantity = TYFormNumber::leadingDecimal(quantityText);
    const double price = TYFormNumber::leadingDecimal(priceText);
    const double value = price * quantity;
    Result r;
    if (isShanghai(symbol))
        r.changeFee = money(std::max(value * kTransferFeeRate, kMinimumTransferFee));
    r.commission = commissionText(value, scope == 1);
    if (scope == 0) {
        r.earnPoint = money(price * kTargetFactor);
        r.cutPoint = money(price * kStopLossFactor);
    }
    return r;
}

TYTradeFeeDefaults::Result TYTradeFeeDefaults::tradeTypeSwitch(const QString& quantityText, const QString& priceText,
                                                               const QString& tradeType)
{
    const double quantity = TYFormNumber::leadingDecimal(quantityText);
    const double price = TYFormNumber::leadingDecimal(priceText);
    Result r;
    // Whatever is not "SELL" counts as a buy here, whereas fullRun() asks for exactly "BUY" before
    // it proposes the two prices.
    if (tradeType == QLatin1String("SELL")) {
        r.tax = money(price * quantity * kStampTaxRate);
    } else {
        // Set to an empty string, not left unset, so that apply() clears the tax of the sale that
        // was chosen before.
        r.tax = QString();
        r.earnPoint = money(price * kTargetFactor);
        r.cutPoint = money(price * kStopLossFactor);
    }
    return r;
}

void TYTradeFeeDefaults::apply(const Result& result, TextField* commission, TextField* changeFee, TextField* tax,
                               TextField* earnPoint, TextField* cutPoint)
{
    setIf(changeFee, result.changeFee);
    setIf(commission, result.commission);
    setIf(tax, result.tax);
    setIf(earnPoint, result.earnPoint);
    setIf(cutPoint, result.cutPoint);
}
