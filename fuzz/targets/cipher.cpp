// An encrypted settings value as the store decrypts it, under the raw key
// and under a pass phrase.
#include "core/base/crypto.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pryx::fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString stored = QString::fromUtf8(pryx::fuzz::bytes(data, size));
    static const QByteArray key(32, '\x5a');
    pryx::looksEncrypted(stored);
    pryx::decryptWithKey(stored, key);
    decryptString(stored, QStringLiteral("pass phrase"));
    return 0;
}
