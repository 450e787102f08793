// Capture commands of Core: from the command that opens the capture surface to
// the temporary file and its upload, the file on disk or the clipboard.

#include "core/core.h"

#include "network/networkexchange.h"
#include "core/corelog.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QQuickItem>
#include <QStandardPaths>

#include "capture/surfaceponoramscreen.h"
#include "capture/surfaceselector.h"
#include "capture/surfacewidget.h"
#include "core/base/paths.h"
#include "core/base/pngencoder.h"
#include "core/base/setting.h"
#include "core/corelogin.h"
#include "core/keptwindow.h"
#include "platform/desktopgrab.h"
#include "platform/filedialogs.h"
#include "platform/heap.h"
#include "platform/screenshotportal.h"
#include "platform/windowlist.h"
#include "windows/autorizationwidget.h"
#include "windows/maintoolwidget.h"

namespace {

// Built once, on the first call, as a function-local static. cleanTitle removes each entry from a
// window title before that title becomes a file name.
const QStringList &fileNameStripList()
{
    static const QStringList list = {":", ";", "|", "/", "\\", "%", "*", "@", "\"",
                                     "?", "'", "?", "#", "=", "<", ">"};
    return list;
}

// Shorthand for reading a key from the shared Setting singleton. The key is taken as Latin-1 text.
QVariant setting(const char *key)
{
    return Setting::instance()->getValue(QString::fromLatin1(key));
}

// Milliseconds since the epoch, as decimal text. uploadImage and saveWithRecording use it as the
// base of a temporary file name.
QString msStamp() { return QString::number(QDateTime::currentMSecsSinceEpoch()); }

// format is the name handed to QImage::save and quality is the JPEG quality. A negative quality
// marks PNG, which encode and writeImage send to pryx's own PNG writer. extension includes the
// leading dot.
struct ImageFormat {
    const char *format;
    int quality;
    QString extension;
};

// "qualityImage": 0 JPEG 90, 1 JPEG 100, anything else PNG.
ImageFormat imageFormat()
{
    // The setting is read as a double and truncated to an int, so a stored 1.0 and a stored 1.7
    // both pick the second case.
    const int q = int(setting("qualityImage").toDouble());
    if (q == 0)
        return {"JPG", 90, QStringLiteral(".jpg")};
    if (q == 1)
        return {"JPG", 100, QStringLiteral(".jpg")};
    return {"PNG", -1, QStringLiteral(".png")};
}

QString shortenTitle(const QString &title)
{
    // Titles of up to 255 characters pass unchanged. Longer ones keep their first and last 115
    // characters around "...", so a 300-character title becomes 233 characters.
    if (title.size() <= 255)
        return title;
    return title.left(115) + QStringLiteral("...") + title.right(115);
}

// Letters a file name can carry: no control characters, none of the strip list.
QString cleanTitle(QString title)
{
    // Every occurrence of each strip entry is removed before the per-character pass.
    for (const QString &s : fileNameStripList())
        title.remove(s, Qt::CaseSensitive);
    QString out;
    out.reserve(title.size());
    for (const QChar ch : qAsConst(title)) {
        // Other_Control covers characters such as tab and newline. Other_Format covers invisible
        // marks such as direction overrides.
        if (ch.category() != QChar::Other_Control && ch.category() != QChar::Other_Format)
            out.append(ch);
    }
    // Trimming can leave an empty string. Callers treat that as no title and use a time stamp
    // instead.
    return out.trimmed();
}

// Title of the topmost window of another program meeting `rect` (desktop
// coordinates); empty when there is none.
QString foreignTitle(const QRect &rect)
{
    bool ok = false;
    const QVector<pryx::platform::TitledWindow> windows = pryx::platform::foreignWindowsAt(rect, &ok);
    // ok tells whether the platform could list windows at all. A failed lookup and an empty list
    // both give an empty title.
    if (!ok || windows.isEmpty())
        return QString();
    // The first entry is taken as the topmost window. It is cleaned before it is shortened, so the
    // 255 limit counts only the characters that are kept.
    return shortenTitle(cleanTitle(windows.first().title));
}

// The foreign window's title, or the time stamp.
QString activeWindowTitle(const QRect &rect)
{
    const QString title = foreignTitle(rect);
    // Used for upload titles, so an upload always gets a non-empty name, falling back to the
    // millisecond stamp.
    return title.isEmpty() ? msStamp() : title;
}

// Hyphens stand in place of slashes and colons, so the stamp can be used as a file name.
QString copyStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh-mm-ss")); }

// A free name in `folder` for `base` + `ext`: " (2)", " (3)" … when taken.
QString freeName(const QString &folder, const QString &base, const QString &ext)
{
    QString name = QDir(folder).filePath(base + ext);
    // The names are probed on disk. With "photo.png" and "photo (2).png" present, the loop returns
    // "photo (3).png".
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QDir(folder).filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext));
    return name;
}

QString saveFolder()
{
    QString folder = setting("saveScreenFolder").toString();
    // Backslashes become forward slashes. A stored "0" is treated as no folder, the same as an
    // empty value.
    folder.replace('\\', '/');
    return folder == QLatin1String("0") ? QString() : folder;
}

bool encode(const QImage &image, const ImageFormat &f, QByteArray *bytes)
{
    // A PNG goes through pryx::encodePng. A JPEG goes into the byte array through a QBuffer and
    // fails if the buffer cannot be opened or Qt has no writer for the format.
    if (f.quality < 0)
        return pryx::encodePng(image, bytes);
    QBuffer buffer(bytes);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, f.format, f.quality);
}

// Writes all bytes; a partial file is removed.
bool writeFile(const QString &name, const QByteArray &bytes, QString *error)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file.errorString();
        qCDebug(pryx::lcCore) << "capture file not opened:" << name << int(file.error()) << file.errorString();
        return false;
    }
    // A short write and a failed flush both count as failure. The error text is read before close,
    // so it describes the step that failed.
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    if (!ok) {
        *error = file.errorString();
        qCDebug(pryx::lcCore) << "capture file not written:" << name << int(file.error()) << file.errorString();
        // The file is closed before remove, so that remove can delete it and no half-written file
        // stays under the final name.
        file.close();
        file.remove();
    }
    return ok;
}

// NotEncoded means the pixels could not be turned into bytes, and NotWritten means the file system
// refused. uploadImage shows a different message for each.
enum class Written { Ok, NotEncoded, NotWritten };

// Writes `image` by the format rule to the file `name`. A PNG goes to the
// file stripe by stripe as it is joined, with no copy of the whole file in
// memory, through a save file: a file that was there stays untouched until
// the new one is complete. A partial file is removed.
Written writeImage(const QString &name, const QImage &image, const ImageFormat &f, QString *error)
{
    // A JPEG is encoded fully in memory first, so an encoder failure is told apart from a write
    // failure before any file is touched.
    if (f.quality >= 0) {
        QByteArray bytes;
        // An empty result counts as an encoding failure even when the encoder reported success.
        if (!encode(image, f, &bytes) || bytes.isEmpty())
            return Written::NotEncoded;
        return writeFile(name, bytes, error) ? Written::Ok : Written::NotWritten;
    }
    if (image.isNull())
        return Written::NotEncoded;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        qCDebug(pryx::lcCore) << "capture file not opened:" << name << int(file.error()) << file.errorString();
        return Written::NotWritten;
    }
    if (!pryx::writePng(image, &file)) {
        // writePng can fail in the file or in the encoder, and the device's error state decides
        // which. cancelWriting drops the temporary file, so the target is left as it was.
        const bool writeFailed = file.error() != QFileDevice::NoError;
        *error = file.errorString();
        qCDebug(pryx::lcCore) << "capture file not written:" << name << int(file.error()) << file.errorString();
        file.cancelWriting();
        return writeFailed ? Written::NotWritten : Written::NotEncoded;
    }
    // commit moves the finished temporary file onto the target name. Only then does the new file
    // appear there.
    if (!file.commit()) {
        *error = file.errorString();
        qCDebug(pryx::lcCore) << "capture file not written:" << name << int(file.error()) << file.errorString();
        return Written::NotWritten;
    }
    return Written::Ok;
}

// The image formats the save dialog offers.
const QStringList &saveFilters()
{
    // The order matters: index 0 is PNG, 1 is JPG and 2 is JPEG. filterFormat, formatForName and
    // saveCapture look the filters up by position.
    static const QStringList filters{QStringLiteral("PNG (*.png)"), QStringLiteral("JPG (*.jpg)"),
                                     QStringLiteral("JPEG (*.jpeg)")};
    return filters;
}

// The format of a dialog filter; a JPEG keeps the quality of the setting's
// JPEG, or the highest when the setting asks for PNG.
ImageFormat filterFormat(const QString &filter, const ImageFormat &rule)
{
    // With a setting of quality 90, both JPEG filters keep 90. With the PNG setting (quality -1),
    // they use 100.
    const int quality = rule.quality >= 0 ? rule.quality : 100;
    if (filter == saveFilters().at(0))
        return {"PNG", -1, QStringLiteral(".png")};
    if (filter == saveFilters().at(1))
        return {"JPG", quality, QStringLiteral(".jpg")};
    if (filter == saveFilters().at(2))
        return {"JPG", quality, QStringLiteral(".jpeg")};
    // A filter that matches none of the three keeps the setting's format.
    return rule;
}

// The format a chosen name asks for by its ending (.png, .jpg, .jpeg);
// other names take `fallback` and its extension, unless they hold it already.
ImageFormat formatForName(QString *name, const ImageFormat &fallback)
{
    // The name's ending wins over the dialog filter, so "shot.PNG" is written as PNG even under
    // the JPG filter. The quality comes from the setting, not from fallback.
    const QString suffix = QFileInfo(*name).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return filterFormat(saveFilters().at(0), imageFormat());
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return filterFormat(saveFilters().at(1), imageFormat());
    // A name with no known ending, such as "shot" with a JPEG fallback, becomes "shot.jpg".
    if (!name->contains(fallback.extension))
        *name += fallback.extension;
    return fallback;
}

// The folder the save dialog opens in: the one the last save used, else
// the user's pictures, else home.
QString saveStartFolder()
{
    const QString last = setting("lastSavePath").toString();
    // Each candidate must exist as a folder now, so a last-save folder that has been removed falls
    // through to the pictures folder.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

// The name the save dialog proposes: as saved copies are named, after the
// window under the selection when the setting asks for it, else the time.
QString saveName(const QRect &selection)
{
    // foreignTitle is used rather than activeWindowTitle, so the fallback is the readable
    // date-time stamp instead of milliseconds.
    const QString title =
        Setting::instance()->flag(QStringLiteral("showActiveWindow")) ? foreignTitle(selection) : QString();
    return title.isEmpty() ? copyStamp() : title;
}

QRect virtualDesktop()
{
    // Without a primary screen the rectangle is empty, and screenUpload then skips the grab.
    return QGuiApplication::primaryScreen() ? pryx::platform::virtualDesktop() : QRect();
}

// Writes a capture to the file the user chose; the error text, empty when written.
QString writeChosen(const QString &chosen, const QImage &image, const ImageFormat &format)
{
    QString error;
    // Encoding failures and write failures get the same message here. error is set only where
    // writeImage filled it in.
    if (writeImage(chosen, image, format, &error) != Written::Ok)
        return Core::tr("The file %1 could not be written: %2").arg(chosen, error);
    return QString();
}

// The window-scrolling panorama processes events inside its loop; a capture
// started from there (a hotkey, the tray) would run nested in it.
bool refusedDuringPanorama(const SurfacePonoramScreen *panorama, const char *command)
{
    // Only a panorama that is scrolling blocks the command. An open but idle panorama screen lets
    // it through.
    if (!panorama || !panorama->isScrolling())
        return false;
    qCDebug(pryx::lcCore) << command << "refused: a panorama capture is running";
    return true;
}

// One capture at a time: a command while the surface is open (a hotkey, the
// tray, the command line) would start a second capture over the first.
bool refusedWhileCapturing(const SurfaceWidget *surface, const SurfacePonoramScreen *panorama,
                           const char *command)
{
    // The panorama check runs first, so the log names that reason. Any non-null surface_ counts as
    // an open capture, because deleteSurfaceScreen nulls it when the surface closes.
    if (refusedDuringPanorama(panorama, command))
        return true;
    if (!surface)
        return false;
    qCDebug(pryx::lcCore) << command << "refused: a capture is open";
    return true;
}

// The screen's contents could not be had (a Wayland desktop whose screenshot
// portal is missing, refuses or does not answer): says why; nothing is
// captured.
bool noDesktopPicture(Core *core)
{
    using pryx::platform::GrabFailure;
    const QString nothing = Core::tr("Nothing was captured.");
    QString why;
    // Reports whatever failure the last grab left. None means a picture was taken, so nothing is
    // shown and callers go on.
    switch (pryx::platform::lastGrabFailure()) {
    case GrabFailure::None:
        return false;
    case GrabFailure::NoPortal:
        why = Core::tr("The screen could not be captured: this Wayland desktop offers no screenshot portal "
                       "(xdg-desktop-portal with the portal of your desktop).");
        break;
    case GrabFailure::Denied:
        why = Core::tr("The screen could not be captured: taking a screenshot was not allowed.");
        break;
    case GrabFailure::Refused:
        why = Core::tr("The screen could not be captured: the desktop's screenshot portal refused.");
        break;
    case GrabFailure::TimedOut:
        why = Core::tr("The screen could not be captured: the desktop's screenshot portal did not answer "
                       "within %1 seconds.")
                  .arg(qMax(1, (pryx::platform::portalTimeoutMs() + 500) / 1000));
        break;
    case GrabFailure::Unreadable:
        why = Core::tr("The screen could not be captured: the picture from the desktop's screenshot portal "
                       "could not be read.");
        break;
    case GrabFailure::Busy:
        why = Core::tr("The screen could not be captured: another screenshot is still being taken.");
        break;
    }
    // The reason comes first, then the shared sentence, in one error window. Returning true tells
    // callers to stop.
    core->showErrorWidget(why + QLatin1Char(' ') + nothing);
    return true;
}

} // namespace

bool coreLoginStored(Core *core)
{
    // Once the account object exists, its isAuth decides the answer, even if a token is still
    // stored.
    if (Autorization *account = core->account())
        return account->isAuth();
    // Until the login object exists a stored token counts as a login.
    return !setting("token").toString().isEmpty();
}

void Core::showLoginWindow()
{
    // The account is reset first, so the login window starts logged out. ensureWindow runs before
    // show so that the pointer can be used.
    if (account_)
        account_->resetAutorization();
    pryx::ensureWindow(autorizationWidget_);
    autorizationWidget_->show();
}

void Core::callUploadFrontEnd(UploadCall call, const QStringList &files, const QString &title, int type)
{
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << int(call) << files << title << type;
    // This is the only way into NetworkExchange. When it is absent, every kind of upload is
    // dropped with only a log line.
    if (!networkExchange_) {
        qCDebug(pryx::lcCore) << Q_FUNC_INFO << "upload front end not available";
        return;
    }
    switch (call) {
    case UploadCall::File:
        // Only the first path is used; value(0) gives an empty string for an empty list. Only this
        // case uses title and type.
        networkExchange_->uploadFile(files.value(0), title, type);
        break;
    case UploadCall::Files:
        networkExchange_->uploadFiles(files);
        break;
    case UploadCall::Zip:
        networkExchange_->uploadDataZip(files);
        break;
    }
}

SurfaceWidget *Core::surfaceWidget()
{
    // Created on first use and kept until deleteSurfaceScreen. It has no parent widget, and Core
    // is passed as its second constructor argument.
    if (!surface_) {
        // The surface's accept hands its capture to uploadCapture itself.
        surface_ = new SurfaceWidget(nullptr, this);
        // QOverload picks the QPixmap overload, because ponoramUpload is overloaded.
        connect(surface_, &SurfaceWidget::uploadPonoram, this, QOverload<QPixmap>::of(&Core::ponoramUpload));
        connect(surface_, &SurfaceWidget::closed, this, &Core::deleteSurfaceScreen);
    }
    return surface_;
}

void Core::deleteSurfaceScreen()
{
    if (!surface_)
        return;   // one close emits closed() twice
    // The memory release is tied to the actual destruction, because deleteLater runs only once
    // control is back in the event loop.
    connect(surface_, &QObject::destroyed, this, &Core::releaseCaptureMemory);
    surface_->deleteLater();
    // Nulling at once lets the next capture create a fresh surface, and it makes a second closed()
    // a no-op.
    surface_ = nullptr;
}

void Core::releaseCaptureMemory()
{
    // A second later: the page's items and the scene graph are freed by
    // deletions that the surface's own deletion schedules.
    if (!heapRelease_) {
        // One timer is reused. A capture that ends within the second restarts it, so the heap is
        // released once, after the last capture.
        heapRelease_ = new QTimer(this);
        heapRelease_->setSingleShot(true);
        heapRelease_->setInterval(1000);
        connect(heapRelease_, &QTimer::timeout, this, [] { pryx::platform::releaseFreeHeap(); });
    }
    heapRelease_->start();
    // Each capture that ends also restarts the countdown to rest.
    scheduleRest();
}

void Core::openSurfaceRect(int index, QRect rect, QPixmap pxm)
{
    // Only a scrolling panorama blocks this call. An open surface is not refused; it is reused and
    // shown on the given window.
    if (refusedDuringPanorama(panoramaScreen_, Q_FUNC_INFO))
        return;
    surfaceWidget()->showOnWindow(index, rect, pxm);
}

void Core::fragmentScreen()
{
    // The guard is checked before the analytics call, so a refused hotkey sends no event. screen
    // repeats the check.
    if (refusedWhileCapturing(surface_, panoramaScreen_, Q_FUNC_INFO))
        return;
    addAnalyticsEvent(AnalyticsEvent::CategoryCapture, AnalyticsEvent::ActionHotkey, true, "fragment");
    screen(false, false);
}

void Core::fullScreen()
{
    // As for fragmentScreen: a refused command sends no event.
    if (refusedWhileCapturing(surface_, panoramaScreen_, Q_FUNC_INFO))
        return;
    addAnalyticsEvent(AnalyticsEvent::CategoryCapture, AnalyticsEvent::ActionHotkey, true, "screen");
    screen(true, false);
}

void Core::quickScreen()
{
    // As for fragmentScreen. A quick capture grabs the whole desktop and uploads it without
    // opening the surface.
    if (refusedWhileCapturing(surface_, panoramaScreen_, Q_FUNC_INFO))
        return;
    addAnalyticsEvent(AnalyticsEvent::CategoryCapture, AnalyticsEvent::ActionHotkey, true, "smart");
    screenUpload(0, true, QPixmap());
}

void Core::screen(bool fullscreen, bool quick)
{
    if (refusedWhileCapturing(surface_, panoramaScreen_, Q_FUNC_INFO))
        return;
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << fullscreen << quick;
    // Any leftover recording is dropped, so it cannot be attached to this capture.
    clearAudioFile();
    // Without a login the capture does not start, and the login window opens instead.
    if (!coreLoginStored(this)) {
        showLoginWindow();
        return;
    }
    pryx::ensureWindow(mainToolWidget_);
    // The tool window is hidden and moved to -1000,-1000 before the surface appears.
    mainToolWidget_->hide();
    mainToolWidget_->setPosition(-1000, -1000);

    SurfaceWidget *s = surfaceWidget();
    // After a failed grab the surface that was just made is discarded, and this also schedules the
    // memory release.
    if (noDesktopPicture(this)) {
        deleteSurfaceScreen();
        return;
    }
    s->setFullscreen(fullscreen);
    s->setQuickScreen(quick);
    s->show();
}

void Core::screenUpload(int type, bool quick, QPixmap pxm)
{
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << type << quick;
    // A given pixmap, or a call that is not quick, uploads the pixmap as it is; a null pixmap then
    // leads to the empty-capture error. Only a quick call with no pixmap grabs the virtual
    // desktop.
    if (!pxm.isNull() || !quick) {
        uploadImage(pxm.toImage(), QRect(), type, quick, false);
        return;
    }
    const QRect desk = virtualDesktop();
    const QImage shot = desk.isEmpty() ? QImage() : pryx::platform::grabDesktop(desk);
    // With an empty desktop, or with no recorded failure, the null shot goes on to uploadImage,
    // which reports an empty capture.
    if (shot.isNull() && !desk.isEmpty() && noDesktopPicture(this))
        return;
    uploadImage(shot, desk, type, quick, false);
}

bool Core::uploadCapture(const pryx::capture::Capture &capture, int type)
{
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << type << capture.selection;
    // fromView is true, so the surface closes once the file is written and stays open with the
    // capture if writing fails.
    return uploadImage(capture.image, capture.selection, type, false, true);
}

void Core::closeSurface()
{
    if (surface_)
        surface_->close();
}

bool Core::uploadImage(QImage image, const QRect &selection, int type, bool quick, bool fromView)
{
    // The temporary folder plus the millisecond stamp; the extension is added once the format is
    // known.
    QString name = pryx::tmpPath() + msStamp();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        qCDebug(pryx::lcCore) << Q_FUNC_INFO << "empty capture, nothing uploaded";
        showErrorWidget(tr("The capture is empty and was not uploaded"));
        return false;
    }

    const ImageFormat f = imageFormat();
    QString error;
    name += f.extension;
    // The temporary folder is created if it is missing. If that fails, the write reports
    // NotWritten.
    QDir().mkpath(pryx::tmpPath());
    const Written written = writeImage(name, image, f, &error);
    if (written == Written::NotEncoded) {
        showErrorWidget(tr("The capture could not be encoded and was not uploaded"));
        return false;
    }
    // Set before the NotWritten check, so it holds the name that was attempted even when writing
    // failed.
    audioImageSource_ = name;
    if (written == Written::NotWritten) {
        // The surface stays open with the capture.
        showErrorWidget(tr("The capture could not be written to %1: %2").arg(name, error));
        return false;
    }
    if (fromView)
        closeSurface();

    // Counts successful captures and stores the time of the last one.
    Setting::instance()->setValue(QStringLiteral("count_screen"), setting("count_screen").toInt() + 1);
    Setting::instance()->setValue(QStringLiteral("date_last_screen"), QDateTime::currentDateTime());
    // The copy is made from the written file, before the image is released.
    keepSavedCopy(name, f.extension);
    // Drops this function's reference to the pixels before the upload is handed on.
    image = QImage();

    QString title;
    // windowTitle_ changes only when the setting is on. Otherwise it keeps its old value and the
    // upload title stays empty.
    if (Setting::instance()->flag(QStringLiteral("showActiveWindow"))) {
        windowTitle_ = activeWindowTitle(selection);
        title = windowTitle_;
    }

    // With a recording waiting, the file from stopRecordAudio is uploaded instead of the image,
    // without a title or type.
    if (isHaveAudioFile()) {
        const QString audioFile = stopRecordAudio();
        callUploadFrontEnd(UploadCall::Files, QStringList{audioFile});
    } else {
        callUploadFrontEnd(UploadCall::File, QStringList{name}, title, type);
    }
    lastCaptureFile_ = name;
    // Emitted for quick captures as well, which never opened a surface.
    emit deletedSurfaceScreen();
    // A quick capture has no surface whose destruction would start the release, so it is started
    // here.
    if (quick)
        releaseCaptureMemory();
    return true;
}

void Core::keepSavedCopy(const QString &file, const QString &extension)
{
    if (!Setting::instance()->flag(QStringLiteral("useSaveScreen")))
        return;
    const QString folder = saveFolder();
    if (folder.isEmpty()) {
        qCDebug(pryx::lcCore) << Q_FUNC_INFO << "no save folder, no copy kept";
        return;
    }
    // Named after the current date and time. A second copy within the same second becomes "...
    // (2)".
    const QString copy = freeName(
        folder, QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh-mm-ss")), extension);
    qCDebug(pryx::lcCore) << "copy file to " << copy;
    // A failed copy is only logged, and the upload goes on.
    if (!QFile::copy(file, copy))
        qCDebug(pryx::lcCore) << Q_FUNC_INFO << "copy failed:" << copy;
}

// Each of these five passes its own type number to screenUpload, not quick, with the given pixmap.
void Core::screenPostFacebook(QPixmap pxm) { screenUpload(1, false, pxm); }
void Core::screenPostOdnoklassniki(QPixmap pxm) { screenUpload(2, false, pxm); }
void Core::screenPostVK(QPixmap pxm) { screenUpload(3, false, pxm); }
void Core::screenPostTwitter(QPixmap pxm) { screenUpload(4, false, pxm); }
void Core::screenPostMail(QPixmap pxm) { screenUpload(5, false, pxm); }

void Core::screenSaveToDisk(QPixmap pxm)
{
    qCDebug(pryx::lcCore) << Q_FUNC_INFO;
    // Returns with no dialog when there is neither a pixmap nor an open surface.
    if (pxm.isNull() && !surface_) {
        qCDebug(pryx::lcCore) << Q_FUNC_INFO << "no capture to save";
        return;
    }
    saveCapture({pxm.toImage(), QRect()});
}

bool Core::saveCapture(const pryx::capture::Capture &capture)
{
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << capture.selection;
    // Kept in a member so that saveWithRecording and saveDialogFileChange can reach it after the
    // dialog.
    capturePixmap_ = QPixmap::fromImage(capture.image);
    if (capturePixmap_.isNull()) {
        showErrorWidget(tr("The capture is empty and was not saved"));
        return false;
    }

    const bool audio = isHaveAudioFile();
    const ImageFormat f = imageFormat();
    // A waiting recording changes what is saved: an image-with-audio file ending in .pia instead
    // of a picture.
    const QString ext = audio ? QStringLiteral(".pia") : f.extension;
    windowTitle_ = saveName(capture.selection);
    // The proposal is made unique in the start folder: if "Editor.png" exists, the dialog proposes
    // "Editor (2).png".
    const QString proposed = QDir::toNativeSeparators(freeName(saveStartFolder(), windowTitle_, ext));
    QString filter = audio ? QStringLiteral("*.pia") : saveFilters().join(QLatin1String(";;"));
    // Preselects the filter that matches the setting: index 0 for PNG (quality -1), otherwise
    // index 1.
    QString selected = audio ? filter : saveFilters().at(f.quality < 0 ? 0 : 1);
    QString chosen = pryx::platform::saveFileName(tr("Save file"), proposed, filter, &selected);
    // A cancelled dialog counts as done. The picture is dropped, the surface closes and the result
    // is true.
    if (chosen.isEmpty()) {
        capturePixmap_ = QPixmap();
        closeSurface();
        emit deletedSurfaceScreen();
        return true;
    }

    QString error;
    if (audio) {
        // .pia is appended unless the chosen name already contains it.
        if (!chosen.contains(ext))
            chosen += ext;
        error = saveWithRecording(chosen);
    } else {
        // The format is decided in this order: the name's ending, then the selected filter, then
        // the setting.
        const ImageFormat format = formatForName(&chosen, filterFormat(selected, f));
        error = writeChosen(chosen, capturePixmap_.toImage(), format);
    }
    if (!error.isEmpty()) {
        // Nothing is lost: the capture comes back.
        showErrorWidget(error);
        return false;
    }
    // The folder of this save is remembered, and the next dialog opens there.
    Setting::instance()->setValue(QStringLiteral("lastSavePath"), QFileInfo(chosen).absolutePath());
    // Written: the picture is not kept for the rest of the run.
    capturePixmap_ = QPixmap();
    emit deletedSurfaceScreen();
    return true;
}

QString Core::saveWithRecording(const QString &chosen)
{
    const QString image = pryx::tmpPath() + msStamp();
    // The picture is written as a JPEG at quality 100 to a new temporary name without extension.
    // audioImageSource_ is set before stopRecordAudio runs.
    if (!capturePixmap_.save(image, "JPG", 100))
        return tr("The capture could not be written to %1").arg(image);
    audioImageSource_ = image;
    // Gives the path of the combined file, which is copied to the chosen name below.
    const QString pia = stopRecordAudio();
    // The user confirmed the overwrite in the dialog.
    if (QFileInfo::exists(chosen) && !QFile::remove(chosen))
        return tr("The file %1 could not be replaced").arg(chosen);
    // QFile::copy does not overwrite an existing file, which is why the target was removed first.
    if (!QFile::copy(pia, chosen))
        return tr("The file %1 could not be written").arg(chosen);
    return QString();
}

void Core::saveDialogFileChange(QString fileName)
{
    // Writes the kept picture straight to the given name, with no dialog. The format follows the
    // name's ending, otherwise the setting.
    const ImageFormat f = formatForName(&fileName, imageFormat());
    QString error;
    if (capturePixmap_.isNull() || writeImage(fileName, capturePixmap_.toImage(), f, &error) != Written::Ok)
        showErrorWidget(tr("The file %1 could not be written: %2").arg(fileName, error));
}

void Core::screenSaveToClipboard()
{
    // Only writes a log line. Copying goes through copyCapture, which is given a capture.
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << "no capture given, nothing copied";
}

bool Core::copyCapture(const pryx::capture::Capture &capture)
{
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << capture.selection;
    if (clipboard_) {
        // Cleared first, so after a failed grab the clipboard holds nothing rather than its older
        // content.
        clipboard_->clear();
        const QRect sel = capture.selection;
        // Inside the selection's frame: one page pixel in from the left and
        // the top edge, as many device pixels on a scaled display.
        const int f = qMax(1, capture.frame);
        // The desktop is grabbed again instead of using capture.image. A selection at 10,20 sized
        // 100x50 with frame 1 grabs 11,21 sized 99x49.
        const QRect area(sel.left() + f, sel.top() + f, sel.width() - f, sel.height() - f);
        // An empty area gives a null image without any grab.
        const QImage shot = area.isEmpty() ? QImage() : pryx::platform::grabDesktop(area);
        if (!shot.isNull())
            clipboard_->setImage(shot);
        else if (!noDesktopPicture(this))
            qCDebug(pryx::lcCore) << Q_FUNC_INFO << "nothing copied";
    }
    // With the save setting on, capture.image is also written to the save folder under a date-time
    // name. A failure there is only logged.
    if (Setting::instance()->flag(QStringLiteral("useSaveScreen"))) {
        if (capture.image.isNull())
            return false;   // the surface stays open
        const QString folder = saveFolder();
        const ImageFormat f = imageFormat();
        QString error;
        if (folder.isEmpty()) {
            qCDebug(pryx::lcCore) << Q_FUNC_INFO << "no save folder, no copy kept";
        } else {
            const QString name = freeName(
                folder, QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh-mm-ss")),
                f.extension);
            if (writeImage(name, capture.image, f, &error) != Written::Ok)
                qCDebug(pryx::lcCore) << Q_FUNC_INFO << "copy not written:" << name << error;
        }
    }
    // The surface closes whether or not the clipboard or the folder copy worked.
    closeSurface();
    return true;
}

void Core::selectSaveScreenFolder()
{
    const QString stored = saveFolder();
    const QString folder =
        pryx::platform::existingFolder(QStringLiteral("Pryx - ") + tr("Select folder"), stored);
    // Dialog cancelled: with no stored folder, saving is turned off and the folder cleared; with a
    // stored folder, saving is switched on for it.
    if (folder.isEmpty()) {
        if (stored.isEmpty()) {
            Setting::instance()->setValue(QStringLiteral("useSaveScreen"), false);
            Setting::instance()->setValue(QStringLiteral("saveScreenFolder"), QString());
        } else {
            Setting::instance()->setValue(QStringLiteral("useSaveScreen"), true);
        }
        return;
    }
    Setting::instance()->setValue(QStringLiteral("useSaveScreen"), true);
    // Stored with native separators. saveFolder turns backslashes back into slashes when it reads
    // the value.
    Setting::instance()->setValue(QStringLiteral("saveScreenFolder"), QDir::toNativeSeparators(folder));
}

namespace {
// Keeps the paths that can be uploaded; `prefix` names the caller in the log.
QStringList usablePaths(Core *core, const QStringList &files, const char *prefix)
{
    QStringList kept;
    for (const QString &path : files) {
        if (path.isEmpty()) {
            qCDebug(pryx::lcCore) << prefix << "Skipping empty file path";
            continue;
        }
        // Paths from the macOS screenshot tool that are still in its temporary folders are dropped
        // without an error window.
        const bool screencapture = path.contains(QLatin1String("screencaptureui"));
        if (screencapture && (path.contains("/TemporaryItems/") || path.contains("/var/folders/"))) {
            qCDebug(pryx::lcCore) << prefix << "Filtering out macOS temporary screenshot:" << path;
            continue;
        }
        const QFileInfo info(path);
        if (!info.exists() || !info.isReadable()) {
            qCDebug(pryx::lcCore) << prefix << "File does not exist or not readable:" << path;
            // Each missing ordinary path calls showErrorWidget. Missing screenshot-tool files are
            // only logged.
            if (!screencapture)
                core->showErrorWidget(Core::tr("File not found"));
            continue;
        }
        kept.append(path);
    }
    return kept;
}
} // namespace

void Core::uploadData(QStringList files)
{
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << files;
    // Without a login nothing is filtered or uploaded, and the login window opens.
    if (!coreLoginStored(this)) {
        showLoginWindow();
        return;
    }
    const QStringList kept = usablePaths(this, files, "Core::uploadData:");
    if (kept.isEmpty()) {
        qCDebug(pryx::lcCore) << "Core::uploadData: No valid files to upload after filtering";
        return;
    }
    // Called and its result discarded, so that any on-demand creation of the model happens before
    // the upload starts.
    uploadModel();
    callUploadFrontEnd(UploadCall::Files, kept);
}

void Core::uploadDataZip(QStringList files)
{
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << files;
    if (!coreLoginStored(this)) {
        showLoginWindow();
        return;
    }
    // Same filtering as uploadData. The kept paths go to the zip upload instead.
    const QStringList kept = usablePaths(this, files, "Core::uploadDataZip:");
    if (kept.isEmpty()) {
        qCDebug(pryx::lcCore) << "Core::uploadDataZip: No valid files to upload after filtering";
        return;
    }
    uploadModel();
    callUploadFrontEnd(UploadCall::Zip, kept);
}
