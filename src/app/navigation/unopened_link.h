#pragma once

#include "app/navigation/store_messages.h"

#include <QCoroTask>
#include <QUrl>

#include <functional>

namespace orlix {

// Every outside link of the application says so when nothing opened it (the
// desktop has no handler for that kind of address, or the address was
// refused): an error snack bar in the view's language, never silence.
void showUnopenedLink(const StoreMessages &messages);

using UrlOpener = std::function<bool(const QUrl &)>;

// `open`, followed by the snack bar when it answers false or throws (only
// logged without a navigation service to show it).
UrlOpener reportingUrlOpener(UrlOpener open, std::shared_ptr<NavigationService> navigation,
                             std::shared_ptr<TextLookup> texts);

// Awaits an opening that answers whether something opened; the snack bar when
// nothing did.
QCoro::Task<bool> reportIfUnopened(QCoro::Task<bool> opening, StoreMessages messages);

} // namespace orlix
