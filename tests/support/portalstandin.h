#pragma once
// Test helper: a private session bus (dbus-daemon with a configuration of its
// own, so no service of the machine is started on it) and the screenshot
// portal's stand-in (portalstandin.py) on that bus.

#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

namespace pryx::test {

class PortalStandIn
{
public:
    PortalStandIn();
    ~PortalStandIn();
    PortalStandIn(const PortalStandIn &) = delete;
    PortalStandIn &operator=(const PortalStandIn &) = delete;

    // Starts the bus; address() is then what DBUS_SESSION_BUS_ADDRESS takes.
    bool startBus();
    // Starts the portal on the bus; returns once it owns its name.
    bool startPortal();
    // Ends the portal: the bus then has no screenshot portal.
    void stopPortal();
    void stop();

    QString address() const { return address_; }
    QString error() const { return error_; }

    // How the following requests are answered: with `picture` (written as a
    // PNG file), or "deny", "refuse" or "silent" (see portalstandin.py).
    bool answerWith(const QImage &picture);
    bool answerWith(const QString &mode);

    // The requests and closes the portal received, oldest first.
    QVector<QJsonObject> log() const;
    // The picture files it handed out that are still there.
    QStringList picturesLeft() const;

private:
    QTemporaryDir dir_;
    QProcess bus_;
    QProcess portal_;
    QString address_;
    QString error_;
};

} // namespace pryx::test
