/*
 * Holds the shell's navigation state in bindable properties and opens outside pages through an
 * injected launcher. Website and plans links are first resolved by the link source, then pass the
 * same address check as the messenger link before they are launched. Mail addresses bypass that
 * check, because it refuses their scheme. Launch errors are logged and become false, except in
 * openEmailApp, which throws.
 */
#include "app/services/main/main_service.h"

#include "app/di/app_use_cases.h"
#include "shared/async/spawn.h"
#include "shared/log/log.h"
#include "shared/state/action_guard.h"

#include <QUrlQuery>

#include <stdexcept>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("MainService");

// The coroutine's own shared pointer keeps the service alive until the check ends, since
// fetchIsAuth writes to a member after it resumes.
QCoro::Task<> fetchIsAuthKeeping(std::shared_ptr<MainService> service)
{
    auto checking = service->fetchIsAuth();
    co_await std::move(checking);
}

} // namespace

MainService::MainService(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

std::shared_ptr<MainService> MainService::createStarted(Dependencies dependencies)
{
    auto service = std::make_shared<MainService>(std::move(dependencies));
    spawn(fetchIsAuthKeeping(service), QStringLiteral("the main shell's sign-in check"));
    return service;
}

void MainService::setNavigationBlock(SidebarItems item, int index)
{
    ActionGuard action;
    navigationOpenBlock_ = item;
    indexCurrentNavigationBlock_ = index;
}

void MainService::setSettingsNavigationMenu(SettingsMenuItems item)
{
    settingsOpenMenu_ = item;
}

void MainService::setPersonalSettingsNavigationMenu(SettingsMenuItems item)
{
    personalSettingsOpenMenu_ = item;
}

QCoro::Task<> MainService::fetchIsAuth()
{
    auto checking = dependencies_.useCases->fetchIsAuthUseCase->execute();
    const bool signedIn = co_await std::move(checking);
    // Reached only when the check succeeds; if it throws, isAuth_ keeps its previous value, false
    // at first.
    isAuth_ = signedIn;
}

QCoro::Task<bool> MainService::openMoreActions()
{
    return openLink(OutsideLink::plans, dependencies_.addresses.plans);
}

QCoro::Task<bool> MainService::openWebsite()
{
    return openLink(OutsideLink::site, dependencies_.addresses.site);
}

QCoro::Task<bool> MainService::openTelegramBot()
{
    // Strict parsing makes a malformed address invalid, and openExternalUrl then refuses it. An
    // empty address is refused the same way.
    return openExternalUrl(QUrl(dependencies_.addresses.supportBot, QUrl::StrictMode));
}

QCoro::Task<bool> MainService::openContactEmail()
{
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(dependencies_.addresses.supportEmail);
    // A launcher that throws counts as a failure here too, so the web page is tried in both cases.
    // The result is false only when neither could be opened.
    if (launchLogged(mail))
        co_return true;
    co_return launchLogged(webMailComposeUrl());
}

QCoro::Task<> MainService::openEmailApp()
{
    // Calls the launcher directly rather than through launchLogged, so that its exception reaches
    // the caller. A missing launcher is reported like a refusal.
    if (!dependencies_.launch || !dependencies_.launch(QUrl(QStringLiteral("mailto:"))))
        throw std::runtime_error("No application opened the mail address");
    co_return;
}

QCoro::Task<bool> MainService::openExternalUrl(QUrl url)
{
    if (!isOpenableOutsideLink(url)) {
        Log::w(QStringLiteral("Refused to open an address that is neither https nor the messenger's"), kLogName);
        co_return false;
    }
    co_return launchLogged(url);
}

QUrl MainService::webMailComposeUrl() const
{
    QUrl page;
    page.setScheme(QStringLiteral("https"));
    page.setHost(dependencies_.addresses.webMailHost);
    page.setPath(QStringLiteral("/mail/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("view"), QStringLiteral("cm"));
    query.addQueryItem(QStringLiteral("fs"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("to"), dependencies_.addresses.supportEmail);
    page.setQuery(query);
    return page;
}

QCoro::Task<bool> MainService::openLink(OutsideLink link, QString fallback)
{
    // Without a link source the fallback must itself pass the https check. With one, an empty
    // answer is final: the fallback is not tried again here.
    const std::optional<QUrl> url =
        dependencies_.links ? dependencies_.links->externalLink(link, fallback) : acceptableHttpsLink(fallback);
    if (!url)
        co_return false;
    auto opening = openExternalUrl(*url);
    co_return co_await std::move(opening);
}

bool MainService::launchLogged(const QUrl &url)
{
    try {
        // An empty launcher gives false without being called.
        return dependencies_.launch && dependencies_.launch(url);
    } catch (...) {
        Log::e(QStringLiteral("Failed to open external URL"), kLogName, ErrorObject::fromCurrentException(),
               StackTrace::capture());
        return false;
    }
}

} // namespace orlix
