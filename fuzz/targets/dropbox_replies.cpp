// Dropbox's JSON replies: token, account, space, upload and shared link.
#include "fuzzsupport.h"
#include "network/dropboxapi.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pryx::fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = pryx::fuzz::bytes(data, size);
    pryx::dropboxAccessToken(body);
    pryx::dropboxAccount(body);
    pryx::dropboxSpace(body);
    pryx::dropboxStored(body);
    pryx::dropboxSharedLink(body);
    return 0;
}
