/*
 * Keeps the items one drawing tool has made and sets up new ones. initItem copies the paint area's
 * current colour, width, substrate and next z onto an item, reports the tool's use to the editor
 * environment and connects the item's signals. addItem pushes an AddCommand onto the area's undo
 * stack and records the item. items() and lastItem() skip null entries.
 */
#include "editor/graphmodule.h"

#include <QDebug>
#include <QUndoStack>

#include "editor/abstractgraphitem.h"
#include "editor/commands/addcommand.h"
#include "editor/environment.h"
#include "editor/ppainterarea.h"

GraphModule::GraphModule(const QString &name, QObject *parent) : QObject(parent), name_(name) {}

GraphModule::~GraphModule() = default;

void GraphModule::initItem(AbstractGraphItem *item, PPainterArea *area)
{
    item->setFocus(true);
    item->setZ(area->nextZ());
    item->setColor(area->currentColor());
    item->setLineWidth(area->currentLineWidth());
    item->setSubstrate(area->currentSubstrate());
    item->setColorX(area->currentColorX());
    pryx::editor::Environment::current()->sendEvent(QStringLiteral("tool"), QStringLiteral("use"), item->name());
    connect(item, &AbstractGraphItem::checkChanged, this, &GraphModule::itemChecked);
    // checkChanged is routed through itemChecked, which turns a check into currentItemChange.
    connect(item, &AbstractGraphItem::updated, area, &PPainterArea::updateBlurItem);
}

void GraphModule::addItem(AbstractGraphItem *item)
{
    PPainterArea *area = item->area();
    // Only Ctrl alone fills the item; Ctrl+Shift does not.
    if (area && area->keyboardModifiers() == Qt::ControlModifier)
        item->setFilled(true);
    // Without an area nothing goes on the undo stack, but the item is still recorded.
    if (area)
        area->undoStack()->push(new AddCommand(item));
    items_.append(item);
}

void GraphModule::discardItem(AbstractGraphItem *item)
{
    if (!item)
        return;
    // Cleared first, so currentItem() does not return an item that is about to be deleted.
    if (currentItem_ == item)
        currentItem_ = nullptr;
    // Hidden and unparented at once, so it leaves the scene before deleteLater frees it in the
    // event loop.
    item->setVisible(false);
    item->setParentItem(nullptr);
    item->deleteLater();
}

AbstractGraphItem *GraphModule::currentItem() const { return currentItem_; }

AbstractGraphItem *GraphModule::lastItem() const
{
    // Scans from the newest entry back to the first non-null one.
    for (int i = items_.size() - 1; i >= 0; --i)
        if (items_.at(i))
            return items_.at(i);
    return nullptr;
}

QList<AbstractGraphItem *> GraphModule::items() const
{
    QList<AbstractGraphItem *> out;
    for (const auto &item : items_)
        if (item)
            out.append(item);
    return out;
}

void GraphModule::itemChecked(bool checked)
{
    // sender() is the item whose check changed; an uncheck emits nothing.
    if (checked)
        if (auto *item = qobject_cast<AbstractGraphItem *>(sender()))
            emit currentItemChange(item);
}
