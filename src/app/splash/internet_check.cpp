/*
 * Answers whether the internet can be reached in two steps: the system's list of links can rule it
 * out early, and a time-limited name lookup of the probe host then decides. Failures in the link
 * query or the lookup end as false instead of reaching the caller.
 */
#include "app/splash/internet_check.h"

#include "platform/api/connectivity.h"
#include "shared/async/scheduler.h"
#include "shared/async/shared_future.h"
#include "shared/async/with_timeout.h"
#include "shared/log/log.h"

#include <QCoroFuture>
#include <QHostInfo>

#include <QHostInfo>
#include <algorithm>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("SplashStore");

// Taking the pointer by value keeps the connectivity object alive in the coroutine's frame while
// the answer is pending.
QCoro::Task<QList<platform::ConnectivityResult>> linksOf(std::shared_ptr<platform::Connectivity> connectivity)
{
    QFuture<QList<platform::ConnectivityResult>> asking = connectivity->checkConnectivity();
    co_return co_await asking;
}

} // namespace

ConnectivityInternetCheck::ConnectivityInternetCheck(Dependencies dependencies) : dependencies_(std::move(dependencies))
{
    if (!dependencies_.lookup)
        dependencies_.lookup = systemLookup;
}

QCoro::Task<QList<QHostAddress>> ConnectivityInternetCheck::systemLookup(const QString &host)
{
    SharedPromise<QList<QHostAddress>> promise;
    const SharedFuture<QList<QHostAddress>> answer = promise.future();
    QHostInfo::lookupHost(host, [promise](const QHostInfo &info) mutable {
        // A failed lookup gives an empty list, not an exception, and the check reads that as no
        // internet. The callback holds its own copy of the promise, since it runs after lookupHost
        // has returned.
        promise.setValue(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>{});
    });
    co_return co_await answer;
}

QCoro::Task<bool> ConnectivityInternetCheck::isInternetAvailable()
{
    // The local copy lets the check finish without touching the object again after a suspension.
    const Dependencies dependencies = dependencies_;
    if (dependencies.connectivity) {
        try {
            auto asking = linksOf(dependencies.connectivity);
            const QList<platform::ConnectivityResult> links = co_await std::move(asking);
            // One link other than none is enough to go on to the lookup. An empty list counts as
            // offline, just like a list holding only none.
            const bool anyLink = std::any_of(links.begin(), links.end(), [](platform::ConnectivityResult link) {
                return link != platform::ConnectivityResult::none;
            });
            if (!anyLink)
                co_return false;
        } catch (...) {
            co_return false;
        }
    }
    const QString host = dependencies.probeHost ? dependencies.probeHost() : QString();
    if (host.isEmpty())
        co_return false;
    try {
        auto lookup = withTimeout(*dependencies.scheduler, dependencies.lookup(host), kLookupLimit);
        const QList<QHostAddress> addresses = co_await std::move(lookup);
        // The first address alone is judged, so a null one in front means no internet even if
        // others follow.
        co_return !addresses.isEmpty() && !addresses.first().isNull();
    } catch (...) {
        Log::d(QStringLiteral("Internet check: the probe host lookup failed or took too long"), kLogName);
        co_return false;
    }
}

} // namespace orlix
