// Core's panorama paths: the window-scrolling panorama screen, the panorama
// editor and the upload of their results.
#include "core/core.h"
#include "core/keptwindow.h"
#include "core/corelog.h"

#include "capture/surfaceponoramscreen.h"
#include "capture/surfacewidget.h"
#include "core/base/paths.h"
#include "core/base/pngencoder.h"
#include "core/base/setting.h"
#include "windows/editponoramwidget.h"
#include "windows/maintoolwidget.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

namespace {

QVariant setting(const char *key) { return Setting::instance()->getValue(QString::fromLatin1(key)); }

// The temporary file of a panorama by the "qualityImage" rule; empty when
// it cannot be written.
QString writePanorama(const QImage &image)
{
    // The "qualityImage" setting is read as a number and truncated: 0 gives JPG at quality 90, 1
    // gives JPG at 100, and any other value gives PNG with quality -1. For example, 1.7 becomes 1,
    // which picks JPG at quality 100.
    const int q = int(setting("qualityImage").toDouble());
    const char *format = q == 0 || q == 1 ? "JPG" : "PNG";
    const int quality = q == 0 ? 90 : q == 1 ? 100 : -1;
    // The same q test picks the suffix, so the file's ending always matches the format chosen
    // above.
    const QString name = pryx::tmpPath() + QString::number(QDateTime::currentMSecsSinceEpoch())
                         + (q == 0 || q == 1 ? QStringLiteral(".jpg") : QStringLiteral(".png"));
    // The folder is created if missing. A failure here is not checked and only shows up when the
    // file is opened below.
    QDir().mkpath(pryx::tmpPath());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // PNG goes through pryx::encodePng straight into bytes. For JPG, the buffer must open before
    // save runs, and && skips the save if it does not.
    const bool encoded = quality < 0 ? pryx::encodePng(image, &bytes)
                                     : buffer.open(QIODevice::WriteOnly) && image.save(&buffer, format, quality);
    if (!encoded || bytes.isEmpty())
        return QString();
    QFile file(name);
    // If the write is short or the flush fails, the file is removed, so no partial capture is left
    // to upload.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !file.flush()) {
        file.close();
        QFile::remove(name);
        return QString();
    }
    return name;
}

// The file to upload for a finished panorama; empty, with the reason in
// error, when there is nothing to upload.
QString panoramaFile(const QImage &image, QString *error)
{
    if (image.isNull()) {
        *error = Core::tr("The capture is empty and was not uploaded");
        return QString();
    }
    const QString name = writePanorama(image);
    // error is only set on failure; callers test the returned name, not error.
    if (name.isEmpty())
        *error = Core::tr("The capture could not be written to %1").arg(pryx::tmpPath());
    return name;
}

} // namespace

SurfacePonoramScreen *Core::surfacePonoramScreen()
{
    if (!panoramaScreen_) {
        panoramaScreen_ = new SurfacePonoramScreen(nullptr, this);
        // QOverload picks the no-argument ponoramUpload. The connection is made once for each
        // newly created screen.
        connect(panoramaScreen_, &SurfacePonoramScreen::uploadedScreen, this,
                QOverload<>::of(&Core::ponoramUpload));
    }
    return panoramaScreen_;
}

void Core::ponoramScreen()
{
    // A running window-scrolling loop must not lose its view.
    if (panoramaScreen_ && panoramaScreen_->isScrolling())
        return;
    pryx::ensureWindow(mainToolWidget_);
    // The main tool window is hidden and moved off screen so it cannot appear in the panorama.
    mainToolWidget_->hide();
    mainToolWidget_->setPosition(-1000, -1000);
    // A screen that is not scrolling is dropped, so each call starts a fresh one built by
    // surfacePonoramScreen.
    if (panoramaScreen_) {
        panoramaScreen_->deleteLater();
        panoramaScreen_ = nullptr;
    }
    surfacePonoramScreen()->show();
}

void Core::ponoramUpload()
{
    // A signal that arrives after the screen was dropped does nothing.
    if (!panoramaScreen_)
        return;
    QString error;
    const QString name = panoramaFile(panoramaScreen_->renderRubberRect().toImage(), &error);
    if (name.isEmpty()) {
        // The panorama stays on the screen.
        showErrorWidget(error);
        return;
    }
    QString title;
    // The window title is used only while a surface exists, unlike the pixmap overload below.
    if (Setting::instance()->flag(QStringLiteral("showActiveWindow")) && surface_)
        title = windowTitle_;
    callUploadFrontEnd(UploadCall::File, QStringList{name}, title, 0);
    // The screen is closed and freed only after its file was handed to the upload.
    panoramaScreen_->close();
    panoramaScreen_->deleteLater();
    panoramaScreen_ = nullptr;
}

void Core::ponoramUpload(QPixmap pxm)
{
    QString error;
    const QString name = panoramaFile(pxm.toImage(), &error);
    if (name.isEmpty()) {
        showErrorWidget(error);
        return;
    }
    const QString title = Setting::instance()->flag(QStringLiteral("showActiveWindow")) ? windowTitle_ : QString();
    callUploadFrontEnd(UploadCall::File, QStringList{name}, title, 0);
    // This is reached only on success, so after a failed write the surface stays open.
    emit deletedSurfaceScreen();
}

void Core::ponoramEdit(QPixmap pxm)
{
    // The surface is told to go even when an editor is already open; that second editor is
    // refused.
    emit deletedSurfaceScreen();
    if (editPonoramWidget_)
        return;
    editPonoramWidget_ = new EditPonoramWidget(pxm, nullptr, this);
    editPonoramWidget_->showCentered();
    editPonoramWidget_->setBackground(pxm);
    connect(editPonoramWidget_, &EditPonoramWidget::closed, this, &Core::deleteEditPonoram);
}

void Core::deleteEditPonoram()
{
    qCDebug(pryx::lcCore) << Q_FUNC_INFO;
    // Repeated closed signals are harmless once the pointer is cleared.
    if (!editPonoramWidget_)
        return;
    editPonoramWidget_->hide();
    editPonoramWidget_->deleteLater();
    editPonoramWidget_ = nullptr;
}
