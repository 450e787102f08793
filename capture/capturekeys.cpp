/*
 * Maps a key press to a capture action by walking a fixed table from the top and returning the
 * first row whose key matches and whose modifier rule, taken for the surface or for the editor,
 * holds; with no such row it returns None. The surface and the editor differ only in which
 * modifiers some rows require. historyKey handles the Undo and Redo actions on a painter area.
 */
#include "capture/capturekeys.h"

#include "editor/ppainterarea.h"
#include "network/analyticsevent.h"

namespace pryx::capture {

namespace {

// What a row asks of the held modifiers.
enum class Held {
    Any,         // whatever is held
    Ctrl,        // Ctrl among them
    CtrlNoAlt,   // Ctrl among them, Alt not
    CtrlShift,   // exactly Ctrl and Shift
    CtrlAlt,     // exactly Ctrl and Alt
    Alt,         // Alt among them
};

// One shortcut: the key, the action it gives, and the modifier rule that applies in each of the
// two views.
struct KeyRow
{
    int key;
    CaptureAction action;
    Held surface;
    Held editor;
};

// Tried from the top; Redo comes before Undo, which also takes Ctrl+Shift+Z.
const KeyRow kRows[] = {
    {Qt::Key_Enter, CaptureAction::Upload, Held::Ctrl, Held::Ctrl},
    {Qt::Key_Return, CaptureAction::Upload, Held::Ctrl, Held::Ctrl},
    {Qt::Key_C, CaptureAction::Copy, Held::Ctrl, Held::CtrlNoAlt},
    {Qt::Key_S, CaptureAction::Save, Held::Ctrl, Held::CtrlNoAlt},
    {Qt::Key_V, CaptureAction::PostVK, Held::CtrlShift, Held::CtrlAlt},
    {Qt::Key_O, CaptureAction::PostOdnoklassniki, Held::CtrlShift, Held::CtrlAlt},
    {Qt::Key_F, CaptureAction::PostFacebook, Held::CtrlShift, Held::CtrlAlt},
    {Qt::Key_T, CaptureAction::PostTwitter, Held::CtrlShift, Held::CtrlAlt},
    {Qt::Key_E, CaptureAction::PostMail, Held::CtrlShift, Held::CtrlAlt},
    {Qt::Key_Z, CaptureAction::Redo, Held::CtrlShift, Held::CtrlShift},
    {Qt::Key_Z, CaptureAction::Undo, Held::Ctrl, Held::Ctrl},
    {Qt::Key_F4, CaptureAction::Close, Held::Alt, Held::Alt},
    {Qt::Key_Escape, CaptureAction::Escape, Held::Any, Held::Any},
};

bool matches(Held held, Qt::KeyboardModifiers mods)
{
    switch (held) {
    case Held::Any:
        return true;
    case Held::Ctrl:
        return mods.testFlag(Qt::ControlModifier);
    case Held::CtrlNoAlt:
        return mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier);
    case Held::CtrlShift:
        // Exact equality: any extra modifier fails, so Ctrl+Shift+Alt+V matches neither PostVK
        // rule.
        return mods == (Qt::ControlModifier | Qt::ShiftModifier);
    case Held::CtrlAlt:
        return mods == (Qt::ControlModifier | Qt::AltModifier);
    case Held::Alt:
        return mods.testFlag(Qt::AltModifier);
    }
    // Reached only for a value outside the enum.
    return false;
}

} // namespace

CaptureAction captureKeyAction(CaptureView view, int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is dropped, so a key from the number pad still passes the exact CtrlShift
    // and CtrlAlt tests, for example Ctrl+Enter.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    for (const KeyRow &row : kRows) {
        // Example: Ctrl+Alt+C on the surface passes Held::Ctrl and gives Copy. In the editor it
        // fails CtrlNoAlt, no later row has Key_C, and the result is None.
        if (row.key == key && matches(view == CaptureView::Surface ? row.surface : row.editor, mods))
            return row.action;
    }
    return CaptureAction::None;
}

void historyKey(PPainterArea *area, CaptureAction action)
{
    const bool redo = action == CaptureAction::Redo;
    // The hotkey event is created before the null check, so it is recorded even when there is no
    // area to act on.
    new AnalyticsEvent(AnalyticsEvent::CategoryTool, AnalyticsEvent::ActionHotkey, true,
                       redo ? QStringLiteral("redo") : QStringLiteral("undo"));
    if (!area)
        return;
    // Every action other than Redo, None included, runs undo.
    if (redo)
        area->checkRedo();
    else
        area->checkUndo();
}

} // namespace pryx::capture
