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
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

void showCheckMessage(const QString &title, const QString &message)
{
    qCDebug(pryx::lcNetwork) << "connection check:" << title << message;
    pryx::net::services().showMessage(title, message);
}

} // namespace pryx
