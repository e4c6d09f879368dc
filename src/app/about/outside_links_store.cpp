/*
 * Works out the link text of each outside page at construction and again on every refresh(),
 * storing it in a bindable property that signals only when the text differs.
 */
#include "app/about/outside_links_store.h"

namespace orlix {

OutsideLinksStore::OutsideLinksStore(std::shared_ptr<const ExternalLinkSource> links, OutsideAddresses fallbacks,
                                     QObject *parent)
    : QObject(parent), links_(std::move(links)), fallbacks_(std::move(fallbacks))
{
    refresh();
}

QString OutsideLinksStore::linkText(OutsideLink link, const QString &fallback) const
{
    // Without a configuration source the build's own page stands, checked
    // like any other.
    const std::optional<QUrl> url = links_ ? links_->externalLink(link, fallback) : acceptableHttpsLink(fallback);
    // An empty text stands for no acceptable address, so callers need no separate flag.
    return url ? url->toString(QUrl::FullyEncoded) : QString();
}

void OutsideLinksStore::refresh()
{
    siteLink_ = linkText(OutsideLink::site, fallbacks_.site);
    signUpLink_ = linkText(OutsideLink::signUp, fallbacks_.signUp);
}

} // namespace orlix
