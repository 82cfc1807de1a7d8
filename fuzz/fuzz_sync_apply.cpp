// A "DataSync" reply's return code decoded and applied to a scratch copy of
// the shipped database, then the watermark read back from what was stored.
#include "FuzzSupport.h"

#include "TYSyncService.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int runs = 0;
    // A fresh book now and then keeps each apply about as fast as the first.
    if (++runs % 200 == 0)
        FuzzSupport::resetDatabase();
    const QString returnCode = QString::fromUtf8(FuzzSupport::bytes(data, size));
    TYSyncService::applyDataSyncResponse(returnCode);
    TYSyncService::clientFromDateString();
    return 0;
}
