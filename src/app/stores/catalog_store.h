#pragma once

#include "domain/entity/faq_model.h"
#include "domain/entity/server_country_model.h"

#include <QList>
#include <QObject>
#include <QProperty>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orlix {

class CatalogService;
class LocaleService;

// The catalogue for the views, mirrored from the one CatalogService; it
// reloads the FAQ in the interface language whenever that language changes.
class CatalogStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString policyContent READ policyContent NOTIFY policyContentChanged BINDABLE bindablePolicyContent)
    Q_PROPERTY(
        QString agreementContent READ agreementContent NOTIFY agreementContentChanged BINDABLE bindableAgreementContent)
    Q_PROPERTY(
        bool isLoadingFAQList READ isLoadingFAQList NOTIFY isLoadingFAQListChanged BINDABLE bindableIsLoadingFAQList)
    Q_PROPERTY(bool isMoreLoadingFAQList READ isMoreLoadingFAQList NOTIFY isMoreLoadingFAQListChanged BINDABLE
                   bindableIsMoreLoadingFAQList)
    // The FAQ as the screen shows it, in list order: {key, question, answer}.
    Q_PROPERTY(QVariantList faqItems READ faqItems NOTIFY faqItemsChanged FINAL)

public:
    CatalogStore(std::shared_ptr<CatalogService> catalog, std::shared_ptr<LocaleService> locale,
                 QObject *parent = nullptr);

    QString policyContent() const { return policyContent_; }
    QString agreementContent() const { return agreementContent_; }
    bool isLoadingFAQList() const { return isLoadingFAQList_; }
    bool isMoreLoadingFAQList() const { return isMoreLoadingFAQList_; }
    QBindable<QString> bindablePolicyContent() { return &policyContent_; }
    QBindable<QString> bindableAgreementContent() { return &agreementContent_; }
    QBindable<bool> bindableIsLoadingFAQList() { return &isLoadingFAQList_; }
    QBindable<bool> bindableIsMoreLoadingFAQList() { return &isMoreLoadingFAQList_; }

    // The lists follow the service's own lists.
    const QProperty<QList<FaqModel>> &faqList() const { return faqList_; }
    const QProperty<QList<ServerCountryModel>> &vpnCountries() const { return vpnCountries_; }
    const QProperty<QList<ServerCountryModel>> &allCountries() const { return allCountries_; }

    QVariantList faqItems() const;
    // The FAQ screen calls it when it opens: a load that failed (a time-out,
    // no network) is tried again then, instead of leaving the screen empty
    // until the language changes. Does nothing while a load runs or once
    // entries are there.
    Q_INVOKABLE void reloadFaqIfEmpty();
    // An entry in a language: the key is the language code, "_" and the id,
    // so a new language makes new (collapsed) items; the texts are the
    // translations under that exact code, else the plain ones.
    static QVariantMap faqItem(const FaqModel &entry, const QString &languageCode);

    // Each member as its name, a colon and its value, joined by a comma and a
    // line break.
    QString toString() const;

Q_SIGNALS:
    void policyContentChanged();
    void agreementContentChanged();
    void isLoadingFAQListChanged();
    void isMoreLoadingFAQListChanged();
    void faqItemsChanged();

private:
    void reloadFaq();

    std::shared_ptr<CatalogService> catalog_;
    std::shared_ptr<LocaleService> locale_;

    Q_OBJECT_BINDABLE_PROPERTY(CatalogStore, QString, policyContent_, &CatalogStore::policyContentChanged)
    Q_OBJECT_BINDABLE_PROPERTY(CatalogStore, QString, agreementContent_, &CatalogStore::agreementContentChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(CatalogStore, bool, isLoadingFAQList_, false,
                                         &CatalogStore::isLoadingFAQListChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(CatalogStore, bool, isMoreLoadingFAQList_, true,
                                         &CatalogStore::isMoreLoadingFAQListChanged)
    QProperty<QList<FaqModel>> faqList_;
    QProperty<QList<ServerCountryModel>> vpnCountries_;
    QProperty<QList<ServerCountryModel>> allCountries_;
    // The reaction: the interface language's code, and what runs on its change.
    QProperty<QString> languageCode_;
    QPropertyNotifier languageReaction_;
    QPropertyNotifier faqNotifier_;
    QPropertyNotifier faqLanguageNotifier_;
};

} // namespace orlix
