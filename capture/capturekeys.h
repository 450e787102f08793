#pragma once
// The keys of the capture views, in one table of key to action: the capture
// surface and the panorama editor share it. They differ in the modifiers of
// a few rows (the shares take Ctrl+Shift on the surface and Ctrl+Alt in the
// editor, whose copy and save keys leave Alt out).

#include <Qt>

class PPainterArea;

namespace pryx::capture {

enum class CaptureAction {
    None,
    Upload,
    Copy,
    Save,
    PostVK,
    PostOdnoklassniki,
    PostFacebook,
    PostTwitter,
    PostMail,
    Redo,
    Undo,
    Close,
    Escape,
};

// The view whose keys are asked for.
enum class CaptureView { Surface, PanoramaEditor };

// What a key press does in `view`: the first row of the table that matches
// the key and the held modifiers (the keypad modifier left aside).
CaptureAction captureKeyAction(CaptureView view, int key, Qt::KeyboardModifiers modifiers);

// Redo or Undo from the keyboard: the analytics event of the hotkey, then
// the area's own redo or undo.
void historyKey(PPainterArea *area, CaptureAction action);

} // namespace pryx::capture
