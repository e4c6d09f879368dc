/*
 * Answers which backend address the app talks to and whether it logs, reading the preference store
 * afresh at each question. The address comes from the launch argument, else the stored override,
 * else the build flavor; a stored port is then put on an overriding address only. The setters
 * write to the same store, so the getters see a change without further notice.
 */
#include "data/dev/dev_config.h"

#include "data/preference/app_preferences.h"
#include "shared/log/log.h"

#include <QUrl>

namespace orlix {

namespace {

int defaultPortOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return 443;
    if (scheme == u"http")
        return 80;
    // Unknown scheme: -1, which is also QUrl's value for no port.
    return -1;
}

} // namespace

DevConfig::DevConfig(std::shared_ptr<AppPreferences> preferences, Flavor flavor, QString launchBase)
    : preferences_(std::move(preferences)), flavor_(flavor), launchBase_(std::move(launchBase))
{
}

QString DevConfig::baseUrlOverride() const
{
    if (!launchBase_.isEmpty())
        return launchBase_;
    return preferences_->fetchSpParam(QLatin1String(PrefKeys::devOverrideUrl));
}

QString DevConfig::portOverride() const
{
    return preferences_->fetchSpParam(QLatin1String(PrefKeys::devOverridePort));
}

QString DevConfig::effectiveBaseUrl() const
{
    const QString address = baseUrlOverride();
    if (address.isEmpty())
        return ApiBases::forFlavor(flavor_);
    const QString portText = portOverride();
    if (portText.isEmpty())
        return address;
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return address;
    bool isNumber = false;
    int port = portText.toInt(&isNumber);
    // With an https address, "8443" is written into it, "443" is left out as the default, and
    // "abc" or "70000" keeps the address's own port.
    if (!isNumber || port < 0 || port > 65535)
        port = url.port(defaultPortOf(url));
    // QUrl writes a scheme's default port when told it explicitly; leave it out.
    url.setPort(port == defaultPortOf(url) ? -1 : port);
    return url.toString();
}

bool DevConfig::isUsingProdServer() const
{
    const QUrl effective(effectiveBaseUrl(), QUrl::StrictMode);
    if (!effective.isValid() || effective.host().isEmpty())
        return false;
    // Only hosts are compared, so a different port, scheme or path still counts as production.
    return effective.host() == QUrl(ApiBases::production()).host();
}

bool DevConfig::logsEnabled() const
{
    return preferences_->getBoolParam();
}

QCoro::Task<> DevConfig::init()
{
    Log::setEnabled(logsEnabled());
    co_return;
}

QCoro::Task<> DevConfig::setLogsEnabled(bool value)
{
    co_await preferences_->saveBoolParam(value);
    // Applied after the save, so a save that throws leaves logging as it was.
    Log::setEnabled(value);
}

QCoro::Task<> DevConfig::setBaseUrl(const QString &url)
{
    co_await preferences_->saveSpParam(QLatin1String(PrefKeys::devOverrideUrl), url);
}

QCoro::Task<> DevConfig::setPort(const QString &port)
{
    co_await preferences_->saveSpParam(QLatin1String(PrefKeys::devOverridePort), port);
}

QCoro::Task<QString> DevConfig::switchToOppositeServer()
{
    const QString target = isUsingProdServer() ? ApiBases::development() : ApiBases::production();
    co_await setBaseUrl(target);
    // A port left over from the old address would otherwise be applied to the new one.
    co_await setPort(QString());
    co_return target;
}

} // namespace orlix
