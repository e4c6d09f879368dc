#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace orlix {

namespace platform {
class Connectivity;
}

// Whether the device reports any network link. Not knowing (no connectivity
// service, or a check that fails, which is logged under `logName`) counts as
// having one: an unknown state must not stop the search for a backend.
QCoro::Task<bool> hasNetworkLink(std::shared_ptr<platform::Connectivity> connectivity, QString logName);

} // namespace orlix
