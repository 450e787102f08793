#include "support/portalstandin.h"

#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace pryx::test {

namespace {

// A session bus that starts no service by itself and lets its clients own
// and call anything.
const char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Reads the child's stdout until it holds a full line.
QByteArray firstLine(QProcess &p, int timeoutMs)
{
    // Waits in 100 ms slices and gives up early only when nothing arrived and the process has
    // ended. If no newline came, indexOf gives -1 and left returns everything that was read.
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains('\n') && t.elapsed() < timeoutMs) {
        if (!p.waitForReadyRead(100) && p.state() != QProcess::Running)
            break;
        out += p.readAllStandardOutput();
    }
    return out.left(out.indexOf('\n')).trimmed();
}

void end(QProcess &p)
{
    // Ending a process that has already stopped does nothing, so stop can run again from the
    // destructor.
    if (p.state() == QProcess::NotRunning)
        return;
    // Terminate first, then kill if the process has not exited within 3 seconds.
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

} // namespace

PortalStandIn::PortalStandIn() = default;

PortalStandIn::~PortalStandIn() { stop(); }

bool PortalStandIn::startBus()
{
    const QString d = dir_.path();
    QDir(d).mkpath(QStringLiteral("pictures"));
    QDir(d).mkpath(QStringLiteral("bus"));
    // %1 becomes the bus folder, so the daemon puts its socket inside the temporary directory.
    if (!writeFile(d + QStringLiteral("/bus.conf"), QString::fromLatin1(kBusConfig).arg(d + "/bus").toUtf8())) {
        error_ = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    // Separate channels keep stderr apart, so it can be quoted in the error when no address
    // arrives.
    bus_.setProcessChannelMode(QProcess::SeparateChannels);
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--config-file=") + d + QStringLiteral("/bus.conf"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address")});
    if (!bus_.waitForStarted(5000)) {
        error_ = QStringLiteral("dbus-daemon: ") + bus_.errorString();
        return false;
    }
    // --print-address writes the address as the first stdout line; anything that does not start
    // with unix: counts as a failure.
    address_ = QString::fromUtf8(firstLine(bus_, 10000));
    if (!address_.startsWith(QStringLiteral("unix:"))) {
        error_ = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(bus_.readAllStandardError());
        return false;
    }
    return true;
}

bool PortalStandIn::startPortal()
{
    const QString d = dir_.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    portal_.setProcessEnvironment(env);
    // The script's stderr goes to the test output, while stdout is kept for reading the READY
    // line.
    portal_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    portal_.start(QStringLiteral("/usr/bin/python3"),
                  {supportDir() + QStringLiteral("/portalstandin.py"), QStringLiteral("--control"),
                   d + QStringLiteral("/mode"), QStringLiteral("--log"), d + QStringLiteral("/requests.log"),
                   QStringLiteral("--pictures"), d + QStringLiteral("/pictures")});
    if (!portal_.waitForStarted(5000)) {
        error_ = QStringLiteral("portal stand-in: ") + portal_.errorString();
        return false;
    }
    if (firstLine(portal_, 15000) != "READY") {
        error_ = QStringLiteral("the portal stand-in did not start");
        return false;
    }
    return true;
}

void PortalStandIn::stopPortal() { end(portal_); }

void PortalStandIn::stop()
{
    end(portal_);
    end(bus_);
}

bool PortalStandIn::answerWith(const QImage &picture)
{
    // A counter shared by every instance gives each picture its own file name, so an earlier
    // answer's file is not overwritten. If the save fails, the mode file is left unchanged.
    static int n = 0;
    const QString file = dir_.path() + QStringLiteral("/picture-%1.png").arg(++n);
    return picture.save(file, "PNG") && answerWith(QStringLiteral("picture ") + file);
}

bool PortalStandIn::answerWith(const QString &mode)
{
    return writeFile(dir_.path() + QStringLiteral("/mode"), mode.toUtf8());
}

QVector<QJsonObject> PortalStandIn::log() const
{
    QVector<QJsonObject> out;
    // One JSON object per line. Blank lines are skipped, and a line that is not valid JSON gives
    // an empty object.
    for (const QByteArray &line : readFile(dir_.path() + QStringLiteral("/requests.log")).split('\n'))
        if (!line.trimmed().isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    return out;
}

QStringList PortalStandIn::picturesLeft() const
{
    return QDir(dir_.path() + QStringLiteral("/pictures")).entryList(QDir::Files);
}

} // namespace pryx::test
