#pragma once

#include "shared/config/flavor.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace orlix {

class AppPreferences;

// A backend address this run was started with (the command line's, checked
// there to be on this machine): it stands in for the stored override, for
// this run only.
struct LaunchApiBase {
    QString url;
};

// The developer overrides: a backend address and port, and the local log
// switch. Nothing is cached; every answer is read from the preference store at
// the moment of the call, so a change applies to the very next request.
class DevConfig {
public:
    explicit DevConfig(std::shared_ptr<AppPreferences> preferences, Flavor flavor = currentFlavor(),
                       QString launchBase = {});

    QString baseUrlOverride() const;
    QString portOverride() const;
    QString effectiveBaseUrl() const;
    bool isUsingProdServer() const;
    bool logsEnabled() const;

    // Applies the stored log switch to the logging facade.
    QCoro::Task<> init();
    QCoro::Task<> setLogsEnabled(bool value);
    // Stored as given; an empty text turns the override off.
    QCoro::Task<> setBaseUrl(const QString &url);
    QCoro::Task<> setPort(const QString &port);
    // Points the override at the other of production and development, clears
    // the port override, and answers the base now stored.
    QCoro::Task<QString> switchToOppositeServer();

private:
    std::shared_ptr<AppPreferences> preferences_;
    Flavor flavor_;
    QString launchBase_;
};

} // namespace orlix
