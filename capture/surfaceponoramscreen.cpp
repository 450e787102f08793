/*
 * Runs the panorama capture page: a full-desktop QML view over a frozen grab of the desktop,
 * serving that grab and the finished panorama to the page through an image provider. Pointer moves
 * call findScrollRect to highlight the window beneath; startPonoram either hands a dragged
 * selection to the Ponoram engine or, with a window highlighted, runs scrollWindow, a blocking
 * loop that grabs, stitches and scrolls until the window stops changing, a limit is hit or Escape
 * is pressed. The scrolling loop ends in stopPonoram on success, as does the engine's complete
 * signal; stopPonoram stores the panorama, gives it to the paint area and sets finished_, after
 * which highlighting and starting again do nothing. All grabs and synthetic input go through
 * input_, which setInput can replace.
 */
#include "capture/surfaceponoramscreen.h"

#include "capture/ponoram.h"
#include "capture/surfacewidget.h"
#include "core/base/setting.h"
#include "platform/desktopgrab.h"
#include "platform/wheelinput.h"
#include "capture/capturelog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QScreen>
#include <QThread>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

const char *const SurfacePonoramScreen::kPageUrl = "qrc:/qml/qml/Window/SurfacePonoram.qml";

namespace {

// The finished panorama for the page's "image://screen/data", the frozen
// desktop for "image://screen/background".
class PanoramaProvider : public QQuickImageProvider
{
public:
    explicit PanoramaProvider(SurfacePonoramScreen *view)
        : QQuickImageProvider(QQuickImageProvider::Image), view_(view) {}

    // The id picks the picture: "background" for the frozen desktop, anything else for the
    // panorama; once the view is gone the QPointer is null and an empty image is returned.
    QImage requestImage(const QString &id, QSize *size, const QSize &) override
    {
        QImage img;
        if (view_)
            img = id == QLatin1String("background") ? view_->background().toImage()
                                                   : view_->ponoramPixmap().toImage();
        if (size)
            *size = img.size();
        return img;
    }

private:
    QPointer<SurfacePonoramScreen> view_;
};

// One bit per pixel (red + green + blue above 381), rows padded to words.
std::vector<quint64> bitRows(const QImage &src, int *words)
{
    // A pixel sets its bit when its channels sum above 381, an average above 127. A row 100 pixels
    // wide takes two words, and the unused high bits stay zero, so rows compare word by word.
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    *words = (img.width() + 63) / 64;
    std::vector<quint64> bits(size_t(*words) * size_t(img.height()), 0);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        quint64 *out = &bits[size_t(y) * size_t(*words)];
        for (int x = 0; x < img.width(); ++x)
            if (qRed(line[x]) + qGreen(line[x]) + qBlue(line[x]) > 381)
                out[x / 64] |= quint64(1) << (x % 64);
    }
    return bits;
}

bool sameBits(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    int wa = 0, wb = 0;
    // Comparing thresholded bits lets small colour differences between shots go unnoticed.
    return bitRows(a, &wa) == bitRows(b, &wb);
}

} // namespace

SurfacePonoramScreen::SurfacePonoramScreen(QWindow *parent, pryx::capture::CaptureCommands *core)
    : QQuickView(parent), input_(new PonoramInput), core_(core)
{
    engine()->addImportPath(QCoreApplication::applicationDirPath());
    SurfaceWidget::registerTypes();
    desktop_ = pryx::platform::virtualDesktop();
    if (QGuiApplication::primaryScreen())
        background_ = QPixmap::fromImage(pryx::platform::grabDesktop(desktop_));
    emit backgroundChanged(background_);
    engine()->addImageProvider(QStringLiteral("screen"), new PanoramaProvider(this));
    QQmlContext *ctx = rootContext();
    ctx->setContextProperty(QStringLiteral("window"), this);
    ctx->setContextProperty(QStringLiteral("surface"), this);
    ctx->setContextProperty(QStringLiteral("settings"), Setting::instance());
    ctx->setContextProperty(QStringLiteral("core"), core_.data());
    pryx::platform::setStayOnTopFlags(this);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setColor(Qt::transparent);
    setSource(QUrl(QString::fromLatin1(kPageUrl)));
    for (const QQmlError &err : errors())
        qCDebug(pryx::lcCapture) << Q_FUNC_INFO << "QML error:" << err.toString();
    if (QQuickItem *root = rootObject())
        selector_ = root->findChild<SurfaceSelector *>(QStringLiteral("SurfaceSelector"));
}

SurfacePonoramScreen::~SurfacePonoramScreen()
{
    qCDebug(pryx::lcCapture) << Q_FUNC_INFO;
    delete input_;
}

void SurfacePonoramScreen::setLimits(int maxRounds, int maxHeight)
{
    // Both limits are kept at least 1.
    maxRounds_ = qMax(1, maxRounds);
    maxHeight_ = qMax(1, maxHeight);
}

void SurfacePonoramScreen::setInput(PonoramInput *input)
{
    delete input_;
    input_ = input ? input : new PonoramInput;
    if (ponoram_)
        ponoram_->setInput(nullptr);
}

void SurfacePonoramScreen::show()
{
    setGeometry(desktop_);
    qCDebug(pryx::lcCapture) << Q_FUNC_INFO << desktop_;
    showFullScreen();
    raise();
    requestActivate();
}

void SurfacePonoramScreen::findScrollRect(int x, int y)
{
    if (scrolling_ || finished_)
        return;
    // The page point is moved to desktop coordinates for the platform lookup and the window's
    // rectangle moved back; no window id leaves the highlight null.
    const pryx::platform::WindowAt w = pryx::platform::scrollWindowAt(QPoint(x, y) + desktop_.topLeft());
    fixedRect_ = w.id ? w.rect.translated(-desktop_.topLeft()) : QRect();
    if (selector_) {
        if (fixedRect_.isNull())
            selector_->resetFixedRect();
        else
            selector_->setFixedRect(fixedRect_);
        selector_->update();
    }
}

void SurfacePonoramScreen::cleadFindScrollRect()
{
    // While scrolling the highlight stays, since the loop is working on it.
    if (scrolling_)
        return;
    fixedRect_ = QRect();
    if (selector_) {
        selector_->resetFixedRect();
        selector_->update();
    }
}

QRect SurfacePonoramScreen::toolbarScreen(int x, int y, int width, int height)
{
    const QRect r(x, y, width, height);
    QRect best;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        // Screen geometries are desktop coordinates; of the screens the rectangle touches, the
        // shortest wins, the first on a tie, and none gives a null rectangle.
        if (g.intersects(r) && (best.isNull() || g.height() < best.height()))
            best = g;
    }
    return best;
}

void SurfacePonoramScreen::uploadScreen()
{
    qCDebug(pryx::lcCapture) << Q_FUNC_INFO;
    emit uploadedScreen();
}

void SurfacePonoramScreen::setPaintArea(PPainterArea *area) { paintArea_ = area; }

QPixmap SurfacePonoramScreen::renderRubberRect()
{
    qCDebug(pryx::lcCapture) << Q_FUNC_INFO;
    // Without an annotation area the raw panorama is returned.
    if (!paintArea_)
        return ponoramPixmap_;
    paintArea_->clearSelection();
    paintArea_->update();
    return QPixmap::fromImage(paintArea_->renderImage(
        QRect(0, 0, ponoramPixmap_.width(), ponoramPixmap_.height()), 50000, true));
}

void SurfacePonoramScreen::showFrame()
{
    if (!isExposed())
        return;
    // A frame already under way was synchronised before the caller's
    // changes: wait for the swap of a frame synchronised after this point.
    // Both signals may come from the render thread.
    auto state = std::make_shared<std::atomic<int>>(0);
    // The state moves from 0 to 1 on a synchronisation after this point and from 1 to 2 only on a
    // swap after that, so the swap of an earlier frame alone never ends the wait; it is atomic
    // because the render thread writes it.
    const auto synced = connect(this, &QQuickWindow::afterSynchronizing, this,
                                [state] { int none = 0; state->compare_exchange_strong(none, 1); },
                                Qt::DirectConnection);
    const auto swapped = connect(this, &QQuickWindow::frameSwapped, this,
                                 [state] { int seen = 1; state->compare_exchange_strong(seen, 2); },
                                 Qt::DirectConnection);
    if (selector_)
        selector_->update();
    update();
    QElapsedTimer t;
    t.start();
    // Events keep being handled while waiting, and the wait is cut off at kFrameMs even if no
    // frame arrives.
    while (*state != 2 && t.elapsed() < kFrameMs) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    disconnect(synced);
    disconnect(swapped);
    // The render thread sent the frame: let the server have drawn it.
    pryx::platform::syncDisplay();
}

void SurfacePonoramScreen::pause(int ms)
{
    QElapsedTimer t;
    t.start();
    // Events are handled in slices of up to 10 ms, so keyPressEvent can set escape_ and end the
    // wait early.
    while (t.elapsed() < ms && !escape_)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void SurfacePonoramScreen::setMaskRegion(const QRegion &region)
{
    pryx::platform::setWindowMask(this, region);
}

QImage SurfacePonoramScreen::grab(const QRect &pageRect)
{
    // The input grabs in desktop coordinates.
    return input_->grab(pageRect.translated(desktop_.topLeft()));
}

void SurfacePonoramScreen::startPonoram()
{
    if (finished_ || scrolling_)
        return;
    // No highlighted window: the dragged selection is captured by the Ponoram engine, whose
    // complete signal reaches stopPonoram.
    if (fixedRect_.isNull()) {
        if (!selector_)
            return;
        captureRect_ = selector_->rubberRect().normalized().toRect();
        if (captureRect_.isNull())
            return;
        if (!ponoram_) {
            // Created once and reused by later starts.
            ponoram_ = new Ponoram(this);
            connect(ponoram_, &Ponoram::complete, this, &SurfacePonoramScreen::stopPonoram);
        }
        selector_->setRects(captureRect_, captureRect_);
        // The window keeps everything except the capture rectangle, leaving a hole over it.
        setMaskRegion(QRegion(0, 0, width(), height()).xored(QRegion(captureRect_)));
        ponoram_->startPonoram(captureRect_.translated(desktop_.topLeft()));
        return;
    }
    scrollWindow(fixedRect_);
}

int SurfacePonoramScreen::stitchOffset(const QImage &a, const QImage &b)
{
    if (a.isNull() || b.isNull() || a.width() != b.width())
        return -1;
    int words = 0;
    const std::vector<quint64> ra = bitRows(a, &words);
    const std::vector<quint64> rb = bitRows(b, &words);
    const size_t rowBytes = size_t(words) * sizeof(quint64);
    // Overlaps are tried from the largest down, so the first match is the largest: two 10-row
    // shots where a's last 4 rows equal b's first 4, and no larger overlap matches, give k = 4 and
    // offset 6; identical shots give 0.
    for (int k = qMin(a.height(), b.height()); k >= 1; --k) {
        const int from = a.height() - k;
        // The k rows are contiguous in both bit vectors, so one memcmp covers them.
        if (std::memcmp(&ra[size_t(from) * size_t(words)], rb.data(), rowBytes * size_t(k)) == 0)
            return from;
    }
    return -1;
}

// A shot of `rect` (page coordinates) once the window holds still; after
// a step (`previous` set) a busy window may not have drawn it yet, so an
// unchanged shot is looked at again for a while before it counts.
QImage SurfacePonoramScreen::stillShot(const QRect &rect, const QImage &previous)
{
    QImage shot = grab(rect);
    QElapsedTimer settle;
    settle.start();
    if (!previous.isNull()) {
        // After a step, an unchanged shot is grabbed again every 50 ms until it changes, Escape is
        // pressed or kSettleMs passes.
        while (!shot.isNull() && sameBits(shot, previous) && !escape_ && settle.elapsed() < kSettleMs) {
            pause(50);
            // grabStill is then given the time left of kSettleMs and a pause callback that reports
            // false once Escape is pressed.
            shot = grab(rect);
        }
    }
    // The window may be amid drawing (what the overlay uncovered, its
    // answer to the press, the step): take the shot once it holds still.
    return input_->grabStill(rect.translated(desktop_.topLeft()), shot, kSettleMs - settle.elapsed(),
                             [this](int ms) { pause(ms); return !escape_; });
}

// Adds `shot` to the panorama `acc` where it continues it; false when it
// does not continue it.
bool SurfacePonoramScreen::stitch(QImage *acc, const QImage &shot)
{
    if (acc->isNull()) {
        *acc = shot.convertToFormat(QImage::Format_RGB32);
        // The first shot starts the panorama unchanged.
        return true;
    }
    const int d = stitchOffset(*acc, shot);
    if (d < 0)
        return false;
    // d is below acc's height because k is at least 1, so acc and the shot drawn at d together
    // cover every row of the grown image; a shot ending inside acc adds nothing.
    if (d + shot.height() > acc->height()) {
        QImage grown(acc->width(), d + shot.height(), QImage::Format_RGB32);
        QPainter p(&grown);
        p.drawImage(0, 0, *acc);
        // The shot overwrites the overlap, whose rows matched acc's only in their thresholded
        // bits.
        p.drawImage(0, d, shot);
        p.end();
        *acc = grown;
    }
    return true;
}

// The blocking loop over the highlighted window `s` (page coordinates).
void SurfacePonoramScreen::scrollWindow(const QRect &s)
{
    // A window smaller than 3 x 8 is refused with errorGlueImage before any state changes.
    if (s.width() < 3 || s.height() < 8) {
        // Its inside and lower half would be empty grabs.
        qCDebug(pryx::lcCapture) << Q_FUNC_INFO << "window too small to grab" << s;
        emit errorGlueImage();
        return;
    }
    scrolling_ = true;
    escape_ = false;
    if (selector_)
        selector_->lockSelection();
    // What the overlay last drew over the window stays on screen until the
    // window repaints: let that be the highlighted window, not the shade.
    showFrame();
    // The window's centre in desktop coordinates: where the window is looked up and where the
    // button is pressed.
    const QPoint centre = QPoint(s.left() + s.width() / 2, s.top() + s.height() / 2) + desktop_.topLeft();
    const pryx::platform::WindowAt target = pryx::platform::scrollWindowAt(centre);
    qCDebug(pryx::lcCapture) << Q_FUNC_INFO << "window" << target.id << target.rect;
    setMaskRegion(QRegion(0, 0, width(), height()).xored(QRegion(s)));
    // The left button stays down over the window through the loop and is released after it, on
    // every way out of the loop.
    input_->pressLeft(centre);
    update();
    QCoreApplication::processEvents();
    if (selector_)
        selector_->setRects(s, s);

    // The first round grabs the whole window inset by 1 pixel; later rounds grab only its lower
    // half, so a 600-high window at top 0 gives rows 300 to 598, which overlap the panorama's
    // bottom after a step.
    const QRect first(s.x() + 1, s.y() + 1, s.width() - 2, s.height() - 2);
    const QRect lower(s.left() + 1, s.top() + s.height() / 2, s.width() - 2, s.height() / 2 - 1);
    QImage acc;
    QImage previous;
    bool failed = false;
    for (int round = 0; round < maxRounds_ && !escape_; ++round) {
        const QImage shot = stillShot(round == 0 ? first : lower, round == 0 ? QImage() : previous);
        if (shot.isNull()) {
            failed = true;
            break;
        }
        // The same shot after a step means the window scrolls no more, which ends the run with a
        // panorama.
        if (round > 0 && sameBits(shot, previous))
            break; // the window scrolls no more
        previous = shot;
        if (!stitch(&acc, shot)) {
            failed = true;
            break;
        }
        // The limit is checked after stitching, so the panorama can pass it by up to one shot; it
        // is cut back to maxHeight_ after the loop.
        if (acc.height() >= maxHeight_)
            break;
        // One wheel notch, then a pause for the window to start redrawing.
        input_->wheelDown();
        pause(100);
    }
    input_->releaseLeft();
    scrolling_ = false;
    if (failed) {
        qCDebug(pryx::lcCapture) << "errorGlueImage";
        // The mask set at the start is removed before the error is reported.
        setMaskRegion(QRegion());
        emit errorGlueImage();
        return;
    }
    if (acc.height() > maxHeight_)
        acc = acc.copy(0, 0, acc.width(), maxHeight_);
    stopPonoram(QPixmap::fromImage(acc));
}

void SurfacePonoramScreen::stopPonoram(QPixmap p)
{
    qCDebug(pryx::lcCapture) << Q_FUNC_INFO << (selector_ ? selector_->firstDraw() : false);
    ponoramPixmap_ = p;
    if (paintArea_)
        paintArea_->setBackground(p.toImage());
    emit ponoramPixmapComplete(p);
    // The mask now covers the whole window, closing the hole cut over the capture area.
    setMaskRegion(QRegion(QRect(QPoint(0, 0), desktop_.size())));
    if (selector_) {
        selector_->setFirstDraw(false);
        selector_->update();
    }
    finished_ = true;
    raise();
}

void SurfacePonoramScreen::keyPressEvent(QKeyEvent *e)
{
    // During the loop Escape only sets escape_, which pause, stillShot and the loop all check; at
    // other times the key goes to the page.
    if (e->key() == Qt::Key_Escape && scrolling_) {
        escape_ = true;
        return;
    }
    QQuickView::keyPressEvent(e);
}
