#pragma once

#include "app/splash/splash_neighbours.h"

#include <QHostAddress>
#include <QList>

#include <chrono>
#include <functional>
#include <memory>

namespace orlix {

class Scheduler;

namespace platform {
class Connectivity;
}

// The system's links, then a name lookup of the probe host within 3 s. A
// system that cannot tell its links (no backend for them, as in containers)
// goes on to the lookup; only a known "offline" or a failed lookup is no
// internet.
class ConnectivityInternetCheck final : public InternetCheck {
public:
    static constexpr std::chrono::seconds kLookupLimit{3};

    using HostLookup = std::function<QCoro::Task<QList<QHostAddress>>(const QString &host)>;

    struct Dependencies {
        // None: the links are unknown.
        std::shared_ptr<platform::Connectivity> connectivity;
        // The probe host, asked at each check.
        std::function<QString()> probeHost;
        Scheduler *scheduler = nullptr;
        // The system's name resolution when none is given.
        HostLookup lookup;
    };

    explicit ConnectivityInternetCheck(Dependencies dependencies);

    QCoro::Task<bool> isInternetAvailable() override;

    static QCoro::Task<QList<QHostAddress>> systemLookup(const QString &host);

private:
    Dependencies dependencies_;
};

} // namespace orlix
