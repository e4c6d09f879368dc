#include "app/main/accessible_quick_types.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>

#include <cstdio>

namespace orlix::app {

namespace {

// Qt Quick (6.4) finds an item's `Accessible` properties through a look-up
// function that it resolves once per process, on its first use, and keeps.
// QtQuick's QML types are registered only when an engine first imports the
// module; a first use before that resolves nothing, and that nothing is kept:
// from then on every item is published without its role, name and states (a
// "filler" with no name). The first uses come from the accessibility layer as
// soon as it is on - an item that is resized or takes the focus is looked up
// - and the window is shown with the still splash, and focused by the window
// manager, long before the root view's engine exists. Importing QtQuick the
// moment the layer turns on comes before all of those; a run without a
// screen reader pays nothing for it.
void importQtQuick()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nQtObject {}", QUrl());
    if (component.status() != QQmlComponent::Ready)
        std::fprintf(stderr, "OrlixVPN: screen readers may find no names: QtQuick did not load: %s\n",
                     component.errorString().toLocal8Bit().constData());
}

class QuickTypesOnActivation final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (!active || done_)
            return;
        done_ = true;
        importQtQuick();
    }

private:
    bool done_ = false;
};

} // namespace

void registerQuickTypesBeforeAccessibility()
{
    // One for the process, never removed: Qt keeps the pointer until it ends.
    static auto *observer = [] {
        auto *made = new QuickTypesOnActivation;
        QAccessible::installActivationObserver(made);
        return made;
    }();
    if (QAccessible::isActive())
        observer->accessibilityActiveChanged(true);
}

} // namespace orlix::app
