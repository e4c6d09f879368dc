#pragma once

#include "app/common_ui/app_enums.h"

#include <QCoroTask>
#include <QLocale>
#include <QProperty>
#include <QString>

#include <functional>
#include <memory>

namespace orlix {

namespace app {
struct AppUseCases;
}

// Decides the interface language at start, holds it, and switches it on the
// user's request: the choice is stored, the remote configuration reloads in
// the new language and the backend learns the push device's language.
class LocaleService {
public:
    // What follows a stored change; each starts its work and returns at once.
    struct AfterChange {
        // Drops the remote configuration and fetches it again.
        std::function<void()> reloadRemoteConfig;
        // Tells the backend the push device's new language.
        std::function<void()> registerPushDevice;
        // Runs once the write is over, whatever its outcome: tells the user
        // when the choice holds for this run only.
        std::function<void()> noticeIfNotSaved = {};
    };
    using SystemLocale = std::function<QLocale()>;

    LocaleService(
        std::shared_ptr<app::AppUseCases> useCases, AfterChange afterChange,
        SystemLocale systemLocale = [] { return QLocale::system(); });

    QCoro::Task<> init();
    // Publishes the stored language; at first start (nothing stored) the
    // system's language when it is one of ours, else English, and stores it.
    QCoro::Task<> fetchLocalization();
    // Shows the language at once, then stores it and runs the steps after a
    // change. A failed write reaches the caller and skips those steps; the
    // language stays shown for this run, and the user is told so.
    QCoro::Task<> changeLocalization(LanguageFlags language);

    // The code as stored, even one no language has (another version's).
    const QProperty<QString> &selectLocalization() const { return selectLocalization_; }
    const QProperty<LanguageFlags> &selectedLanguage() const { return selectedLanguage_; }
    const QProperty<bool> &isLoadingLocale() const { return isLoadingLocale_; }

    // The first of our languages whose code is the locale's language (in its
    // canonical form, so "iw" counts as "he"); English when none is.
    static LanguageFlags languageForSystemLocale(const QLocale &locale);

private:
    void publish(const QString &code, LanguageFlags language);

    std::shared_ptr<app::AppUseCases> useCases_;
    AfterChange afterChange_;
    SystemLocale systemLocale_;
    QProperty<QString> selectLocalization_;
    QProperty<LanguageFlags> selectedLanguage_{LanguageFlags::English};
    QProperty<bool> isLoadingLocale_{true};
};

} // namespace orlix
