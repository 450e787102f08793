// The XML replies: the update feed (read as the update check reads it, its
// version compared with the program's) and the account's older reply, whose
// values go to the settings.
#include "core/base/setting.h"
#include "fuzzsupport.h"
#include "network/networkreadreply.h"
#include "network/updater.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pryx::fuzz::start([] { Setting::instance(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    NetworkReadReply reader;
    QObject::connect(&reader, &NetworkReadReply::updateVersionReady, &reader,
                     [](const QString &version, bool, bool, const QString &, const QString &) {
                         Updater::isNewerVersion(version, QCoreApplication::applicationVersion());
                     });
    reader.readReply(pryx::fuzz::bytes(data, size));
    return 0;
}
