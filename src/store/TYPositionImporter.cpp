/*
 * Makes one pass over the holding rows, skipping demo rows, and returns a trade for each of the
 * rest without storing anything itself. Direction and share count both come from the signed
 * quantity, and the fees of stock trades from price, amount and the stored rate.
 */
#include "TYPositionImporter.h"

#include "TessalyWidget.h"
#include "UserDefaults.h"

#include <limits>

QList<TYTransactionEntity> TYPositionImporter::wrapImportList(const QList<TYInvestment>& investments)
{
    // "0030" is 30, i.e. 0.03 %.
    const double rate = UserDefaults::doubleValue(TessalyWidget::kFeeKey);
    QList<TYTransactionEntity> trades;
    for (const TYInvestment& row : investments) {
        if (row.fake())
            continue;
        TYTransactionEntity t;
        t.setSymbol(row.symbol());
        t.setName(row.name());
        t.setTr_time(row.happenDate());
        const double price = row.buyPrice();
        t.setPrice(price);
        // The sign only decides the type below; a quantity of -200 becomes a SELL of 200. Widening
        // before qAbs() keeps the most negative 32-bit value from overflowing.
        const qint64 amount = qAbs(qint64(row.quantity()));
        t.setAmount(qint32(qMin<qint64>(amount, std::numeric_limits<qint32>::max())));
        t.setCutpoint(price * 0.9);
        t.setEarnpoint(price * 1.2);
        t.setPortfolio_id(1);
        const bool stock = row.investmentTypeId() != 2;
        t.setSecurity_type(stock ? QStringLiteral("STOCK") : QStringLiteral("FUND"));
        const bool sell = row.quantity() < 1;
        t.setType(sell ? QStringLiteral("SELL") : QStringLiteral("BUY"));
        // Fees use the capped t.amount(), so it must be set first. Selling 200 at 10.0 with rate
        // 30 gives tax 2.0 and commission 0.6.
        if (stock) {
            if (sell)
                t.setTax(price * t.amount() * 0.001);
            // Not a minimum: 5.0 only stands in for a commission that is not positive.
            const double commission = price * t.amount() * rate / 1000.0 / 100.0;
            t.setCommission(commission > 0 ? commission : 5.0);
        }
        trades.append(t);
    }
    return trades;
}
