/*
 * Registers what the developer, document and sign-in screens need, and adds a store to each of two
 * shells. DeveloperEnvironment and DocumentSource are lazy singletons, built from the locator when
 * first requested; the auth shell gets a support object, and the main shell is handed the
 * process's language store. Several collaborators are optional, and callbacks over a missing one
 * do nothing or answer no, so the screens need not test for it. Callbacks that capture the locator
 * by reference need it to outlive them.
 */
#include "app/di/sign_in_screens_wiring.h"

#include "app/auth/auth_support.h"
#include "app/dev/developer_environment.h"
#include "app/navigation/app_navigation_service.h"
#include "app/navigation/navigation_service.h"
#include "app/navigation/text_lookup.h"
#include "app/navigation/unopened_link.h"
#include "app/onboarding/document_content.h"
#include "app/router/router.h"
#include "app/router/shell_scope.h"
#include "app/services/app_config/app_config_store.h"
#include "app/services/main/app_config_links.h"
#include "app/services/main/main_service.h"
#include "app/stores/catalog_store.h"
#include "app/stores/locale_store.h"
#include "app/stores/main_store.h"
#include "data/dev/dev_config.h"
#include "domain/use_cases/dev/verify_dev_password_use_case.h"
#include "shared/async/clock.h"
#include "shared/async/spawn.h"
#include "shared/config/build_config.h"
#include "shared/di/service_locator.h"

#include <QDesktopServices>

namespace orlix::app {

namespace {

// Works with or without an AppConfigStore: without one, siteLinkAvailable is left unset and no
// refresh is connected. Navigation and texts are fetched with get and so are treated as required.
std::shared_ptr<QObject> makeAuthSupport(ServiceLocator &locator)
{
    auto config = locator.getIfRegistered<AppConfigStore>();
    AuthSupport::Dependencies dependencies;
    if (config) {
        auto links = std::make_shared<AppConfigLinks>(config);
        // Evaluated on each call, so the answer follows the config as it stands then, with the
        // build's own site address passed in beside it. The lambda shares ownership of links,
        // which keeps it alive after this function returns.
        dependencies.siteLinkAvailable = [links] {
            return links->externalLink(OutsideLink::site, OutsideAddresses::fromBuild().site).has_value();
        };
    }
    dependencies.navigation = locator.get<NavigationService>();
    dependencies.texts = locator.get<TextLookup>();
    const StoreMessages messages(dependencies.navigation, dependencies.texts);
    // MainService is looked up when the site is opened, so it may be registered after this object
    // is made; if it is absent, nothing happens. The callback is not a coroutine and cannot await,
    // so the task goes to spawn.
    dependencies.openSite = [&locator, messages] {
        if (auto main = locator.getIfRegistered<MainService>())
            spawn(reportIfUnopened(main->openWebsite(), messages), QStringLiteral("opening the site"));
    };
    auto support = std::make_shared<AuthSupport>(std::move(dependencies));
    // The support object is the connection's context, so Qt drops the connection when that object
    // is destroyed, and this is what keeps the raw capture valid. Capturing the shared_ptr instead
    // would let the config store's connection keep the support object alive.
    if (config)
        QObject::connect(config.get(), &AppConfigStore::cachedConfigChanged, support.get(),
                         [raw = support.get()] { raw->refresh(); });
    return support;
}

// The developer screens over DevConfig.
class DevConfigOverrides final : public DeveloperOverrides {
public:
    // The config must not be null, as the methods dereference it unchecked;
    // makeDeveloperEnvironment creates this object only when a DevConfig is registered.
    explicit DevConfigOverrides(std::shared_ptr<DevConfig> config) : config_(std::move(config)) {}

    QString baseUrl() const override { return config_->baseUrlOverride(); }
    QString port() const override { return config_->portOverride(); }
    bool logsEnabled() const override { return config_->logsEnabled(); }
    bool isUsingProdServer() const override { return config_->isUsingProdServer(); }
    QCoro::Task<> setLogsEnabled(bool value) override { return config_->setLogsEnabled(value); }
    // Taking the text by value keeps it in this coroutine's frame until storing has finished,
    // whatever the caller does with its own copy; setPort does the same.
    QCoro::Task<> setBaseUrl(QString url) override
    {
        auto storing = config_->setBaseUrl(url);
        co_await std::move(storing);
    }
    QCoro::Task<> setPort(QString port) override
    {
        auto storing = config_->setPort(port);
        co_await std::move(storing);
    }
    QCoro::Task<> switchToOppositeServer() override
    {
        auto switching = config_->switchToOppositeServer();
        co_await std::move(switching);
    }

private:
    std::shared_ptr<DevConfig> config_;
};

// The verifier and the navigation service are resolved once, when the environment is made, and a
// service registered later is not picked up. MainStore is the exception: it is looked up on each
// bump.
std::shared_ptr<DeveloperEnvironment> makeDeveloperEnvironment(ServiceLocator &locator)
{
    auto environment = std::make_shared<DeveloperEnvironment>();
    environment->clock = &Clock::system();
    if (auto config = locator.getIfRegistered<DevConfig>())
        environment->overrides = std::make_shared<DevConfigOverrides>(config);
    // Without a digest in the build no password can pass, and the gate stays shut.
    const auto verify = locator.getIfRegistered<VerifyDevPasswordUseCase>();
    // Both conditions must hold: a registered verifier with an empty digest gives false, and so
    // does a digest without a verifier. The result is fixed when the environment is made.
    environment->hasPassword = verify && !QString::fromLatin1(build::devPasswordDigest).isEmpty();
    // A missing verifier rejects every password, because the null check stops the expression
    // before execute is reached.
    environment->verifyPassword = [verify](const QString &password) { return verify && verify->execute(password); };
    const auto navigation = locator.getIfRegistered<AppNavigationService>();
    environment->push = [navigation](const QString &location) {
        if (navigation)
            navigation->push(location);
    };
    environment->pop = [navigation] {
        if (navigation)
            navigation->pop();
    };
    environment->showSnackBar = [navigation](const QString &text, SnackBarType type) {
        if (navigation)
            navigation->snackBars().show(text, type);
    };
    environment->bumpDebugRevision = [&locator] {
        if (auto store = locator.getIfRegistered<MainStore>())
            store->bumpDebugRevision();
    };
    return environment;
}

} // namespace

void registerSignInScreens(ServiceLocator &locator)
{
    locator.registerLazySingleton<DeveloperEnvironment>(makeDeveloperEnvironment);
    locator.registerLazySingleton<DocumentSource>([](ServiceLocator &l) {
        auto source = std::make_shared<DocumentSource>();
        source->catalog = l.getIfRegistered<CatalogStore>();
        // Navigation and texts are resolved once, when the source is first requested. The opener
        // is then copied into openExternally, so it lives on after this factory returns.
        const UrlOpener open =
            reportingUrlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); },
                               l.getIfRegistered<NavigationService>(), l.getIfRegistered<TextLookup>());
        source->openExternally = [open](const QUrl &url) { open(url); };
        return source;
    });
    // The two singletons above do not need a shell; without ShellStores only the shell entries
    // below are skipped.
    const auto shells = locator.getIfRegistered<ShellStores>();
    if (!shells)
        return;
    shells->add(Shell::auth, QStringLiteral("authSupport"),
                [&locator](ShellScope &) { return makeAuthSupport(locator); });
    // The process's language store: the settings and language pages follow it.
    shells->add(Shell::main, QStringLiteral("localeStore"),
                [&locator](ShellScope &) { return std::static_pointer_cast<QObject>(locator.get<LocaleStore>()); });
}

} // namespace orlix::app
