// The maker's K-line replies: stock bars with today's index bar, and the
// fund value series; the bars are then sorted as the chart screens sort them.
#include "FuzzSupport.h"

#include "TYStockHistoryService.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString json = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const QList<TYSecurity> bars = TYStockHistoryService::parseHistoryDataWithJSONString(json);
    TYStockHistoryService::sortResultByPropertyName(bars, QStringLiteral("dateString"));
    TYStockHistoryService::sortResultByPropertyName(bars, QStringLiteral("closePrice"));
    TYStockHistoryService::parseFundHistoryDataWithJSONString(json, QStringLiteral("of000001"));
    return 0;
}
