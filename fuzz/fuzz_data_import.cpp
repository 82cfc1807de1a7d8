// The old-data import: rows of the older holdings table as a file from an
// earlier version may hold them (any column any type), read back by the
// legacy store and turned into the trades and request JSON of the upload.
#include "FuzzSupport.h"

#include "TYDataBaseManager.h"
#include "TYInvestmentService.h"
#include "TYPositionImporter.h"
#include "TYSyncService.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {
// These names are pasted into the SQL text, while the values are bound to question marks. "status"
// is not among them because each row sets it itself, and naming it twice would spoil the insert.
const char* const kColumns[] = {"invest_symbol", "name",     "quantity", "markect_price", "markect_value",
                                "net_value",     "fee",      "invest_type", "currency",   "buy_price",
                                "fake",          "created_date", "modified_date"};

// Six outcomes meet four written cases, so 4 and 5 both fall to the text branch and text comes up
// twice as often as null, integer, double or blob.
QVariant anyValue(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
        return QVariant();
    case 1:
        return QVariant(in.ConsumeIntegral<qint64>());
    case 2:
        return QVariant(in.ConsumeFloatingPoint<double>());
    case 3:
        return QVariant(QByteArray::fromStdString(in.ConsumeRandomLengthString(64)));
    default:
        return QVariant(QString::fromUtf8(QByteArray::fromStdString(in.ConsumeRandomLengthString(64))));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    auto db = TYDataBaseManager::openConnection();
    if (!db)
        __builtin_trap();
    // The table outlives a single run, so it is emptied first; otherwise the result would depend
    // on rows from earlier inputs.
    db->executeUpdate(QStringLiteral("delete from ty_invest"));
    const int rows = in.ConsumeIntegralInRange<int>(0, 8);
    for (int r = 0; r < rows && in.remaining_bytes() > 0; ++r) {
        QString names = QStringLiteral("status");
        QString marks = QStringLiteral("1");
        QVariantList values;
        for (const char* column : kColumns) {
            if (!in.ConsumeBool())
                continue;
            names += QLatin1Char(',') + QLatin1String(column);
            marks += QStringLiteral(",?");
            values.append(anyValue(in));
        }
        // Names, marks and values grow in step. With only name and fee picked, the statement reads
        // "insert into ty_invest (status,name,fee) values (1,?,?)" and two values are bound.
        db->executeUpdate(QStringLiteral("insert into ty_invest (%1) values (%2)").arg(names, marks), values);
    }
    db->close();
    // Asks for status 1, the constant written into each row above.
    const QList<TYTransactionEntity> trades =
        TYPositionImporter::wrapImportList(TYInvestmentService::allInvestmentEntriesWithStatus(1));
    for (const TYTransactionEntity& trade : trades)
        TYSyncService::convertEntity2JSON(trade);
    return 0;
}
