// The SFTP known-hosts file as a connection looks a server's key up and
// trusts it on first use.
#include "fuzzsupport.h"
#include "network/sftpknownhosts.h"

#include <QtEndian>

namespace {

QByteArray keyBlob(const QByteArray &type, const QByteArray &body)
{
    QByteArray blob(4, '\0');
    qToBigEndian<quint32>(quint32(type.size()), blob.data());
    return blob + type + body;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pryx::fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = pryx::fuzz::folder() + QStringLiteral("/sftp_known_hosts");
    if (!pryx::fuzz::writeFile(file, pryx::fuzz::bytes(data, size)))
        return 0;
    const QByteArray key = keyBlob("ssh-ed25519", QByteArray(32, '\x11'));
    pryx::lookupHostKey(file, QStringLiteral("Example.org"), 22, key);
    pryx::lookupHostKey(file, QStringLiteral("127.0.0.1"), 2222, key);
    pryx::trustHostKey(file, QStringLiteral("127.0.0.1"), 2222, key);
    return 0;
}
