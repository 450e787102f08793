/*
 * Shows a frozen picture of the whole desktop in a stay-on-top QML view and lets the user select,
 * annotate, stitch a panorama and act on the result. init() registers the page's item types, grabs
 * the desktop, publishes the view to the page as context properties and loads the page, then looks
 * up the selector and the annotation area by object name. Every action renders the selection
 * through the annotation area (or the panorama once one is finished) and hands it, with its place
 * on the desktop, to the CaptureCommands object. BusyScope and event() together hold back a
 * deferred deletion until the outermost of the surface's own calls has returned, and waitDepth_
 * with closing_ tells a nested wait that close() ran meanwhile.
 */
#include "capture/surfacewidget.h"

#include "capture/magnifieritem.h"
#include "capture/ponoram.h"
#include "capture/ponorampreview.h"
#include "capture/surfacebackground.h"
#include "capture/surfacegeometry.h"
#include "capture/surfaceselector.h"
#include "core/base/paths.h"
#include "core/base/setting.h"
#include "editor/abstractgraphitem.h"
#include "editor/blackoutarea.h"
#include "editor/ppainterarea.h"
#include "editor/items/textitem.h"
#include "editor/tools/toolcatalog.h"
#include "platform/desktopgrab.h"
#include "platform/globalshortcut.h"
#include "platform/privatedir.h"
#include "capture/capturelog.h"

#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>
#include <QtMath>
#include <QtQml>

const char *const SurfaceWidget::kPageUrl = "qrc:/qml/qml/Window/SurfaceWindow.qml";

void SurfaceWidget::registerTypes()
{
    // Only the first call registers anything; later views reuse the registrations made for the
    // process.
    static bool done = false;
    if (done)
        return;
    done = true;
    qmlRegisterType<SurfaceSelector>("PryxComponent", 1, 0, "SurfaceSelector");
    qmlRegisterType<SurfaceBackground>("PryxComponent", 1, 0, "SurfaceBackground");
    qmlRegisterType<MagnifierItem>("PryxComponent", 1, 0, "MagnifierItem");
    qmlRegisterType<PPainterArea>("PryxComponent", 1, 0, "PPainterArea");
    qmlRegisterType<BlackoutArea>("PryxComponent", 1, 0, "BlackoutArea");
    qmlRegisterType<PonoramPreview>("PryxComponent", 1, 0, "PonoramPreview");
    pryx::editor::ToolCatalog::registerType();
    qmlRegisterUncreatableType<AbstractGraphItem>("PryxComponent", 1, 0, "AbstractGraphItem",
                                                  QStringLiteral("made by the annotation tools"));
}

SurfaceWidget::SurfaceWidget(QWindow *parent, pryx::capture::CaptureCommands *core)
    : QQuickView(parent), core_(core)
{
    // init() runs before the colour is set, so the page is already loaded when the window becomes
    // opaque.
    init();
    // Opaque: the frozen desktop covers the whole window, and an opaque
    // back buffer makes the first frame much cheaper to draw and show.
    setColor(Qt::black);
}

SurfaceWidget::BusyScope::BusyScope(SurfaceWidget *s) : s_(s) { ++s->busy_; }

SurfaceWidget::BusyScope::~BusyScope()
{
    // s_ is a QPointer, so if the surface was destroyed while the scope was open the destructor
    // touches nothing.
    if (!s_)
        return;
    // Only the outermost scope acts: deleteLater() queues a fresh DeferredDelete, which event()
    // now lets through because busy_ is back at zero.
    if (--s_->busy_ == 0 && s_->deletePending_) {
        s_->deletePending_ = false;
        s_->deleteLater();
    }
}

SurfaceWidget::~SurfaceWidget()
{
    pryx::platform::releaseKeyboard(this);
    qCDebug(pryx::lcCapture) << Q_FUNC_INFO;
}

void SurfaceWidget::init()
{
    // Keep Qt's own import paths; the program's folder is added.
    engine()->addImportPath(QCoreApplication::applicationDirPath());
    // Types must be registered before setSource() below, or the page's PryxComponent items would
    // fail to load.
    registerTypes();
    quick_ = false;
    visibleCloseWindow_ = false;
    desktop_ = pryx::platform::virtualDesktop();
    // The window takes the scale factor of this screen; so does the page.
    setScreen(pryx::platform::screenOver(desktop_));
    connect(this, &QWindow::screenChanged, this, &SurfaceWidget::syncRatio);
    // Index -1 grabs the whole virtual desktop rather than one monitor.
    background_ = createBackground(-1);
    emit backgroundChanged(background_);
    QQmlContext *ctx = rootContext();
    ctx->setContextProperty(QStringLiteral("window"), this);
    ctx->setContextProperty(QStringLiteral("surface"), this);
    ctx->setContextProperty(QStringLiteral("settings"), Setting::instance());
    // These two values are copied into the context once here; setFullscreen() and setQuickScreen()
    // do not update them later.
    ctx->setContextProperty(QStringLiteral("fullScreen"), fullscreen_);
    ctx->setContextProperty(QStringLiteral("quickscreen"), quick_);
    ctx->setContextProperty(QStringLiteral("core"), core_.data());
    isPonoramWork_ = false;
    emit isPonoramWorkChanged(false);

    // The format must be set before the window is first shown to take effect; no alpha buffer
    // matches the opaque black colour set in the constructor.
    QSurfaceFormat fmt = format();
    fmt.setAlphaBufferSize(0);
    fmt.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    setFormat(fmt);
    pryx::platform::setStayOnTopFlags(this);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setSource(QUrl(QString::fromLatin1(kPageUrl)));
    qCDebug(pryx::lcCapture) << Q_FUNC_INFO << "page status" << status();
    for (const QQmlError &err : errors())
        qCDebug(pryx::lcCapture) << Q_FUNC_INFO << "QML error:" << err.toString();
    // With a page that failed to load there is no root object, selector_ and paintArea_ stay null,
    // and every method that needs them falls back or returns early.
    if (QQuickItem *root = rootObject()) {
        selector_ = root->findChild<SurfaceSelector *>(QStringLiteral("SurfaceSelector"));
        paintArea_ = root->findChild<PPainterArea *>(QStringLiteral("PPainterArea"));
    }
    showBackground();
    // The area renders over the same frozen picture the page shows.
    if (paintArea_ && !background_.isNull())
        paintArea_->setBackground(background_.toImage());
    mousePressed_ = false;
    selectionDrag_ = false;
}

QPixmap SurfaceWidget::createBackground(int index)
{
    // Device pixels, whatever the screens' scale factors.
    const QRect rect = index < 0 ? pryx::platform::virtualDesktop()
                                 : pryx::platform::screenGeometries().value(index);
    qCDebug(pryx::lcCapture) << Q_FUNC_INFO << "index" << index << "rect" << rect;
    // Without a primary screen no grab is attempted and the surface gets a null picture; callers
    // check isNull() before using it.
    if (!QGuiApplication::primaryScreen()) {
        qCDebug(pryx::lcCapture) << Q_FUNC_INFO << "no primary screen";
        return QPixmap();
    }
    QImage img = pryx::platform::grabDesktop(rect);
    QPixmap pm = QPixmap::fromImage(std::move(img));
    // The grab is in device pixels; giving the pixmap the window's ratio makes it draw at page
    // size, e.g. a 3840-pixel-wide grab at ratio 2 covers 1920 page pixels.
    pm.setDevicePixelRatio(ratio());
    qCDebug(pryx::lcCapture) << Q_FUNC_INFO << "grabbed" << pm.size() << "ratio" << ratio();
    return pm;
}

void SurfaceWidget::syncRatio()
{
    // Skips the work when there is no picture yet or the ratio already matches, so a screen change
    // to a monitor of equal scale costs nothing.
    if (background_.isNull() || qFuzzyCompare(background_.devicePixelRatio(), ratio()))
        return;
    // The copy gets the new ratio and goes through setBackground(), so the page and the annotation
    // area see it too.
    QPixmap pm = background_;
    pm.setDevicePixelRatio(ratio());
    setBackground(pm);
}

QVector<QRect> SurfaceWidget::pageScreens() const
{
    return pryx::capture::screensInPage(pryx::platform::screenGeometries(), desktop_, ratio());
}

void SurfaceWidget::setBackground(const QPixmap &pxm)
{
    background_ = pxm;
    showBackground();
    emit backgroundChanged(pxm);
    if (paintArea_)
        paintArea_->setBackground(pxm.toImage());
}

void SurfaceWidget::showBackground()
{
    if (QQuickItem *root = rootObject()) {
        // The page item is found by its object name "screenImage"; without it the call does
        // nothing.
        if (auto *item = root->findChild<SurfaceBackground *>(QStringLiteral("screenImage")))
            item->setPicture(background_);
    }
}

void SurfaceWidget::setVisibleCloseWindow(bool value)
{
    if (visibleCloseWindow_ == value)
        return;
    visibleCloseWindow_ = value;
    emit visibleCloseWindowChanged(value);
}

static QRect primaryGeometry(const QVector<QRect> &screensPage)
{
    // The primary screen's index in the application's screen list picks the page rectangle; if it
    // is not found, value() returns an empty QRect.
    const int i = QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen());
    return screensPage.value(i);
}

// The page's coordinates start at the desktop's top-left corner.
int SurfaceWidget::primaryX() const { return primaryGeometry(pageScreens()).x(); }
int SurfaceWidget::primaryY() const { return primaryGeometry(pageScreens()).y(); }
int SurfaceWidget::primaryWidth() const { return primaryGeometry(pageScreens()).width(); }
int SurfaceWidget::primaryHeight() const { return primaryGeometry(pageScreens()).height(); }
// Reads the live Control key state; the key handlers emit isCommandModifiedChanged so the page
// re-reads it.
bool SurfaceWidget::isCommandModified() const { return pryx::platform::isControlHeld(); }

void SurfaceWidget::setFullscreen(bool value)
{
    fullscreen_ = value;
    if (selector_) {
        selector_->setFullScreen(value);
        // The selector is repainted at once so the full-screen state shows without waiting for
        // other input.
        selector_->update();
    }
}

void SurfaceWidget::setQuickScreen(bool value) { quick_ = value; }

void SurfaceWidget::show()
{
    // The desktop is re-read here because monitors may have changed since init().
    desktop_ = pryx::platform::virtualDesktop();
    // Exactly over every monitor, in device pixels, also where the monitors
    // have different scale factors.
    pryx::platform::setDeviceGeometry(this, pryx::platform::screenOver(desktop_), desktop_);
    // Placing the window on another screen can change its scale factor, so the picture's ratio is
    // synced after the geometry is set and before the first frame.
    syncRatio();
    QQuickView::show();
    pryx::platform::activate(this);
    // Keys typed since the hotkey, and all keys while the surface is shown.
    pryx::platform::holdKeyboardFor(this);
}

void SurfaceWidget::hideEvent(QHideEvent *e)
{
    pryx::platform::releaseKeyboard(this);
    QQuickView::hideEvent(e);
}

QRect SurfaceWidget::selectRect() const
{
    if (!selector_)
        return QRect();
    return selector_->rubberRect().toRect();
}

bool SurfaceWidget::isEmptySelection() const
{
    if (!selector_)
        return true;
    const QRectF r = selector_->rubberRect();
    // Only a rectangle with both sides zero counts as empty; a 0x5 line is not empty here, though
    // selectionUsable() still rejects it.
    return r.width() == 0 && r.height() == 0;
}

bool SurfaceWidget::selectionUsable(const char *action) const
{
    const QRect r = selectRect();
    // Needs both an active selection and positive width and height after conversion to an integer
    // rectangle.
    if (selector_ && selector_->hasSelection() && r.width() > 0 && r.height() > 0)
        return true;
    qCDebug(pryx::lcCapture) << "no area selected, ignoring" << action;
    return false;
}

QPixmap SurfaceWidget::grabResult() { return QPixmap::fromImage(renderResult()); }

QImage SurfaceWidget::renderResult()
{
    // Clearing the area's item selection first keeps selection handles out of the rendered
    // picture.
    if (paintArea_) {
        paintArea_->clearSelection();
        paintArea_->update();
    }
    // Once a panorama is finished, every result is the panorama and the desktop selection is
    // ignored.
    if (ponoramResult_) {
        // The panorama with what was drawn on it.
        auto *area = rootObject() ? rootObject()->findChild<PPainterArea *>(QStringLiteral("ponoramPaintArea"))
                                  : nullptr;
        // Until the page has laid the area over the whole panorama nothing
        // can be drawn on it, and its render would be scaled.
        if (!area || area->background().isNull()
            || QSize(int(area->width()), int(area->height())) != ponoramPixmap_.size())
            return ponoramPixmap_.toImage();
        area->clearSelection();
        return area->renderImage(QRect(0, 0, ponoramPixmap_.width(), ponoramPixmap_.height()), 50000, true);
    }
    // A negative or zero side yields a null image.
    const QRect r = selectRect();
    if (r.width() <= 0 || r.height() <= 0)
        return QImage();
    // At the full resolution of the screens: every device pixel of the selection.
    if (paintArea_)
        return paintArea_->renderImage(r, 50000, true, ratio());
    // No annotation area: the frozen desktop under the selection.
    return background_.copy(pryx::capture::pageToDevice(r, QRect(), ratio())).toImage();
}

pryx::capture::Capture SurfaceWidget::capture()
{
    // The position is converted against desktop_, so it is in desktop device coordinates; the
    // integer is the ratio rounded up, with the 0.001 keeping exact ratios from rounding past
    // themselves: 1.0 gives 1, 1.25 gives 2, 2.0 gives 2.
    return {renderResult(), pryx::capture::pageToDevice(selectRect(), desktop_, ratio()),
            qMax(1, qCeil(ratio() - 0.001))};
}

void SurfaceWidget::showOnWindow(int index, QRect rect, QPixmap pxm)
{
    // The file is truncated on every call, so it holds only the latest index and rectangle.
    QFile f(pryx::dataPath() + QStringLiteral("screen_info.log"));
    // The directory must exist before open() below, or the file could not be created.
    pryx::platform::ensurePrivateDir(pryx::dataPath());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(QStringLiteral("index = %1\nrect = %2:%3 %4x%5")
                    .arg(index).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                    .toUtf8());
    }
    const QList<QScreen *> screens = QGuiApplication::screens();
    // An index outside the screen list leaves the window's position unchanged.
    if (index >= 0 && index < screens.size())
        setPosition(screens.at(index)->geometry().topLeft());
    setBackground(pxm);
    if (selector_)
        selector_->setRubberRect(rect);
}

pryx::capture::CaptureCommands *SurfaceWidget::commands(const char *action) const
{
    // A missing Core is only logged; callers must still check the returned pointer.
    if (!core_)
        qCDebug(pryx::lcCapture) << "no commands for" << action;
    return core_.data();
}

pryx::capture::CaptureCommands *SurfaceWidget::commandsFor(const char *action) const
{
    return selectionUsable(action) ? commands(action) : nullptr;
}

void SurfaceWidget::saveScreen()
{
    BusyScope busy(this);
    auto *c = commandsFor("save");
    if (!c)
        return;
    // The result is rendered while the surface is still shown, before hide().
    const pryx::capture::Capture result = capture();
    // The save dialog is the user's while it is open.
    hide();
    // Saved or cancelled, Core closes the surface; else the capture comes back.
    if (!c->saveCapture(result) && !closing_ && !deletePending_)
        show();
}

void SurfaceWidget::upload(int type, const char *action)
{
    BusyScope busy(this);
    // capture() is only evaluated after both the selection and Core have passed the checks in
    // commandsFor().
    if (auto *c = commandsFor(action))
        c->uploadCapture(capture(), type);
}

// The shares follow the upload: 1 Facebook, 2 Odnoklassniki, 3 VK, 4 Twitter, 5 e-mail.
void SurfaceWidget::screenPostVK() { upload(3, "VK"); }
void SurfaceWidget::screenPostOdnoklassniki() { upload(2, "Odnoklassniki"); }
void SurfaceWidget::screenPostFacebook() { upload(1, "Facebook"); }
void SurfaceWidget::screenPostTwitter() { upload(4, "Twitter"); }
void SurfaceWidget::screenPostMail() { upload(5, "mail"); }

void SurfaceWidget::uploadScreen()
{
    BusyScope busy(this);
    // The selection is checked before the signal, so uploadedScreen is not emitted for a selection
    // that upload() would reject.
    if (!selectionUsable("upload"))
        return;
    emit uploadedScreen();
    upload(0, "upload");
}

void SurfaceWidget::checkProperties()
{
    BusyScope busy(this);
    // Only a quick capture acts; the selection check is skipped on purpose, so an empty selection
    // still produces an upload.
    if (!quick_)
        return;
    // A quick capture goes at once, whatever is selected.
    if (auto *c = commands("upload"))
        c->uploadCapture(capture(), 0);
}

// Hides the toolbar, lets the page repaint and waits 200 ms so that the
// screen shows the selection without it. Returns false when the surface was
// closed meanwhile: the caller must then stop touching Core.
bool SurfaceWidget::waitWithToolbarHidden()
{
    BusyScope busy(this);
    emit hideToolBar();
    // While waitDepth_ is positive, close() records closing_, which the return value below
    // reports.
    ++waitDepth_;
    // Lets the page handle hideToolBar and repaint before the timed wait starts.
    QCoreApplication::processEvents();
    QEventLoop loop;
    // The timer is parented to the loop, so it cannot fire into a loop that has already gone.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    --waitDepth_;
    update();
    return !closing_ && !deletePending_;
}

void SurfaceWidget::screenSaveToClipboard() { copyToClipboard(true); }

void SurfaceWidget::copyToClipboard(bool uncheck)
{
    BusyScope busy(this);
    if (!selectionUsable("copy"))
        return;
    if (uncheck && paintArea_)
        paintArea_->clearSelection();
    // Clearing the item selection above happens before the wait, so the repaint the wait allows
    // already shows the items unchecked.
    if (!waitWithToolbarHidden())
        return;
    // Core copies the live screen inside the selection and closes the surface.
    if (auto *c = commands("copy"))
        c->copyCapture(capture());
}

void SurfaceWidget::setEnableMask(bool enable)
{
    BusyScope busy(this);
    if (!selector_)
        return;
    maskEnabled_ = enable;
    // The page rectangle starts at 0,0 and covers the whole desktop in page pixels.
    const QRect page(QPoint(0, 0), pryx::capture::pageSize(desktop_, ratio()));
    if (enable) {
        // XOR of the page with the selection leaves the window everywhere except over the
        // selection, where the live screen beneath shows through.
        pryx::platform::setWindowMask(this, QRegion(page).xored(QRegion(selectRect())));
        update();
    } else {
        // The mask is reset to the whole page rather than removed, so the window again covers
        // every monitor.
        pryx::platform::setWindowMask(this, QRegion(page));
    }
}

QRect SurfaceWidget::toolbarScreen(int x, int y, int width, int height)
{
    const QVector<QRect> screens = pageScreens();
    const int i = pryx::capture::screenOfSelection(screens, QRect(x, y, width, height));
    // When the rectangle lies on no monitor an empty rectangle is returned.
    return i < 0 ? QRect() : screens.at(i);
}

QPoint SurfaceWidget::toolbarPosition(int left, int top, int right, int bottom, int toolbarWidth,
                                      int toolbarHeight)
{
    const QVector<QRect> screens = pageScreens();
    // right and bottom are exclusive edges while QRect(QPoint, QPoint) takes inclusive corners,
    // hence the minus one: left 10 and right 110 give a width of 100.
    return pryx::capture::toolbarPosition(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
                                            QSize(toolbarWidth, toolbarHeight), screens);
}

QPoint SurfaceWidget::keepInsideScreen(int x, int y, int width, int height)
{
    const QVector<QRect> screens = pageScreens();
    const QRect item(x, y, width, height);
    const int i = pryx::capture::screenOfSelection(screens, item);
    // A rectangle on no monitor keeps its position unchanged.
    return i < 0 ? item.topLeft() : pryx::capture::keepInside(item, screens.at(i));
}

QPoint SurfaceWidget::magnifierPosition(int baseX, int baseY, int width, int height, int cursorX,
                                        int cursorY)
{
    const QVector<QRect> screens = pageScreens();
    return pryx::capture::magnifierPosition(QPoint(baseX, baseY), QSize(width, height),
                                            QPoint(cursorX, cursorY), screens);
}

QRect SurfaceWidget::cursorScreen()
{
    const QVector<QRect> screens = pageScreens();
    // QCursor::pos() is in logical coordinates; it is taken to device pixels and then to page
    // coordinates so it can be compared with pageScreens().
    const QPoint cursor = pryx::platform::toDevicePixels(QCursor::pos());
    const int i = pryx::capture::screenAt(screens, pryx::capture::deviceToPage(cursor, desktop_, ratio()));
    if (i >= 0)
        return screens.at(i);
    // When the cursor lies over no monitor, the primary monitor is used.
    return QRect(primaryX(), primaryY(), primaryWidth(), primaryHeight());
}

qreal SurfaceWidget::scaleAt(int x, int y, int width, int height)
{
    // Width and height are raised to at least 1 so a point still falls on a monitor.
    const int i = pryx::capture::screenOfSelection(pageScreens(), QRect(x, y, qMax(width, 1), qMax(height, 1)));
    // With no monitor found the default is the window's own ratio, giving 1; a monitor at scale 2
    // under a window at 1.25 gives 1.6.
    const qreal factor = pryx::platform::screenScales().value(i, ratio());
    return factor / ratio();
}

void SurfaceWidget::setPaintArea(PPainterArea *area) { paintArea_ = area; }

QString SurfaceWidget::requestBackground()
{
    // After a panorama is finished the page gets the panorama instead of the desktop.
    const QPixmap &pm = ponoramResult_ ? ponoramPixmap_ : background_;
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    pm.save(&buf, "PNG");
    // The picture goes to the page as a data URL of base64-encoded PNG bytes.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

QPointF SurfaceWidget::mapToScene(QQuickItem *item)
{
    QPointF p;
    // Adds the truncated x and y of the item and each ancestor, stopping before the item that has
    // no parent, so the root's own offset is left out; a null item gives 0,0.
    for (QQuickItem *it = item; it && it->parentItem(); it = it->parentItem())
        p += QPointF(int(it->x()), int(it->y()));
    return p;
}

QPointF SurfaceWidget::mapToScenePoint(QQuickItem *, int, int) { return QPointF(0, 0); }

void SurfaceWidget::setPonoramWork(bool value)
{
    isPonoramWork_ = value;
    emit isPonoramWorkChanged(value);
}

void SurfaceWidget::startPonoram()
{
    BusyScope busy(this);
    // The mask opens the selection to the live screen before panorama work starts, and
    // processEvents() lets the mask and the page's state change take effect first.
    setEnableMask(true);
    setPonoramWork(true);
    QCoreApplication::processEvents();
    // The Ponoram object is created once and reused by later starts, so its signals are connected
    // only here.
    if (!ponoram_) {
        ponoram_ = new Ponoram(this);
        connect(ponoram_, &Ponoram::complete, this, &SurfaceWidget::ponoramComplete);
        connect(ponoram_, &Ponoram::rectChange, this, &SurfaceWidget::setPonoramSize);
        connect(ponoram_, &Ponoram::errorGlueImage, this, &SurfaceWidget::ponoramError);
    }
    // The page gets the current error state at each start.
    emit isPonoramErrorChanged(isPonoramError_);
    const QRect r = selector_ ? selector_->rubberRect().normalized().toRect() : QRect();
    if (QQuickItem *root = rootObject()) {
        for (QQuickItem *child : root->childItems()) {
            // Only direct children of the root are searched; UniqueConnection keeps repeated
            // starts from connecting the same preview twice.
            if (child->objectName() == QLatin1String("ponoramPreview")) {
                if (auto *preview = qobject_cast<PonoramPreview *>(child))
                    connect(ponoram_, &Ponoram::changePreview, preview, &PonoramPreview::setImage,
                            Qt::UniqueConnection);
            }
        }
    }
    // The selection is normalized, so a rubber band dragged up or left still gives positive sides,
    // and is passed in desktop device pixels.
    ponoram_->startPonoram(pryx::capture::pageToDevice(r, desktop_, ratio()));
}

void SurfaceWidget::stopPonoram()
{
    // Without a started panorama both stop and cancel do nothing, and the work state is left as it
    // is.
    if (!ponoram_)
        return;
    ponoram_->stopPonoram();
    setPonoramWork(false);
}

void SurfaceWidget::cancelPonoram()
{
    if (!ponoram_)
        return;
    ponoram_->cancelPonoram();
    setPonoramWork(false);
}

void SurfaceWidget::ponoramComplete(QPixmap pxm)
{
    // From here on renderResult() and requestBackground() use the panorama.
    ponoramResult_ = true;
    if (QQuickItem *root = rootObject())
        if (auto *area = root->findChild<PPainterArea *>(QStringLiteral("ponoramPaintArea")))
            area->setBackground(pxm.toImage());
    ponoramPixmap_ = pxm;
    // The mask is removed so the finished panorama covers the selection again, and raise() brings
    // the surface back on top.
    setEnableMask(false);
    setPonoramWork(false);
    emit ponoramPixmapComplete();
    raise();
}

void SurfaceWidget::setPonoramSize(QSize size)
{
    // Each size update from the panorama counts as success and clears an earlier error.
    isPonoramError_ = false;
    ponoramSize_ = size;
    emit ponoramSizeChanged(size);
    emit isPonoramErrorChanged(false);
}

void SurfaceWidget::ponoramError()
{
    isPonoramError_ = true;
    emit isPonoramErrorChanged(true);
}

void SurfaceWidget::close()
{
    // closing_ is only recorded during a wait; outside one the window's closing is not tracked.
    if (waitDepth_ > 0)
        closing_ = true;
    pryx::platform::releaseKeyboard(this);
    QWindow::close();
    emit closed();
}

bool SurfaceWidget::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Close:
        emit closed();
        // The Close event is ignored and not passed on, so the window itself is not closed by it;
        // the owner learns of it through closed().
        e->ignore();
        return true;
    case QEvent::DeferredDelete:
        // Never inside one of the surface's own calls (see BusyScope).
        if (busy_ > 0) {
            // The deletion is swallowed here and repeated by the last BusyScope to end.
            deletePending_ = true;
            return true;
        }
        break;
    default:
        break;
    }
    return QQuickView::event(e);
}

QString SurfaceWidget::currentTool() const
{
    return paintArea_ ? paintArea_->currentModuleName() : QString();
}

AbstractGraphItem *SurfaceWidget::currentItem() const
{
    return paintArea_ ? paintArea_->currentItem() : nullptr;
}

void SurfaceWidget::copyMagnifierColor()
{
    // The magnifier is looked up under the selector first, then anywhere under the page root.
    MagnifierItem *mag = selector_ ? selector_->findChild<MagnifierItem *>(QStringLiteral("MagnifierItem"))
                                   : nullptr;
    if (!mag && rootObject())
        mag = rootObject()->findChild<MagnifierItem *>(QStringLiteral("MagnifierItem"));
    // Only a colour the user can see counts.
    const QString color = mag && mag->isVisible() ? mag->currentColor() : QString();
    // With no colour known the clipboard keeps what it had.
    if (color.isEmpty())
        return;
    // The leading hash is dropped, so "#ff0000" is copied as "ff0000".
    QGuiApplication::clipboard()->setText(QString(color).remove(QLatin1Char('#')));
}

void SurfaceWidget::keyPressEvent(QKeyEvent *e)
{
    BusyScope busy(this);
    // Accepted afterwards only when an item took the key.
    e->ignore();
    QQuickView::keyPressEvent(e);
    // Modifier keys change isCommandModified(), so the page is told to re-read it on every key.
    emit isCommandModifiedChanged();
    if (visibleCloseWindow_) {
        // A key the question's focused control took is answered there.
        if (!e->isAccepted())
            confirmationKey(e->key());
        // While the confirmation is shown, no other key action runs.
        return;
    }
    // Escape that ended the text being typed is not the surface's.
    if (e->key() == Qt::Key_Escape && e->isAccepted())
        return;
    runKeyAction(pryx::capture::captureKeyAction(pryx::capture::CaptureView::Surface, e->key(), e->modifiers()));
    // Holding Space with no selection yet switches the selector to moving; auto-repeats are
    // ignored so only the first press counts.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && selector_ && !selector_->hasSelection())
        selector_->setMoveMode(true);
}

// While the close confirmation shows only Enter and Escape act.
void SurfaceWidget::confirmationKey(int key)
{
    // Escape hides the question only when the confirmation setting is on; other keys are ignored.
    if (key == Qt::Key_Enter || key == Qt::Key_Return)
        close();
    else if (key == Qt::Key_Escape && Setting::instance()->flag(QStringLiteral("showCloseSurfaceWindow")))
        setVisibleCloseWindow(false);
}

void SurfaceWidget::runKeyAction(pryx::capture::CaptureAction action)
{
    using pryx::capture::CaptureAction;
    switch (action) {
    case CaptureAction::Upload:
        upload(0, "upload");
        break;
    case CaptureAction::Copy:
        copyKey();
        break;
    case CaptureAction::Save:
        saveScreen();
        break;
    case CaptureAction::PostVK:
        screenPostVK();
        break;
    case CaptureAction::PostOdnoklassniki:
        screenPostOdnoklassniki();
        break;
    case CaptureAction::PostFacebook:
        screenPostFacebook();
        break;
    case CaptureAction::PostTwitter:
        screenPostTwitter();
        break;
    case CaptureAction::PostMail:
        screenPostMail();
        break;
    case CaptureAction::Redo:
    case CaptureAction::Undo:
        // Undo and Redo both go to the annotation area's history with the action that says which.
        pryx::capture::historyKey(paintArea_, action);
        break;
    case CaptureAction::Close:
        close();
        break;
    case CaptureAction::Escape:
        escapeKey();
        break;
    case CaptureAction::None:
        break;
    }
}

// Ctrl+C: with no selection the colour under the magnifier; with a text
// item's selected text that text; else the capture.
void SurfaceWidget::copyKey()
{
    // The surface closes even when no colour was copied.
    if (isEmptySelection()) {
        copyMagnifierColor();
        close();
        return;
    }
    AbstractGraphItem *item = currentItem();
    if (!item) {
        copyToClipboard(false);
        return;
    }
    auto *text = qobject_cast<TextItem *>(item);
    const QString selected = text ? text->selectedText() : QString();
    // Selected text is copied only from the text tool's item; otherwise the capture goes to the
    // clipboard with the drawn items unchecked first.
    if (item->name() == QLatin1String("Text") && !selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected);
    else
        screenSaveToClipboard();
}

void SurfaceWidget::escapeKey()
{
    // With the confirmation setting off Escape always closes; with it on, Escape first unchecks a
    // checked item, then asks before discarding a selection, and closes only when nothing is
    // selected.
    if (!Setting::instance()->flag(QStringLiteral("showCloseSurfaceWindow")))
        close();
    else if (paintArea_ && paintArea_->checkedItem())
        paintArea_->clearSelection();
    else if (!isEmptySelection())
        setVisibleCloseWindow(true);
    else
        close();
}

void SurfaceWidget::keyReleaseEvent(QKeyEvent *e)
{
    BusyScope busy(this);
    QQuickView::keyReleaseEvent(e);
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        if (selector_ && !selector_->hasSelection())
            selector_->setMoveMode(false);
        // Auto-repeat releases must not flip the tool back and forth.
        AbstractGraphItem *item = currentItem();
        // currentItem() is only non-null when paintArea_ is set, so paintArea_ can be used here
        // without a check.
        if (item && item->name() != QLatin1String("Text"))
            paintArea_->selectLastModule();
    }
    emit isCommandModifiedChanged();
}

void SurfaceWidget::mousePressEvent(QMouseEvent *e)
{
    BusyScope busy(this);
    pressPos_ = e->pos();
    mousePressed_ = true;
    // A drag of the selection starts only with the left button, no annotation tool chosen, and a
    // press inside the existing selection.
    if (e->button() == Qt::LeftButton && currentTool().isEmpty() && selector_ &&
        selector_->hasSelection() && selector_->rubberRect().contains(e->localPos())) {
        selectionDrag_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    QQuickView::mousePressEvent(e);
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent *e)
{
    BusyScope busy(this);
    if (selector_ && selectionDrag_ && mousePressed_ && currentTool().isEmpty()) {
        const QRectF r = selector_->rubberRect();
        // pressPos_ is updated after each move, so each move shifts the selection by the step
        // since the last one: a press at 100,100 and a move to 105,98 move it 5 right and 2 up.
        selector_->moveRubberTo(int(r.left()) + (e->pos().x() - pressPos_.x()),
                                int(r.top()) + (e->pos().y() - pressPos_.y()));
        pressPos_ = e->pos();
        // While dragging the selection, the event is not passed to the page.
        return;
    }
    QQuickView::mouseMoveEvent(e);
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent *e)
{
    BusyScope busy(this);
    // The cursor is reset only when a selection drag was running.
    if (selectionDrag_)
        setCursor(SurfaceSelector::crossCursor());
    mousePressed_ = false;
    selectionDrag_ = false;
    QQuickView::mouseReleaseEvent(e);
    // A right click on a selection uploads it once the page has seen the release.
    if (e->button() == Qt::RightButton && !isEmptySelection())
        upload(0, "upload");
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    BusyScope busy(this);
    if (selector_) {
        const QRectF page(QPointF(0, 0), QSizeF(selector_->width(), selector_->height()));
        // A double click with no selection selects the whole page, and one on a whole-page
        // selection collapses it; any other selection is left as it is.
        if (isEmptySelection())
            selector_->expandToFullScreen();
        else if (selector_->rubberRect() == page)
            selector_->collapseFromFullScreen();
    }
    QQuickView::mouseDoubleClickEvent(e);
}
