// An update archive as the updater unpacks it, into a folder of its own.
#include "core/base/paths.h"
#include "fuzzsupport.h"
#include "network/updater.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pryx::fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString archive = pryx::fuzz::folder() + QStringLiteral("/update.zip");
    const QString target = pryx::fuzz::folder() + QStringLiteral("/update");
    if (!pryx::fuzz::writeFile(archive, pryx::fuzz::bytes(data, size)))
        return 0;
    // A small limit, so that a bomb stops as it would at the real one.
    extract(archive, target, 1 << 20);
    removeDir(target);
    return 0;
}
