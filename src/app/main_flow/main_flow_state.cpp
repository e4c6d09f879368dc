/*
 * Derives the menus' loading flag from the two stores through a property binding, so nothing here
 * has to set it by hand.
 */
#include "app/main_flow/main_flow_state.h"

#include "app/main_flow/main_flow_layout.h"
#include "app/stores/user_store.h"
#include "app/stores/vpn_store.h"

namespace orlix {

MainFlowState::MainFlowState(UserStore *users, VpnStore *vpn, QObject *parent)
    : QObject(parent), users_(users), vpn_(vpn)
{
    signals_.connect(menusLoading_, this, &MainFlowState::menusLoadingChanged);
    menusLoading_.setBinding([this] {
        const bool userLoading = users_ && users_->bindableIsLoadingInitUser().value();
        const bool vpnLoading = vpn_ && vpn_->isLoadingInitVPN();
        // An absent store gives -1, because 0 means no server chosen and would keep the
        // placeholders up.
        const qint64 serverId = vpn_ ? vpn_->selectedVPNServer().value().id : -1;
        return orlix::menusLoading(userLoading, vpnLoading, serverId);
    });
}

} // namespace orlix
