/*
 * SettingsCore stands in for the core object that the settings pages call. Each page call is
 * recorded as a short string in `calls`. When `withCore_` is set, hotkey calls and some signals
 * pass on to the real `Core` singleton. The FTP and SFTP checks always pass on to `Core`. The
 * save-folder choice writes straight to the `Setting` store, using `nextFolder` in place of a real
 * folder dialog.
 */
#include "settingsstandins.h"

#include "core/base/setting.h"
#include "core/core.h"
#include "windows/proxywidget.h"

SettingsCore::SettingsCore(QObject *parent, bool withCore) : QObject(parent), withCore_(withCore)
{
    // The language signal is relayed even without a core, so QML bindings on `emptyString` are
    // re-evaluated when the language changes.
    connect(Setting::instance(), &Setting::languageChanged, this, &SettingsCore::languageChanged);
    // Without a core, `printModifiers` and `checkConnectionFinished` are never relayed, so pages
    // waiting on them get no signal.
    if (!withCore)
        return;
    connect(Core::instance(), &Core::printModifiers, this, &SettingsCore::printModifiers);
    connect(Core::instance(), &Core::checkConnectionFinished, this,
            &SettingsCore::checkConnectionFinished);
}

// `proxy_` is a `QPointer`, so it is null if the widget was already destroyed, and deleting null
// does nothing.
SettingsCore::~SettingsCore() { delete proxy_; }

QString SettingsCore::appVersion() { return withCore_ ? Core::instance()->appVersion() : QString(); }

void SettingsCore::unhookKeyboard()
{
    calls << QStringLiteral("unhook");
    if (withCore_)
        Core::instance()->unhookKeyboard();
}

void SettingsCore::updateHook()
{
    calls << QStringLiteral("update");
    if (withCore_)
        Core::instance()->updateHook();
}

void SettingsCore::checkFtpConnecrion(QString username, QString password, QString host,
                                      QString path, int port)
{
    // Records host and port before forwarding; for example, host "h" on the default port gives
    // "ftp h 21".
    calls << QStringLiteral("ftp %1 %2").arg(host).arg(port);
    Core::instance()->checkFtpConnecrion(username, password, host, path, port);
}

void SettingsCore::checkSFTPConnecrion(QString username, QString password, QString host,
                                       QString path, int port)
{
    calls << QStringLiteral("sftp %1 %2").arg(host).arg(port);
    Core::instance()->checkSFTPConnecrion(username, password, host, path, port);
}

void SettingsCore::showProxyWidget()
{
    calls << QStringLiteral("proxy");
    // The widget is created once and reused, so `closed` is connected only once and each close
    // emits `closeProxyWindow` a single time.
    if (!proxy_) {
        proxy_ = new ProxyWidget();
        connect(proxy_, &BasicWindow::closed, this, &SettingsCore::closeProxyWindow);
    }
    proxy_->show();
}

void SettingsCore::selectSaveScreenFolder()
{
    calls << QStringLiteral("folder");
    Setting *s = Setting::instance();
    // The stored folder is read before any write, so the cancelled case judges the folder as it
    // was.
    const QString stored = s->getValue(QStringLiteral("saveScreenFolder")).toString();
    if (!nextFolder.isEmpty()) {
        s->setValue(QStringLiteral("useSaveScreen"), true);
        s->setValue(QStringLiteral("saveScreenFolder"), nextFolder);
    } else if (stored.isEmpty() || stored == QLatin1String("0")) {
        s->setValue(QStringLiteral("useSaveScreen"), false);
        s->setValue(QStringLiteral("saveScreenFolder"), QString());
    } else {
        s->setValue(QStringLiteral("useSaveScreen"), true);
    }
}
