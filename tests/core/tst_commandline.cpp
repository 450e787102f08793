// The command line of the built program, run as a child process.

#include <QFile>
#include <QtTest>

#include "core/base/paths.h"
#include "support/pryxchild.h"
#include "support/testsupport.h"

namespace {
// The debug line the program writes once its start-up is over: runningStart waits for it before
// stopping the child, and captureOptionsAtStart requires every capture line to come after it in
// the output.
const QByteArray kLoopStarted = "QApplication is valid, starting event loop...";

// Each entry gets its own trailing newline, so the expected output ends with '\n' after the last
// line; {"a", "b"} gives "a\nb\n", and an empty list gives an empty array.
QByteArray lines(const QStringList &list)
{
    QByteArray out;
    for (const QString &l : list)
        out += l.toUtf8() + '\n';
    return out;
}

// Compared byte for byte with the child's standard output, so any change of wording, order or the
// dashes of the header line makes helpTexts and helpWithDebug fail.
const QStringList kHelp = {"Pryx help -----------------------------",
                           "-full-screen - capture full screen",
                           "-quick-screen - capture screen and send to pryx",
                           "-screen - capture fragment screen",
                           "<filename> - send file to pryx",
                           "<filename> -z - send file to pryx in zip",
                           "-debug - enable debug console output"};
// Printed in place of the help when -beta has fewer than two values after it, as in the rows with
// -beta alone, with one value, or with one value as the last argument.
const QStringList kBetaHelp = {"Pryx beta help -----------------------------",
                               "-beta <auth url> <api url> - for use beta server"};

// The environment of a terminal without a desktop (ssh).
QProcessEnvironment withoutDisplay()
{
    // Starts from the test's own environment so everything else stays the same; both display
    // variables go, so the child can reach neither an X server nor a Wayland compositor.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    return env;
}
} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Options that print a text and end the process before Core exists,
    // on the desktop and in a terminal without one.
    void helpTexts_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("display");
        QTest::addColumn<QByteArray>("out");
        // PRYX_VERSION is joined to the literals at compile time, so the test and the program must
        // be built with the same value for this row to match.
        const QByteArray version = "Pryx " PRYX_VERSION "\n";
        QTest::newRow("-help") << QStringList{"-help"} << true << lines(kHelp);
        // Files around -help do not stop it: the help is printed, the exit code is 0 and the lock
        // file check below shows nothing was uploaded.
        QTest::newRow("-help among files") << QStringList{"a.png", "-help", "b.png"} << true << lines(kHelp);
        QTest::newRow("--help") << QStringList{"--help"} << true << lines(kHelp);
        QTest::newRow("-h") << QStringList{"-h"} << true << lines(kHelp);
        QTest::newRow("--version") << QStringList{"--version"} << true << version;
        QTest::newRow("-help, no display") << QStringList{"-help"} << false << lines(kHelp);
        QTest::newRow("--help, no display") << QStringList{"--help"} << false << lines(kHelp);
        QTest::newRow("-h, no display") << QStringList{"-h"} << false << lines(kHelp);
        QTest::newRow("--version, no display") << QStringList{"--version"} << false << version;
        // The unknown option comes first, yet the row expects the help and exit code 0, not the
        // refusal that unknownOptions expects for --frobnicate alone.
        QTest::newRow("--help before an unknown option") << QStringList{"--frobnicate", "--help"} << false
                                                         << lines(kHelp);
        QTest::newRow("-beta alone") << QStringList{"-beta"} << true << lines(kBetaHelp);
        QTest::newRow("-beta one value") << QStringList{"-beta", "auth.test"} << true << lines(kBetaHelp);
        QTest::newRow("-beta one value, second last") << QStringList{"x", "-beta", "auth.test"} << true
                                                      << lines(kBetaHelp);
    }
    void helpTexts()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, display);
        QFETCH(QByteArray, out);
        // The display column picks the environment; the child gets 30 seconds, and timedOut,
        // crashed, exitCode and both output streams are checked in that order.
        const pryx::test::ChildResult r = pryx::test::runChild(
            pryx::test::programPath(), args, 30000,
            display ? QProcessEnvironment::systemEnvironment() : withoutDisplay());
        QVERIFY(!r.timedOut);
        QVERIFY2(!r.crashed, r.err.constData());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, out);
        QCOMPARE(r.err, QByteArray());   // no diagnostics without "-debug"
        QVERIFY(!QFile::exists(pryx::dataPath() + "pryx.lock"));   // Core never started
    }

    // An option the program does not know is refused: nothing starts and
    // nothing is uploaded. The message is in the language of the locale.
    void unknownOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("says");
        // Only the long option is expected to carry the second line with the hint; the rows for -x
        // compare just their first line, and startsWith below lets further text follow.
        const QByteArray frobnicate = "pryx: unknown option \"--frobnicate\"\n"
                                      "Try \"pryx --help\" for the options; a file whose name starts with "
                                      "\"-\" goes after \"--\".\n";
        QTest::newRow("--frobnicate") << QStringList{"--frobnicate"} << "C" << frobnicate;
        QTest::newRow("--frobnicate with a file") << QStringList{"a.png", "--frobnicate"} << "C" << frobnicate;
        QTest::newRow("-x") << QStringList{"-x"} << "C" << QByteArray("pryx: unknown option \"-x\"\n");
        // -x stands before "--", so it is refused; the "-y" after it would be a file name and
        // never gets the chance.
        QTest::newRow("-x before --") << QStringList{"-x", "--", "-y"} << "C"
                                      << QByteArray("pryx: unknown option \"-x\"\n");
        // The expected text is UTF-8 bytes; LC_ALL, set below, outranks LANG and the other locale
        // variables, so this row's locale decides the language whatever the test machine uses.
        QTest::newRow("--frobnicate, Russian") << QStringList{"--frobnicate"} << "ru_RU.UTF-8"
                                               << QByteArray("pryx: неизвестный параметр «--frobnicate»\n");
    }
    void unknownOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, locale);
        QFETCH(QByteArray, says);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", locale);
        const pryx::test::ChildResult r = pryx::test::runChild(pryx::test::programPath(), args, 30000, env);
        QVERIFY(!r.timedOut);
        QVERIFY2(!r.crashed, r.err.constData());
        // Exit code 2 tells a refused option apart from the help texts, which end with 0.
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QByteArray());
        // startsWith lets the refusal carry more lines after the expected ones, as the
        // --frobnicate hint does.
        QVERIFY2(r.err.startsWith(says), r.err.constData());
        QVERIFY(!QFile::exists(pryx::dataPath() + "pryx.lock"));   // Core never started
    }

    void helpWithDebug()
    {
        const pryx::test::ChildResult r =
            pryx::test::runChild(pryx::test::programPath(), {"-help", "-debug"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, lines(kHelp));
        // With -debug the banner comes first on standard error, while the help still goes to
        // standard output unchanged.
        QVERIFY(r.err.startsWith("=== PRYX DEBUG MODE ENABLED ===\n"));
        QVERIFY(r.err.contains("indexOf help 1"));
        // Even in debug mode Core is never constructed when help is asked for.
        QVERIFY(!r.err.contains("Core::Core"));
    }

    // Options and files of a program that goes on running; checked through
    // the start-up's debug lines.
    void runningStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        // Every text of the second column must appear in the child's output and no text of the
        // third; both are searched as UTF-8 in stdout and stderr together.
        QTest::newRow("two files") << QStringList{"a.png", "b.png"}
            << QStringList{"Files to upload: (\"a.png\", \"b.png\")", "Core::uploadData"}
            << QStringList{"Core::uploadDataZip", "Core::openAudioImage"};
        // The absent "Core::uploadData(" keeps its parenthesis so that it does not match
        // "Core::uploadDataZip", which this row requires; "\"-z\"" absent means -z never lands in
        // the file list.
        QTest::newRow("zip, -z in the middle") << QStringList{"a.png", "-z", "b.png"}
            << QStringList{"Files to upload in zip: (\"a.png\", \"b.png\")", "Core::uploadDataZip"}
            << QStringList{"Core::uploadData(", "\"-z\""};
        // -z with no file still reaches the zip upload, with an empty list.
        QTest::newRow("zip without files") << QStringList{"-z"}
            << QStringList{"Files to upload in zip: ()", "Core::uploadDataZip"} << QStringList{};
        QTest::newRow("-o after the file") << QStringList{"x.png", "-o"}
            << QStringList{"Opening image with audio: \"x.png\"", "Core::openAudioImage"}
            << QStringList{"Core::uploadData"};
        // The absent "\"-o\"" shows the option is not taken for a file name when it comes first.
        QTest::newRow("-o before the file") << QStringList{"-o", "x.png"}
            << QStringList{"Opening image with audio: \"x.png\""}
            << QStringList{"\"-o\"", "Core::uploadData"};
        // After -updcomp neither the files nor -o lead to anything: no list, no opening, no
        // upload.
        QTest::newRow("-updcomp") << QStringList{"-updcomp", "a.png", "-o"} << QStringList{}
            << QStringList{"Files to upload", "Opening image", "Core::uploadData", "Core::openAudioImage"};
        // The temporary screenshot is dropped and logged, while the other file is still uploaded.
        QTest::newRow("macOS screenshot skipped")
            << QStringList{"/var/folders/xy/T/screencaptureui_1/s.png", "a.png"}
            << QStringList{"Ignoring macOS temporary screenshot: \"/var/folders/xy/T/screencaptureui_1/s.png\"",
                           "Files to upload: (\"a.png\")"}
            << QStringList{};
        // With its only file dropped, the list is empty and no upload is started at all.
        QTest::newRow("TemporaryItems screenshot skipped")
            << QStringList{"/Users/u/TemporaryItems/screencaptureui/s.png"}
            << QStringList{"Ignoring macOS temporary screenshot:", "Files to upload: ()"}
            << QStringList{"Core::uploadData"};
        // With -z the same kind of path is kept in the zip list and nothing is logged as ignored.
        QTest::newRow("macOS screenshot kept with -z")
            << QStringList{"-z", "/var/folders/xy/screencaptureui.png"}
            << QStringList{"Files to upload in zip: (\"/var/folders/xy/screencaptureui.png\")"}
            << QStringList{"Ignoring macOS"};
        // The name alone is not enough: outside those temporary folders a file called
        // screencaptureui is uploaded like any other.
        QTest::newRow("screencaptureui elsewhere is a file")
            << QStringList{"/home/u/screencaptureui.png"}
            << QStringList{"Files to upload: (\"/home/u/screencaptureui.png\")"} << QStringList{"Ignoring macOS"};
        // The absent "auth.test\")" makes sure neither host ends up in the file list, which stays
        // "()".
        QTest::newRow("-beta hosts") << QStringList{"-beta", "auth.test", "api.test"}
            << QStringList{"Core::setApiHost(const QString&) \"api.test\"",
                           "Core::setAuthHost(const QString&) \"auth.test\"", "Files to upload: ()"}
            << QStringList{"auth.test\")", "Core::uploadData"};
        // The two values after -beta are used up as hosts; the -z after them still switches to
        // zip.
        QTest::newRow("-beta values are no files") << QStringList{"a.png", "-beta", "auth.test", "api.test", "-z"}
            << QStringList{"Files to upload in zip: (\"a.png\")"} << QStringList{};
        // runningStart puts -debug in front of every row's arguments, so this row checks it never
        // appears in the file list.
        QTest::newRow("-debug is no file") << QStringList{"a.png"}
            << QStringList{"Files to upload: (\"a.png\")"} << QStringList{"\"-debug\")"};
        // After "--" every argument is a file, even -help and options the program does not know.
        QTest::newRow("files after --") << QStringList{"--", "-x", "-help", "--frobnicate"}
            << QStringList{"Files to upload: (\"-x\", \"-help\", \"--frobnicate\")", "Core::uploadData"}
            << QStringList{"unknown option", "Pryx help"};
        QTest::newRow("zip, a file after --") << QStringList{"-z", "--", "-x"}
            << QStringList{"Files to upload in zip: (\"-x\")"} << QStringList{"unknown option"};
        // After "--" even -z is only a file name, so the upload is the plain one.
        QTest::newRow("-z after -- is a file") << QStringList{"a.png", "--", "-z"}
            << QStringList{"Files to upload: (\"a.png\", \"-z\")"} << QStringList{"Core::uploadDataZip"};
    }
    void runningStart()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        pryx::test::RunningChild child;
        QVERIFY(child.start(pryx::test::programPath(), QStringList{"-debug"} + args));
        QVERIFY2(child.waitFor(kLoopStarted), child.output().constData());
        child.stop();
        const QByteArray out = child.output();
        for (const QString &text : present)
            QVERIFY2(out.contains(text.toUtf8()), qPrintable(text + "\n---\n" + out));
        for (const QString &text : absent)
            QVERIFY2(!out.contains(text.toUtf8()), qPrintable(text + "\n---\n" + out));
        // Only the -beta rows print this banner; the two spaces after "api.test" on its second
        // line are part of the expected text.
        if (args.contains("-beta")) {
            const QByteArray banner =
                "!!!!!!! ------------------- START BETA MODE --------------------- !!!!!!\n"
                "!!!!!!! ------------------- auth.test api.test  --------------------- !!!!!!\n";
            QVERIFY(out.contains(banner));
        }
    }

    // The capture options, which -help lists, run their capture once the
    // program is up; they are no files.
    void captureOptionsAtStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("capture");
        // The rows show the first printed value set by -full-screen and cleared by -screen;
        // -quick-screen goes through screenUpload instead.
        QTest::newRow("-screen") << QStringList{"-screen"} << QByteArray("Core::screen(bool, bool) false false");
        QTest::newRow("-screen with a file") << QStringList{"a.png", "-screen"}
                                             << QByteArray("Core::screen(bool, bool) false false");
        QTest::newRow("-full-screen") << QStringList{"-full-screen"} << QByteArray("Core::screen(bool, bool) true false");
        QTest::newRow("-quick-screen") << QStringList{"-quick-screen"}
                                       << QByteArray("Core::screenUpload(int, bool, QPixmap) 0 true");
    }
    void captureOptionsAtStart()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, capture);
        pryx::test::RunningChild child;
        QVERIFY(child.start(pryx::test::programPath(), QStringList{"-debug"} + args));
        // A capture can take longer to appear than the start-up line, hence 15 seconds.
        QVERIFY2(child.waitFor(capture, 15000), child.output().constData());
        child.stop();
        const QByteArray out = child.output();
        // After the start-up, from the event loop.
        QVERIFY(out.indexOf(kLoopStarted) < out.indexOf(capture));
        // The capture options are not taken for files: nothing is uploaded and no file is looked
        // for.
        QVERIFY(!out.contains("Core::uploadData"));
        QVERIFY(!out.contains("File does not exist"));
    }

    // Without "-debug" a running program writes no diagnostics.
    void quietWithoutDebug()
    {
        // Any lock file left from before is removed, so its appearance below shows that this
        // child's Core has started.
        QFile::remove(pryx::dataPath() + "pryx.lock");
        QProcess child;
        child.start(pryx::test::programPath(), {"a.png", "-o"});
        QVERIFY(child.waitForStarted());
        // Without -debug there is no line to wait for, so the lock file is the sign of a running
        // Core.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pryx::dataPath() + "pryx.lock"), 10000);
        QTest::qWait(700);   // past the first timers
        QCOMPARE(child.state(), QProcess::Running);
        child.terminate();
        QVERIFY(child.waitForFinished(5000));
        // Standard error stays empty up to the termination, and standard output lacks the line
        // that -o gives in debug mode.
        QCOMPARE(child.readAllStandardError(), QByteArray());
        QVERIFY(!child.readAllStandardOutput().contains("Opening image"));
    }

    // A Wayland session may ask every Qt program for Qt's Wayland platform;
    // Pryx runs on X11 (Xwayland) all the same.
    void waylandPlatformAskedFor()
    {
        QFile::remove(pryx::dataPath() + "pryx.lock");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Asks Qt for its Wayland platform, as a session might do for every program.
        env.insert("QT_QPA_PLATFORM", "wayland");
        pryx::test::RunningChild child;
        QVERIFY(child.start(pryx::test::programPath(), {"-debug"}, env));
        QVERIFY2(child.waitFor(kLoopStarted), child.output().constData());
        // The program must still be running after its event loop started, not ended on the
        // platform it was asked for.
        QVERIFY(child.running());
        child.stop();
        // The lock is removed afterwards as well, so no later run finds one left over.
        QFile::remove(pryx::dataPath() + "pryx.lock");
    }
};

// The test itself needs no display and no window; only the children it starts do, and some get
// none.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
