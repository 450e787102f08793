// The capture commands of Core with a finished voice recording in the audio
// folder: the upload and the save take the image-with-audio file, and a new
// capture never takes an older recording.

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QPointer>
#include <QtTest>

#include "capture/surfacewidget.h"
#include "core/base/paths.h"
#include "core/base/setting.h"
#include "core/core.h"
#include "platform/filedialogs.h"
#include "support/errorwindows.h"
#include "support/logcollector.h"
#include "support/privatedisplay.h"
#include "support/standin.h"
#include "support/testsupport.h"
#include "windows/audioimagefile.h"
#include "windows/errorwidget.h"

using pryx::test::closeErrorWindows;
using pryx::test::errorTexts;
using pryx::test::readFile;
using pryx::test::writeFile;

namespace {

// Writes the image into an in-memory buffer in the given format and quality and returns those
// bytes, so a saved picture can be compared with a fresh encoding of the same pixmap byte for byte
// rather than pixel by pixel.
QByteArray encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QByteArray sha(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString audioDir() { return QDir(pryx::audioTmpPath()).absolutePath(); }

// Returns bare file names sorted by name, not paths, so callers prepend pryx::tmpPath() themselves
// before opening or removing one.
QStringList tmpFiles(const QString &pattern)
{
    return QDir(pryx::tmpPath()).entryList({pattern}, QDir::Files, QDir::Name);
}

// The length is passed explicitly because the literal holds NUL bytes; without it the array would
// stop at the first NUL and the audio round-trip checks would compare a truncated recording.
const QByteArray kRecording = QByteArray("RIFF\x24\0\0\0WAVEfmt voice\0comment", 29);

} // namespace

// One Core and one Setting instance serve every test function, so init() resets the shared
// settings, the audio state and leftover .pia files before each; the dialog answerer installed
// once in initTestCase() records what each save offered and answers with dialogAnswer.
class TestCaptureAudio : public QObject
{
    Q_OBJECT
    pryx::test::LogCollector log_{pryx::test::LogCollector::Start::Later};
    Core *core = nullptr;
    Setting *settings = nullptr;
    // Local service that Core uploads to; its host and CA file are handed to Core and the
    // environment in initTestCase().
    pryx::test::StandIn standIn;
    QString lastProposed;
    QString lastFilter;
    QString dialogAnswer;
    // Counts calls to the dialog answerer; reset in init(), so each save test expects exactly one.
    int dialogs = 0;

    void set(const char *key, const QVariant &value) { settings->setValue(QString::fromLatin1(key), value); }

    // A plain 48x32 pixmap of one colour; the tests use different colours for different captures.
    QPixmap capture(const QColor &color) const
    {
        QPixmap pxm(48, 32);
        pxm.fill(color);
        return pxm;
    }

private slots:
    void initTestCase()
    {
        log_.start();
        AudioImageFile::setLibraryPath(QStringLiteral(PRYX_BINARY_DIR "/bin/audiolib.so"));
        QVERIFY2(standIn.start(), qPrintable(standIn.error()));
        qputenv("PRYX_EXTRA_CA_FILE", standIn.caFile().toLocal8Bit());
        settings = Setting::instance();
        core = Core::instance();
        core->setApiHost(standIn.host());
        // Replaces the real file dialog so saves run without user input; the dialog kind and the
        // second string are ignored.
        pryx::platform::setDialogAnswerer([this](pryx::platform::DialogKind, const QString &, const QString &path,
                                           const QString &filter) {
            ++dialogs;
            lastProposed = path;
            lastFilter = filter;
            return dialogAnswer;
        });
    }

    void init()
    {
        set("token", "secret-token");
        set("showActiveWindow", false);
        set("useSaveScreen", false);
        set("qualityImage", 2);
        set("max_post_size", "1000000000");   // the account's upload limit
        // Recreated each time because captureStartEmptiesTheAudioFolder empties it and the tests
        // write recordings into it.
        QVERIFY(QDir().mkpath(audioDir()));
        core->clearAudioFile();
        // Stale .pia files from an earlier test would otherwise be counted by tmpFiles() in the
        // next one.
        for (const QString &name : tmpFiles("*.pia"))
            QFile::remove(pryx::tmpPath() + name);
        log_.clear();
        dialogs = 0;
    }

    // Closing the error windows keeps errorTexts() empty at the start of the next test.
    void cleanup() { closeErrorWindows(); }

    // With a recording the upload sends one image-with-audio file made of
    // the capture file and the recording; without one, the capture itself.
    void uploadTakesTheRecording_data()
    {
        QTest::addColumn<QStringList>("audioFolder");
        QTest::addColumn<bool>("withAudio");
        QTest::newRow("recording") << QStringList{"1700000000000.wav"} << true;
        // Neither a text file nor a ".wav.part" name counts as a finished recording.
        QTest::newRow("other files only") << QStringList{"notes.txt", "1.wav.part"} << false;
        QTest::newRow("empty folder") << QStringList{} << false;
    }
    void uploadTakesTheRecording()
    {
        QFETCH(QStringList, audioFolder);
        QFETCH(bool, withAudio);
        for (const QString &name : audioFolder)
            QVERIFY(writeFile(audioDir() + "/" + name, kRecording));
        standIn.clearLog();

        core->screenUpload(0, false, capture(Qt::darkCyan));
        const QString image = core->lastCaptureFile();
        QVERIFY(image.endsWith(".png"));
        // The capture file stays the audio-image source whether or not a recording was found.
        QCOMPARE(core->audioImageSource(), image);
        const QStringList pias = tmpFiles("*.pia");

        QByteArray uploaded;
        if (withAudio) {
            QCOMPARE(pias.size(), 1);
            const QString pia = pryx::tmpPath() + pias.first();
            AudioImageFile file;
            file.setPath(pia);
            QVERIFY2(file.readAll(), qPrintable(file.errorString()));
            QCOMPARE(file.image(), readFile(image));
            QCOMPARE(file.audio(), kRecording);
            uploaded = readFile(pia);
        } else {
            QVERIFY(pias.isEmpty());
            uploaded = readFile(image);
        }
        // The service receives exactly that file.
        const QByteArray expected = sha(uploaded);
        // Uploads finish asynchronously, so the check polls for up to 15 seconds; the lambda is
        // called at once so the macro gets a plain bool.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (const auto &r : standIn.requests())
                                         if (r.method == "PUT" && r.sha256 == expected)
                                             return true;
                                     return false;
                                 }()),
                                 15000);
        // Every PUT must carry that hash, so neither the plain image nor a second file went up
        // alongside.
        for (const auto &r : standIn.requests())
            QVERIFY2(r.method != "PUT" || r.sha256 == expected, r.path.constData());
    }

    // Saving with a recording offers "*.pia" and writes the image-with-audio
    // file (picture as JPEG 100) to the chosen name, also over an older file.
    void saveWritesImageWithAudio_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("existing");
        // A name without an extension gets ".pia" appended.
        QTest::newRow("name without extension") << "voice" << "voice.pia" << false;
        QTest::newRow("name with extension") << "note.pia" << "note.pia" << false;
        QTest::newRow("confirmed overwrite") << "old.pia" << "old.pia" << true;
    }
    void saveWritesImageWithAudio()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QFETCH(bool, existing);
        // Emptied for each row, so the listing below sees only what this save wrote.
        const QString folder = pryx::test::testRoot() + "/saved";
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        if (existing)
            QVERIFY(writeFile(folder + "/" + written, "older file"));
        set("lastSavePath", folder);
        QVERIFY(writeFile(audioDir() + "/5.wav", kRecording));
        const QPixmap pxm = capture(Qt::magenta);

        dialogAnswer = folder + "/" + answer;
        core->screenSaveToDisk(pxm);
        QCOMPARE(dialogs, 1);
        QCOMPARE(lastFilter, QString("*.pia"));
        QVERIFY2(lastProposed.endsWith(".pia"), qPrintable(lastProposed));
        QVERIFY2(errorTexts().isEmpty(), qPrintable(errorTexts().join('\n')));
        // Exactly one file: the target name, with no temporary or second copy left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});

        AudioImageFile file;
        file.setPath(folder + "/" + written);
        QVERIFY2(file.readAll(), qPrintable(file.errorString()));
        QCOMPARE(file.audio(), kRecording);
        // The picture inside the file is the JPEG encoding at quality 100 of the same pixmap.
        QCOMPARE(file.image(), encode(pxm.toImage(), "JPG", 100));
        // After a successful save the folder is remembered as an absolute path.
        QCOMPARE(settings->getValue("lastSavePath").toString(), QDir(folder).absolutePath());
    }

    // Without a recording the save offers the image formats only.
    void saveWithoutRecordingOffersTheImage()
    {
        QVERIFY(writeFile(audioDir() + "/notes.txt", "x"));
        dialogAnswer.clear();
        core->screenSaveToDisk(capture(Qt::green));
        QCOMPARE(dialogs, 1);
        QCOMPARE(lastFilter, QString("PNG (*.png);;JPG (*.jpg);;JPEG (*.jpeg)"));
        QVERIFY(tmpFiles("*.pia").isEmpty());
    }

    // A save whose target cannot be written is told; nothing is reported as
    // saved.
    void saveToUnwritableTarget()
    {
        const QString blocker = pryx::test::testRoot() + "/blocker";
        // A regular file where a folder is expected, so nothing beneath it can be created.
        QVERIFY(writeFile(blocker, "a regular file"));
        set("lastSavePath", pryx::test::testRoot());
        QVERIFY(writeFile(audioDir() + "/5.wav", kRecording));
        dialogAnswer = blocker + "/under-a-file.pia";
        core->screenSaveToDisk(capture(Qt::blue));
        // The error may appear only after control returns to the event loop, hence the polling
        // check.
        QTRY_VERIFY(!errorTexts().isEmpty());
        QVERIFY2(errorTexts().join('\n').contains("under-a-file.pia"), qPrintable(errorTexts().join('\n')));
        // A failed save leaves the remembered folder exactly as it was set.
        QCOMPARE(settings->getValue("lastSavePath").toString(), pryx::test::testRoot());
    }

    // A new capture starts with an empty audio folder, logged in or not.
    void captureStartEmptiesTheAudioFolder_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("logged in") << true;
        QTest::newRow("not logged in") << false;
    }
    void captureStartEmptiesTheAudioFolder()
    {
        QFETCH(bool, loggedIn);
        // An empty token stands for the logged-out case.
        if (!loggedIn)
            set("token", QString());
        QVERIFY(writeFile(audioDir() + "/1.wav", kRecording));
        QVERIFY(writeFile(audioDir() + "/2.wav", kRecording));
        QVERIFY(core->isHaveAudioFile());
        // Starting a capture removes every file in the audio folder, hidden ones included.
        core->fragmentScreen();
        QVERIFY(QDir(audioDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(!core->isHaveAudioFile());

        // The capture then goes out as a picture, not with the old recording.
        core->screenUpload(0, false, capture(Qt::yellow));
        QVERIFY(tmpFiles("*.pia").isEmpty());
        QVERIFY(core->lastCaptureFile().endsWith(".png"));
        // Closes the capture surface and any AutorizationWidget that this test left open so later
        // tests start without them; the latter is matched by class name through QObject::inherits.
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (qobject_cast<SurfaceWidget *>(w) || w->inherits("AutorizationWidget"))
                w->close();
    }
};

int main(int argc, char **argv)
{
    // Runs the tests on a private display rather than through QTEST_MAIN, because the capture
    // commands open real windows.
    return pryx::test::execOnPrivateDisplay<TestCaptureAudio>(argc, argv);
}

#include "tst_captureaudio.moc"
