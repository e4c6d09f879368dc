// The interface language: the first choice, the stored one, a change and what
// follows it, and the texts that follow the language.
#include "unit/app/services/catalog/scripted_catalog_backend.h"

#include "app/l10n/localized_texts.h"
#include "app/services/locale/interface_language.h"
#include "app/services/locale/locale_service.h"
#include "app/stores/locale_store.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace orlix {
namespace {

using test::runSync;
using test::ScriptedCatalogBackend;

// Services made by one test share this backend and list of steps, so loops over cases have to
// reset them. The hooks capture the fixture, which must therefore outlive the service.
class LocaleServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<LocaleService> makeService(QLocale system = QLocale(QLocale::English))
    {
        // Each hook only writes its name, which lets a test compare both which steps ran and in
        // what order. The noticeIfNotSaved hook stays unset here.
        LocaleService::AfterChange after;
        after.reloadRemoteConfig = [this] { steps << QStringLiteral("config"); };
        after.registerPushDevice = [this] { steps << QStringLiteral("push"); };
        // The system locale comes in through a function, so the result does not depend on the
        // machine that runs the test.
        return std::make_shared<LocaleService>(ScriptedCatalogBackend::useCases(backend), std::move(after),
                                               [system] { return system; });
    }

    std::shared_ptr<ScriptedCatalogBackend> backend = std::make_shared<ScriptedCatalogBackend>();
    QStringList steps;
};

TEST_F(LocaleServiceTest, TheFirstStartTakesTheSystemLanguageWhenItIsOneOfOurs)
{
    struct Case {
        QLocale system;
        QString code;
        LanguageFlags language;
    };
    // The region plays no part: Canadian French gives "fr". Italian and the C locale match no
    // offered language and end at English.
    const Case cases[] = {
        {QLocale(QLocale::French, QLocale::Canada), QStringLiteral("fr"), LanguageFlags::French},
        {QLocale(QLocale::Russian), QStringLiteral("ru"), LanguageFlags::Russia},
        {QLocale(QLocale::Turkish), QStringLiteral("tr"), LanguageFlags::Turkish},
        {QLocale(QLocale::Italian), QStringLiteral("en"), LanguageFlags::English},
        {QLocale(QStringLiteral("iw")), QStringLiteral("en"), LanguageFlags::English},
        {QLocale::c(), QStringLiteral("en"), LanguageFlags::English},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.system.name().toStdString());
        // The previous case left its code stored. Without this reset the service would find a
        // stored choice and would not look at the system locale.
        backend->storedLanguage.clear();
        backend->languageWrites.clear();
        steps.clear();
        auto service = makeService(c.system);
        // Loading is already on before init runs, and only the end of init turns it off.
        EXPECT_TRUE(service->isLoadingLocale().value());

        runSync(service->init());

        EXPECT_EQ(service->selectLocalization().value(), c.code);
        EXPECT_EQ(service->selectedLanguage().value(), c.language);
        EXPECT_FALSE(service->isLoadingLocale().value());
        // The first choice is written exactly once, the English fallback included, so the next
        // start finds a stored code.
        EXPECT_EQ(backend->languageWrites, QStringList{c.code});
        EXPECT_EQ(steps, (QStringList{QStringLiteral("config"), QStringLiteral("push")}));
    }
}

TEST_F(LocaleServiceTest, AStoredCodeIsKeptAsItIsEvenWhenNoLanguageHasIt)
{
    struct Case {
        QString stored;
        LanguageFlags language;
    };
    // "DE" finds German regardless of case, yet the code stays "DE". "pt-BR" matches no language,
    // so the language is English while the code stays "pt-BR".
    const Case cases[] = {{QStringLiteral("DE"), LanguageFlags::German},
                          {QStringLiteral("es"), LanguageFlags::Spanish},
                          {QStringLiteral("pt-BR"), LanguageFlags::English}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        backend->storedLanguage = c.stored;
        // French is not among the expected languages, so a service that wrongly used the system
        // locale would fail here.
        auto service = makeService(QLocale(QLocale::French));
        LocalizedTexts texts;
        // Attached before init, so the texts have to follow a language that arrives only when init
        // reads the stored code.
        InterfaceLanguage follower(*service, texts);
        runSync(service->init());
        EXPECT_EQ(service->selectLocalization().value(), c.stored);
        EXPECT_EQ(service->selectedLanguage().value(), c.language);
        // The texts take the code of the language found, not the stored string: for "pt-BR" they
        // are the English ones.
        EXPECT_EQ(texts.localeName(), QString::fromLatin1(info(c.language).code));
        EXPECT_TRUE(backend->languageWrites.isEmpty()) << "nothing to store";
        EXPECT_TRUE(steps.isEmpty());
    }
}

TEST_F(LocaleServiceTest, AChangeShowsAtOnceStoresAndReloadsTheConfigurationAndPushLanguage)
{
    backend->storedLanguage = QStringLiteral("en");
    auto service = makeService();
    // A stored code makes init write nothing and run no steps, so the lists checked below hold the
    // change alone.
    runSync(service->init());
    LocaleStore store(service);
    // Attached after init, so the single signal expected below belongs to the change.
    QSignalSpy storeChanges(&store, &LocaleStore::selectedLanguageChanged);

    runSync(store.changeLocalization(LanguageFlags::Turkish));

    EXPECT_EQ(store.selectedLanguage(), LanguageFlags::Turkish);
    EXPECT_EQ(store.selectLocalization(), QStringLiteral("tr"));
    EXPECT_FALSE(store.isLoadingLocale());
    EXPECT_EQ(storeChanges.size(), 1);
    EXPECT_EQ(backend->languageWrites, QStringList{QStringLiteral("tr")});
    EXPECT_EQ(steps, (QStringList{QStringLiteral("config"), QStringLiteral("push")}));
    EXPECT_EQ(
        store.toString(),
        QStringLiteral("selectedLanguage: LanguageFlags.turkish\nselectLocalization: tr\nisLoadingLocale: false"));
}

TEST_F(LocaleServiceTest, AFailedWriteKeepsTheNewLanguageShownAndSkipsTheStepsAfter)
{
    backend->storedLanguage = QStringLiteral("en");
    auto service = makeService();
    runSync(service->init());
    // Raised only after init, so that the change is the first call to meet the failure.
    backend->failLanguageWrite = true;

    // The backend's exception passes through changeLocalization to the caller, who has to handle
    // it.
    EXPECT_THROW(runSync(service->changeLocalization(LanguageFlags::German)), std::runtime_error);

    EXPECT_EQ(service->selectLocalization().value(), QStringLiteral("de"));
    EXPECT_EQ(service->selectedLanguage().value(), LanguageFlags::German);
    // Loading has to end on the failing path too, or a view that waits for it would wait forever.
    EXPECT_FALSE(service->isLoadingLocale().value());
    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(LocaleServiceTest, EveryTextFollowsALanguageChangeAtOnce)
{
    backend->storedLanguage = QStringLiteral("en");
    auto service = makeService();
    runSync(service->init());
    LocalizedTexts texts;
    // Here the follower joins after init, so it has to take over the current language first and
    // then follow the change.
    InterfaceLanguage follower(*service, texts);
    const QString english = texts.statusTitle();
    QSignalSpy textChanges(&texts, &AppTextProperties::languageChanged);

    runSync(service->changeLocalization(LanguageFlags::Russia));

    EXPECT_EQ(textChanges.size(), 1) << "one change for all texts";
    EXPECT_EQ(texts.localeName(), QStringLiteral("ru"));
    EXPECT_EQ(texts.statusTitle(), AppLocalizations::forLanguage(u"ru")->statusTitle());
    // Guards the check above: if the Russian title were the same as the English one, that check
    // would pass without any change of text.
    EXPECT_NE(texts.statusTitle(), english);
}

TEST_F(LocaleServiceTest, TheStoreRequestFromAViewLogsAFailureInsteadOfThrowing)
{
    backend->storedLanguage = QStringLiteral("en");
    auto service = makeService();
    runSync(service->init());
    backend->failLanguageWrite = true;
    LocaleStore store(service);
    // The call gives back nothing to await, and the checks follow without running an event loop.
    // The new language must therefore show before the call returns, and an exception that left it
    // would fail the test.
    store.requestLocalization(LanguageFlags::Spanish);
    EXPECT_EQ(store.selectedLanguage(), LanguageFlags::Spanish);
    EXPECT_TRUE(steps.isEmpty());
}

// The hook that tells the user a choice holds for this run only runs once
// the write is over, saved or not, and before the steps after a change.
TEST_F(LocaleServiceTest, TheNotSavedNoticeIsAskedForAfterEveryWrite)
{
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed write" : "saved");
        // The pass that saves leaves "de" stored. Going back to "en" makes the second pass a real
        // change again.
        backend->storedLanguage = QStringLiteral("en");
        backend->failLanguageWrite = false;
        LocaleService::AfterChange after;
        after.reloadRemoteConfig = [this] { steps << QStringLiteral("config"); };
        // The step includes the writes seen so far, so "notice de" proves that the write had
        // reached the backend before the hook ran.
        after.noticeIfNotSaved = [this] { steps << QStringLiteral("notice ") + backend->languageWrites.join(u','); };
        // No registerPushDevice hook is set, so the service must also get through a change without
        // one.
        LocaleService service(ScriptedCatalogBackend::useCases(backend), std::move(after));
        runSync(service.init());
        backend->languageWrites.clear();
        backend->failLanguageWrite = fails;
        steps.clear();

        if (fails) {
            EXPECT_THROW(runSync(service.changeLocalization(LanguageFlags::German)), std::runtime_error);
        } else {
            runSync(service.changeLocalization(LanguageFlags::German));
        }

        // A failed write still asks for the notice but stops before the configuration is reloaded.
        EXPECT_EQ(steps, fails ? QStringList{QStringLiteral("notice de")}
                               : (QStringList{QStringLiteral("notice de"), QStringLiteral("config")}));
        EXPECT_EQ(service.selectedLanguage().value(), LanguageFlags::German);
    }
}

} // namespace
} // namespace orlix
