// The browser's request on the loopback login listener, arriving in pieces.
#include "fuzzsupport.h"
#include "network/serverlistener.h"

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
        if (!ServerListener::headDone(head))
            continue;
        ServerListener::maskedRequestLine(head);
        ServerListener::codeOfRequest(head);
        break;
    }
    return 0;
}
