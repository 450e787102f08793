// `cmake --install` of this build into a temporary root (DESTDIR, prefix
// /usr): the tree it makes, the menu entry, metainfo and manual page as the
// desktop's own tools see them, the Debian package of the same tree as
// lintian sees it, and the installed program run from there: it
// finds its audio library, registers itself at login, and, owned by a
// package, leaves its updates to the package manager.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

#include "core/base/paths.h"
#include "platform/autostart.h"
#include "support/pryxchild.h"
#include "support/standin.h"
#include "support/testsupport.h"
#include "support/updatehost.h"

using pryx::test::readFile;
using pryx::test::runChild;

namespace {

const QByteArray kLoopStarted = "QApplication is valid, starting event loop...";
const QList<int> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

QString destDir() { return pryx::test::testRoot() + "/dest"; }
QString usr() { return destDir() + "/usr"; }
QString program() { return usr() + "/bin/pryx"; }

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

// A picture with a sound, in the library's format.
QByteArray piaFile()
{
    QByteArray bytes("PRYXPIA\0", 8);
    const auto le = [](quint64 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b += char((v >> (8 * i)) & 0xff);
        return b;
    };
    return bytes + le(1, 4) + le(3, 8) + le(4, 8) + "img" + "snd!";
}

// A dpkg database in which the package "pryx" owns the installed program,
// for dpkg-query through DPKG_ADMINDIR.
QString packageDatabase()
{
    const QString admin = pryx::test::testRoot() + "/dpkg";
    QDir().mkpath(admin + "/info");
    QDir().mkpath(admin + "/updates");
    pryx::test::writeFile(admin + "/available", QByteArray());
    pryx::test::writeFile(admin + "/status",
                          "Package: pryx\nStatus: install ok installed\nPriority: optional\n"
                          "Section: graphics\nMaintainer: Pryx developers <dev@pryx.app>\n"
                          "Architecture: amd64\nVersion: " PRYX_VERSION "\n"
                          "Description: capture, annotate and share screenshots\n");
    pryx::test::writeFile(admin + "/info/pryx.list",
                          "/.\n" + QFile::encodeName(QFileInfo(program()).absolutePath()) + "\n"
                              + QFile::encodeName(program()) + "\n");
    return admin;
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

    pryx::test::StandIn standIn_;

    int requestsTo(const QByteArray &prefix) const
    {
        int n = 0;
        for (const pryx::test::StandInRequest &r : standIn_.requests())
            n += r.path.startsWith(prefix);
        return n;
    }

private slots:
    void initTestCase()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DESTDIR", destDir());
        const pryx::test::ChildResult r =
            runChild(PRYX_CMAKE, {"--install", PRYX_BINARY_DIR, "--prefix", "/usr"}, 60000, env);
        QVERIFY2(r.exitCode == 0 && !r.timedOut, (r.out + r.err).constData());
        QVERIFY2(pryx::test::startUpdateHost(standIn_), qPrintable(standIn_.error()));
    }

    void init()
    {
        QDir(pryx::dataPath()).removeRecursively();
        QFile::remove(pryx::platform::autostartFilePath());
    }

    // Exactly these files, where the desktop and the package tools look.
    void tree()
    {
        QStringList expected = {"bin/pryx",
                                PRYX_AUDIOLIB_INSTALL_DIR "/audiolib.so",
                                "share/applications/pryx.desktop",
                                "share/metainfo/app.pryx.Pryx.metainfo.xml",
                                "share/man/man1/pryx.1.gz",
                                "share/doc/pryx/copyright",
                                "share/doc/pryx/changelog.gz",
                                "share/icons/hicolor/scalable/apps/pryx.svg"};
        for (int size : kIconSizes)
            expected << QString("share/icons/hicolor/%1x%1/apps/pryx.png").arg(size);
        QStringList found;
        for (QDirIterator it(destDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            found << QDir(usr()).relativeFilePath(it.next());
        expected.sort();
        found.sort();
        QCOMPARE(found, expected);
        QVERIFY(QFileInfo(program()).isExecutable());
        for (int size : kIconSizes) {
            const QImage icon(QString("%1/share/icons/hicolor/%2x%2/apps/pryx.png").arg(usr()).arg(size));
            QCOMPARE(icon.size(), QSize(size, size));
            QVERIFY(icon.hasAlphaChannel());
        }
    }

    // The menu entry and the metainfo pass the validators, the tree as a
    // whole too (the metainfo's launchable names the installed entry).
    void validators_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("desktop-file-validate") << "desktop-file-validate"
                                               << QStringList{usr() + "/share/applications/pryx.desktop"};
        QTest::newRow("appstreamcli validate") << "appstreamcli"
            << QStringList{"validate", "--no-net", usr() + "/share/metainfo/app.pryx.Pryx.metainfo.xml"};
        QTest::newRow("appstreamcli validate-tree") << "appstreamcli"
                                                    << QStringList{"validate-tree", "--no-net", destDir()};
    }
    void validators()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        const pryx::test::ChildResult r = runChild(tool, args, 60000);
        QVERIFY2(r.exitCode == 0 && !r.timedOut, (r.out + r.err).constData());
        QVERIFY2(!r.out.contains("W: ") && !r.out.contains("E: "), r.out.constData());
        if (tool == "desktop-file-validate")
            QCOMPARE(r.out + r.err, QByteArray());
        const QByteArray entry = readFile(usr() + "/share/applications/pryx.desktop");
        QVERIFY(entry.contains("\nIcon=pryx\n"));
        QVERIFY(entry.contains("\nStartupNotify=true\n"));
        QVERIFY(entry.contains("\nCategories="));
    }

    // The manual page renders without a warning and names every option that
    // the installed program's help lists, which it prints without a display.
    void manualPage()
    {
        const pryx::test::ChildResult help = runChild(program(), {"--help"}, 30000, withoutDisplay());
        QCOMPARE(help.exitCode, 0);
        const pryx::test::ChildResult version = runChild(program(), {"--version"}, 30000, withoutDisplay());
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QByteArray("Pryx " PRYX_VERSION "\n"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MANWIDTH", "80");
        const pryx::test::ChildResult man = runChild(
            "man", {"--warnings", "-l", usr() + "/share/man/man1/pryx.1.gz"}, 30000, env);
        QVERIFY2(man.exitCode == 0 && man.err.isEmpty(), man.err.constData());
        const QString page = QString::fromUtf8(man.out);
        QVERIFY2(page.startsWith("PRYX(1)"), man.out.constData());

        QStringList options = {"-help", "--help", "-h", "--version"};
        const QRegularExpression word("(?:^|\\s)(-[a-z-]+)\\s+-\\s");
        for (const QByteArray &line : help.out.split('\n')) {
            const QRegularExpressionMatch m = word.match(QString::fromUtf8(line));
            if (m.hasMatch())
                options << m.captured(1);
        }
        QVERIFY(options.contains("-full-screen") && options.contains("-z") && options.contains("-debug"));
        for (const QString &option : options) {
            const QRegularExpression entry("^ {7}(\\S+, )*" + QRegularExpression::escape(option) + "(,|\\s|$)",
                                           QRegularExpression::MultilineOption);
            QVERIFY2(page.contains(entry), qPrintable(option + " is not described:\n" + page));
        }
    }

    // Run from the installed tree, the program reads an image-with-audio
    // file through the audio library of its private folder, and registers
    // itself at login.
    void installedProgram()
    {
        const QString pia = pryx::test::testRoot() + "/comment.pia";
        QVERIFY(pryx::test::writeFile(pia, piaFile()));
        pryx::test::RunningChild run;
        QVERIFY(run.start(program(), {"-debug", "-o", pia}));
        QVERIFY2(run.waitFor("image size =  3", 20000), run.output().constData());
        QVERIFY(!run.output().contains("audio library not available"));
        run.stop();

        QCOMPARE(pryx::platform::autostartProgram(), program());
        QVERIFY(pryx::platform::autostartEnabled());
        const pryx::test::ChildResult check =
            runChild("desktop-file-validate", {pryx::platform::autostartFilePath()});
        QVERIFY2(check.exitCode == 0 && check.out.isEmpty(), check.out.constData());
    }

    // The Debian package of the same tree: lintian finds no error and no
    // warning, it holds exactly the installed files, no maintainer script,
    // and depends on what the binaries link and on what the program loads.
    void debianPackage()
    {
        const QString out = pryx::test::testRoot() + "/deb";
        const pryx::test::ChildResult cpack = runChild(
            PRYX_CPACK, {"-G", "DEB", "--config", PRYX_BINARY_DIR "/CPackConfig.cmake", "-B", out}, 120000);
        QVERIFY2(cpack.exitCode == 0 && !cpack.timedOut, (cpack.out + cpack.err).constData());
        const QString deb = out + "/pryx_" PRYX_VERSION "_amd64.deb";
        QVERIFY2(QFileInfo::exists(deb), cpack.out.constData());

        const pryx::test::ChildResult lintian = runChild("lintian", {"--fail-on", "error", deb}, 120000);
        QVERIFY2(lintian.exitCode == 0 && !lintian.timedOut, (lintian.out + lintian.err).constData());
        QVERIFY2(!lintian.out.contains("E: ") && !lintian.out.contains("W: "), lintian.out.constData());

        const pryx::test::ChildResult contents = runChild("dpkg-deb", {"--contents", deb});
        QCOMPARE(contents.exitCode, 0);
        QStringList files;
        for (const QByteArray &line : contents.out.split('\n')) {
            if (line.startsWith("-"))   // files; their folders are listed with "d"
                files << QString::fromUtf8(line.mid(line.indexOf("./") + 2));
            QVERIFY2(line.isEmpty() || line.contains(" root/root "), line.constData());
        }
        QStringList installed;
        for (QDirIterator it(destDir(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            installed << QDir(destDir()).relativeFilePath(it.next());
        files.sort();
        installed.sort();
        QCOMPARE(files, installed);

        const pryx::test::ChildResult control = runChild("dpkg-deb", {"--info", deb});
        for (const char *script : {"preinst", "postinst", "prerm", "postrm"})
            QVERIFY2(!control.out.contains(QByteArray(" ") + script + " "), control.out.constData());
        const pryx::test::ChildResult depends = runChild("dpkg-deb", {"--field", deb, "Depends"});
        for (const char *package : {"libqt5core5a", "libqt5quick5", "libcurl4", "libquazip1-qt5-1",
                                    "qml-module-qtquick2", "qml-module-qtquick-controls2", "libqt5sql5-sqlite"})
            QVERIFY2(depends.out.contains(package), depends.out.constData());
    }

    // Owned by a package, the program tells the user once that a newer
    // version exists and downloads, unpacks and replaces nothing; an update
    // that an earlier unpackaged run left in the update folder is dropped,
    // not handed over.
    void packagedProgramLeavesUpdatesToThePackageManager_data()
    {
        QTest::addColumn<bool>("critical");
        QTest::addColumn<bool>("downloadedBefore");
        QTest::newRow("newer version") << false << false;
        QTest::newRow("critical version") << true << false;
        QTest::newRow("downloaded before") << false << true;
    }
    void packagedProgramLeavesUpdatesToThePackageManager()
    {
        QFETCH(bool, critical);
        QFETCH(bool, downloadedBefore);
        standIn_.clearLog();
        const QByteArray archive = pryx::test::updateArchive({{"pryx", "#!/bin/sh\nexit 0\n"}});
        const QString link = "https://" + standIn_.host() + "/files/u.zip";
        QVERIFY(pryx::test::writeFile(pryx::test::updateFeedDir() + "/u.zip", archive));
        QVERIFY(pryx::test::writeFile(pryx::test::updateFeedDir() + "/feed-linux_x86_64.xml",
                                      pryx::test::updateFeedXml("9.9.9", critical, link,
                                                                pryx::test::md5Of(archive))));
        if (downloadedBefore) {
            QVERIFY(QDir().mkpath(pryx::updatePath()));
            QVERIFY(pryx::test::writeFile(pryx::updatePath() + "pryx", "#!/bin/sh\nexit 0\n"));
            QVERIFY(QFile::setPermissions(pryx::updatePath() + "pryx", QFile::ReadOwner | QFile::WriteOwner
                                                                            | QFile::ExeOwner));
            QVERIFY(pryx::test::writeFile(pryx::updatePath() + ".version", "9.9.9"));
        }
        const QByteArray installed = readFile(program());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DPKG_ADMINDIR", packageDatabase());
        const QByteArray told = "Pryx 9.9.9 is available. Pryx " PRYX_VERSION
                                " here belongs to the package \\\"pryx\\\": update it with the package manager.";
        for (int round = 0; round < 2; ++round) {
            pryx::test::RunningChild run;
            QVERIFY(run.start(program(), {"-debug"}, env));
            QVERIFY2(run.waitFor(kLoopStarted, 20000), run.output().constData());
            QVERIFY(QTest::qWaitFor([&] { return requestsTo("/current_version_") > round; }, 20000));
            if (round == 0)
                QVERIFY2(run.waitFor(told), run.output().constData());
            QTest::qWait(500);
            QVERIFY(run.running());
            run.stop();
            // Told once for that version.
            QCOMPARE(run.count("Core::showTrayMessage"), round == 0 ? 1 : 0);
        }
        QCOMPARE(requestsTo("/files/"), 0);
        QVERIFY(!QFileInfo::exists(pryx::updatePath()));
        QCOMPARE(readFile(program()), installed);
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
