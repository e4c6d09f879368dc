#pragma once

#include "app/stores/vpn_store.h"
#include "app/stores/vpn_store_neighbours.h"
#include "unit/app/services/vpn_connection/vpn_facade_harness.h"

#include <QPropertyNotifier>

#include <stdexcept>

namespace orlix::test {

// The account as far as the VPN store asks it.
class FakeAccount final : public VpnStoreUserService {
public:
    QCoro::Task<> fetchPersonalInfo() override
    {
        calls << QStringLiteral("personal");
        if (fails)
            throw std::runtime_error("personal info unavailable");
        co_return;
    }
    QCoro::Task<> fetchTrafficQuota() override
    {
        calls << QStringLiteral("quota");
        co_return;
    }
    bool isTrafficQuotaLimited() const override { return limited.value(); }

    QProperty<bool> limited{false};
    bool fails = false;
    QStringList calls;
};

class FakeMainService final : public VpnStoreMainService {
public:
    void setNavigationBlock(SidebarItems item, int index) override { blocks << qMakePair(item, index); }
    QList<QPair<SidebarItems, int>> blocks;
};

// The VPN store over the facade harness: a loaded catalogue of two free
// servers, the simulated engine and virtual time.
class VpnStoreHarness : public VpnFacadeHarness {
protected:
    void TearDown() override
    {
        vpnStore.reset();
        // Work the facade still has under way (an attempt past "connected", a
        // stop) ends on virtual time, not with the test's clock.
        test::advance(time, 10s, 500ms);
        VpnFacadeHarness::TearDown();
    }
    VpnStoreDependencies dependencies()
    {
        return VpnStoreDependencies{facade, account, mainService, dialogs, texts, &time};
    }
    void makeStore() { vpnStore = std::make_unique<VpnStore>(dependencies()); }
    // Stored settings, the facade made and its data loaded, then the store.
    void loadAndMakeStore(bool recommended = false)
    {
        store(recommended, false);
        makeFacade();
        runSync(facade->initDataMainFlow());
        makeStore();
    }
    // Presses the connect button and drives the attempt to its end.
    void connectThroughStore(std::optional<bool> automatic = std::nullopt)
    {
        const Pending<void> pressing(vpnStore->actionConnectVpn(automatic));
        drive(pressing);
        ASSERT_TRUE(pressing.done());
        ASSERT_FALSE(pressing.failed()) << pressing.errorText().toStdString();
    }
    // Virtual time passes.
    void pass(std::chrono::milliseconds duration) { test::advance(time, duration); }
    // Every value the shown status took from now on.
    void recordShownStatus()
    {
        shownStatus.clear();
        watchedStatus.setBinding([this] { return vpnStore->stateVpn().value(); });
        statusWatch = watchedStatus.addNotifier([this] { shownStatus << watchedStatus.value(); });
    }

    std::shared_ptr<FakeAccount> account = std::make_shared<FakeAccount>();
    std::shared_ptr<FakeMainService> mainService = std::make_shared<FakeMainService>();
    std::unique_ptr<VpnStore> vpnStore;
    QList<VPNStatus> shownStatus;
    QProperty<VPNStatus> watchedStatus;
    QPropertyNotifier statusWatch;
};

} // namespace orlix::test
