#pragma once
// Core's windows are made on first use, once.

#include <QObject>

#include "windows/basicwindow.h"

namespace pryx {

// Makes the window of `field` unless it exists; true when it was made.
// Should building a window's page run events, a call made meanwhile could
// make the same window first: the later one is then dropped. Closed by the
// user, the window goes with all that its page brought in (engine, items,
// pictures, caches): the next use makes it anew.
template <class W> bool ensureWindow(W *&field)
{
    if (field)
        return false;
    W *made = new W();
    if (field) {
        made->deleteLater();
        return false;
    }
    field = made;
    W **slot = &field;
    QObject::connect(made, &BasicWindow::closed, made, [slot, made] {
        if (*slot == made)
            *slot = nullptr;
        made->deleteLater();
    });
    return true;
}

} // namespace pryx
