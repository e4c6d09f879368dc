/*
 * Asks the connectivity service once and reduces its list of links to a yes or no. A missing
 * service and a check that throws both answer yes before there is a list to look at.
 */
#include "data/endpoints/network_presence.h"

#include "platform/api/connectivity.h"
#include "shared/log/log.h"

#include <QCoroFuture>

#include <algorithm>
#include <optional>

namespace orlix {

QCoro::Task<bool> hasNetworkLink(std::shared_ptr<platform::Connectivity> connectivity, QString logName)
{
    if (!connectivity)
        co_return true;
    std::optional<QList<platform::ConnectivityResult>> results;
    try {
        results = co_await connectivity->checkConnectivity();
    } catch (...) {
        Log::e(QStringLiteral("Connectivity check failed"), logName, ErrorObject::fromCurrentException(),
               StackTrace::capture());
        co_return true;
    }
    // An empty list gives false, just like a list that holds nothing but none.
    co_return std::any_of(results->cbegin(), results->cend(), [](platform::ConnectivityResult result) {
        return result != platform::ConnectivityResult::none;
    });
}

} // namespace orlix
