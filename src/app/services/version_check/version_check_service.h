#pragma once

#include "app/services/version_check/update_config_source.h"
#include "app/services/version_check/update_snooze_storage.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace orlix {

class Clock;
class NavigationService;
class Scheduler;
class TextLookup;

enum class VersionCheckResult { upToDate, softUpdate, forceUpdate };
QString toString(VersionCheckResult value);

struct VersionCheckData {
    VersionCheckResult result = VersionCheckResult::upToDate;
    QString latestVersion;
    // The snooze key, set only for an update offered.
    std::optional<QString> label;

    bool operator==(const VersionCheckData &) const = default;
};

// Whether the application must, may or need not be updated: the backend
// decides through the remote configuration; this adds the 24-hour snooze of an
// optional update and opens the update address.
class VersionCheckService {
public:
    static constexpr std::chrono::seconds kConfigWait{5};
    static constexpr qint64 kSnoozeMs = 86'400'000;
    static constexpr auto kDismissedVersionKey = "soft_update_dismissed_version";
    static constexpr auto kDismissedAtKey = "soft_update_dismissed_at_ms";

    // Opens an address in an outside application; false when nothing did.
    using UrlOpener = std::function<bool(const QUrl &)>;

    struct Dependencies {
        std::shared_ptr<UpdateConfigSource> config;
        std::shared_ptr<UpdateSnoozeStorage> preferences;
        Clock *clock = nullptr;
        Scheduler *scheduler = nullptr;
        UrlOpener openUrl;
        // The product web site, opened when the configuration names no store.
        QUrl productSite;
        std::shared_ptr<NavigationService> navigation;
        // The language of the snack bar that says nothing opened.
        std::shared_ptr<TextLookup> texts;
        // Builds the optional-update dialog for the data under a view context.
        std::function<QObject *(QObject *context, const VersionCheckData &data)> softUpdateDialog;
    };

    explicit VersionCheckService(Dependencies dependencies);

    // Never fails and never waits more than kConfigWait for the configuration.
    QCoro::Task<VersionCheckData> check();
    void ignoreSoftUpdate(const QString &label);
    void launchStore();
    QCoro::Task<> showSoftUpdateDialog(VersionCheckData data);

    // "2.1.0+45", or the version alone without a build.
    static QString labelOf(const UpdateSection &update);
    // An https address with a host: the only kind handed to the desktop.
    static bool isOpenableStoreUrl(const QUrl &url);

private:
    VersionCheckData decide() const;
    bool isSoftUpdateSnoozed(const QString &label) const;

    Dependencies dependencies_;
};

} // namespace orlix
