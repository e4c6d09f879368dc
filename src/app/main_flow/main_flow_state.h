#pragma once

#include "shared/state/property_signals.h"

#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QtQml/qqmlregistration.h>

namespace orlix {

class UserStore;
class VpnStore;

// What the main shell shows besides the main store's state, one per stay of
// the shell: whether its menus show placeholders (the account or the VPN data
// still load, or no server is chosen yet).
class MainFlowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main shell")
    Q_PROPERTY(bool menusLoading READ menusLoading NOTIFY menusLoadingChanged BINDABLE bindableMenusLoading)

public:
    // Either store may be absent (a build without it): it then counts as
    // loaded, with a server chosen.
    MainFlowState(UserStore *users, VpnStore *vpn, QObject *parent = nullptr);

    bool menusLoading() const { return menusLoading_; }
    QBindable<bool> bindableMenusLoading() { return &menusLoading_; }

Q_SIGNALS:
    void menusLoadingChanged();

private:
    QPointer<UserStore> users_;
    QPointer<VpnStore> vpn_;
    Q_OBJECT_BINDABLE_PROPERTY(MainFlowState, bool, menusLoading_)
    PropertySignals signals_;
};

} // namespace orlix
