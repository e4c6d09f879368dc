/*
 * Turns a stored language code, or the system locale when none is stored, into bindable properties
 * that the interface follows. Start and change both end in the same publishing step. A change
 * starts its write before publishing, awaits it afterwards, and only then runs the follow-up
 * callbacks.
 */
#include "app/services/locale/locale_service.h"

#include "app/di/app_use_cases.h"
#include "shared/async/spawn.h"
#include "shared/state/action_guard.h"

#include <exception>

namespace orlix {

LocaleService::LocaleService(std::shared_ptr<app::AppUseCases> useCases, AfterChange afterChange,
                             SystemLocale systemLocale)
    : useCases_(std::move(useCases)), afterChange_(std::move(afterChange)), systemLocale_(std::move(systemLocale))
{
}

QCoro::Task<> LocaleService::init()
{
    co_await fetchLocalization();
}

LanguageFlags LocaleService::languageForSystemLocale(const QLocale &locale)
{
    // Only the language part counts, not the region: a de_DE locale is looked up as "de". Both
    // sides are lowered, so the case of the table's codes doesn't matter.
    const QString code = QLocale::languageToCode(locale.language()).toLower();
    for (const LanguageFlagInfo &info : languageFlagInfos()) {
        if (QString::fromLatin1(info.code).toLower() == code)
            return info.language;
    }
    return LanguageFlags::English;
}

void LocaleService::publish(const QString &code, LanguageFlags language)
{
    ActionGuard action;
    isLoadingLocale_ = true;
    selectLocalization_ = code;
    selectedLanguage_ = language;
    isLoadingLocale_ = false;
}

QCoro::Task<> LocaleService::fetchLocalization()
{
    auto reading = useCases_->fetchLocalizationUseCase->execute();
    QString code = co_await std::move(reading);
    if (code.isEmpty()) {
        const LanguageFlags first = languageForSystemLocale(systemLocale_ ? systemLocale_() : QLocale::system());
        // Not awaited, so start does not wait for the write. The whole change path runs, including
        // its callbacks, and it publishes the same values as the step below.
        spawn(changeLocalization(first), QStringLiteral("storing the first interface language"));
        code = QString::fromLatin1(info(first).code);
    }
    // An unknown stored code stays in selectLocalization_ while the language shown is English.
    publish(code, languageByCode(code).value_or(LanguageFlags::English));
}

QCoro::Task<> LocaleService::changeLocalization(LanguageFlags language)
{
    const QString code = QString::fromLatin1(info(language).code);
    // The write starts first: the preference store writes at once, so the
    // requests the change sets off (the FAQ reload) already carry the new
    // language, which the backend reads from the stored one. Its outcome is
    // awaited after the language is shown.
    auto writing = useCases_->updateLocalizationUseCase->execute(code);
    publish(code, language);
    std::exception_ptr failure;
    try {
        co_await std::move(writing);
    } catch (...) {
        // The error is held back so that the notice below runs on either outcome; rethrowing it
        // then skips the reload and the push registration.
        failure = std::current_exception();
    }
    if (afterChange_.noticeIfNotSaved)
        afterChange_.noticeIfNotSaved();
    if (failure)
        std::rethrow_exception(failure);
    if (afterChange_.reloadRemoteConfig)
        afterChange_.reloadRemoteConfig();
    if (afterChange_.registerPushDevice)
        afterChange_.registerPushDevice();
}

} // namespace orlix
