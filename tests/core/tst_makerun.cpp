// `make run` on a machine without an X11 desktop: it says what Pryx needs and
// how to point it at a display, and ends with an error before building. The
// packages step that make run and make test begin with (tools/install-deps.sh)
// installs only what is missing and leaves the machine as it found it.

#include <QDir>
#include <QFile>
#include <QtTest>

#include "support/testsupport.h"

using pryx::test::readFile;

class TestMakeRun : public QObject
{
    Q_OBJECT

private slots:
    void withoutDesktop_data()
    {
        // A display number no server has taken.
        int n = 900;
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            ++n;
        QTest::addColumn<QString>("display");   // empty: unset
        QTest::addColumn<QByteArray>("says");
        QTest::newRow("DISPLAY unset") << QString() << QByteArray("DISPLAY is not set");
        QTest::newRow("DISPLAY empty") << QString("") << QByteArray("DISPLAY is not set");
        QTest::newRow("no server on DISPLAY") << QStringLiteral(":%1").arg(n)
                                              << QByteArray("does not answer");
    }
    void withoutDesktop()
    {
        QFETCH(QString, display);
        QFETCH(QByteArray, says);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("MAKEFLAGS");
        env.remove("MFLAGS");
        if (!display.isNull())
            env.insert("DISPLAY", display);
        const QString build = pryx::test::testRoot() + "/make-run-build";
        const pryx::test::ChildResult r = pryx::test::runChild(
            "make", {"-C", PRYX_SOURCE_DIR, "run", "BUILD=" + build}, 60000, env);
        QVERIFY(!r.timedOut);
        QVERIFY2(r.exitCode != 0, r.out.constData());
        QVERIFY2(r.err.contains("Pryx needs an X11 desktop"), r.err.constData());
        QVERIFY2(r.err.contains(says), r.err.constData());
        QVERIFY2(r.err.contains("DISPLAY=:0 make run"), r.err.constData());
        // Nothing was configured or built.
        QVERIFY(!QFile::exists(build));
    }

    // Run as root in a mount namespace whose /usr/sbin is an empty tmpfs, so
    // the machine's own policy-rc.d is never touched; apt-get is a script
    // that notes what it was asked and what policy-rc.d answered meanwhile.
    void depsLeaveTheMachineAsFound_data()
    {
        QTest::addColumn<QByteArray>("policy");   // the machine's policy-rc.d, empty: none
        QTest::addColumn<QByteArray>("packages");
        QTest::addColumn<bool>("aptFails");
        QTest::addColumn<QByteArray>("installs");  // empty: apt-get is not run
        const QByteArray own = "#!/bin/sh\n# the machine's own\nexit 101\n";
        const QByteArray two = "coreutils\npryx-no-such-package\n";
        QTest::newRow("no policy-rc.d") << QByteArray() << two << false << QByteArray("pryx-no-such-package");
        QTest::newRow("the machine's policy-rc.d") << own << two << false << QByteArray("pryx-no-such-package");
        QTest::newRow("apt-get fails") << QByteArray() << two << true << QByteArray("pryx-no-such-package");
        QTest::newRow("nothing missing") << QByteArray() << QByteArray("# a comment\ncoreutils\n") << false
                                         << QByteArray();
    }
    void depsLeaveTheMachineAsFound()
    {
        QFETCH(QByteArray, policy);
        QFETCH(QByteArray, packages);
        QFETCH(bool, aptFails);
        QFETCH(QByteArray, installs);
        const pryx::test::ChildResult probe = pryx::test::runChild(
            "unshare", {"-m", "sh", "-c", "mount -t tmpfs tmpfs /usr/sbin && [ \"$(id -u)\" = 0 ]"}, 10000);
        if (probe.exitCode != 0)
            QSKIP("needs root and a mount namespace (unshare -m) to stand in for /usr/sbin");

        const QString root = pryx::test::testRoot() + "/deps";
        QDir(root).removeRecursively();
        QVERIFY(QDir().mkpath(root + "/tools") && QDir().mkpath(root + "/stub"));
        QVERIFY(QFile::copy(PRYX_SOURCE_DIR "/tools/install-deps.sh", root + "/tools/install-deps.sh"));
        QVERIFY(pryx::test::writeFile(root + "/packages.txt", packages));
        const QString apt = root + "/stub/apt-get";
        QVERIFY(pryx::test::writeFile(apt,
            "#!/bin/sh\n"
            "echo \"apt-get $*\" >> \"$APT_LOG\"\n"
            "[ \"$1\" = install ] || exit 0\n"
            "if [ -x /usr/sbin/policy-rc.d ]; then /usr/sbin/policy-rc.d; echo \"policy answers $?\" >> \"$APT_LOG\";\n"
            "else echo 'no policy' >> \"$APT_LOG\"; fi\n"
            "exit $APT_EXIT\n"));
        QVERIFY(QFile::setPermissions(apt, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", root + "/stub:" + env.value("PATH"));
        env.insert("APT_LOG", root + "/apt.log");
        env.insert("APT_EXIT", aptFails ? "100" : "0");
        env.insert("POLICY", QString::fromUtf8(policy));
        // What an earlier version could leave after a failed install.
        env.insert("STALE", installs.isEmpty() ? "" : "1");
        const QString script =
            "mount -t tmpfs tmpfs /usr/sbin || exit 99\n"
            "[ -z \"$STALE\" ] || echo stale > /usr/sbin/policy-rc.d.pryx\n"
            "if [ -n \"$POLICY\" ]; then printf '%s' \"$POLICY\" > /usr/sbin/policy-rc.d; "
            "chmod 755 /usr/sbin/policy-rc.d; fi\n"
            "sh \"$0/tools/install-deps.sh\"\n"
            "echo \"=== exit $?\"\n"
            "ls -A /usr/sbin | sed 's/^/=== left: /'\n"
            "[ -e /usr/sbin/policy-rc.d ] && cat /usr/sbin/policy-rc.d\n"
            "exit 0\n";
        const pryx::test::ChildResult r = pryx::test::runChild("unshare", {"-m", "sh", "-c", script, root}, 60000, env);
        QVERIFY(!r.timedOut);
        QCOMPARE(r.exitCode, 0);
        const QByteArray log = readFile(root + "/apt.log");
        const QByteArray all = r.out + r.err + "\n--- apt-get:\n" + log;

        // Only what is missing, named first.
        if (installs.isEmpty()) {
            QVERIFY2(log.isEmpty() && r.out.startsWith("=== exit 0\n"), all.constData());
        } else {
            const QByteArray said = r.out.left(r.out.indexOf('\n'));
            QVERIFY2(said.startsWith("Installing") && said.endsWith(" " + installs), all.constData());
            QVERIFY2(log.contains("\napt-get install -y -q --no-install-recommends " + installs + "\n"),
                     all.constData());
            // While apt-get installs, services are kept from starting.
            QVERIFY2(log.contains("policy answers 101"), all.constData());
            QVERIFY2(r.out.contains(aptFails ? "=== exit 100\n" : "=== exit 0\n"), all.constData());
        }
        // Afterwards /usr/sbin holds what it held before, and no more.
        if (policy.isEmpty()) {
            QVERIFY2(!r.out.contains("=== left:"), all.constData());
        } else {
            QVERIFY2(r.out.contains("=== left: policy-rc.d\n"), all.constData());
            QVERIFY2(r.out.endsWith("=== left: policy-rc.d\n" + policy), all.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestMakeRun)
#include "tst_makerun.moc"
