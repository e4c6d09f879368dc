#pragma once

#include <QProperty>

#include <vector>

namespace orlix {

// Emits a store's NOTIFY signals from property notifiers. A signal given to
// Q_OBJECT_BINDABLE_PROPERTY fires at once, inside an update group, where a
// C++ listener can see one property changed and the next not yet; a
// notifier's call is held until the group ends, so every listener sees the
// whole action.
class PropertySignals {
public:
    template <typename Property, typename Object>
    void connect(Property &property, Object *object, void (Object::*signal)())
    {
        notifiers_.push_back(property.addNotifier([object, signal] { (object->*signal)(); }));
    }

private:
    std::vector<QPropertyNotifier> notifiers_;
};

} // namespace orlix
