/*
 * Mirrors the catalogue service's values into bindable properties for the views and turns the FAQ
 * entries into items in the interface language. A change in the service reaches the views through
 * the bindings and notifiers set up in the constructor, and nothing here writes the mirrored
 * values directly. A new language code has two effects: it starts a load from the service, and it
 * announces new items made from the entries already held.
 */
#include "app/stores/catalog_store.h"

#include "app/services/catalog/catalog_service.h"
#include "app/services/locale/locale_service.h"
#include "shared/async/spawn.h"

#include <QVariantMap>

namespace orlix {

namespace {

// The running reload keeps the service alive.
QCoro::Task<> refreshFaq(std::shared_ptr<CatalogService> catalog, QString language)
{
    auto loading = catalog->refreshFAQList(std::move(language));
    co_await std::move(loading);
}

} // namespace

CatalogStore::CatalogStore(std::shared_ptr<CatalogService> catalog, std::shared_ptr<LocaleService> locale,
                           QObject *parent)
    : QObject(parent), catalog_(std::move(catalog)), locale_(std::move(locale))
{
    // The bindings capture raw pointers. catalog_ and locale_ are declared before the properties,
    // so they are destroyed after them and the pointers stay valid as long as the bindings do.
    const CatalogService *source = catalog_.get();
    policyContent_.setBinding([source] { return source->policyContent().value(); });
    agreementContent_.setBinding([source] { return source->agreementContent().value(); });
    isLoadingFAQList_.setBinding([source] { return source->isLoadingFAQList().value(); });
    isMoreLoadingFAQList_.setBinding([source] { return source->isMoreLoadingFAQList().value(); });
    faqList_.setBinding([source] { return source->faqList().value(); });
    vpnCountries_.setBinding([source] { return source->vpnCountries().value(); });
    allCountries_.setBinding([source] { return source->allCountries().value(); });

    const LocaleService *language = locale_.get();
    languageCode_.setBinding([language] { return language->selectLocalization().value(); });
    // addNotifier runs its callback on later changes, not when it is registered, which is why the
    // constructor ends with its own call to reloadFaq.
    languageReaction_ = languageCode_.addNotifier([this] { reloadFaq(); });
    faqNotifier_ = faqList_.addNotifier([this] { Q_EMIT faqItemsChanged(); });
    faqLanguageNotifier_ = languageCode_.addNotifier([this] { Q_EMIT faqItemsChanged(); });
    reloadFaq();
}

QVariantMap CatalogStore::faqItem(const FaqModel &entry, const QString &languageCode)
{
    // Entry 7 in the language "en" gets the key "en_7".
    return QVariantMap{{QStringLiteral("key"), languageCode + u'_' + QString::number(entry.id)},
                       {QStringLiteral("question"), entry.questionTranslations.value(languageCode, entry.question)},
                       {QStringLiteral("answer"), entry.answerTranslations.value(languageCode, entry.answer)}};
}

QVariantList CatalogStore::faqItems() const
{
    const QString code = languageCode_.value();
    QVariantList items;
    for (const FaqModel &entry : faqList_.value())
        items << faqItem(entry, code);
    return items;
}

void CatalogStore::reloadFaq()
{
    const QString code = languageCode_.value();
    // Without a language there is nothing to ask for; the notifier on languageCode_ calls this
    // again once a code is set.
    if (code.isEmpty())
        return;
    spawn(refreshFaq(catalog_, code), QStringLiteral("reloading the FAQ"));
}

void CatalogStore::reloadFaqIfEmpty()
{
    if (faqList_.value().isEmpty() && !isLoadingFAQList_.value())
        reloadFaq();
}

QString CatalogStore::toString() const
{
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringList{QStringLiteral("policyContent: ") + policyContent(),
                       QStringLiteral("agreementContent: ") + agreementContent(),
                       QStringLiteral("isLoadingFAQList: ") + flag(isLoadingFAQList()),
                       QStringLiteral("isMoreLoadingFAQList: ") + flag(isMoreLoadingFAQList()),
                       QStringLiteral("faqList: %1 entries").arg(faqList_.value().size()),
                       QStringLiteral("vpnCountries: %1 entries").arg(vpnCountries_.value().size()),
                       QStringLiteral("allCountries: %1 entries").arg(allCountries_.value().size())}
        .join(QStringLiteral(",\n"));
}

} // namespace orlix
