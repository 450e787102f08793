// The web service's JSON replies: an upload's create reply and the account's
// user info.
#include "fuzzsupport.h"
#include "network/networkreadreply.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pryx::fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = pryx::fuzz::bytes(data, size);
    NetworkReadReply reader;
    reader.readInit(body);
    reader.readUserInfo(body);
    return 0;
}
