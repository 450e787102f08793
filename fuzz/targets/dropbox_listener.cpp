// The browser's redirect on the Dropbox loopback listener, arriving in pieces.
#include "fuzzsupport.h"
#include "network/dropboxapi.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pryx::fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray head;
    for (const QByteArray &piece : pryx::fuzz::pieces(data, size)) {
        head += piece;
        if (!pryx::dropboxHeadDone(head))
            continue;
        pryx::dropboxRedirect(head);
        break;
    }
    return 0;
}
