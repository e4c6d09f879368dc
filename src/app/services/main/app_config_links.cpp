/*
 * Maps each outside link to its field of the links configuration and leaves the choice between
 * that field and the fallback to the store. A value outside the enum yields no link.
 */
#include "app/services/main/app_config_links.h"

#include "app/services/app_config/app_config_store.h"

namespace orlix {

std::optional<QUrl> AppConfigLinks::externalLink(OutsideLink link, const QString &fallback) const
{
    switch (link) {
    case OutsideLink::site:
        return store_->externalLink(&AppLinksConfig::site, fallback);
    case OutsideLink::plans:
        return store_->externalLink(&AppLinksConfig::plans, fallback);
    case OutsideLink::signUp:
        return store_->externalLink(&AppLinksConfig::signUp, fallback);
    }
    return std::nullopt;
}

} // namespace orlix
