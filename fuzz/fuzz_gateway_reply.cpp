// The gateway's reply handling: a body as it comes off the wire, declared
// gzip or not, read into its return code and success, logged, and the
// return code decoded as the screens decode it.
#include "FuzzSupport.h"

#include "Gzip.h"
#include "TYHttpService.h"
#include "TYSyncService.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw = FuzzSupport::bytes(data, size);
    // The first byte picks whether the reply declared itself gzip.
    const QByteArray encoding = size > 0 && (data[0] & 1) ? QByteArray("gzip") : QByteArray();
    const TYHttpService::ReplyContent content = TYHttpService::readReply(raw, encoding);
    TYHttpService::logTextForReply(QStringLiteral("MobileLogin"), content.body);
    TYHttpService::logTextForReply(QStringLiteral("DataSync"), content.body);
    TYSyncService::parseResponseString(content.returnCode);
    // The bound holds for any stream, not only for whole replies.
    const QByteArray inflated = Gzip::inflate(raw, 1 << 20);
    if (inflated.size() > (1 << 20))
        __builtin_trap();
    return 0;
}
