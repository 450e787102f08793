#include "core/wiring.h"

#include <QStringList>

#include "core/core.h"
#include "editor/environment.h"

namespace pryx::wiring {

// The annotation editor takes its palette colours and analytics from Core.
void wireEditor(Core *core)
{
    pryx::editor::Environment::setColorLookup([core](int x) { return core->getColorFromX(x); });
    pryx::editor::Environment::setEventSink(
        [core](const QString &category, const QString &action, const QString &label) {
            static const QStringList categories = {"size", "color", "capture", "auth", "app", "tool"};
            static const QStringList actions = {"change", "click", "hotkey", "auth", "signout", "use"};
            const int c = categories.indexOf(category);
            const int a = actions.indexOf(action);
            if (c < 0 || a < 0)
                return;
            core->addAnalyticsEvent(c, a, true, label);
        });
}

void wireNetwork(Core *core)
{
    Q_UNUSED(core)
}

// The capture views get Core's commands where Core makes them (the capture
// surface, the panorama screen and the panorama editor): nothing to install.
void wireCapture(Core *core)
{
    Q_UNUSED(core)
}

void wireWindows(Core *core)
{
    Q_UNUSED(core)
}

} // namespace pryx::wiring
