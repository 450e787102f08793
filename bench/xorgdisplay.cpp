// Runs a command on the benchmarks' display: a private Xorg server with the
// dummy video driver and two 3840x2160 monitors side by side (7680x2160),
// where, as on most desktops without a GL driver for the X server, no
// program maps one.
//   build/bench/xorgdisplay COMMAND [ARGUMENTS...]

#include <QCoreApplication>
#include <QProcess>
#include <QRect>

#include <cstdio>

#include "support/xorgdummy.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: xorgdisplay COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    pryx::test::XorgDummy xorg;
    if (!xorg.start({QRect(0, 0, 3840, 2160), QRect(3840, 0, 3840, 2160)})) {
        std::fprintf(stderr, "the Xorg display did not start: %s\n", qPrintable(xorg.error()));
        return 1;
    }
    std::printf("display %s: two monitors of 3840x2160 (Xorg, dummy driver)\n", qPrintable(xorg.display()));
    std::fflush(stdout);
    QProcess command;
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    command.start(args.first(), args.mid(1));
    if (!command.waitForFinished(-1)) {
        std::fprintf(stderr, "%s did not run: %s\n", qPrintable(args.first()), qPrintable(command.errorString()));
        return 1;
    }
    return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : 1;
}
