/*
 * Hosts the annotation tools on a Quick item: tool modules come from the registry, and each press,
 * move and release is forwarded to the current module as one gesture, with the items the modules
 * create living as child items. A single current item mirrors the toolbar: the current* setters
 * emit signals that the setCurrentItem* slots apply to that item, while setCurrentItem copies an
 * item's options back into those properties. Width and color edits become commands on the owned
 * QUndoStack, and renderImage composes the background with the painted children into one image.
 */
#include "editor/ppainterarea.h"
#include "editor/editorlog.h"

#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

#include "editor/blackoutarea.h"
#include "editor/commands/abstracthistorycommand.h"
#include "editor/commands/colorchange.h"
#include "editor/commands/linewidthchange.h"
#include "editor/environment.h"
#include "editor/graphmodule.h"
#include "editor/items/blackoutitem.h"
#include "editor/tools/blackoutmodule.h"
#include "editor/tools/toolregistry.h"

using pryx::editor::Environment;

namespace {
// Name of the selection tool; choosing it keeps the current item checked instead of clearing the
// selection.
const QString kMove = QStringLiteral("Move");
}

PPainterArea::PPainterArea(QQuickItem *parent) : QQuickItem(parent)
{
    // The blackout layer sits at z 100; nextZ counts up from 100, so items stacked with nextZ lie
    // above the layer.
    blackoutArea_ = new BlackoutArea(this);
    blackoutArea_->setPaintArea(this);
    blackoutArea_->setZ(100);
    createModules();
    setObjectName(QStringLiteral("PPainterArea"));

    // Connected before the stored color and width are loaded below; with no current item yet,
    // these slots do nothing.
    connect(this, &PPainterArea::currentColorChanged, this, &PPainterArea::setCurrentItemColor);
    connect(this, &PPainterArea::currentLineWidthChanged, this, &PPainterArea::setCurrentItemWidth);
    connect(this, &PPainterArea::currentSubstrateChanged, this, &PPainterArea::setCurrentItemSubstrate);
    connect(this, &PPainterArea::currentColorXChanged, this, &PPainterArea::setCurrentItemColorX);
    connect(this, &PPainterArea::currentModuleChanged, this, &PPainterArea::checkBackgroundArea);

    Environment *env = Environment::current();
    setCurrentColorX(env->value(QStringLiteral("colorColorLine")).toInt());
    setCurrentLineWidth(env->value(QStringLiteral("widthColorLine")).toInt());

    undoStack_ = new QUndoStack(this);
    connect(undoStack_, &QUndoStack::canUndoChanged, this, &PPainterArea::canUndoChange);
    connect(undoStack_, &QUndoStack::canRedoChanged, this, &PPainterArea::canRedoChange);

    setCurrentSubstrate(env->value(QStringLiteral("substrate")).toBool());
    connect(this, &PPainterArea::updateBlackoutArea, blackoutArea_, &BlackoutArea::refresh);
    // Without this the item receives no mouse presses, so no gesture could start.
    setAcceptedMouseButtons(Qt::AllButtons);
}

PPainterArea::~PPainterArea() { qCDebug(pryx::lcEditor) << Q_FUNC_INFO << objectName(); }

void PPainterArea::createModules()
{
    for (const auto &tool : pryx::editor::toolRegistry()) {
        GraphModule *module = tool.create(this);
        modules_.append(module);
    }
    for (GraphModule *module : qAsConst(modules_)) {
        connect(module, &GraphModule::currentItemChange, this, &PPainterArea::setCurrentItem);
        connect(module, &GraphModule::updateBlackoutArea, this, &PPainterArea::updateBlackoutArea);
        auto *blackout = qobject_cast<BlackoutModule *>(module);
        // Only a blackout module whose tool is flagged as drawing blackout hands its finished
        // items to the blackout layer; the flag defaults to false here.
        if (blackout && pryx::editor::toolHas(module->name(), pryx::editor::ToolDrawsBlackout, false))
            connect(blackout, &BlackoutModule::createNewBlackoutItem, blackoutArea_,
                    &BlackoutArea::createNewBlackoutItem);
    }
}

void PPainterArea::grabScreens()
{
    QRect all;
    // Union of all screen geometries; e.g. two 1920x1080 screens side by side give left 0 and
    // right 3839, so the grab width is right − left + 1 = 3840, since QRect::right() is one less
    // than left + width.
    for (QScreen *screen : QGuiApplication::screens())
        all = all.united(screen->geometry());
    if (QScreen *primary = QGuiApplication::primaryScreen())
        background_ = primary->grabWindow(0, all.left(), all.top(), all.right() - all.left() + 1,
                                          all.bottom() - all.top() + 1)
                          .toImage();
}

QString PPainterArea::currentModuleName() const { return currentModule_ ? currentModule_->name() : QString(); }

void PPainterArea::setBackground(const QImage &image)
{
    qCDebug(pryx::lcEditor) << Q_FUNC_INFO << "null:" << image.isNull();
    // An equal image emits nothing; a new one drops the cached scaled copy so that
    // scaledBackground rebuilds it.
    if (background_ == image)
        return;
    background_ = image;
    scaledBackground_ = QImage();
    emit backgroundChanged(image);
}

void PPainterArea::setCurrentColor(const QColor &color)
{
    if (currentColor_ == color)
        return;
    currentColor_ = color;
    emit currentColorChanged(color);
}

void PPainterArea::setCurrentColorX(int x)
{
    if (currentColorX_ == x)
        return;
    currentColorX_ = x;
    emit currentColorXChanged(x);
}

void PPainterArea::setCurrentLineWidth(int width)
{
    qCDebug(pryx::lcEditor) << Q_FUNC_INFO << width;
    if (currentLineWidth_ == width)
        return;
    currentLineWidth_ = width;
    emit currentLineWidthChanged(width);
}

void PPainterArea::setCurrentSubstrate(bool substrate)
{
    if (currentSubstrate_ == substrate)
        return;
    currentSubstrate_ = substrate;
    // Stored at once, so the constructor loads this choice the next time an area is created.
    Environment::current()->setValue(QStringLiteral("substrate"), substrate);
    emit currentSubstrateChanged(substrate);
}

bool PPainterArea::canUndo() const { return undoStack_ && undoStack_->canUndo(); }

bool PPainterArea::canRedo() const { return undoStack_ && undoStack_->canRedo(); }

void PPainterArea::setSelectRect(const QRectF &rect)
{
    if (selectRect_ == rect)
        return;
    selectRect_ = rect;
    blackoutArea_->setSelectRect(rect);
}

// Pre-increment from 100: the first call returns 101.
int PPainterArea::nextZ() { return ++zCounter_; }

bool PPainterArea::isCurrentModule(const QString &name) const { return currentModuleName() == name; }

GraphModule *PPainterArea::findModule(const QString &name) const
{
    for (GraphModule *module : modules_)
        if (module->name() == name)
            return module;
    return nullptr;
}

// Returns the first checked item in child order, or null.
AbstractGraphItem *PPainterArea::checkedItem() const
{
    for (QQuickItem *child : childItems())
        if (auto *item = qobject_cast<AbstractGraphItem *>(child))
            if (item->isChecked())
                return item;
    return nullptr;
}

void PPainterArea::clearSelection()
{
    for (QQuickItem *child : childItems()) {
        if (auto *item = qobject_cast<AbstractGraphItem *>(child)) {
            item->setChecked(false);
            // A text box being typed in keeps its caret while it has focus.
            if (item->hasFocus())
                item->setFocus(false);
        }
    }
    // Drops the current item without emitting currentItemChange.
    adoptCurrentItem(nullptr);
}

void PPainterArea::selectLastModule()
{
    qCDebug(pryx::lcEditor) << Q_FUNC_INFO << currentModuleName();
    // Toggles from any tool to Move, and from Move back to the last tool other than Move, which is
    // empty until such a tool has been chosen.
    if (!isCurrentModule(kMove))
        setCurrentModule(kMove);
    else
        setCurrentModule(lastModuleName_);
}

AbstractGraphItem *PPainterArea::drawingItem() const
{
    // Null outside a press-to-release gesture, even if the module still holds an item.
    return pressed_ && currentModule_ ? currentModule_->currentItem() : nullptr;
}

Qt::KeyboardModifiers PPainterArea::keyboardModifiers() const
{
    // EventModifierScope sets the flag during handlers, so tools see the modifiers of the event
    // rather than the live keyboard state.
    return hasEventModifiers_ ? eventModifiers_ : QGuiApplication::queryKeyboardModifiers();
}

void PPainterArea::setEventModifiers(Qt::KeyboardModifiers modifiers)
{
    hasEventModifiers_ = true;
    eventModifiers_ = modifiers;
}

void PPainterArea::clearEventModifiers() { hasEventModifiers_ = false; }

QString PPainterArea::widthKey(const QString &toolName) { return pryx::editor::toolWidthKey(toolName); }

void PPainterArea::setCurrentModule(QString name)
{
    qCDebug(pryx::lcEditor) << Q_FUNC_INFO << name;
    Environment *env = Environment::current();
    env->sendEvent(QStringLiteral("tool"), QStringLiteral("click"), name);

    GraphModule *match = findModule(name);
    // An unknown name clears the tool; choosing the tool that is already current also clears it,
    // so a second click on the same tool turns it off.
    if (!match) {
        currentModule_ = nullptr;
        emit currentModuleChanged(QString());
    } else if (!currentModule_ || currentModule_->name() != name) {
        currentModule_ = match;
        emit currentModuleChanged(name);
    } else {
        currentModule_ = nullptr;
        emit currentModuleChanged(QString());
    }

    // Taken before clearSelection, which nulls currentItem_.
    AbstractGraphItem *kept = currentItem_;
    if (name != kMove) {
        // Listeners still get the old item before the selection is cleared.
        emit currentItemChange(currentItem_);
        clearSelection();
        lastModuleName_ = name;
    } else if (kept) {
        kept->setChecked(true);
    }

    setCursor(pryx::editor::toolCursor(name));

    if (name != kMove) {
        // Runs while currentItem_ is null after clearSelection, so the tool's stored width only
        // updates the property and is not applied to the kept item through setCurrentItemWidth.
        setCurrentLineWidth(env->value(widthKey(name)).toInt());
        // The previous item stays current (unless it is hidden), so toolbar
        // changes still apply to it.
        adoptCurrentItem(kept && kept->isVisible() ? kept : nullptr);
    }
    // Stored even when the tool was toggled off or the name is unknown.
    env->setValue(QStringLiteral("lastGraphTools"), name);
}

void PPainterArea::adoptCurrentItem(AbstractGraphItem *item)
{
    if (currentItem_ == item)
        return;
    // Keeps at most one visibleChanged connection, to the current item only.
    if (currentVisibleConnection_)
        disconnect(currentVisibleConnection_);
    currentItem_ = item;
    if (item)
        currentVisibleConnection_ =
            connect(item, &QQuickItem::visibleChanged, this, &PPainterArea::currentItemVisibilityChanged);
}

void PPainterArea::currentItemVisibilityChanged()
{
    // A hidden item (deleted, or its addition undone) is never current.
    if (currentItem_ && !currentItem_->isVisible()) {
        adoptCurrentItem(nullptr);
        emit currentItemChange(nullptr);
    }
}

void PPainterArea::mousePressEvent(QMouseEvent *event)
{
    // Ignored so the press can reach items beneath when no tool is active.
    if (!currentModule_) {
        event->ignore();
        return;
    }
    if (pressed_) {
        // A second button during a gesture starts nothing.
        event->accept();
        return;
    }
    QQuickItem *child = childAt(event->localPos().x(), event->localPos().y());
    // With Move active, a press on an item is left to that item so that it can be dragged.
    if (child && qobject_cast<AbstractGraphItem *>(child) && isCurrentModule(kMove)) {
        event->ignore();
        return;
    }
    // The modifiers hold only for this handler, including inside beginPaintItem.
    EventModifierScope scope(this, event->modifiers());
    // Any checked item is unchecked and the current item dropped before the module starts a new
    // gesture.
    clearSelection();
    pressed_ = true;
    // Only a release of this same button ends the gesture.
    gestureButton_ = event->button();
    currentModule_->beginPaintItem(this, event->pos());
}

void PPainterArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!currentModule_)
        return;
    if (pressed_) {
        EventModifierScope scope(this, event->modifiers());
        currentModule_->paintItem(this, event->pos());
        // Only tools flagged as drawing blackout refresh the layer on every move.
        if (pryx::editor::toolHas(currentModule_->name(), pryx::editor::ToolDrawsBlackout, false))
            emit updateBlackoutArea();
    }
    QQuickItem::mouseMoveEvent(event);
    event->accept();
}

void PPainterArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (!currentModule_)
        return;
    // A release of another button, or one with no gesture running, is dropped.
    if (!pressed_ || event->button() != gestureButton_)
        return;
    EventModifierScope scope(this, event->modifiers());
    GraphModule *module = currentModule_;
    // Cleared before endPaintItem, so drawingItem() already returns null inside it.
    pressed_ = false;
    gestureButton_ = Qt::NoButton;
    module->endPaintItem(this, event->pos());
}

void PPainterArea::setCurrentItem(AbstractGraphItem *item)
{
    qCDebug(pryx::lcEditor) << Q_FUNC_INFO << item;
    // Null, already current or hidden items are ignored.
    if (!item || item == currentItem_ || !item->isVisible())
        return;
    adoptCurrentItem(item);
    item->setFocus(true);
    emit currentItemChange(item);
    // Each setter emits only when its value differs, and the constructor's connections send that
    // value back to this same item; the width path also records this item and its width in
    // widthItem_ and widthAtStart_.
    setCurrentLineWidth(item->lineWidth());
    setCurrentColor(item->color());
    setCurrentColorX(item->colorX());
    setCurrentSubstrate(item->substrate());
}

void PPainterArea::setCurrentItemColor(QColor color)
{
    if (currentItem_)
        currentItem_->setColor(color);
}

void PPainterArea::setCurrentItemColorX(int x)
{
    if (currentItem_)
        currentItem_->setColorX(x);
}

void PPainterArea::setCurrentItemWidth(int width)
{
    qCDebug(pryx::lcEditor) << Q_FUNC_INFO << width;
    if (!currentItem_)
        return;
    // The first live change on an item remembers the width it had before; e.g. a slider moving an
    // item from 4 through 5 and 6 to 7 keeps widthAtStart_ at 4.
    if (widthItem_ != currentItem_) {
        widthItem_ = currentItem_;
        widthAtStart_ = currentItem_->lineWidth();
    }
    currentItem_->setLineWidth(width);
}

void PPainterArea::setCurrentItemSubstrate(bool substrate)
{
    if (currentItem_)
        currentItem_->setSubstrate(substrate);
}

void PPainterArea::copyItemOptions()
{
    if (!currentItem_)
        return;
    setCurrentLineWidth(currentItem_->lineWidth());
    setCurrentColor(currentItem_->color());
    setCurrentColorX(currentItem_->colorX());
}

void PPainterArea::makeCommandItemCurrent()
{
    if (undoStack_->count() == 0)
        return;
    // The command just below the stack index is the one now in effect: with three commands at
    // index 3, an undo leaves index 2 and picks command 1.
    const int index = undoStack_->index() - 1;
    if (index < 0)
        return;
    // Only history commands carry an item; other commands leave the current item as it is.
    if (auto *command = dynamic_cast<const AbstractHistoryCommand *>(undoStack_->command(index)))
        setCurrentItem(command->item());
}

void PPainterArea::checkUndo()
{
    qCDebug(pryx::lcEditor) << Q_FUNC_INFO;
    // Reset first to forget an unfinished live change, and again after copyItemOptions, so the
    // widths it copies are not taken as the start of a new one.
    widthItem_ = nullptr;
    if (undoStack_->canUndo()) {
        undoStack_->undo();
        makeCommandItemCurrent();
    }
    copyItemOptions();
    widthItem_ = nullptr;
    emit updateBlackoutArea();
}

void PPainterArea::checkRedo()
{
    qCDebug(pryx::lcEditor) << Q_FUNC_INFO;
    widthItem_ = nullptr;
    if (undoStack_->canRedo())
        undoStack_->redo();
    // Runs even when there was nothing to redo, and then makes the item of the last applied
    // command current.
    makeCommandItemCurrent();
    copyItemOptions();
    widthItem_ = nullptr;
    emit updateBlackoutArea();
}

void PPainterArea::pushColorChange(int xValue, int oldXValue)
{
    Environment *env = Environment::current();
    // The event is sent even with no current item; in that case nothing is pushed.
    env->sendEvent(QStringLiteral("color"), QStringLiteral("change"), env->colorFromX(xValue).name());
    if (currentItem_) {
        qCDebug(pryx::lcEditor) << Q_FUNC_INFO << xValue << oldXValue;
        // QUndoStack::push calls the command's redo at once.
        undoStack_->push(new ColorChange(currentItem_, xValue, oldXValue));
    }
}

void PPainterArea::pushLineWidthChange(int value, int oldVallue)
{
    qCDebug(pryx::lcEditor) << Q_FUNC_INFO << value << oldVallue;
    Environment *env = Environment::current();
    // The width belongs to the tool of the item it was given to.
    if (currentItem_)
        env->setValue(widthKey(currentItem_->name()), value);
    else if (currentModule_)
        env->setValue(widthKey(currentModule_->name()), value);
    env->sendEvent(QStringLiteral("size"), QStringLiteral("change"), QString::number(value));
    if (currentItem_) {
        // Undo goes back to the item's own width from before the change.
        const int undoWidth = widthItem_ == currentItem_ ? widthAtStart_ : oldVallue;
        // In the slider example, value 7 and oldVallue 6 push a change from 4 to 7; with no
        // recorded start for this item, the caller's old value is used.
        undoStack_->push(new LineWidthChange(currentItem_, value, undoWidth));
    }
    // Ends the live change, so the next one records a fresh start width.
    widthItem_ = nullptr;
}

void PPainterArea::updateBlurItem()
{
    // Walks the QObject children, not childItems, and repaints every item whose name is "Blur".
    for (QObject *child : children()) {
        auto *item = qobject_cast<AbstractGraphItem *>(child);
        if (item && item->name() == QLatin1String("Blur"))
            item->update();
    }
}

void PPainterArea::checkBackgroundArea(QString) {}

void PPainterArea::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    blackoutArea_->setSize(newGeometry.size());
    const bool widthChanged = newGeometry.width() != oldGeometry.width();
    // Width changes alternate: the first rescales and sets widthToggle_, and the next only clears
    // it. E.g. 800 to 1000 rescales items by 1.25, and a following 1000 to 800 rescales nothing. A
    // height-only change while the toggle is set rescales by 1 and clears the toggle.
    if (widthChanged && widthToggle_) {
        widthToggle_ = false;
    } else {
        if (widthChanged)
            widthToggle_ = true;
        // With no old width there is nothing to scale from.
        if (widthToggle_ && oldGeometry.width() > 0) {
            const double ratio = newGeometry.width() / oldGeometry.width();
            // A ratio that is infinite or NaN is skipped.
            if (std::isfinite(ratio))
                rescaleItems(ratio);
        }
        if (!widthChanged)
            widthToggle_ = false;
    }
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
}

void PPainterArea::rescaleItems(double ratio)
{
    qCDebug(pryx::lcEditor) << Q_FUNC_INFO << "move item" << ratio;
    for (QQuickItem *child : childItems())
        if (auto *item = qobject_cast<AbstractGraphItem *>(child))
            item->rescale(ratio);
}

const QImage &PPainterArea::scaledBackground()
{
    // The desktop is grabbed only when no owner handed over a picture (the
    // capture surface and the panorama windows always do).
    if (background_.isNull())
        grabScreens();
    // Fractional sizes are truncated.
    const QSize size{int(width()), int(height())};
    // A background of exactly the area's size is used as it is.
    if (background_.size() == size)
        return background_;
    // The cache is rebuilt when empty or not of the aspect-fit size; e.g. a 1920x1080 background
    // in a 960x600 area becomes 960x540, so the result can be smaller than the area.
    if (scaledBackground_.isNull() || scaledBackground_.size() != background_.size().scaled(size, Qt::KeepAspectRatio))
        scaledBackground_ = background_.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return scaledBackground_;
}

QImage PPainterArea::renderImage(QRect rect, double zLimit, bool antialias, qreal scale)
{
    const QRect area = rect.normalized();
    const QSize fullSize(qRound(width() * scale), qRound(height() * scale));
    // Full resolution needs a scale other than 1 and a background of exactly width×scale by
    // height×scale pixels, e.g. a 100x50 area at scale 2 with a 200x100 background; otherwise the
    // part is cut from scaledBackground in area units.
    const bool fullResolution = !qFuzzyCompare(scale, 1.0) && background_.size() == fullSize;
    const QImage &full = fullResolution ? background_ : scaledBackground();
    if (full.isNull())
        return QImage();
    // Only the asked part is painted; items are painted translated into it.
    // Each edge is scaled and rounded on its own: the part is exactly the
    // pixels of the area.
    const QRect part = fullResolution
        ? QRect(QPoint(qRound(area.left() * scale), qRound(area.top() * scale)),
                QPoint(qRound((area.left() + area.width()) * scale) - 1,
                       qRound((area.top() + area.height()) * scale) - 1))
        : area;
    // E.g. rect (10,10,20,20) at scale 2 gives corners (20,20) and (qRound(60) − 1 = 59, 59), a
    // 40x40 part.
    QImage canvas = full.copy(part);
    if (canvas.isNull())
        return canvas;
    // The painter works in pixels of the canvas.
    canvas.setDevicePixelRatio(1);

    QList<QQuickPaintedItem *> selected;
    for (QQuickItem *child : childItems()) {
        auto *painted = qobject_cast<QQuickPaintedItem *>(child);
        // Only visible QQuickPaintedItem children below zLimit are drawn; other kinds of item are
        // skipped.
        if (!painted || !child->isVisible() || child->z() >= zLimit)
            continue;
        // Bounds are truncated to ints and compared in area units.
        const QRect bounds(int(child->x()), int(child->y()), int(child->width()), int(child->height()));
        if (bounds.intersects(area))
            selected.append(painted);
    }
    // What the screen shows: higher z on top, equal z in child order.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });

    QPainter painter(&canvas);
    if (antialias)
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // A transparent pen and brush, so an item that paints without setting its own draws nothing.
    painter.setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    painter.setPen(QColor(Qt::transparent));
    // Combined with the scale below, an item point p lands at p·scale − part.topLeft; e.g. an item
    // at x 10 with scale 2 and part left 20 starts at canvas x 0.
    painter.translate(-part.topLeft());
    if (fullResolution)
        painter.scale(scale, scale);
    for (QQuickPaintedItem *item : qAsConst(selected)) {
        // save and restore keep each item's translation and clip from reaching the next item.
        painter.save();
        painter.translate(QPointF(item->x(), item->y()));
        // The scene shows an item only inside its own bounds.
        painter.setClipRect(QRectF(0, 0, item->width(), item->height()), Qt::IntersectClip);
        item->paint(&painter);
        painter.restore();
    }
    painter.end();
    return canvas;
}

// Saves the area's modifier state so that the destructor can restore it, which lets scopes nest.
EventModifierScope::EventModifierScope(PPainterArea *area, Qt::KeyboardModifiers modifiers)
    : area_(area), had_(area ? area->hasEventModifiers_ : false),
      previous_(area ? area->eventModifiers_ : Qt::KeyboardModifiers())
{
    if (area)
        area->setEventModifiers(modifiers);
}

EventModifierScope::~EventModifierScope()
{
    // area_ is a QPointer: if the area has been destroyed, nothing is restored.
    if (!area_)
        return;
    area_->hasEventModifiers_ = had_;
    area_->eventModifiers_ = previous_;
}
