// The four public quote feeds: list quotes (which reprice stored holdings),
// single quotes (stock and fund layouts, and the watchlist writer),
// suggestions and the market list. Each reply is decoded as the feeds send
// it (GBK) and, for the market list, as UTF-8.
#include "FuzzSupport.h"

#include "HttpRequestOperation.h"
#include "TYStockQuoteService.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int runs = 0;
    if (++runs % 500 == 0)
        FuzzSupport::resetDatabase();
    const QByteArray raw = FuzzSupport::bytes(data, size);
    const QString gbk = HttpRequestOperation::decode(raw, "application/x-javascript; charset=GBK");
    TYStockQuoteService::updatePositionWithQuoteContent(gbk);
    TYStockQuoteService::parseTencentQuoteContent(gbk, 1);
    TYStockQuoteService::parseTencentQuoteContent(gbk, 2);
    TYStockQuoteService::updatePositionWithTencentQuoteContent(gbk);
    TYStockQuoteService::stockSuggestionArrayWithContent(gbk);
    TYStockQuoteService::redStocksWithContent(gbk);
    TYStockQuoteService::redStocksWithContent(QString::fromUtf8(raw));
    return 0;
}
