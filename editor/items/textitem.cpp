/*
 * Implements an editable, multi-line text box on the annotation area, with an optional callout
 * arrow whose tail follows the box. Keys go from keyPressEvent through the keyHandler table to one
 * member handler, which edits text_, the (column, line) caret and the selection, and returns a
 * KeyResult. keyPressEvent then refits the box through calcGeometry, which calls measure and
 * setTextRect. A mouse drag either moves the box or, on a grabbed corner, steps the font size, and
 * the release pushes a TextChange onto the area's undo stack. Each geometry change re-anchors the
 * arrow, and arrowTimer_ then glides its tail to the new anchor point.
 */
#include "editor/items/textitem.h"
#include "editor/editorlog.h"

#include <QClipboard>
#include <QDebug>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QUndoStack>

#include <cmath>

#include "editor/commands/textchange.h"
#include "editor/items/arrowitem.h"
#include "editor/items/lineitem.h"
#include "editor/ppainterarea.h"

namespace {
// Font sizes in points allowed by a corner drag. kFontStep is the change per mouse move event, and
// kGlideStep is the most the arrow tail moves per timer tick on each axis, in pixels.
const double kMinFontSize = 13.5;
const double kMaxFontSize = 24.8;
const double kFontStep = 0.4;
const int kGlideStep = 50;

// A key's text that can go into the box (no control characters).
bool insertable(const QString &s)
{
    // Keys that produce no text, such as a bare modifier, are not insertable, so typeText reports
    // Ignored for them.
    if (s.isEmpty())
        return false;
    // A single non-printable character, such as a tab or a control code, rejects the whole string.
    for (const QChar c : s)
        if (!c.isPrint())
            return false;
    return true;
}
} // namespace

TextItem::TextItem(QQuickItem *parent) : AbstractGraphItem(QStringLiteral("Text"), parent)
{
    font_ = QFont(QStringLiteral("Arial"));
    font_.setPointSizeF(kMinFontSize);
    font_.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    // One empty line rather than an empty list: selectAll, arrowKey and jumpKey index
    // lines_.at(lines_.size() - 1), and splitting an empty text_ also yields one empty part.
    lines_ = QStringList{QString()};

    // The caret blinks from construction. Each tick toggles caretVisible_, and checkFlashing
    // restarts or stops the timer as focus comes and goes.
    caretTimer_.setInterval(200);
    caretTimer_.start();
    connect(&caretTimer_, &QTimer::timeout, this, &TextItem::updateFlashing);
    connect(this, &QQuickItem::focusChanged, this, &TextItem::checkFlashing);
    // Qt calls slots in connection order, so on checkChanged checkFlashing runs before
    // changeCheck.
    connect(this, &AbstractGraphItem::checkChanged, this, &TextItem::checkFlashing);
    connect(&arrowTimer_, &QTimer::timeout, this, &TextItem::updateArrowItem);
    connect(this, &QQuickItem::visibleChanged, this, &TextItem::checkVisible);
    connect(this, &AbstractGraphItem::lineWidthChanged, this, &TextItem::changeLineWidth);
    connect(this, &AbstractGraphItem::colorChanged, this, &TextItem::changeColor);
    connect(this, &AbstractGraphItem::checkChanged, this, &TextItem::changeCheck);
}

TextItem::~TextItem() = default;

// Lines are spaced fontHeight() + 5 apart, both here in measure and in paint.
int TextItem::fontHeight() const { return QFontMetrics(font_).height(); }

int TextItem::advance(const QString &s) const { return QFontMetrics(font_).horizontalAdvance(s); }

void TextItem::measure()
{
    lines_ = text_.split(QLatin1Char('\n'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    QTextDocument doc;
    doc.setDefaultFont(font_);
    doc.setPlainText(text_);
    // The width the plain text needs in this font when nothing wraps at a fixed width; it becomes
    // the box width in calcGeometry.
    textWidth_ = doc.idealWidth();
    // The last line has no gap below it: three lines at font height 16 give 3 * 21 - 5 = 58.
    textHeight_ = lines_.size() * (fontHeight() + 5) - 5;
}

void TextItem::setTextRect(QRectF r)
{
    // The item is the text rectangle grown by 5 px on every side: (100, 50, 40, 20) puts the item
    // at (95, 45) with size 50 x 30. Key positions depend on that size, so they are rebuilt every
    // time.
    itemRect_ = r;
    setX(r.x() - 5);
    setY(r.y() - 5);
    setWidth(r.width() + 10);
    setHeight(r.height() + 10);
    rebuildKeyPosition();
}

void TextItem::rebuildKeyPosition()
{
    const double w = width(), h = height();
    // In item coordinates, truncated to whole pixels: top-left, top-right, bottom-right and
    // bottom-left of the text rectangle, then the centre.
    keyPositions_ = {QPointF(5, 5), QPointF(int(w - 5), 5), QPointF(int(w - 5), int(h - 5)),
                     QPointF(5, int(h - 5)), QPointF(int(w * 0.5), int(h * 0.5))};
}

double TextItem::rightLimit() const
{
    // Without an area there is no limit to test; calcGeometry checks area_ before calling this.
    if (!area_)
        return 0;
    const QRect select = area_->selectRect().toRect();
    if (!select.isEmpty())
        return select.right();
    // With no selection on the area, the limit is the area's last pixel column, x + width - 1.
    return area_->x() + area_->width() - 1;
}

void TextItem::calcGeometry(bool wrap)
{
    // R is the rectangle before any change; its bottom edge is kept at the end.
    const QRectF R = itemRect_;
    measure();
    setTextRect(QRectF(R.x(), R.y(), textWidth_ + 3, textHeight_ + 7));
    // Only a character just typed is moved, and only when another one stays
    // on its line (else every key would add an empty line).
    if (wrap && area_ && x() + textWidth_ > rightLimit() && caretColumn_ >= 2) {
        // The newline goes just before the character that was typed, so that character starts the
        // new line and the caret sits right after it at column 1.
        text_.insert(caretIndex() - 1, QLatin1Char('\n'));
        caretColumn_ = 1;
        caretLine_ += 1;
        measure();
        setTextRect(QRectF(R.x(), R.y(), textWidth_ + 3, textHeight_ + 7));
    }
    const float bottom = float(R.y() + R.height());
    // The box takes the text's new height upward from the old bottom: a bottom of 130 with a
    // textHeight_ of 58 puts the top at 72.
    setTextRect(QRectF(R.x(), double(bottom) - textHeight_, textWidth_, textHeight_));
    update();
}

void TextItem::setFontSize(double size)
{
    // Only remeasures; callers set the rectangle themselves or call calcGeometry.
    font_.setPointSizeF(size);
    measure();
}

void TextItem::setTextGeometry(double size, QRectF rect)
{
    setFontSize(size);
    // The width follows the size, as after a resize by the handles.
    lineWidth_ = int((size - 8) / 0.7);
    setTextRect(rect);
    reanchorArrow();
    update();
}

int TextItem::indexOf(int column, int line) const
{
    int index = 0;
    // Each earlier line counts its length plus one for its '\n'. Lines past lines_ are skipped,
    // and the column is not clamped. In "ab\ncde", (1, 1) gives 3 + 1 = 4, the 'd'.
    for (int i = 0; i < line && i < lines_.size(); ++i)
        index += lines_.at(i).size() + 1;
    return index + column;
}

QPoint TextItem::positionOf(int index) const
{
    // Splits text_ rather than reading lines_, so this works right after text_ changes and before
    // lines_ is split again.
    const QStringList parts = text_.split(QLatin1Char('\n'));
    index = qBound(0, index, text_.size());
    for (int line = 0; line < parts.size(); ++line) {
        if (index <= parts.at(line).size())
            return QPoint(index, line);
        index -= parts.at(line).size() + 1;
    }
    return QPoint(parts.last().size(), parts.size() - 1);
}

void TextItem::setCaretIndex(int index)
{
    const QPoint p = positionOf(index);
    caretColumn_ = p.x();
    caretLine_ = p.y();
}

QPair<int, int> TextItem::getIndexSelect() const
{
    if (!hasSelection())
        return qMakePair(-1, -1);
    int a = indexOf(selectionAnchor_.x(), selectionAnchor_.y());
    int b = indexOf(selectionEnd_.x(), selectionEnd_.y());
    a = qBound(0, a, text_.size());
    b = qBound(0, b, text_.size());
    // Ordered so that a selection made backwards, with the anchor after the end, still gives start
    // <= end. An anchor equal to the end gives an empty range.
    return a <= b ? qMakePair(a, b) : qMakePair(b, a);
}

QString TextItem::selectedText() const
{
    if (!hasSelection())
        return QString();
    const QPair<int, int> s = getIndexSelect();
    return text_.mid(s.first, s.second - s.first);
}

void TextItem::clearTextSelection()
{
    selectionAnchor_ = selectionEnd_ = QPoint(-1, -1);
}

void TextItem::removeSelection()
{
    const QPair<int, int> s = getIndexSelect();
    // Cleared before the check, so the selection is gone on both paths.
    clearTextSelection();
    if (s.first < 0)
        return;
    text_.remove(s.first, s.second - s.first);
    // lines_ is split again before the caret is placed, because the caret's column and line are
    // read against lines_. The caret lands at the former start of the selection.
    lines_ = text_.split(QLatin1Char('\n'));
    setCaretIndex(s.first);
}

void TextItem::insertText(const QString &s)
{
    const int index = caretIndex();
    // Leaves the selection as it is; each caller clears it first. After multi-line text, the caret
    // ends on the last inserted line.
    text_.insert(index, s);
    lines_ = text_.split(QLatin1Char('\n'));
    setCaretIndex(index + s.size());
}

void TextItem::extendSelection(QPoint before)
{
    // Only the first shifted move sets the anchor, at the caret before that move. From (3, 0), two
    // Shift+Right presses give anchor (3, 0) and end (5, 0).
    if (!hasSelection())
        selectionAnchor_ = before;
    selectionEnd_ = QPoint(caretColumn_, caretLine_);
}

void TextItem::keyPressEvent(QKeyEvent *event)
{
    if (editingOff_) {
        // After Escape or a focus loss, keys go to the base class until a double-click or
        // startEditing turns editing back on.
        AbstractGraphItem::keyPressEvent(event);
        return;
    }
    const bool ctrl = LineItem::heldModifiers(event).testFlag(Qt::ControlModifier);
    // Calls the chosen handler through a member pointer on this item.
    const KeyResult result = (this->*keyHandler(event->key(), ctrl))(event);
    if (result == KeyResult::Ignored) {
        // Ignored keys propagate to the parent; all others are accepted, and the box is refit,
        // wrapping only after a typed character.
        event->ignore();
        return;
    }
    event->accept();
    calcGeometry(result == KeyResult::Typed);
}

TextItem::KeyHandler TextItem::keyHandler(int key, bool ctrl)
{
    // Whether a row wants Ctrl held, not held, or does not mind.
    enum class Ctrl { Any, Held, Free };
    struct Row
    {
        int key;
        Ctrl ctrl;
        KeyHandler handler;
    };
    static const Row rows[] = {
        {Qt::Key_Shift, Ctrl::Any, &TextItem::ignoreKey},
        {Qt::Key_Control, Ctrl::Any, &TextItem::ignoreKey},
        {Qt::Key_Meta, Ctrl::Any, &TextItem::ignoreKey},
        {Qt::Key_Alt, Ctrl::Any, &TextItem::ignoreKey},
        {Qt::Key_AltGr, Ctrl::Any, &TextItem::ignoreKey},
        {Qt::Key_CapsLock, Ctrl::Any, &TextItem::ignoreKey},
        {Qt::Key_Escape, Ctrl::Any, &TextItem::endEditing},
        {Qt::Key_Enter, Ctrl::Any, &TextItem::newLine},
        {Qt::Key_Return, Ctrl::Any, &TextItem::newLine},
        {Qt::Key_A, Ctrl::Held, &TextItem::selectAll},
        {Qt::Key_C, Ctrl::Held, &TextItem::copySelection},
        {Qt::Key_V, Ctrl::Held, &TextItem::paste},
        {Qt::Key_Left, Ctrl::Held, &TextItem::wordLeft},
        {Qt::Key_Right, Ctrl::Held, &TextItem::wordRight},
        {Qt::Key_Left, Ctrl::Free, &TextItem::arrowKey},
        {Qt::Key_Right, Ctrl::Free, &TextItem::arrowKey},
        {Qt::Key_Up, Ctrl::Free, &TextItem::arrowKey},
        {Qt::Key_Down, Ctrl::Free, &TextItem::arrowKey},
        {Qt::Key_Home, Ctrl::Free, &TextItem::jumpKey},
        {Qt::Key_End, Ctrl::Free, &TextItem::jumpKey},
        {Qt::Key_PageUp, Ctrl::Free, &TextItem::jumpKey},
        {Qt::Key_PageDown, Ctrl::Free, &TextItem::jumpKey},
        {Qt::Key_Backspace, Ctrl::Free, &TextItem::backspace},
        {Qt::Key_Delete, Ctrl::Free, &TextItem::deleteForward},
    };
    for (const Row &row : rows) {
        // The first matching row wins. Free rows match only without Ctrl, because (Free == Held)
        // is false: Left gives arrowKey and Ctrl+Left gives wordLeft. Ctrl+Home and Ctrl+Backspace
        // match no row.
        if (row.key == key && (row.ctrl == Ctrl::Any || (row.ctrl == Ctrl::Held) == ctrl))
            return row.handler;
    }
    // Any other key types its text; with Ctrl it does nothing.
    return ctrl ? &TextItem::ignoreKey : &TextItem::typeText;
}

TextItem::KeyResult TextItem::ignoreKey(QKeyEvent *) { return KeyResult::Ignored; }

// Escape ends the typing and keeps the text; the next Escape goes on to
// the view.
TextItem::KeyResult TextItem::endEditing(QKeyEvent *)
{
    // Returning Changed makes keyPressEvent refit and repaint the box without the caret.
    clearTextSelection();
    caretVisible_ = false;
    editingOff_ = true;
    caretTimer_.stop();
    return KeyResult::Changed;
}

// Enter grows the box downwards.
TextItem::KeyResult TextItem::newLine(QKeyEvent *)
{
    clearTextSelection();
    const double lastY = itemRect_.y();
    qCDebug(pryx::lcEditor) << "lastY" << lastY << "lastY *2" << lastY * 2;
    insertText(QStringLiteral("\n"));
    calcGeometry(false);
    // Puts the old top back, so the new line shows below. The later calcGeometry in keyPressEvent
    // keeps this top, since the height already matches the text.
    setTextRect(QRectF(itemRect_.x(), lastY, itemRect_.width(), itemRect_.height()));
    return KeyResult::Changed;
}

TextItem::KeyResult TextItem::selectAll(QKeyEvent *)
{
    const int lastLine = lines_.size() - 1;
    selectionAnchor_ = QPoint(0, 0);
    // The caret stays where it was; only the selection spans the whole text.
    selectionEnd_ = QPoint(lines_.at(lastLine).size(), lastLine);
    return KeyResult::Changed;
}

TextItem::KeyResult TextItem::copySelection(QKeyEvent *)
{
    const QString selected = selectedText();
    // Nothing selected leaves the clipboard as it was.
    if (!selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected);
    return KeyResult::Changed;
}

TextItem::KeyResult TextItem::paste(QKeyEvent *)
{
    QString pasted = QGuiApplication::clipboard()->text();
    // CRLF is replaced first, so "a\r\nb" becomes "a\nb" and not "a\n\nb"; any CR left then
    // becomes LF.
    pasted.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (pasted.isEmpty())
        return KeyResult::Changed;
    // The pasted text shifts the text after the caret: a kept selection
    // would point at other characters.
    clearTextSelection();
    insertText(pasted);
    return KeyResult::Changed;
}

// To the start of the word before the caret; spaces alone part words.
TextItem::KeyResult TextItem::wordLeft(QKeyEvent *)
{
    clearTextSelection();
    if (caretColumn_ == 0) {
        if (caretLine_ > 0) {
            --caretLine_;
            caretColumn_ = lines_.at(caretLine_).size();
        }
    } else {
        // Starting two columns back skips the character just left of the caret, so a caret right
        // after a space goes to the previous word. In "foo bar", column 7 searches from 5, finds
        // the space at 3 and goes to 4; column 4 finds none and goes to 0.
        const int from = caretColumn_ - 2;
        const int space = from >= 0 ? lines_.at(caretLine_).lastIndexOf(QLatin1Char(' '), from) : -1;
        caretColumn_ = space + 1;
    }
    return KeyResult::Changed;
}

// Past the next space after the caret, or to the end of the line.
TextItem::KeyResult TextItem::wordRight(QKeyEvent *)
{
    clearTextSelection();
    const int length = lines_.at(caretLine_).size();
    if (caretColumn_ >= length) {
        if (caretLine_ < lines_.size() - 1) {
            ++caretLine_;
            caretColumn_ = 0;
        }
    } else {
        // In "foo bar", column 0 goes to 4 and column 4 goes to 7, the end. A caret on the space
        // at 3 also goes to 4.
        const int space = lines_.at(caretLine_).indexOf(QLatin1Char(' '), caretColumn_);
        caretColumn_ = space < 0 ? length : space + 1;
    }
    return KeyResult::Changed;
}

// The four arrows; with Shift they extend the selection.
TextItem::KeyResult TextItem::arrowKey(QKeyEvent *event)
{
    const int key = event->key();
    const int lastLine = lines_.size() - 1;
    const QPoint before(caretColumn_, caretLine_);
    if (key == Qt::Key_Left) {
        if (caretColumn_ > 0) {
            --caretColumn_;
        } else if (caretLine_ > 0) {
            --caretLine_;
            caretColumn_ = lines_.at(caretLine_).size();
        }
    } else if (key == Qt::Key_Right) {
        if (caretColumn_ < lines_.at(caretLine_).size()) {
            ++caretColumn_;
        } else if (caretLine_ < lastLine) {
            ++caretLine_;
            caretColumn_ = 0;
        }
    } else {
        caretLine_ = qBound(0, caretLine_ + (key == Qt::Key_Up ? -1 : 1), lastLine);
        caretColumn_ = qMin(caretColumn_, lines_.at(caretLine_).size());
    }
    if (LineItem::heldModifiers(event).testFlag(Qt::ShiftModifier))
        extendSelection(before);
    else
        clearTextSelection();
    return KeyResult::Changed;
}

// Home, End, Page Up and Page Down; with Shift they select nothing and move
// nothing.
TextItem::KeyResult TextItem::jumpKey(QKeyEvent *event)
{
    if (LineItem::heldModifiers(event).testFlag(Qt::ShiftModifier))
        return KeyResult::Changed;
    const int lastLine = lines_.size() - 1;
    switch (event->key()) {
    case Qt::Key_Home:
        caretColumn_ = 0;
        break;
    case Qt::Key_End:
        caretColumn_ = lines_.at(caretLine_).size();
        break;
    case Qt::Key_PageUp:
        caretLine_ = 0;
        caretColumn_ = 0;
        break;
    // Only Page Down reaches this branch, as keyHandler sends just the four jump keys here. It
    // moves to the end of the whole text.
    default:
        caretLine_ = lastLine;
        caretColumn_ = lines_.at(lastLine).size();
        break;
    }
    clearTextSelection();
    return KeyResult::Changed;
}

TextItem::KeyResult TextItem::backspace(QKeyEvent *)
{
    if (hasSelection()) {
        removeSelection();
    } else if (caretIndex() > 0) {
        const int index = caretIndex();
        // At column 0 this removes the previous line's '\n', joining the lines: "ab\ncd" at (0, 1)
        // removes index 2 and puts the caret at index 2, which is (2, 0).
        text_.remove(index - 1, 1);
        lines_ = text_.split(QLatin1Char('\n'));
        setCaretIndex(index - 1);
    }
    return KeyResult::Changed;
}

TextItem::KeyResult TextItem::deleteForward(QKeyEvent *)
{
    if (hasSelection()) {
        removeSelection();
    } else if (caretIndex() < text_.size()) {
        // The caret keeps its column and line, which still name the same index, since nothing
        // before it changed. Removing a line's '\n' pulls the next line up.
        text_.remove(caretIndex(), 1);
        lines_ = text_.split(QLatin1Char('\n'));
    }
    return KeyResult::Changed;
}

TextItem::KeyResult TextItem::typeText(QKeyEvent *event)
{
    const QString typed = event->text();
    // Function keys and the like insert nothing and keep the caret.
    if (!insertable(typed))
        return KeyResult::Ignored;
    // A selection is dropped, not deleted; the text goes in at the caret.
    clearTextSelection();
    insertText(typed);
    // Typed is the only result that lets calcGeometry wrap.
    return KeyResult::Typed;
}

void TextItem::updateFlashing()
{
    caretVisible_ = !caretVisible_;
    update();
}

void TextItem::checkFlashing(bool on)
{
    // changeCheck sets syncingArrow_ around arrow_->setChecked and setFocus; skipping here keeps
    // those focus changes from ending editing.
    if (syncingArrow_)
        return;
    clearTextSelection();
    update();
    if (on) {
        // Regaining focus restarts the blink but leaves editingOff_ as it is, so the caret shows
        // again only after a double-click or startEditing.
        caretTimer_.start(200);
    } else {
        caretVisible_ = false;
        editingOff_ = true;
        caretTimer_.stop();
    }
}

void TextItem::checkVisible()
{
    if (arrow_)
        arrow_->setVisible(isVisible());
}

void TextItem::changeLineWidth(int w)
{
    // Maps a line width to a font size: width 3 gives 3 * 0.7 + 12 = 14.1 pt.
    setFontSize(w * 0.7 + 12);
    reanchorArrow();
    calcGeometry(false);
}

void TextItem::changeColor(QColor c)
{
    if (arrow_)
        arrow_->setColor(c);
}

void TextItem::changeCheck(bool on)
{
    if (!arrow_)
        return;
    syncingArrow_ = true;
    arrow_->setChecked(on);
    // The arrow's box covers the text: the text stays above it and keeps
    // the focus that checking gave the arrow.
    if (area_ && raiseOnCheck_)
        setZ(area_->nextZ());
    if (on)
        setFocus(true);
    // Reset on the single path out; nothing returns early once the flag is set.
    syncingArrow_ = false;
}

void TextItem::arrowPositionChange() { reanchorArrow(); }

void TextItem::setArrow(ArrowItem *arrow)
{
    // Disconnecting first stops an arrow that is being replaced from re-anchoring this box.
    // Passing null detaches the arrow, and arrow_, a QPointer, also turns null if the arrow is
    // destroyed.
    if (arrow_)
        disconnect(arrow_.data(), &ArrowItem::positionChange, this, &TextItem::arrowPositionChange);
    arrow_ = arrow;
    if (arrow)
        connect(arrow, &ArrowItem::positionChange, this, &TextItem::arrowPositionChange);
}

void TextItem::reanchorArrow()
{
    if (!arrow_)
        return;
    const QPointF tip = arrow_->line().p2();
    const QRectF r = itemRect_;
    // Distance from a candidate point to the arrow's tip p2.
    const auto distance = [tip](QPointF p) { return std::hypot(p.x() - tip.x(), p.y() - tip.y()); };
    QPointF best = r.center();
    double bestDistance = distance(best);
    const auto consider = [&](QPointF p) {
        const double d = distance(p);
        // A strict < keeps the earlier candidate on ties, so the centre wins when it is as close
        // as any point on an edge.
        if (d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    };
    // Ten points per edge, at tenths from each edge's start. For rect (0, 0, 100, 40) and tip (50,
    // -30), the top point (50, 0), at distance 30, beats the centre, at 50.
    for (int i = 0; i < 10; ++i)
        consider(QPointF(r.left() + r.width() * i / 10.0, r.top()));
    for (int i = 0; i < 10; ++i)
        consider(QPointF(r.right(), r.top() + r.height() * i / 10.0));
    for (int i = 0; i < 10; ++i)
        consider(QPointF(r.left() + r.width() * i / 10.0, r.bottom()));
    for (int i = 0; i < 10; ++i)
        consider(QPointF(r.left(), r.top() + r.height() * i / 10.0));
    anchorPoint_ = QPoint(int(best.x()), int(best.y()));
    // A glide already running picks up the new anchorPoint_ on its next tick, so the timer is not
    // restarted.
    if (!arrowTimer_.isActive())
        arrowTimer_.start(10);
}

void TextItem::updateArrowItem()
{
    if (!arrow_) {
        // The arrow was removed or destroyed, so there is nothing left to glide.
        arrowTimer_.stop();
        return;
    }
    const QPointF a = anchorPoint_;
    const QPointF tip = arrow_->line().p2();
    const QPointF s = arrow_->line().p1();
    // Moves one coordinate of the tail p1 at most kGlideStep toward the target; the tip p2 stays
    // fixed.
    const auto step = [](double from, double to) -> double {
        if (std::fabs(from - to) > kGlideStep)
            return double(float(from + (to > from ? kGlideStep : -kGlideStep)));
        return double(float(to));
    };
    const QPointF next(step(s.x(), a.x()), step(s.y(), a.y()));
    arrow_->resetLine();
    arrow_->setLine(next, tip);
    // Once both axes are within 50 px, the tail snaps to the exact anchor and the glide ends. An x
    // going from 300 to 180 runs 250, then 200, then snaps to 180.
    if (std::fabs(next.x() - a.x()) <= kGlideStep && std::fabs(next.y() - a.y()) <= kGlideStep) {
        arrowTimer_.stop();
        arrow_->resetLine();
        arrow_->setLine(a, tip);
    }
}

void TextItem::move(double nx, double ny)
{
    // (nx, ny) is the item's place; the text rectangle lies 5 px inside.
    setTextRect(QRectF(nx + 5, ny + 5, itemRect_.width(), itemRect_.height()));
    reanchorArrow();
}

void TextItem::rescale(double ratio)
{
    // Scales the text rectangle's top-left corner and keeps its size; the -5 undoes move's +5.
    // Ratio 2 with x 100 gives move(195, ...), which puts the text at x 200.
    move(itemRect_.x() * ratio - 5, itemRect_.y() * ratio - 5);
}

void TextItem::mousePressEvent(QMouseEvent *event)
{
    AbstractGraphItem::mousePressEvent(event);
    // The state at press is the "before" side of the undo entry made on release.
    rectAtPress_ = itemRect_;
    fontSizeAtPress_ = font_.pointSizeF();
    // Global positions keep the per-move deltas right while the item moves under the cursor.
    lastGlobalPos_ = event->globalPos();
}

void TextItem::mouseMoveEvent(QMouseEvent *event)
{
    AbstractGraphItem::mouseMoveEvent(event);
    const QPoint global = event->globalPos();
    // dx and dy are last minus current, so they are positive when the cursor goes left or up; the
    // plain drag therefore translates by -dx and -dy.
    double dx = lastGlobalPos_.x() - global.x();
    double dy = lastGlobalPos_.y() - global.y();
    const QRectF old = itemRect_;
    QRectF next;
    // Font resizing needs a grabbed corner, that is, one horizontal and one vertical resize flag,
    // and a rectangle accepted by handleDragRect.
    if (keyGrabbed_ && (resizeLeft_ || resizeRight_) && (resizeTop_ || resizeBottom_)
        && handleDragRect(old, old.size(), false, dx, dy, &next)) {
        const double oldArea = old.width() * old.height();
        const double newArea = std::fabs(next.width() * next.height());
        double size = font_.pointSizeF();
        // Only whether the area grew or shrank matters; each event moves one step, so 14.0 growing
        // becomes 14.4, and the result stays within 13.5 to 24.8.
        if (newArea > oldArea)
            size = qMin(size + kFontStep, kMaxFontSize);
        else if (newArea < oldArea)
            size = qMax(size - kFontStep, kMinFontSize);
        if (size != font_.pointSizeF()) {
            font_.setPointSizeF(size);
            lineWidth_ = int((size - 8) / 0.7);
            // The box fits itself to the text at the new size rather than to next.
            calcGeometry(false);
            // The corner opposite the dragged one stays.
            const double w = itemRect_.width(), h = itemRect_.height();
            const double left = resizeLeft_ ? old.right() - w : old.left();
            const double top = resizeTop_ ? old.bottom() - h : old.top();
            setTextRect(QRectF(left, top, w, h));
        }
    } else {
        setTextRect(old.translated(-dx, -dy));
        // moved_ is set only by this plain drag, so a corner drag ends in an undo entry on
        // release.
        moved_ = true;
    }
    reanchorArrow();
    lastGlobalPos_ = global;
}

void TextItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (!moved_ && area_)
        area_->undoStack()->push(new TextChange(this, font_.pointSizeF(), itemRect_, fontSizeAtPress_, rectAtPress_));
    // The tail keeps gliding until it reaches the box.
    AbstractGraphItem::mouseReleaseEvent(event);
}

void TextItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Editing comes back on even if Escape ended it earlier.
    editingOff_ = false;
    // Ended by Escape, the item kept its focus: the caret comes back here.
    if (!caretTimer_.isActive())
        caretTimer_.start(200);
    setFocus(true);
    // Accepted so the double-click goes no further.
    event->accept();
}

void TextItem::paint(QPainter *painter)
{
    painter->setFont(font_);
    const int fh = fontHeight();
    const double w = width(), h = height();
    if (substrate_) {
        painter->save();
        const QColor plate(255, 255, 255, 225);
        painter->setPen(plate);
        painter->setBrush(QBrush(plate, Qt::SolidPattern));
        // A white plate with alpha 225, drawn inside the 5 px margin and behind the text.
        painter->drawRoundedRect(QRect(5, 5, int(w - 10), int(h - 10)), 2, 2);
        painter->restore();
    }

    const QPair<int, int> sel = getIndexSelect();
    int lineStart = 0;
    for (int i = 0; i < lines_.size(); ++i) {
        const QString &line = lines_.at(i);
        // Matches measure's spacing, with a 5 px top margin; the text starts at x 10.
        const int top = i * (fh + 5) + 5;
        const QRect box(10, top, int(textWidth_), fh);
        const int a = qBound(0, sel.first - lineStart, line.size());
        const int b = qBound(0, sel.second - lineStart, line.size());
        const bool selected = sel.first >= 0 && sel.first <= lineStart + line.size() && sel.second >= lineStart
                              && a < b;
        painter->save();
        if (selected) {
            const QColor blue(QStringLiteral("#3399ff"));
            painter->setPen(blue);
            painter->setBrush(QBrush(blue, Qt::SolidPattern));
            const int x0 = advance(line.left(a)) + 10;
            // QRect spans both corner points inclusively, so +9 against +10 makes its width equal
            // to the advance of the selected part.
            const int x1 = advance(line.left(b)) + 9;
            painter->drawRect(QRect(QPoint(x0, top), QPoint(x1, top + fh - 1)));
            preparePainter(painter);
            painter->setFont(font_);
            // The whole line is drawn in the item's style, then the selected part is drawn again
            // in white over the blue.
            painter->drawText(box, Qt::AlignLeft, line);
            painter->setPen(QPen(Qt::white, lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawText(QRect(x0, top, int(textWidth_), fh), Qt::AlignLeft, line.mid(a, b - a));
        } else {
            preparePainter(painter);
            painter->setFont(font_);
            painter->drawText(box, Qt::AlignLeft, line);
        }
        painter->restore();
        // The +1 steps over the '\n' between lines, matching the indices from getIndexSelect.
        lineStart += line.size() + 1;
    }

    // The caret is drawn only during the visible half of the blink, and never once editing is off.
    if (caretVisible_ && !editingOff_) {
        painter->save();
        painter->setPen(QPen(Qt::black, 1));
        if (lines_.isEmpty()) {
            painter->drawLine(QPointF(10, 9), QPointF(10, fh + 5));
        } else {
            const int line = qBound(0, caretLine_, lines_.size() - 1);
            const int top = line * (fh + 5) + 5;
            // The line is clamped but the column is not; left() returns the whole line when the
            // column runs past its end.
            const int x = advance(lines_.at(line).left(caretColumn_)) + 10;
            painter->drawLine(QPointF(x, top), QPointF(x, top + fh));
        }
        painter->restore();
    }
    // The base class paints after the text, so whatever it draws lies on top.
    AbstractGraphItem::paint(painter);
}
