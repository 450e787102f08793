// The capture commands of Core on a private X display: the temporary file and
// its format, the save names, the save dialog, the saved copies, the
// clipboard image read back by another process, and the last link.

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QImageReader>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

#include "capture/surfaceponoramscreen.h"
#include "capture/surfaceselector.h"
#include "capture/surfacewidget.h"
#include "core/base/paths.h"
#include "core/base/setting.h"
#include "core/core.h"
#include "editor/abstractgraphitem.h"
#include "editor/ppainterarea.h"
#include "platform/filedialogs.h"
#include "support/logcollector.h"
#include "support/privatedisplay.h"
#include "support/standin.h"
#include "support/testsupport.h"
#include "support/topwindows.h"
#include "support/urlrecorder.h"
#include "windows/editponoramwidget.h"

using pryx::test::readFile;
using pryx::test::windowsOf;

namespace {


// A window of another program with a known title and place.
class ForeignWindow
{
public:
    // Launches xmessage with the window title and a WxH+X+Y geometry, then waits for the window to
    // be mapped. It returns false if the process does not start within 5 s, or if no window shows
    // up after 50 searches spaced 100 ms apart. The search matches on the xmessage class name, not
    // the title, so any visible xmessage window ends the wait.
    bool start(const QString &title, const QRect &r)
    {
        // For QRect(300, 200, 300, 200) the geometry argument becomes "300x200+300+200". The final
        // " " argument is handed to xmessage as its message text.
        proc_.start("xmessage", {"-title", title, "-geometry",
                                 QString("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
                                 " "});
        if (!proc_.waitForStarted(5000))
            return false;
        // Mapped once xdotool finds it.
        for (int i = 0; i < 50; ++i) {
            // A new QProcess for each attempt. Trimmed empty output means no matching window is
            // listed yet.
            QProcess search;
            search.start("xdotool", {"search", "--onlyvisible", "--classname", "xmessage"});
            search.waitForFinished(3000);
            if (!search.readAllStandardOutput().trimmed().isEmpty())
                return true;
            // qWait keeps the event loop running between searches, so this process keeps handling
            // events while it polls.
            QTest::qWait(100);
        }
        return false;
    }
    // Kills xmessage so its window leaves the display when the test ends. The wait collects the
    // process for up to 3 s.
    ~ForeignWindow()
    {
        proc_.kill();
        proc_.waitForFinished(3000);
    }

private:
    // Owned by value, so the foreign window lives exactly as long as the ForeignWindow on the
    // test's stack.
    QProcess proc_;
};

// Builds a w×h RGB32 image: red cycles with x*3, green with y, and blue steps by 60 every 256
// rows. For example, pixel (100, 300) is qRgb(44, 44, 60). Rows 256 apart therefore still differ,
// which matters for the tall panorama images below.
QImage stripes(int w, int h)
{
    // RGB32 has no meaningful alpha, so comparisons after a PNG round trip only see colour.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 3) % 256, y % 256, (y / 256) * 60 % 256));
    return img;
}

// Encodes the image in memory with Qt's own writer for the given format and quality; -1 picks the
// writer's default. The program's files are checked against this output, so for JPEG an exact byte
// match means the same encoder and quality were used.
QByteArray encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A PNG file of the program against Qt's PNG of the expected image: the
// bytes may differ (it deflates in stripes), the decoded pixels may not.
bool samePng(const QByteArray &bytes, const QImage &expected)
{
    // Checks the PNG signature first, so a JPEG written under a .png name fails even though QImage
    // could still decode it.
    if (!bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return false;
    // Both sides are decoded from PNG bytes, so the expected image passes through the same encode
    // and decode round trip as the program's file before format and pixels are compared.
    const QImage ours = QImage::fromData(bytes, "PNG");
    const QImage qts = QImage::fromData(encode(expected, "PNG", -1), "PNG");
    // An image that failed to decode fails here even if the reference also failed.
    return !ours.isNull() && ours.format() == qts.format() && ours == qts;
}

} // namespace

// A Qt Test class: each private slot runs as one test in declaration order, with init before it
// and cleanup after it. Core and Setting are process-wide singletons, so any setting a test writes
// carries into later tests unless init resets it.
class TestCoreCapture : public QObject
{
    Q_OBJECT
    pryx::test::LogCollector log_{pryx::test::LogCollector::Start::Later};
    // The Core singleton, fetched in initTestCase and not owned here.
    Core *core = nullptr;
    Setting *settings = nullptr;
    // Registered in initTestCase as the handler for http and https URLs, so links the program
    // opens are recorded instead of reaching a browser.
    pryx::test::UrlRecorder urls;
    // The local service the uploads go to. Its request log (method, path, body SHA-256, created
    // id, headers) is what the upload checks search.
    pryx::test::StandIn standIn;
    // The path the last file or folder dialog proposed, written by the answerer installed in
    // initTestCase.
    QString lastProposed;
    // Returned by that answerer as the user's choice. An empty string acts as a cancel.
    QString dialogAnswer;
    // Counts the dialogs asked since init set it to zero. Some tests reset it mid-way.
    int dialogs = 0;

    // Keys are Latin-1 C strings converted for Setting::setValue.
    void set(const char *key, const QVariant &value) { settings->setValue(QString::fromLatin1(key), value); }

    // Opens the capture surface with a finished selection.
    SurfaceWidget *openSurface(const QRect &selection)
    {
        // fragmentScreen must produce exactly one SurfaceWidget. Zero or several of them, or a
        // window not exposed in time, give nullptr. A null selection skips setRubberRect, leaving
        // the surface with no selection for the empty-capture cases.
        core->fragmentScreen();
        const QList<SurfaceWidget *> list = windowsOf<SurfaceWidget>();
        if (list.size() != 1)
            return nullptr;
        SurfaceWidget *s = list.first();
        if (!QTest::qWaitForWindowExposed(s))
            return nullptr;
        if (!selection.isNull())
            s->selector()->setRubberRect(selection);
        return s;
    }

    // The QPointer becomes null only once the widget is deleted, so this polls until the surface
    // is destroyed, not merely hidden. QTRY's default timeout applies.
    void waitGone(QPointer<SurfaceWidget> &s)
    {
        QTRY_VERIFY(s.isNull());
    }

    // Bare file names of the JPEG and PNG files in the temporary folder. Comparing a list taken
    // before with one taken after shows whether a capture was written.
    QStringList tmpFiles() const
    {
        return QDir(pryx::tmpPath()).entryList({"*.jpg", "*.png"}, QDir::Files);
    }

    // Names absent from `before`, each prefixed with tmpPath() as returned, to form the full paths
    // the tests read.
    QStringList newTmpFiles(const QStringList &before) const
    {
        QStringList out;
        for (const QString &f : tmpFiles())
            if (!before.contains(f))
                out << pryx::tmpPath() + f;
        return out;
    }

    // The panorama screen opened by Core with the window under `at`
    // highlighted.
    SurfacePonoramScreen *openPanorama(const QPoint &at)
    {
        // ponoramScreen opens the view and Core hands the same view back. findScrollRect picks the
        // window under the point. An empty fixedRect means no window was found there, which is
        // reported as nullptr.
        core->ponoramScreen();
        SurfacePonoramScreen *view = core->surfacePonoramScreen();
        if (!QTest::qWaitForWindowExposed(view))
            return nullptr;
        view->findScrollRect(at.x(), at.y());
        return view->fixedRect().isNull() ? nullptr : view;
    }

    // Waits until the service stand-in received the bytes of `file`.
    bool uploaded(const QString &file)
    {
        const QByteArray sha = QCryptographicHash::hash(readFile(file), QCryptographicHash::Sha256).toHex();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            for (const auto &r : standIn.requests())
                if (r.method == "PUT" && r.sha256 == sha)
                    return true;
            QTest::qWait(50);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // Started here, once the test's QApplication exists, rather than at construction.
        log_.start();
        QVERIFY2(standIn.start(), qPrintable(standIn.error()));
        qputenv("PRYX_EXTRA_CA_FILE", standIn.caFile().toLocal8Bit());
        settings = Setting::instance();
        core = Core::instance();
        core->setApiHost(standIn.host());
        // QDesktopServices calls urls' "open" slot with the QUrl instead of starting a browser.
        QDesktopServices::setUrlHandler("https", &urls, "open");
        QDesktopServices::setUrlHandler("http", &urls, "open");
        // Replaces the platform file dialogs. Every dialog kind is answered alike: count it,
        // record the proposed path, and return dialogAnswer.
        pryx::platform::setDialogAnswerer([this](pryx::platform::DialogKind, const QString &, const QString &path,
                                           const QString &) {
            ++dialogs;
            lastProposed = path;
            return dialogAnswer;
        });
    }

    // Restores the settings each test assumes: a login token, window-title names off, saved copies
    // off, and qualityImage 2 (PNG in the table below). The log and the dialog count start empty.
    void init()
    {
        set("token", "secret-token");
        set("showActiveWindow", false);
        set("useSaveScreen", false);
        set("qualityImage", 2);
        log_.clear();
        dialogs = 0;
    }

    // Closes any surface a failed test left open. The short wait lets the close handling and
    // deletion run before the next test opens its own surface.
    void cleanup()
    {
        for (SurfaceWidget *s : windowsOf<SurfaceWidget>())
            s->close();
        QTest::qWait(50);
    }

    void acceptWritesTheCaptureAndClosesTheSurface_data()
    {
        // qualityImage 0 maps to JPEG at 90 and 1 to JPEG at 100; 2 maps to PNG, whose quality -1
        // lets encode use the default.
        QTest::addColumn<int>("quality");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("jpegQuality");
        QTest::addColumn<QString>("extension");
        QTest::newRow("jpeg 90") << 0 << QByteArray("JPG") << 90 << ".jpg";
        QTest::newRow("jpeg 100") << 1 << QByteArray("JPG") << 100 << ".jpg";
        QTest::newRow("png") << 2 << QByteArray("PNG") << -1 << ".png";
    }
    void acceptWritesTheCaptureAndClosesTheSurface()
    {
        QFETCH(int, quality);
        QFETCH(QByteArray, format);
        QFETCH(int, jpegQuality);
        QFETCH(QString, extension);
        set("qualityImage", quality);
        // Read before the accept, which must raise this counter by exactly one.
        const int counted = settings->getValue("count_screen").toInt();

        const QRect selection(40, 30, 120, 80);
        QPointer<SurfaceWidget> s = openSurface(selection);
        QVERIFY(s);
        // The capture opens with the line tool: draw one across the selection.
        QCOMPARE(s->paintArea()->property("currentModule").toString(), QString("Line"));
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, QPoint(60, 50));
        QTest::mouseMove(s, QPoint(100, 70));
        QTest::mouseMove(s, QPoint(140, 90));
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, QPoint(140, 90));
        // The surface's rendered result after drawing. The next check proves it differs from the
        // bare background of the selection, so a file that matches it must include the line.
        const QImage expected = s->grabResult().toImage();
        QVERIFY(expected != s->background().copy(selection).toImage().convertToFormat(expected.format()));
        s->uploadScreen();   // the toolbar's accept button

        const QString file = core->lastCaptureFile();
        // The file has to live in the temporary folder and carry the extension from the data row.
        QVERIFY2(file.startsWith(pryx::tmpPath()) && file.endsWith(extension), qPrintable(file));
        const QByteArray bytes = readFile(file);
        // The leading bytes show the written format regardless of the file name.
        QVERIFY(bytes.startsWith(format == "PNG" ? QByteArray("\x89PNG\r\n\x1a\n") : QByteArray("\xff\xd8\xff")));
        // PNG is compared by decoded pixels, because deflate output may differ. JPEG must equal
        // Qt's encoding at the row's quality byte for byte.
        if (format == "PNG")
            QVERIFY(samePng(bytes, expected));
        else
            QCOMPARE(bytes, encode(expected, format.constData(), jpegQuality));
        QImageReader reader(file);
        // QImageReader reports the size from the header: 120×80, the selection.
        QCOMPARE(reader.size(), selection.size());
        // The same file is also handed to audioImageSource.
        QCOMPARE(core->audioImageSource(), file);
        QCOMPARE(settings->getValue("count_screen").toInt(), counted + 1);
        // The log must mention the file path, which shows the file was passed on for upload.
        QVERIFY(log_.texts().join('\n').contains(file));   // handed to the upload entry
        // The accept also destroys the surface.
        waitGone(s);
        QVERIFY(windowsOf<SurfaceWidget>().isEmpty());
    }

    // Accept sends the capture to the service and the link lands on the
    // clipboard.
    void acceptUploadsTheCaptureToTheService()
    {
        // Clears the request log. Uploads from earlier tests may still arrive afterwards, hence
        // the hash match below.
        standIn.clearLog();
        QPointer<SurfaceWidget> s = openSurface(QRect(20, 20, 90, 60));
        QVERIFY(s);
        s->uploadScreen();
        const QString file = core->lastCaptureFile();
        // Uploads of earlier captures may still be arriving: find this one.
        const QByteArray sha = QCryptographicHash::hash(readFile(file), QCryptographicHash::Sha256).toHex();
        QString created;
        // The lambda is re-run on every poll. It takes the created id from the last path segment
        // of the matching PUT, minus any query: a path "/up/abc?x=1" gives "abc".
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (const auto &r : standIn.requests())
                                         if (r.method == "PUT" && r.sha256 == sha)
                                             created = QString::fromLatin1(r.path.split('/').last().split('?').first());
                                     return !created.isEmpty();
                                 }()),
                                 15000);
        // The POST that created that id must carry a Bearer header with the token set in init. If
        // several POSTs match, the last one decides.
        bool authorised = false;
        for (const auto &r : standIn.requests())
            if (r.method == "POST" && r.created == created)
                authorised = r.header("Authorization") == "Bearer secret-token";
        QVERIFY(authorised);
        const QString link = QStringLiteral("https://%1/s/%2").arg(standIn.host(), created);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), link);
        QCOMPARE(core->lastLink(), link);
        waitGone(s);
    }

    void emptyOrUnwritableCaptureIsNotUploaded()
    {
        // No selection: nothing to upload, the surface stays.
        QPointer<SurfaceWidget> s = openSurface(QRect());
        QVERIFY(s);
        const QStringList before = tmpFiles();
        const QString last = core->lastCaptureFile();
        // Uploading with no selection must leave the surface up, write no temporary file and keep
        // the last capture file.
        core->screenUpload();
        QTest::qWait(50);
        QVERIFY(s && s->isVisible());
        QCOMPARE(tmpFiles(), before);
        QCOMPARE(core->lastCaptureFile(), last);
        QVERIFY(log_.texts().join('\n').contains("The capture is empty"));

        // The temporary folder cannot be written: error, the surface keeps the capture.
        s->selector()->setRubberRect(QRect(10, 10, 50, 50));
        // Replaces the temporary folder with a plain file of the same name, so any capture file
        // created inside it cannot be written.
        const QString tmp = QDir(pryx::tmpPath()).absolutePath();
        QVERIFY(QDir(tmp).removeRecursively());
        QFile blocker(tmp);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        log_.clear();
        s->uploadScreen();
        QTest::qWait(50);
        // The folder is restored right after the failed attempt, so the retry below and later
        // tests can write.
        QFile::remove(tmp);
        QDir().mkpath(tmp);
        QVERIFY(s && s->isVisible());
        QCOMPARE(core->lastCaptureFile(), last);
        QVERIFY(log_.texts().join('\n').contains("could not be written"));
        // No upload call may follow a failed write.
        QVERIFY(!log_.texts().join('\n').contains("callUploadFrontEnd"));

        // Once it can be written the same capture goes out.
        s->uploadScreen();
        // A new last capture file shows the same selection was written on the second try. The
        // surface then closes.
        QVERIFY(core->lastCaptureFile() != last);
        waitGone(s);
    }

    void quickCaptureNeedsNoLoginAndNoSurface()
    {
        set("token", QString());
        // With the token cleared, quickScreen still writes a capture without opening a surface.
        // The file has the size of the primary screen.
        core->quickScreen();
        QVERIFY(windowsOf<SurfaceWidget>().isEmpty());
        QImageReader reader(core->lastCaptureFile());
        QCOMPARE(reader.size(), QGuiApplication::primaryScreen()->geometry().size());
    }

    void captureWithoutLoginOpensTheLoginWindow()
    {
        set("token", QString());
        // With no token a capture opens the login window instead. It is found by class name among
        // the visible top-level windows.
        core->fragmentScreen();
        QVERIFY(windowsOf<SurfaceWidget>().isEmpty());
        bool loginShown = false;
        for (QWindow *w : QGuiApplication::topLevelWindows())
            loginShown |= w->inherits("AutorizationWidget") && w->isVisible();
        QVERIFY(loginShown);
    }

    void saveNames_data()
    {
        QTest::addColumn<QString>("title");      // empty: no window under the selection
        QTest::addColumn<bool>("showActive");
        QTest::addColumn<QString>("expected");   // empty: the date and time, as saved copies are named
        QTest::newRow("window title") << "Quarterly report" << true << "Quarterly report";
        QTest::newRow("stripped title") << "Re:port? #1 <draft>" << true << "Report 1 draft";
        QTest::newRow("control characters") << "Tab\there" << true << "Tabhere";
        QTest::newRow("nothing left") << "::??" << true << "";
        QTest::newRow("no window") << "" << true << "";
        QTest::newRow("names off") << "Quarterly report" << false << "";
        QTest::newRow("long title") << QString(150, 'a') + QString(150, 'b') << true
                                    << QString(115, 'a') + "..." + QString(115, 'b');
    }
    void saveNames()
    {
        QFETCH(QString, title);
        QFETCH(bool, showActive);
        QFETCH(QString, expected);
        set("showActiveWindow", showActive);
        set("lastSavePath", pryx::test::testRoot());
        ForeignWindow window;
        if (!title.isEmpty())
            QVERIFY(window.start(title, QRect(300, 200, 300, 200)));

        QPointer<SurfaceWidget> s = openSurface(QRect(350, 250, 100, 80));
        QVERIFY(s);
        // Only the proposed path matters here, so the dialog is cancelled.
        dialogAnswer.clear();   // cancel
        s->saveScreen();
        QCOMPARE(dialogs, 1);
        const QString name = QFileInfo(lastProposed).completeBaseName();
        QCOMPARE(QFileInfo(lastProposed).absolutePath(), QDir(pryx::test::testRoot()).absolutePath());
        if (expected.isEmpty())
            QVERIFY2(QRegularExpression("^\\d\\d-\\d\\d-\\d{4} \\d\\d-\\d\\d-\\d\\d$").match(name).hasMatch(),
                     qPrintable(name));
        else
            QCOMPARE(name, expected);
        // The extension is .png because init sets qualityImage to 2.
        QVERIFY(lastProposed.endsWith(".png"));
        waitGone(s);   // a cancel closes the surface
    }

    void saveThroughTheDialog()
    {
        set("qualityImage", 0);
        const QString folder = pryx::test::testRoot() + "/saved";
        QDir().mkpath(folder);
        const QRect selection(20, 20, 64, 48);

        // Chosen name without extension: ".jpg" is added, the folder is kept.
        QPointer<SurfaceWidget> s = openSurface(selection);
        QVERIFY(s);
        // Nothing is drawn, so the expected image is the background cut to the selection.
        const QImage expected = s->background().copy(selection).toImage();
        dialogAnswer = folder + "/shot";
        s->saveScreen();
        QCOMPARE(readFile(folder + "/shot.jpg"), encode(expected, "JPG", 90));
        // The folder of a successful save becomes the starting folder for the next dialog.
        QCOMPARE(settings->getValue("lastSavePath").toString(), QDir(folder).absolutePath());
        waitGone(s);

        // A confirmed overwrite replaces the file; ".jpg" inside the name is kept as is.
        QFile old(folder + "/a.jpg.b");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        s = openSurface(selection);
        QVERIFY(s);
        dialogAnswer = folder + "/a.jpg.b";
        s->saveScreen();
        // The old content is gone: the file now starts with the same leading bytes as the JPEG
        // captures above.
        QVERIFY(readFile(folder + "/a.jpg.b").startsWith("\xff\xd8\xff"));
        waitGone(s);

        // A failed write is told and the capture comes back.
        s = openSurface(selection);
        QVERIFY(s);
        // This folder chain does not exist, so the write fails rather than creating folders.
        dialogAnswer = folder + "/missing/deeper/shot.jpg";
        s->saveScreen();
        QVERIFY(log_.texts().join('\n').contains("could not be written"));
        // The surface stays open with its capture, which is what lets the retry on the same `s`
        // succeed.
        QVERIFY(s && s->isVisible());
        dialogAnswer = folder + "/retry.jpg";
        s->saveScreen();
        // The retry writes the same pixels as the first save.
        QCOMPARE(readFile(folder + "/retry.jpg"), encode(expected, "JPG", 90));
        waitGone(s);
    }

    // Where the save dialog opens: the folder of the last save, else the
    // pictures folder, else home (a folder that is gone does not count).
    void saveDialogFolder_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<QString>("expected");
        // The `last` column is relative to the test root. "pictures" and "home" are keywords the
        // test body resolves. The third row stores no last folder and removes the pictures folder.
        QTest::newRow("last save") << "/last" << true << "/last";
        QTest::newRow("last save gone") << "/gone" << true << "pictures";
        QTest::newRow("no pictures folder") << "" << false << "home";
    }
    void saveDialogFolder()
    {
        QFETCH(QString, last);
        QFETCH(bool, pictures);
        QFETCH(QString, expected);
        const QString root = pryx::test::testRoot();
        // /last exists for every row. /gone is removed, so a row that stores it points at a
        // missing folder.
        QDir(root + "/last").mkpath(".");
        QDir(root + "/gone").removeRecursively();
        const QString picturesDir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // The pictures folder is removed for every row and made again only when the row asks for
        // it.
        QDir(picturesDir).removeRecursively();
        if (pictures)
            QVERIFY(QDir().mkpath(picturesDir));
        set("lastSavePath", last.isEmpty() ? QString() : root + last);
        QPointer<SurfaceWidget> s = openSurface(QRect(30, 40, 64, 48));
        QVERIFY(s);
        dialogAnswer.clear();
        s->saveScreen();
        QCOMPARE(dialogs, 1);
        // Maps the keyword rows to real folders. Only the folder part of the proposed path is
        // compared.
        const QString folder = expected == "pictures" ? picturesDir
                               : expected == "home"   ? QDir::homePath()
                                                      : root + expected;
        QCOMPARE(QFileInfo(lastProposed).absolutePath(), QDir(folder).absolutePath());
        waitGone(s);
    }

    void copiesInTheSameSecondBothSurvive()
    {
        const QString folder = pryx::test::testRoot() + "/copies";
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        set("useSaveScreen", true);
        set("saveScreenFolder", folder);
        QPixmap pxm(30, 20);
        pxm.fill(Qt::red);
        // Repeat until two uploads fall in the same second.
        for (int round = 0; round < 5; ++round) {
            const QTime start = QTime::currentTime();
            // Uploads a given 30×20 red pixmap directly, without a surface.
            core->screenUpload(0, false, pxm);
            core->screenUpload(0, false, pxm);
            if (start.second() == QTime::currentTime().second())
                break;
        }
        const QStringList copies = QDir(folder).entryList({"*.png"}, QDir::Files, QDir::Name);
        QVERIFY(copies.size() >= 2);
        // A second copy in the same second gets " (2)" before the extension, as in "… 12-00-05
        // (2).png".
        QVERIFY2(copies.filter(QRegularExpression("^\\d\\d-\\d\\d-\\d{4} \\d\\d-\\d\\d-\\d\\d \\(2\\)\\.png$")).size() >= 1,
                 qPrintable(copies.join(", ")));
        // Every copy holds the full 30×20 pixmap.
        for (const QString &c : copies)
            QCOMPARE(QImage(folder + "/" + c).size(), pxm.size());
    }

    void copyPutsTheSelectionOnTheClipboard()
    {
        // The selection is 161×121. The copied image must come out one pixel smaller each way,
        // 160×120.
        const QRect selection(100, 100, 161, 121);
        QPointer<SurfaceWidget> s = openSurface(selection);
        QVERIFY(s);
        const QImage background = s->background().toImage();
        // Copying closes the surface.
        s->screenSaveToClipboard();
        waitGone(s);

        // Reads the clipboard through xclip, a separate X client asking for image/png. This shows
        // the image is served over the X clipboard, not only held in this process.
        QProcess xclip;
        xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
        QVERIFY(xclip.waitForStarted());
        // QTRY keeps this process's event loop running while it waits, so it can answer xclip's
        // clipboard request. A blocking waitForFinished could not.
        QTRY_VERIFY_WITH_TIMEOUT(xclip.state() == QProcess::NotRunning, 10000);
        QImage copied;
        QVERIFY(copied.loadFromData(xclip.readAllStandardOutput(), "PNG"));
        QCOMPARE(copied.size(), selection.size() - QSize(1, 1));

        // Inside the selection frame the screen shows the capture itself; the
        // surface's own marks may differ in a few pixels.
        const auto mismatches = [&](int dx, int dy) {
            int n = 0;
            for (int y = 2; y < copied.height() - 2; ++y)
                for (int x = 2; x < copied.width() - 2; ++x)
                    n += (copied.pixel(x, y) & 0xffffff)
                         != (background.pixel(selection.left() + 1 + x + dx, selection.top() + 1 + y + dy) & 0xffffff);
            return n;
        };
        const int exact = mismatches(0, 0);
        // Fewer than 1 % of the pixels may differ: for 160×120, under 192.
        QVERIFY2(exact < copied.width() * copied.height() / 100, qPrintable(QString::number(exact)));
    }

    void saveFolderDialog_data()
    {
        // The stored folder, the dialog's answer (empty cancels), and the useSaveScreen and
        // saveScreenFolder expected afterwards. A cancel turns saving on only when a folder was
        // already stored.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("use");
        QTest::addColumn<QString>("folder");
        QTest::newRow("cancel, none stored") << "" << "" << false << "";
        QTest::newRow("cancel, one stored") << "/srv/shots" << "" << true << "/srv/shots";
        QTest::newRow("chosen") << "" << "/home/u/Pictures" << true << "/home/u/Pictures";
    }
    void saveFolderDialog()
    {
        QFETCH(QString, stored);
        QFETCH(QString, answer);
        QFETCH(bool, use);
        QFETCH(QString, folder);
        set("saveScreenFolder", stored);
        set("useSaveScreen", !use);
        dialogAnswer = answer;
        core->selectSaveScreenFolder();
        QCOMPARE(settings->getValue("useSaveScreen").toBool(), use);
        QCOMPARE(settings->getValue("saveScreenFolder").toString(), folder);
    }

    void paletteLookup_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("color");
        // Positions on the colour strip: 7 is the default, -2 gives white and 326 black. Positions
        // further out on either side also give black.
        QTest::newRow("default") << 7 << "#ba0500";
        QTest::newRow("white end") << -2 << "#ffffff";
        QTest::newRow("black end") << 326 << "#000000";
        QTest::newRow("left of the image") << -50 << "#000000";
        QTest::newRow("right of the image") << 500 << "#000000";
    }
    void paletteLookup()
    {
        QFETCH(int, x);
        QFETCH(QString, color);
        const QColor c = core->getColorFromX(x);
        QCOMPARE(c.name(), color);
        // Every looked-up colour is fully opaque.
        QCOMPARE(c.alpha(), 255);
    }

    void repeatedCloseIsHarmless()
    {
        QPointer<SurfaceWidget> s = openSurface(QRect(10, 10, 40, 40));
        QVERIFY(s);
        s->close();   // emits closed() twice
        // Core's own deletion is called on top of the close. waitGone then shows the surface is
        // gone once, and the next capture below still gets a fresh surface.
        core->deleteSurfaceScreen();
        waitGone(s);
        // The next capture gets a new surface.
        QPointer<SurfaceWidget> next = openSurface(QRect());
        QVERIFY(next);
        next->close();
        waitGone(next);
    }

    // While the window-scrolling panorama loop runs, its event processing
    // opens no capture and starts no second panorama; once it ended a
    // capture opens again.
    void noCaptureDuringThePanoramaLoop()
    {
        ForeignWindow window;
        // (450, 300), used below, lies inside this window at (300, 200, 300, 200).
        QVERIFY(window.start("scrolled", QRect(300, 200, 300, 200)));
        QPointer<SurfacePonoramScreen> view = openPanorama(QPoint(450, 300));
        QVERIFY(view);
        const QStringList before = tmpFiles();
        const QString last = core->lastCaptureFile();
        // Exactly one completion signal means the nested startPonoram did not run a second
        // panorama.
        QSignalSpy complete(view.data(), &SurfacePonoramScreen::ponoramPixmapComplete);
        bool scrolling = false;
        int surfacesDuring = -1;
        bool sameView = false;
        // startPonoram runs its own event processing until it finishes. This zero-delay timer
        // fires inside that loop, so every call below is made while the scroll is running.
        QTimer::singleShot(0, view.data(), [&] {
            scrolling = view->isScrolling();
            // Seven calls are made in all. The log below must hold exactly five refusal messages,
            // while the view identity and the single completion signal cover the panorama calls.
            core->fragmentScreen();
            core->fullScreen();
            core->quickScreen();
            core->screen(false, false);
            core->openSurfaceRect(0, QRect(10, 10, 50, 50), QPixmap());
            core->ponoramScreen();
            view->startPonoram();
            surfacesDuring = windowsOf<SurfaceWidget>().size();
            sameView = core->surfacePonoramScreen() == view.data();
        });
        // Returns once the panorama is complete; only then are the values captured inside the loop
        // checked.
        view->startPonoram();
        QVERIFY(scrolling);
        QCOMPARE(surfacesDuring, 0);
        QVERIFY(sameView);
        QCOMPARE(complete.count(), 1);
        QVERIFY(view);
        // No temporary file was written and the last capture file is unchanged, so none of the
        // refused calls captured anything.
        QCOMPARE(tmpFiles(), before);
        QCOMPARE(core->lastCaptureFile(), last);
        QCOMPARE(log_.texts().filter("refused: a panorama capture is running").size(), 5);

        // Once the loop has ended, a capture opens a surface again.
        QPointer<SurfaceWidget> s = openSurface(QRect());
        QVERIFY(s);
        s->close();
        waitGone(s);
    }

    // The panorama screen's accept uploads what the user drew on the
    // panorama, like a capture but without its counters, and closes it.
    void panoramaScreenAcceptUploads()
    {
        set("qualityImage", 2);
        ForeignWindow window;
        QVERIFY(window.start("scrolled", QRect(300, 200, 300, 200)));
        QPointer<SurfacePonoramScreen> view = openPanorama(QPoint(450, 300));
        QVERIFY(view);
        view->startPonoram();
        // startPonoram has returned with the panorama finished. The paint area appears afterwards,
        // so it is polled for.
        QVERIFY(view->isFinished());
        QTRY_VERIFY(view->paintArea());
        PPainterArea *area = view->paintArea();
        QTRY_VERIFY(area->width() > 0);
        // Switches to the rectangle tool and drags from 20,20 to 80,70 past the top-left of the
        // fixed rectangle, in view coordinates.
        area->setCurrentModule("Rect");
        const QPoint at = view->fixedRect().topLeft();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at + QPoint(20, 20));
        QTest::mouseMove(view, at + QPoint(50, 50));
        QTest::mouseMove(view, at + QPoint(80, 70));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at + QPoint(80, 70));
        QCOMPARE(area->findChildren<AbstractGraphItem *>().size(), 1);
        // The expected image is the rendered selection with the rectangle. Both sides are compared
        // as RGB32 so only colour decides whether the drawing shows.
        const QImage expected = view->renderRubberRect().toImage();
        QVERIFY(expected.convertToFormat(QImage::Format_RGB32)
                != view->ponoramPixmap().toImage().convertToFormat(QImage::Format_RGB32));

        const int counted = settings->getValue("count_screen").toInt();
        const QString last = core->lastCaptureFile();
        const QStringList before = tmpFiles();
        standIn.clearLog();
        view->uploadScreen();   // the toolbar's accept
        // The accept writes its file before returning: exactly one new temporary file, PNG because
        // qualityImage is 2.
        const QStringList added = newTmpFiles(before);
        QCOMPARE(added.size(), 1);
        QVERIFY(added.first().endsWith(".png"));
        QVERIFY(samePng(readFile(added.first()), expected));
        QVERIFY(log_.texts().join('\n').contains(added.first()));
        QVERIFY(uploaded(added.first()));
        // Unlike a capture, the panorama accept leaves the capture counter and the last capture
        // file unchanged.
        QCOMPARE(settings->getValue("count_screen").toInt(), counted);
        QCOMPARE(core->lastCaptureFile(), last);
        QTRY_VERIFY(view.isNull());
    }

    // A given panorama is uploaded as it is and the capture surface goes;
    // an empty one is refused with an error.
    void panoramaPixmapUpload()
    {
        set("qualityImage", 2);
        // A 200×700 image, taller than 256 rows, so its blue steps differ down the image.
        const QImage img = stripes(200, 700);
        // A surface is open so the test can show that ponoramUpload closes it.
        QPointer<SurfaceWidget> s = openSurface(QRect(10, 10, 40, 40));
        QVERIFY(s);
        QStringList before = tmpFiles();
        standIn.clearLog();
        // The file is written before ponoramUpload returns, since newTmpFiles is checked straight
        // after.
        core->ponoramUpload(QPixmap::fromImage(img));
        QStringList added = newTmpFiles(before);
        QCOMPARE(added.size(), 1);
        QVERIFY(samePng(readFile(added.first()), img));
        QVERIFY(uploaded(added.first()));
        waitGone(s);

        before = tmpFiles();
        log_.clear();
        // An empty pixmap gives no file and an error, and never reaches the upload call.
        core->ponoramUpload(QPixmap());
        QVERIFY(newTmpFiles(before).isEmpty());
        QVERIFY(log_.texts().join('\n').contains("The capture is empty"));
        QVERIFY(!log_.texts().join('\n').contains("callUploadFrontEnd"));
    }

    // The panorama editor opened by Core: accept, save and copy take the
    // annotated panorama through Core like a capture, and each closes it.
    void panoramaEditorGoesThroughCore()
    {
        set("qualityImage", 2);
        const QImage img = stripes(300, 1400);
        QPointer<SurfaceWidget> s = openSurface(QRect());
        QVERIFY(s);
        // Opening the editor takes the place of the open surface, which is destroyed.
        core->ponoramEdit(QPixmap::fromImage(img));
        waitGone(s);
        QCOMPARE(windowsOf<EditPonoramWidget>().size(), 1);
        QPointer<EditPonoramWidget> ed = windowsOf<EditPonoramWidget>().first();
        QVERIFY(QTest::qWaitForWindowExposed(ed));
        // Only one editor at a time.
        core->ponoramEdit(QPixmap::fromImage(img));
        QCOMPARE(windowsOf<EditPonoramWidget>().size(), 1);
        // Waits until the paint area is laid out at the image's width, so renders cover the whole
        // panorama.
        QTRY_VERIFY(ed->paintArea() && ed->paintArea()->width() == img.width());
        // Renders the editor's whole paint area. The two extra arguments are passed exactly as the
        // program's own calls expect here.
        const auto render = [](EditPonoramWidget *e) {
            PPainterArea *a = e->paintArea();
            return a->renderImage(QRect(0, 0, int(a->width()), int(a->height())), 10000, false);
        };

        // Accept: uploaded as a capture (counted, the last capture file).
        const int counted = settings->getValue("count_screen").toInt();
        QImage expected = render(ed);
        // Nothing is drawn yet, so the render must equal the source image.
        QCOMPARE(expected.convertToFormat(QImage::Format_RGB32), img);
        standIn.clearLog();
        ed->uploadScreen();
        const QString file = core->lastCaptureFile();
        QVERIFY(samePng(readFile(file), expected));
        // The editor's accept counts as a capture and sets the last capture file, unlike the
        // panorama screen's accept.
        QCOMPARE(settings->getValue("count_screen").toInt(), counted + 1);
        QVERIFY(uploaded(file));
        QTRY_VERIFY(ed.isNull());

        // Save: through the save dialog.
        core->ponoramEdit(QPixmap::fromImage(img));
        QCOMPARE(windowsOf<EditPonoramWidget>().size(), 1);
        ed = windowsOf<EditPonoramWidget>().first();
        QVERIFY(QTest::qWaitForWindowExposed(ed));
        QTRY_VERIFY(ed->paintArea() && ed->paintArea()->width() == img.width());
        const QString folder = pryx::test::testRoot() + "/panorama";
        QDir().mkpath(folder);
        // The answer has no extension, so with qualityImage 2 the file becomes pano.png.
        dialogAnswer = folder + "/pano";
        // Reset so that exactly this save's dialog is counted.
        dialogs = 0;
        expected = render(ed);
        ed->saveScreen();
        QCOMPARE(dialogs, 1);
        QVERIFY(samePng(readFile(folder + "/pano.png"), expected));
        QTRY_VERIFY(ed.isNull());

        // Copy: the image on the clipboard.
        core->ponoramEdit(QPixmap::fromImage(img));
        ed = windowsOf<EditPonoramWidget>().first();
        QVERIFY(QTest::qWaitForWindowExposed(ed));
        QTRY_VERIFY(ed->paintArea() && ed->paintArea()->width() == img.width());
        ed->screenSaveToClipboard();
        // Read in-process right after the call. The copy also closes the editor.
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), img);
        QTRY_VERIFY(ed.isNull());
        QVERIFY(windowsOf<EditPonoramWidget>().isEmpty());
    }

    // An empty render is not saved: no dialog, an error, the surface
    // comes back.
    void saveOfAnEmptyRender()
    {
        QPointer<SurfaceWidget> s = openSurface(QRect());
        QVERIFY(s);
        // With no selection the save is refused before any dialog is asked.
        core->screenSaveToDisk();
        QCOMPARE(dialogs, 0);
        QVERIFY(log_.texts().join('\n').contains("The capture is empty and was not saved"));
        QVERIFY(s && s->isVisible());
    }

    // Without an open surface save and copy do nothing, and make no
    // hidden surface to read a selection from.
    void saveAndCopyWithoutASurface()
    {
        const QString folder = pryx::test::testRoot() + "/nosurface";
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        set("useSaveScreen", true);
        set("saveScreenFolder", folder);
        QVERIFY(windowsOf<SurfaceWidget>().isEmpty());
        const QStringList before = tmpFiles();
        core->screenSaveToDisk();
        core->screenSaveToClipboard();
        // Gives any queued work a chance to run before the checks.
        QTest::qWait(50);
        QVERIFY(windowsOf<SurfaceWidget>().isEmpty());
        QCOMPARE(dialogs, 0);
        QCOMPARE(tmpFiles(), before);
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    }

    // A click on the toolbar's colour strip sets the drawing colour of the
    // capture page's area and stores the position.
    void colourStripSetsTheDrawingColour()
    {
        set("visibleColorPanel", true);
        set("colorColorLine", 7);
        QPointer<SurfaceWidget> s = openSurface(QRect(100, 100, 300, 200));
        QVERIFY(s);
        auto *area = qobject_cast<PPainterArea *>(s->paintArea());
        QVERIFY(area);
        QCOMPARE(area->currentColor(), core->getColorFromX(7));
        QQuickItem *strip = s->rootObject()->findChild<QQuickItem *>("colorStripArea");
        QTRY_VERIFY(strip && strip->isVisible());
        // Point (200, 12) in the strip's own coordinates, mapped to the scene for the click. The
        // stored position that results is 195.
        const QPoint at = strip->mapToScene(QPointF(200, 12)).toPoint();
        QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(area->currentColorX(), 195);
        QCOMPARE(area->currentColor(), core->getColorFromX(195));
        QVERIFY(core->getColorFromX(195) != core->getColorFromX(7));
        // The new position is persisted in the same setting the surface read at start.
        QCOMPARE(settings->getValue("colorColorLine").toInt(), 195);
        // Drawn items take it.
        area->setCurrentModule("Rect");
        // Draws a rectangle from (150, 150) to (250, 250) in surface coordinates. The selection
        // starts at 100, so in the result it spans x and y 50 to 150.
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
        QTest::mouseMove(s, QPoint(200, 200));
        QTest::mouseMove(s, QPoint(250, 250));
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, QPoint(250, 250));
        const QImage result = s->grabResult().toImage();
        // The rectangle's left edge lies at x 50 of the result.
        bool found = false;
        // Row 100 of the result is surface y 200, inside the rectangle's height. Searching x 44 to
        // 56 allows for the pen's width around the edge at 50.
        for (int x = 44; x < 57 && !found; ++x)
            found = result.pixelColor(x, 100) == core->getColorFromX(195);
        QVERIFY(found);
    }

    void lastLinkAndClipboard()
    {
        // Counts lastLinkChanged emissions, including one for a repeated link.
        QSignalSpy changed(core, &Core::lastLinkChanged);
        core->setLastLink("https://example.invalid/a");
        QCOMPARE(core->lastLink(), QString("https://example.invalid/a"));
        QCOMPARE(QApplication::clipboard()->text(), QString("https://example.invalid/a"));

        // The same link again: signalled, but the clipboard is left alone.
        QApplication::clipboard()->setText("something else");
        changed.clear();
        // Setting the same link again emits once more but does not overwrite whatever the
        // clipboard now holds. clipboardText reports the clipboard's current text.
        core->setLastLink("https://example.invalid/a");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QApplication::clipboard()->text(), QString("something else"));
        QCOMPARE(core->clipboardText(), QString("something else"));

        // copyLastLink puts the stored link back on the clipboard.
        core->copyLastLink();
        QCOMPARE(QApplication::clipboard()->text(), QString("https://example.invalid/a"));

        urls.urls.clear();
        // Both URLs go to the recorder in order. The one containing a space still arrives as a URL
        // whose host is checked.
        core->openLastLink();
        core->openUrl("http://example.invalid/page with space");
        QCOMPARE(urls.urls.size(), 2);
        QCOMPARE(urls.urls.at(0), QUrl("https://example.invalid/a"));
        QCOMPARE(urls.urls.at(1).host(), QString("example.invalid"));
    }

    void historyLinkIsSigned()
    {
        urls.urls.clear();
        // Seconds taken before and after the call bracket the timestamp in the link.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        core->openHistory();
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        QCOMPARE(urls.urls.size(), 1);
        const QUrl url = urls.urls.first();
        QCOMPARE(url.authority(), core->authHost());
        // The path has the form /login/<token>/<signature>/<seconds>. The signature is the MD5 hex
        // of the token with the seconds appended, e.g. the token followed by "1000" when the
        // seconds are 1000.
        const QStringList parts = url.path().split('/', Qt::SkipEmptyParts);
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(0), QString("login"));
        QCOMPARE(parts.at(1), QString("secret-token"));
        const qint64 s = parts.at(3).toLongLong();
        // The timestamp must fall within the bracket taken around the call.
        QVERIFY(s >= before && s <= after);
        QCOMPARE(parts.at(2), QString::fromLatin1(
                     QCryptographicHash::hash("secret-token" + QByteArray::number(s),
                                              QCryptographicHash::Md5).toHex()));

        // Without a login no browser opens.
        set("token", QString());
        urls.urls.clear();
        core->openHistory();
        QVERIFY(urls.urls.isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Runs TestCoreCapture through execOnPrivateDisplay, passing argc and argv on for Qt Test's
    // command line.
    return pryx::test::execOnPrivateDisplay<TestCoreCapture>(argc, argv);
}

#include "tst_corecapture.moc"
