// A later start's message on the single-instance socket, arriving in pieces,
// acted on as the running instance does.
#include "core/singleapplication.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pryx::fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SingleApplication instance;
    QByteArray received;
    for (const QByteArray &piece : pryx::fuzz::pieces(data, size)) {
        received += piece;
        QByteArray message;
        const SingleApplication::Framing framing = SingleApplication::frame(received, &message);
        if (framing == SingleApplication::Framing::Waiting)
            continue;
        if (framing == SingleApplication::Framing::Complete && !message.isEmpty())
            instance.handle(message);
        break;
    }
    return 0;
}
