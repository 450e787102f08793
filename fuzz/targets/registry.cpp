// registry.ini as the program reads its own values at start (the language
// the installer chose, the analytics client id) and writes them back.
#include "core/base/localregistry.h"
#include "core/base/setting.h"
#include "core/startup.h"
#include "fuzzsupport.h"
#include "network/statisticmodule.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pryx::fuzz::start([] { Setting::instance(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = pryx::localRegistryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!pryx::fuzz::writeFile(path, pryx::fuzz::bytes(data, size)))
        return 0;
    checkLanguage(QStringLiteral("en_US"));
    StatisticModule::readClientId();
    return 0;
}
