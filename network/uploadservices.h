#pragma once
// What the network library needs from the program above it: the program's
// name, the login, the upload list, and the windows that show an error or a
// message and the end of the program. The name and the login default to the
// settings store; the program installs the rest at start (this library makes
// no windows of its own). Without them the upload list is empty and a notice
// is only logged. The service addresses come from core/base/servicehosts.h.

#include <QString>

#include <functional>

class UploadModel;

namespace pryx::net {

struct UploadServices {
    std::function<QString()> appTitle;         // "Pryx 3.0.48"
    std::function<bool()> isAuth;              // a login is stored
    std::function<QString()> token;            // the access token
    std::function<UploadModel *()> uploadModel;  // the upload list; null: none
    std::function<void(const QString &)> showError;  // the error window
    // An information box with a title and a message.
    std::function<void(const QString &title, const QString &message)> showMessage;
    std::function<void()> exitApp;             // ends the program
    // No program opened the share address of an upload's link (no browser):
    // the user is told, the link stays on the clipboard.
    std::function<void(const QString &link)> addressNotOpened;
    int transferTimeoutMs = 60000;             // a request with no traffic for this long fails
};

UploadServices &services();
void resetServices();

} // namespace pryx::net
