/*
 * Turns an upload's after-action into an opened share address and passes connection check results
 * to the installed message window, logging both.
 */
#include "network/uploadworkersupport.h"

#include "network/networklog.h"
#include "network/uploadarchive.h"
#include "network/uploadservices.h"

#include <QDesktopServices>
#include <QUrl>

namespace pryx {

void openShareUrl(const QString &link, int afterAction)
{
    const QString url = shareUrlFor(afterAction, link);
    if (url.isEmpty() || QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode)))
        return;
    qCWarning(pryx::lcNetwork) << "no program opened the share address" << url;
    // The defaults leave this hook empty, so it is tested before the call.
    if (pryx::net::services().addressNotOpened)
        pryx::net::services().addressNotOpened(link);
}

void showCheckMessage(const QString &title, const QString &message)
{
    qCDebug(pryx::lcNetwork) << "connection check:" << title << message;
    pryx::net::services().showMessage(title, message);
}

} // namespace pryx
