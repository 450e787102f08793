/*
 * Builds the default hooks the network library calls and keeps one shared set of them: services()
 * creates it on first use, the program replaces members, and resetServices() puts the defaults
 * back, dropping what was installed. The defaults read the token from the settings on each call
 * and only log for windows; addressNotOpened stays empty.
 */
#include "network/uploadservices.h"

#include "core/base/servicehosts.h"
#include "core/base/setting.h"
#include "network/networklog.h"

namespace pryx::net {

static UploadServices defaults()
{
    UploadServices s;
    s.appTitle = [] { return pryx::appTitle(); };
    // Logged in exactly when the plain "token" setting is not empty.
    s.token = [] { return Setting::instance()->getValue(QStringLiteral("token")).toString(); };
    s.isAuth = [] { return !Setting::instance()->getValue(QStringLiteral("token")).toString().isEmpty(); };
    s.uploadModel = [] { return static_cast<UploadModel *>(nullptr); };
    s.showError = [](const QString &text) {
        qCWarning(pryx::lcNetwork) << "no error window installed:" << text;
    };
    s.showMessage = [](const QString &title, const QString &message) {
        qCWarning(pryx::lcNetwork) << "no message window installed:" << title << message;
    };
    s.exitApp = [] { qCWarning(pryx::lcNetwork) << "no program end installed"; };
    return s;
}

UploadServices &services()
{
    static UploadServices s = defaults();
    return s;
}

void resetServices() { services() = defaults(); }

} // namespace pryx::net
