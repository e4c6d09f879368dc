/*
 * Offers the interface language, its code and a loading flag to QML as bindable properties. Each
 * is bound to the matching property of the service, so a requested change goes to the service
 * first and comes back through the binding, which then emits the notify signal. A change can be
 * requested in two ways: as a task that the caller awaits, or as a call from QML that starts the
 * work and returns.
 */
#pragma once

#include "app/common_ui/app_enums.h"

#include <QCoroTask>
#include <QObject>
#include <QProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orlix {

class LocaleService;

// The interface language for the views, mirrored from the one LocaleService.
class LocaleStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(orlix::language_flags::LanguageFlags selectedLanguage READ selectedLanguage NOTIFY
                   selectedLanguageChanged BINDABLE bindableSelectedLanguage)
    Q_PROPERTY(QString selectLocalization READ selectLocalization NOTIFY selectLocalizationChanged BINDABLE
                   bindableSelectLocalization)
    Q_PROPERTY(bool isLoadingLocale READ isLoadingLocale NOTIFY isLoadingLocaleChanged BINDABLE bindableIsLoadingLocale)

public:
    explicit LocaleStore(std::shared_ptr<LocaleService> service, QObject *parent = nullptr);

    LanguageFlags selectedLanguage() const { return selectedLanguage_; }
    QString selectLocalization() const { return selectLocalization_; }
    bool isLoadingLocale() const { return isLoadingLocale_; }
    // The bindable points at the member itself, so it must not outlive the store. Setting a value
    // through it would replace the binding and cut the property off from the service.
    QBindable<LanguageFlags> bindableSelectedLanguage() { return &selectedLanguage_; }
    QBindable<QString> bindableSelectLocalization() { return &selectLocalization_; }
    QBindable<bool> bindableIsLoadingLocale() { return &isLoadingLocale_; }

    // An exception from the service reaches whoever awaits the task.
    QCoro::Task<> changeLocalization(LanguageFlags language);
    // For the language screen's rows, which cannot wait: a failure is logged.
    Q_INVOKABLE void requestLocalization(orlix::LanguageFlags language);

    // The three values by name, one a line.
    QString toString() const;

Q_SIGNALS:
    void selectedLanguageChanged();
    void selectLocalizationChanged();
    void isLoadingLocaleChanged();

private:
    // Declared before the bound properties and so destroyed after them, because their bindings
    // read the service through a raw pointer.
    std::shared_ptr<LocaleService> service_;
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(LocaleStore, LanguageFlags, selectedLanguage_, LanguageFlags::English,
                                         &LocaleStore::selectedLanguageChanged)
    Q_OBJECT_BINDABLE_PROPERTY(LocaleStore, QString, selectLocalization_, &LocaleStore::selectLocalizationChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(LocaleStore, bool, isLoadingLocale_, true,
                                         &LocaleStore::isLoadingLocaleChanged)
};

} // namespace orlix
