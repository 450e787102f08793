#include "core/wiring.h"

#include <QPointer>
#include <QStringList>

#include "core/core.h"
#include "core/hookkeybord.h"
#include "editor/environment.h"
#include "network/autorization.h"
#include "network/handledropboxupload.h"
#include "network/uploadservices.h"
#include "windows/basicwindow.h"
#include "windows/errorwidget.h"
#include "windows/hotkeytools.h"
#include "windows/messagedialog.h"

namespace pryx::wiring {

// The annotation editor takes its palette colours and analytics from Core.
void wireEditor(Core *core)
{
    pryx::editor::Environment::setColorLookup([core](int x) { return core->getColorFromX(x); });
    pryx::editor::Environment::setEventSink(
        [core](const QString &category, const QString &action, const QString &label) {
            static const QStringList categories = {"size", "color", "capture", "auth", "app", "tool"};
            static const QStringList actions = {"change", "click", "hotkey", "auth", "signout", "use"};
            const int c = categories.indexOf(category);
            const int a = actions.indexOf(action);
            if (c < 0 || a < 0)
                return;
            core->addAnalyticsEvent(c, a, true, label);
        });
}

namespace {

// The network library's errors and messages in the program's own windows.
void wireNetworkWindows()
{
    pryx::net::UploadServices &services = pryx::net::services();
    // A window of its own for each error, freed when it is closed.
    services.showError = [](const QString &text) {
        auto *w = new ErrorWidget(text);
        QObject::connect(w, &BasicWindow::closed, w, &QObject::deleteLater);
        w->show();
        w->raise();
    };
    services.showMessage = [](const QString &title, const QString &message) {
        auto *dialog = new MessageDialog();
        QObject::connect(dialog, &BasicWindow::closed, dialog, &QObject::deleteLater);
        dialog->showInformation(title, message);
        dialog->show();
    };
}

} // namespace

// The upload jobs join Core's upload list, the Dropbox job takes the Dropbox
// account of Core's account object, and the login listener ends the program
// through Core when no port opens.
void wireNetwork(Core *core)
{
    wireNetworkWindows();
    const QPointer<Core> c(core);
    pryx::net::UploadServices &services = pryx::net::services();
    services.uploadModel = [c]() -> UploadModel * { return c ? c->uploadModel() : nullptr; };
    services.exitApp = [c] {
        if (c)
            c->exitApp();
    };
    services.addressNotOpened = [c](const QString &link) {
        if (c)
            c->addressNotOpened(link);
    };
    HandleDropboxUpload::setAccountLookup([c]() -> DropboxAuth * {
        Autorization *account = c ? c->account() : nullptr;
        return account ? account->dropBoxAuth() : nullptr;
    });
}

// The capture views get Core's commands where Core makes them (the capture
// surface, the panorama screen and the panorama editor): nothing to install.
void wireCapture(Core *core)
{
    Q_UNUSED(core)
}

// Every window's page sees Core as "core"; the hotkey page reads the
// hotkeys another program holds from the hotkey registration.
void wireWindows(Core *core)
{
    BasicWindow::setCoreObject(core);
    HotkeyTools::setTakenLookup([] { return HookKeybord::instance()->takenKeys(); });
}

} // namespace pryx::wiring
