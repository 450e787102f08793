#pragma once
// The composition root: everything the libraries below Core take from the
// program (Core's commands, the account, the upload list, the windows that
// show errors and messages, the editor's palette and analytics) is handed to
// them here, once, at start. Nothing below Core reaches up for it.

class Core;

namespace pryx::wiring {

void wireEditor(Core *core);
void wireNetwork(Core *core);
void wireCapture(Core *core);
void wireWindows(Core *core);

inline void wireAll(Core *core)
{
    wireEditor(core);
    wireNetwork(core);
    wireCapture(core);
    wireWindows(core);
}

} // namespace pryx::wiring
