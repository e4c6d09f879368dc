#pragma once

#include "app/common_ui/app_enums.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace orlix {

class Clock;

// The developer overrides as the developer screens use them: the backend
// address and port and the local log switch, stored at once and read again
// at each call.
class DeveloperOverrides {
public:
    virtual ~DeveloperOverrides() = default;
    virtual QString baseUrl() const = 0;
    virtual QString port() const = 0;
    virtual bool logsEnabled() const = 0;
    virtual bool isUsingProdServer() const = 0;
    virtual QCoro::Task<> setLogsEnabled(bool value) = 0;
    // Stored as given; an empty text turns the override off. The requests
    // take only an https address, or http to this machine.
    virtual QCoro::Task<> setBaseUrl(QString url) = 0;
    virtual QCoro::Task<> setPort(QString port) = 0;
    virtual QCoro::Task<> switchToOppositeServer() = 0;
};

// What the developer gate (the logo's taps, the password dialog) and the
// developer page need from the application; the wiring registers one.
struct DeveloperEnvironment {
    Clock *clock = nullptr;
    std::shared_ptr<DeveloperOverrides> overrides;
    // False when the build holds no password digest: the gate stays shut.
    bool hasPassword = false;
    // Compares the typed text's digest with the build's.
    std::function<bool(const QString &password)> verifyPassword;
    std::function<void(const QString &location)> push;
    std::function<void()> pop;
    // A plain snack bar in the window.
    std::function<void(const QString &text, SnackBarType type)> showSnackBar;
    // Makes the settings menu read the log switch again (when the main store exists).
    std::function<void()> bumpDebugRevision;
};

// The environment the wiring registered; none in a process without one.
std::shared_ptr<DeveloperEnvironment> registeredDeveloperEnvironment();

} // namespace orlix
