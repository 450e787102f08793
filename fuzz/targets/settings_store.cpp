// The settings file as the store opens it: checked, salvaged and replaced
// when damaged, then read.
#include "core/base/sqlworker.h"
#include "fuzzsupport.h"

#include <QDir>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pryx::fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = pryx::fuzz::folder() + QStringLiteral("/store");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/settings.db");
    if (!pryx::fuzz::writeFile(path, pryx::fuzz::bytes(data, size)))
        return 0;
    SqlWorker worker;
    worker.connectToDatabase(path);
    worker.getDataLoad(1, QStringLiteral("language"));
    worker.getDataLoad(2, QStringLiteral("ftp_password"));
    worker.close();
    return 0;
}
