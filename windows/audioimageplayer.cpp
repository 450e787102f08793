/*
 * Shows an image-with-audio file in a frameless QML window and plays its sound on request. The
 * window owns one AudioImageFile; setFile reads it, the picture reaches the page through the image
 * provider named "background", and the file's state and error signals feed the isPlay and
 * errorText properties. Every living player is kept in a shared list, so show() can place a new
 * one where no other visible player stands.
 */
#include "windows/audioimageplayer.h"

#include "windows/audioimagefile.h"
#include "windows/windowflags.h"
#include "windows/windowslog.h"

#include <QDebug>
#include <QList>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QScreen>

#include <algorithm>

namespace {

// Serves the player's picture as "image://background/data".
class PictureProvider : public QQuickImageProvider
{
public:
    // Holds the file through a QPointer, so once the file is deleted the provider serves the empty
    // picture.
    explicit PictureProvider(AudioImageFile *file)
        : QQuickImageProvider(QQuickImageProvider::Image), file_(file)
    {
    }

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        Q_UNUSED(id)
        QImage image;
        if (file_)
            image.loadFromData(file_->image());
        if (image.isNull()) {
            // No picture: an empty page rather than a failed image.
            image = QImage(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
        }
        // size reports the unscaled dimensions, because scaling to requestedSize happens
        // afterwards.
        if (size)
            *size = image.size();
        if (!image.isNull() && requestedSize.isValid())
            image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }

private:
    QPointer<AudioImageFile> file_;
};

// Every player that exists, so that the next one opens beside them.
QList<AudioImagePlayer *> &players()
{
    // Players add themselves on construction and remove themselves on destruction; the list does
    // not own them.
    static QList<AudioImagePlayer *> all;
    return all;
}

// A later player steps down and right from one already shown where it would
// open.
const int kCascadeStep = 30;
// At most ten places are tested. If all are taken, the place after the last step, 300 px down and
// right of the first, is used without a check.
const int kCascadeSteps = 10;

} // namespace

AudioImagePlayer::AudioImagePlayer(QWindow *parent) : BasicWindow(parent)
{
    players().append(this);
    file_ = new AudioImageFile(this);
    connect(file_, &AudioImageFile::stateChange, this, &AudioImagePlayer::isPlayChanged);
    connect(file_, &AudioImageFile::errorOccurred, this, &AudioImagePlayer::setErrorText);
    engine()->addImageProvider(QStringLiteral("background"), new PictureProvider(file_));
    setup();
}

AudioImagePlayer::~AudioImagePlayer()
{
    qCDebug(pryx::lcWindows) << Q_FUNC_INFO;
    players().removeAll(this);
    // Stop and join the playback thread while the page still exists.
    file_->stop();
    // Deleted here rather than left to the QObject tree; file_ is then cleared, so isPlay reads no
    // file for the rest of teardown.
    delete file_;
    file_ = nullptr;
}

void AudioImagePlayer::init()
{
    rootContext()->setContextProperty(QStringLiteral("window"), this);
    // Sets "window" again to the same object after setup(), and adds "player" for the page.
    rootContext()->setContextProperty(QStringLiteral("player"), this);
    setFlags(pryx::framelessWindow());
    setObjectName(QStringLiteral("PlayerWidget"));
    setMovable(true);
}

QString AudioImagePlayer::titleText() const { return pryx::titleWithUser(tr("Player")); }

void AudioImagePlayer::setFile(QString path)
{
    file_->setPath(path);
    if (file_->readAll()) {
        // A good read clears any earlier error, so playAudio works again.
        setErrorText(QString());
        return;
    }
    // Without the library the player opens empty, as it would with an empty
    // file; a file the library refuses is named on the page.
    if (QFile::exists(AudioImageFile::libraryPath()))
        setErrorText(file_->errorString());
}

void AudioImagePlayer::show()
{
    loadPage(QStringLiteral("qrc:/qml/qml/Window/AudioPlayer.qml"));
    // A window the user has moved only gets its page reloaded here.
    if (isMoved())
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Starts horizontally centred on the primary screen's available area and 315 px above its
    // middle: a 400 px wide player on a 1920 x 1040 area starts at (760, 205).
    const QPoint p = freePosition(QPoint(area.width() / 2 - width() / 2, area.height() / 2 - 315));
    move(p.x(), p.y());
    emit showed();
    QQuickView::show();
}

QPoint AudioImagePlayer::freePosition(const QPoint &first) const
{
    QPoint p = first;
    for (int step = 0; step < kCascadeSteps; ++step) {
        const bool taken = std::any_of(players().cbegin(), players().cend(), [&](AudioImagePlayer *other) {
            // A place counts as taken only when another visible player has exactly this top-left
            // position.
            return other != this && other->isVisible() && other->position() == p;
        });
        if (!taken)
            break;
        p += QPoint(kCascadeStep, kCascadeStep);
    }
    return p;
}

void AudioImagePlayer::playAudio()
{
    // A file whose error is shown is not played.
    if (!errorText_.isEmpty())
        return;
    file_->play();
}

void AudioImagePlayer::stopAudio() { file_->stop(); }

bool AudioImagePlayer::isPlay() const
{
    // file_ is null during late teardown, and then the player reports not playing.
    const bool playing = file_ && file_->playing();
    qCDebug(pryx::lcWindows) << Q_FUNC_INFO << playing;
    return playing;
}

void AudioImagePlayer::setErrorText(const QString &text)
{
    // Setting the same text again emits nothing.
    if (errorText_ == text)
        return;
    errorText_ = text;
    emit errorTextChanged();
}
