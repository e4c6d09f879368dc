#pragma once

#include <QProperty>

namespace orlix {

// "In one action": property changes made while the guard lives reach observers
// once, together, when it ends, so nobody sees a half-updated store.
class ActionGuard {
public:
    ActionGuard() { Qt::beginPropertyUpdateGroup(); }
    ~ActionGuard() { Qt::endPropertyUpdateGroup(); }
    ActionGuard(const ActionGuard &) = delete;
    ActionGuard &operator=(const ActionGuard &) = delete;
};

} // namespace orlix
