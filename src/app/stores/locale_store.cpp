#include "app/stores/locale_store.h"

#include "app/services/locale/locale_service.h"
#include "shared/async/spawn.h"

namespace orlix {

namespace {

// The change keeps the service alive, whatever happens to the store.
QCoro::Task<> changeKeeping(std::shared_ptr<LocaleService> service, LanguageFlags language)
{
    co_await service->changeLocalization(language);
}

} // namespace

LocaleStore::LocaleStore(std::shared_ptr<LocaleService> service, QObject *parent)
    : QObject(parent), service_(std::move(service))
{
    // Bindings, not copies: the store never writes these itself, a change goes
    // to the service and comes back.
    LocaleService *source = service_.get();
    selectedLanguage_.setBinding([source] { return source->selectedLanguage().value(); });
    selectLocalization_.setBinding([source] { return source->selectLocalization().value(); });
    isLoadingLocale_.setBinding([source] { return source->isLoadingLocale().value(); });
}

QCoro::Task<> LocaleStore::changeLocalization(LanguageFlags language)
{
    co_await service_->changeLocalization(language);
}

void LocaleStore::requestLocalization(LanguageFlags language)
{
    spawn(changeKeeping(service_, language), QStringLiteral("changing the interface language"));
}

QString LocaleStore::toString() const
{
    return QStringLiteral("selectedLanguage: %1\nselectLocalization: %2\nisLoadingLocale: %3")
        .arg(orlix::toString(selectedLanguage()), selectLocalization(),
             isLoadingLocale() ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace orlix
