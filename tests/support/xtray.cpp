/*
 * Runs a private Xvfb server with a trayer panel on it as child processes, and finds what trayer
 * has embedded by parsing the xwininfo window tree. start launches Xvfb, reads the display number
 * the server reports on its output, and then hands over to startTrayer. startOn skips the server
 * and uses a display that already runs. The member queries and clicks run their helper programs
 * with environment(), so display_ must be set before startTrayer or any query runs. stop ends
 * trayer before Xvfb, and the destructor calls it as well.
 */
#include "support/xtray.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

namespace pryx::test {

TrayDisplay::~TrayDisplay() { stop(); }

bool TrayDisplay::start(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1 makes Xvfb pick the display itself and write its number, followed by a newline,
    // to file descriptor 1, which is the stdout read below. -noreset keeps the server from
    // resetting when its last client disconnects.
    xvfb_.start("Xvfb", {freshDisplay(), "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
    if (!xvfb_.waitForStarted(5000)) {
        error_ = "Xvfb did not start: " + xvfb_.errorString();
        return false;
    }
    QByteArray number;
    // The number can arrive in pieces, so bytes are gathered until a full line is in, the budget
    // runs out or Xvfb exits.
    while (!number.contains('\n') && clock.elapsed() < timeoutMs) {
        xvfb_.waitForReadyRead(100);
        number += xvfb_.readAllStandardOutput();
        if (xvfb_.state() != QProcess::Running)
            break;
    }
    if (!number.contains('\n')) {
        error_ = "Xvfb gave no display number: " + QString::fromLocal8Bit(xvfb_.readAllStandardError());
        return false;
    }
    // Output "99\n" gives display_ ":99".
    display_ = ":" + QString::fromLatin1(number.trimmed());
    // trayer gets what is left of the budget. If Xvfb used all of it, the value is zero or
    // negative, the polling loop in startTrayer never runs and the result is the timeout error.
    return startTrayer(timeoutMs - int(clock.elapsed()));
}

bool TrayDisplay::startOn(const QString &display, int timeoutMs)
{
    display_ = display;
    return startTrayer(timeoutMs);
}

bool TrayDisplay::startTrayer(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // trayer inherits DISPLAY=display_, so display_ must be set before this call.
    trayer_.setProcessEnvironment(environment());
    trayer_.start("trayer", {"--edge", "top", "--widthtype", "pixel", "--width", "200",
                             "--heighttype", "pixel", "--height", "26"});
    if (!trayer_.waitForStarted(5000)) {
        error_ = "trayer did not start: " + trayer_.errorString();
        return false;
    }
    // Polls every 50 ms for the trayer panel window, which xwininfo prints with the WM_CLASS pair
    // ("panel" "trayer").
    while (clock.elapsed() < timeoutMs) {
        if (tree().contains("(\"panel\" \"trayer\")"))
            return true;
        // The tree is checked first, so a panel that appeared counts even if trayer exits right
        // after. An early exit gives trayer's stderr as the reason.
        if (trayer_.state() != QProcess::Running) {
            error_ = "trayer ended before it showed its panel: "
                + QString::fromLocal8Bit(trayer_.readAllStandardError());
            return false;
        }
        QThread::msleep(50);
    }
    error_ = QString("trayer shows no panel after %1 ms").arg(clock.elapsed());
    return false;
}

void TrayDisplay::stop()
{
    // trayer is stopped before the server it is a client of. Each process gets terminate and then,
    // if it has not ended within 3 s, kill.
    for (QProcess *p : {&trayer_, &xvfb_}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }
}

QProcessEnvironment TrayDisplay::environment(const QProcessEnvironment &base) const
{
    // Removing WAYLAND_DISPLAY and QT_QPA_PLATFORM keeps Qt children from following the caller's
    // Wayland session or forced platform, so they reach this display through DISPLAY.
    QProcessEnvironment env = base;
    env.insert("DISPLAY", display_);
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

namespace {

// The whole window tree. xwininfo gives up when a window goes while it walks
// the tree (a program opening or closing windows meanwhile): it is asked
// again.
QString windowTree(const QProcessEnvironment &env)
{
    // A run that hangs past 5 s is killed and retried, and a nonzero exit is retried at once.
    // After 20 failures the result is an empty string, which callers see as no panel and no icons.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("xwininfo", {"-root", "-tree"});
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(1000);
            continue;
        }
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    return QString();
}

} // namespace

QVector<QPoint> trayIconsOn(const QProcessEnvironment &env, const QString &instanceName)
{
    QVector<QPoint> icons;
    const QStringList lines = windowTree(env).split('\n');
    // Indent of the panel's line while inside its subtree, -1 outside it; only windows below the
    // panel are counted.
    int panelIndent = -1;
    // Matches the tail of a tree line. For "24x24+0+0  +1010+1", w=24 and h=24, the relative
    // offset is skipped, and the absolute position is x=1010, y=1.
    static const QRegularExpression geometry(
        R"((\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)");
    // The instance name is the first string of the printed WM_CLASS pair, so the opening quote and
    // the trailing space anchor it there.
    const QString marker = "(\"" + instanceName + "\" ";
    for (const QString &line : lines) {
        // xwininfo indents children deeper than their parent, so leading whitespace gives the
        // depth.
        const int indent = line.size() - line.trimmed().size();
        if (line.contains("(\"panel\" \"trayer\")")) {
            panelIndent = indent;
            continue;
        }
        if (panelIndent < 0)
            continue;
        // A non-blank line at the panel's depth or shallower ends its subtree. The header lines
        // that count children are not taken as leaving it.
        if (indent <= panelIndent && !line.trimmed().isEmpty()
            && !line.trimmed().endsWith("children:") && !line.trimmed().endsWith("child:")) {
            panelIndent = -1;
            continue;
        }
        if (!line.contains(marker))
            continue;
        const QRegularExpressionMatch m = geometry.match(line);
        if (!m.hasMatch())
            continue;
        // The centre is the absolute corner plus half the size: 24x24 at +1010+1 gives (1022, 13).
        // Odd sizes round down.
        const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
        icons << QPoint(m.captured(3).toInt() + w / 2, m.captured(4).toInt() + h / 2);
    }
    return icons;
}

// startTrayer polls this for the panel.
QString TrayDisplay::tree() const { return windowTree(environment()); }

QVector<QPoint> TrayDisplay::trayIcons(const QString &instanceName) const
{
    return trayIconsOn(environment(), instanceName);
}

bool TrayDisplay::waitForTrayIcons(const QString &instanceName, int count, int timeoutMs) const
{
    // Only an exact count satisfies the wait; more icons than count keep it waiting.
    return waitUntil([&] { return trayIcons(instanceName).size() == count; }, timeoutMs, 50);
}

bool TrayDisplay::click(const QPoint &pos, int button, int repeat) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start("xdotool", {"mousemove", QString::number(pos.x()), QString::number(pos.y()), "click",
                        "--repeat", QString::number(repeat), "--delay", "60",
                        QString::number(button)});
    // False if xdotool exits nonzero, does not finish in 5 s or never starts. The clicks are 60 ms
    // apart.
    return p.waitForFinished(5000) && p.exitCode() == 0;
}

} // namespace pryx::test
