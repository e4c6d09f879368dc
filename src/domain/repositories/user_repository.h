#pragma once

#include "domain/entity/server_model.h"

#include <QCoroTask>

#include <optional>

namespace orlix {

// The account and support area, and the VPN settings kept on this device.
class UserRepository {
public:
    virtual ~UserRepository() = default;

    // VPN settings. Writes answer whether the store kept the value; reads are
    // immediate and never fail.
    virtual QCoro::Task<bool> saveKillSwitch(bool on) = 0;
    virtual QCoro::Task<bool> saveAutoConnect(bool on) = 0;
    virtual QCoro::Task<bool> saveLastSelected(bool on) = 0;
    virtual QCoro::Task<bool> saveRecommended(bool on) = 0;
    virtual QCoro::Task<bool> saveLastSelectedServer(ServerModel server) = 0;
    virtual QCoro::Task<bool> saveLastConnectedServer(ServerModel server) = 0;
    virtual bool getKillSwitch() = 0;
    virtual bool getAutoConnect() = 0;
    virtual bool getLastSelected() = 0;
    virtual bool getRecommended() = 0; // true until set
    // Nothing when none is stored or the stored one cannot be read.
    virtual std::optional<ServerModel> getLastSelectedServer() = 0;
    virtual std::optional<ServerModel> getLastConnectedServer() = 0;
};

} // namespace orlix
