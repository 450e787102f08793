/*
 * Shows a panorama image in a frameless, always-on-top Qt Quick page where it can be annotated,
 * then hands the rendered result to the capture commands, the clipboard or a share. The
 * constructor publishes itself and the commands to the page, loads it, finds the paint area and
 * selector by object name and gives the paint area the image. The page's own size changes then
 * keep the window centred, or only clamped, on the primary screen's available area. Keys map to
 * capture actions, and closed() is emitted only from finish(), at most once per window.
 */
#include "windows/editponoramwidget.h"

#include "capture/surfaceselector.h"
#include "capture/surfacewidget.h"
#include "core/base/setting.h"
#include "editor/items/textitem.h"
#include "editor/ppainterarea.h"
#include "windows/windowslog.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

const char *const EditPonoramWidget::kPageUrl = "qrc:/qml/qml/Window/EditPonoramPage.qml";

EditPonoramWidget::EditPonoramWidget(QPixmap pxm, QWindow *parent,
                                     pryx::capture::CaptureCommands *core)
    : QQuickView(parent), core_(core)
{
    // maxWidth_ and maxHeight_ take the primary screen's full geometry, panels included; with no
    // screen they stay 0.
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        maxWidth_ = s->geometry().width();
        maxHeight_ = s->geometry().height();
    }
    // Whole device pixel ratio, never below 1: a ratio of 1.5 gives 1, 2.0 gives 2.
    currentPixmapAcpectRatio_ = qMax(1, int(pxm.devicePixelRatio()));
    // Context properties and registered types must exist before setSource, since the page resolves
    // them while it loads; "window" and "surface" both name this view.
    QQmlContext *ctx = rootContext();
    ctx->setContextProperty(QStringLiteral("window"), this);
    ctx->setContextProperty(QStringLiteral("surface"), this);
    ctx->setContextProperty(QStringLiteral("core"), core_.data());
    ctx->setContextProperty(QStringLiteral("settings"), Setting::instance());
    SurfaceWidget::registerTypes();
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The window follows the root item's size, so the page's own sizing emits widthChanged and
    // heightChanged, which keepPlaced handles.
    setResizeMode(QQuickView::SizeViewToRootObject);
    setColor(Qt::transparent);
    setSource(QUrl(QString::fromLatin1(kPageUrl)));
    for (const QQmlError &err : errors())
        qCDebug(pryx::lcWindows) << Q_FUNC_INFO << "QML error:" << err.toString();
    setObjectName(QStringLiteral("EditPonoramWindow"));
    // Items can be found only after loading; if loading failed there is no root, both pointers
    // stay null, and renderResult falls back to the bare background.
    if (QQuickItem *root = rootObject()) {
        paintArea_ = root->findChild<PPainterArea *>(QStringLiteral("paintArea"));
        selector_ = root->findChild<SurfaceSelector *>(QStringLiteral("SurfaceSelector"));
    }
    setBackground(pxm);
    // The page sizes the window once its image is loaded: stay centred on
    // the screen until the user moves the window.
    connect(this, &QWindow::widthChanged, this, &EditPonoramWidget::keepPlaced);
    connect(this, &QWindow::heightChanged, this, &EditPonoramWidget::keepPlaced);
}

void EditPonoramWidget::keepPlaced()
{
    // Once moved by the user the window is only clamped back inside the screen; otherwise it is
    // recentred for its new size.
    if (movedByUser_)
        placeInside(position());
    else if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect avail = s->availableGeometry();
        placeInside(QPoint(avail.x() + (avail.width() - width()) / 2,
                           avail.y() + (avail.height() - height()) / 2));
    }
}

EditPonoramWidget::~EditPonoramWidget()
{
    qCDebug(pryx::lcWindows) << Q_FUNC_INFO;
    engine()->removeImageProvider(QStringLiteral("screen"));
}

pryx::capture::CaptureCommands *EditPonoramWidget::core() const
{
    // core_ is a QPointer, so it reads null once the commands object is destroyed; callers then
    // send nothing.
    if (!core_)
        qCDebug(pryx::lcWindows) << Q_FUNC_INFO << "no commands for the result";
    return core_.data();
}

int EditPonoramWidget::maxWidth() const
{
    qCDebug(pryx::lcWindows) << "maxWidth" << maxWidth_;
    return maxWidth_;
}

void EditPonoramWidget::placeInside(QPoint p)
{
    QScreen *s = QGuiApplication::primaryScreen();
    if (!s) {
        setPosition(p);
        return;
    }
    const QRect avail = s->availableGeometry();
    // With an available area 1920 wide at x 0 and a window 800 wide, x is bounded to 0..1120, so
    // -50 becomes 0 and 1500 becomes 1120. For a window 2500 wide the upper bound would be -580;
    // qMax lifts it to 0 and the window's left edge sits at the area's left.
    p.setX(qBound(avail.left(), p.x(), qMax(avail.left(), avail.right() + 1 - width())));
    p.setY(qBound(avail.top(), p.y(), qMax(avail.top(), avail.bottom() + 1 - height())));
    setPosition(p);
}

void EditPonoramWidget::setBackground(QPixmap pxm)
{
    background_ = pxm;
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect avail = s->availableGeometry();
        // Centres by the pixmap's size, not the window's, and 50 px higher: an 800x600 image on a
        // 1920x1040 area at the origin asks for (560, 170) before clamping.
        placeInside(QPoint(avail.x() + avail.width() / 2 - pxm.width() / 2,
                           avail.y() + avail.height() / 2 - pxm.height() / 2 - 50));
    }
    if (paintArea_)
        paintArea_->setBackground(pxm.toImage());
    emit backgroundChange();
}

void EditPonoramWidget::showCentered()
{
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect avail = s->availableGeometry();
        placeInside(QPoint(avail.x() + (avail.width() - width()) / 2,
                           avail.y() + (avail.height() - height()) / 2));
    }
    show();
    // The keys are the window's: take the keyboard.
    requestActivate();
}

QImage EditPonoramWidget::renderResult()
{
    if (!paintArea_)
        return background_.toImage();
    return paintArea_->renderImage(
        QRect(0, 0, int(paintArea_->width()), int(paintArea_->height())), 10000, false);
}

void EditPonoramWidget::upload(int type)
{
    // The result is sent before finish(); without commands nothing is sent, yet the window still
    // ends unless type is 5.
    if (auto *c = core())
        c->uploadCapture({renderResult(), QRect()}, type);
    // The mail share keeps the window open.
    if (type != 5)
        finish();
}

void EditPonoramWidget::close() { finish(); }

// One closed() per window: a key press and its release may both end it.
void EditPonoramWidget::finish()
{
    if (closedEmitted_)
        return;
    closedEmitted_ = true;
    emit closed();
}

void EditPonoramWidget::uploadScreen() { upload(0); }

void EditPonoramWidget::saveScreen()
{
    if (auto *c = core())
        c->saveCapture({renderResult(), QRect()});
    finish();
}

void EditPonoramWidget::screenSaveToClipboard()
{
    if (QClipboard *cb = QGuiApplication::clipboard())
        cb->setImage(renderResult());
    finish();
}

// The shares follow the upload: 1 Facebook, 2 Odnoklassniki, 3 VK, 4 Twitter, 5 e-mail.
void EditPonoramWidget::screenPostVK() { upload(3); }
void EditPonoramWidget::screenPostOdnoklassniki() { upload(2); }
void EditPonoramWidget::screenPostFacebook() { upload(1); }
void EditPonoramWidget::screenPostTwitter() { upload(4); }
void EditPonoramWidget::screenPostMail() { upload(5); }

void EditPonoramWidget::move(int x, int y)
{
    // From here keepPlaced only clamps instead of recentring; this position itself is not clamped.
    movedByUser_ = true;
    setPosition(x, y);
}

QPointF EditPonoramWidget::mapToScene(QQuickItem *item)
{
    QPointF p;
    // Sums the item's and its ancestors' positions, the root's excluded, each truncated first: an
    // item at (10.7, 5) in a parent at (100, 20) under the root gives (110, 25).
    for (QQuickItem *it = item; it && it->parentItem(); it = it->parentItem())
        p += QPointF(int(it->x()), int(it->y()));
    return p;
}

QString EditPonoramWidget::requestBackground()
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    background_.save(&buf, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

void EditPonoramWidget::keyPressEvent(QKeyEvent *e)
{
    // The page sees the key first; the mapped action runs whether or not the page accepted it.
    QQuickView::keyPressEvent(e);
    runKeyAction(pryx::capture::captureKeyAction(pryx::capture::CaptureView::PanoramaEditor, e->key(),
                                                 e->modifiers()),
                 e->isAutoRepeat());
}

void EditPonoramWidget::runKeyAction(pryx::capture::CaptureAction action, bool autoRepeat)
{
    using pryx::capture::CaptureAction;
    switch (action) {
    case CaptureAction::Upload:
        uploadScreen();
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
        pryx::capture::historyKey(paintArea_, action);
        break;
    case CaptureAction::Escape:
        // Held down, Escape acts once.
        if (!autoRepeat)
            escapeKey();
        break;
    case CaptureAction::Close:
        finish();
        break;
    case CaptureAction::None:
        break;
    }
}

// A selected text of the current text item is copied and the editing goes
// on; else the panorama goes to the clipboard.
void EditPonoramWidget::copyKey()
{
    // Only a TextItem whose name is "Text" counts; with no selected text, or any other item, the
    // rendered panorama goes to the clipboard and the window ends.
    AbstractGraphItem *current = paintArea_ ? paintArea_->currentItem() : nullptr;
    auto *text = qobject_cast<TextItem *>(current);
    const QString selected = text && text->name() == QLatin1String("Text") ? text->selectedText() : QString();
    if (!selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected);
    else
        screenSaveToClipboard();
}

// With a current item Escape only unchecks the items; its release then does
// not close.
void EditPonoramWidget::escapeKey()
{
    if (paintArea_ && paintArea_->currentItem()) {
        paintArea_->clearSelection();
        escapeUnchecked_ = true;
    } else {
        // The release that follows then calls finish() again, which closedEmitted_ makes a no-op.
        escapeUnchecked_ = false;
        finish();
    }
}

void EditPonoramWidget::keyReleaseEvent(QKeyEvent *e)
{
    QQuickView::keyReleaseEvent(e);
    if (e->isAutoRepeat())
        return;
    if (e->key() == Qt::Key_Escape) {
        // Pairs with escapeKey: a press that only unchecked items leaves the flag set, and its
        // release clears it instead of closing.
        if (escapeUnchecked_)
            escapeUnchecked_ = false;
        else
            finish();
    } else if (e->key() == Qt::Key_Space && paintArea_) {
        // selectLastModule is called unless the current item is named "Text".
        AbstractGraphItem *current = paintArea_->currentItem();
        if (!current || current->name() != QLatin1String("Text"))
            paintArea_->selectLastModule();
    }
}
