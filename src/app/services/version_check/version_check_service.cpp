/*
 * Turns the update section of the remote configuration into a verdict for the caller, and carries
 * out what the user then picks. check() gives the configuration a bounded time to load and hands
 * over to decide(), which answers upToDate for an optional update whose label is snoozed.
 * ignoreSoftUpdate() writes the two preferences that isSoftUpdateSnoozed() reads back, so both
 * depend on the same keys and the same form of label. launchStore() reads the configuration afresh
 * instead of taking data from an earlier check.
 */
#include "app/services/version_check/version_check_service.h"

#include "app/navigation/navigation_service.h"
#include "app/navigation/unopened_link.h"
#include "shared/async/clock.h"
#include "shared/async/with_timeout.h"
#include "shared/exceptions/timeout_exception.h"
#include "shared/log/error_object.h"
#include "shared/log/log.h"
#include "shared/log/stack_trace.h"
#include "shared/net/user_info.h"

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("VersionCheckService");

QString currentErrorText()
{
    return ErrorObject::fromCurrentException().text;
}

} // namespace

QString toString(VersionCheckResult value)
{
    switch (value) {
    case VersionCheckResult::softUpdate:
        return QStringLiteral("VersionCheckResult.softUpdate");
    case VersionCheckResult::forceUpdate:
        return QStringLiteral("VersionCheckResult.forceUpdate");
    // Leaves the switch instead of returning, so a value outside the enumerators still ends in a
    // returned string.
    case VersionCheckResult::upToDate:
        break;
    }
    return QStringLiteral("VersionCheckResult.upToDate");
}

VersionCheckService::VersionCheckService(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

// The label is empty only when both parts are missing or blank. A build of 45 without a version
// gives "+45", which can still be snoozed.
QString VersionCheckService::labelOf(const UpdateSection &update)
{
    const QString version = update.latestVersion.value_or(QString());
    if (!update.latestBuild)
        return version;
    return version + QLatin1Char('+') + QString::number(*update.latestBuild);
}

bool VersionCheckService::isOpenableStoreUrl(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && !carriesUserInfo(url);
}

QCoro::Task<VersionCheckData> VersionCheckService::check()
{
    try {
        // The inner try absorbs the timeout alone. Any other failure of initialize() reaches the
        // outer catch, which skips decide() altogether.
        try {
            auto waiting = withTimeout(*dependencies_.scheduler, dependencies_.config->initialize(),
                                       std::chrono::duration_cast<Scheduler::Duration>(kConfigWait));
            co_await std::move(waiting);
        } catch (const TimeoutException &) {
            // No answer in time is no error: what the store holds now decides.
        }
        co_return decide();
    } catch (...) {
        Log::d(QStringLiteral("VersionCheck failed, skipping: ") + currentErrorText() + QLatin1Char('\n') +
                   StackTrace::capture().text(),
               kLogName);
    }
    // Reached only after a failure. The default data means upToDate with no label, so a broken
    // check neither blocks the user nor offers anything.
    co_return VersionCheckData{};
}

VersionCheckData VersionCheckService::decide() const
{
    const std::optional<UpdateSection> update = dependencies_.config->updateSection();
    if (!update)
        return {};
    const QString latestVersion = update->latestVersion.value_or(QString());
    const QString label = labelOf(*update);
    switch (update->status) {
    case UpdateStatus::requiredUpdate:
        return {VersionCheckResult::forceUpdate, latestVersion, label};
    case UpdateStatus::optional:
        // The snooze is looked up in this branch alone, so an earlier dismissal cannot hide a
        // required update. A snoozed answer keeps the version but drops the label.
        if (isSoftUpdateSnoozed(label))
            return {VersionCheckResult::upToDate, latestVersion, std::nullopt};
        return {VersionCheckResult::softUpdate, latestVersion, label};
    case UpdateStatus::none:
        break;
    }
    return {VersionCheckResult::upToDate, latestVersion, std::nullopt};
}

bool VersionCheckService::isSoftUpdateSnoozed(const QString &label) const
{
    if (label.isEmpty() || !dependencies_.preferences)
        return false;
    const std::optional<QString> dismissed =
        dependencies_.preferences->getString(QString::fromLatin1(kDismissedVersionKey));
    const std::optional<qint64> dismissedAt = dependencies_.preferences->getInt(QString::fromLatin1(kDismissedAtKey));
    // The snooze covers exactly one label: with "2.1.0+45" dismissed, "2.1.0+46" is offered at
    // once. Dismissed at 1,000,000 ms, the label stays quiet until 87,400,000 ms, when the
    // difference equals kSnoozeMs and the comparison turns false.
    if (!dismissed || !dismissedAt || *dismissed != label)
        return false;
    // A clock set back (the stored time in the future) keeps the snooze.
    return dependencies_.clock->nowMs() - *dismissedAt < kSnoozeMs;
}

void VersionCheckService::ignoreSoftUpdate(const QString &label)
{
    if (label.isEmpty() || !dependencies_.preferences)
        return;
    dependencies_.preferences->setString(QString::fromLatin1(kDismissedVersionKey), label);
    dependencies_.preferences->setInt(QString::fromLatin1(kDismissedAtKey), dependencies_.clock->nowMs());
}

void VersionCheckService::launchStore()
{
    const std::optional<UpdateSection> update = dependencies_.config->updateSection();
    // Strict parsing leaves a malformed address invalid instead of repairing it, and a missing one
    // gives an empty URL. Both fail isOpenableStoreUrl() and lead on to the product site.
    const QUrl storeUrl(update && update->storeUrl ? *update->storeUrl : QString(), QUrl::StrictMode);
    if (isOpenableStoreUrl(storeUrl)) {
        try {
            // An opener that is missing, returns false or throws has the same effect: a log line,
            // then the next way out. Only a true result ends the method here.
            if (dependencies_.openUrl && dependencies_.openUrl(storeUrl))
                return;
            Log::d(QStringLiteral("VersionCheck: failed to open update URL: the desktop did not open ") +
                       storeUrl.toString(),
                   kLogName);
        } catch (...) {
            Log::d(QStringLiteral("VersionCheck: failed to open update URL: ") + currentErrorText(), kLogName);
        }
    }
    try {
        if (dependencies_.openUrl && dependencies_.openUrl(dependencies_.productSite))
            return;
        Log::d(QStringLiteral("VersionCheck: failed to open store: the desktop did not open ") +
                   dependencies_.productSite.toString(),
               kLogName);
    } catch (...) {
        Log::d(QStringLiteral("VersionCheck: failed to open store: ") + currentErrorText(), kLogName);
    }
    // The update button is the way on from a page that cannot be left: when
    // nothing opened, the person hears of it, as from every outside link.
    if (dependencies_.navigation)
        showUnopenedLink(StoreMessages(dependencies_.navigation, dependencies_.texts));
}

QCoro::Task<> VersionCheckService::showSoftUpdateDialog(VersionCheckData data)
{
    // The builder keeps its own copies of the build function and the data, so it does not rely on
    // this service when the dialog is made. Without a build function it yields null.
    auto build = dependencies_.softUpdateDialog;
    NavigationService::DialogBuilder builder = [build, data](QObject *context) {
        return build ? build(context, data) : nullptr;
    };
    auto showing = dependencies_.navigation->showAlertDialog(std::move(builder));
    co_await std::move(showing);
}

} // namespace orlix
