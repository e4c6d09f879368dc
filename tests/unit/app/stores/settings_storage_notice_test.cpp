// The notice that this run's settings cannot be saved: it follows the
// preference store, names the folder, and goes with what the user expects to
// be remembered (a sign-in, a language) when it will not be.
#include "app/auth/auth_store.h"
#include "app/di/preference_settings_storage.h"
#include "app/services/locale/locale_service.h"
#include "app/stores/settings_storage_notice.h"
#include "data/repositories/locale_repository_impl.h"
#include "data/source/remote/main/main_api_service.h"
#include "data/source/remote/main/main_remote_data_source.h"
#include "domain/use_cases/main/main_use_cases.h"
#include "support/run_sync.h"
#include "unit/app/account/account_harness.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::runSync;

class SettingsStorageNoticeTest : public test::AccountHarness {
protected:
    // A folder takes the preferences file's place: the store can neither
    // read it nor save over it, and keeps this run's values in memory.
    void loseTheFile()
    {
        QFile::remove(store->filePath());
        ASSERT_TRUE(QDir().mkpath(store->filePath()));
    }
    QString folder() const { return QDir::toNativeSeparators(dir.path()); }
    QString notice() const { return texts->table()->settingsKeptForThisRunOnly(folder()); }
    StoreMessages messages() const { return StoreMessages(navigation, texts); }

    std::shared_ptr<PreferenceSettingsStorage> storage = nullptr;
    void SetUp() override
    {
        AccountHarness::SetUp();
        storage = std::make_shared<PreferenceSettingsStorage>(store);
    }
};

TEST_F(SettingsStorageNoticeTest, TheNoticeFollowsTheStoreAndNamesTheFolder)
{
    SettingsStorageNotice shown(storage);
    QSignalSpy changes(&shown, &SettingsStorageNotice::keptForThisRunOnlyChanged);
    ASSERT_TRUE(store->setString(QStringLiteral("saved"), QStringLiteral("yes")));
    EXPECT_FALSE(shown.keptForThisRunOnly());
    EXPECT_EQ(SettingsStorageNotice::unsavedFolder(*storage), std::nullopt);
    showUnsavedSettingsNotice(*storage, messages());
    settle();
    EXPECT_TRUE(snackBarTexts().isEmpty()) << "nothing to tell while the settings are saved";

    loseTheFile();
    EXPECT_TRUE(store->setString(QStringLiteral("privacy"), QStringLiteral("false")));

    EXPECT_TRUE(shown.keptForThisRunOnly());
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(shown.folder(), folder());
    EXPECT_EQ(SettingsStorageNotice::unsavedFolder(*storage), folder());
    EXPECT_EQ(store->getString(QStringLiteral("privacy")), QStringLiteral("false"));
    showUnsavedSettingsNotice(*storage, messages());
    settle();
    EXPECT_EQ(snackBarTexts(), QStringList{notice()});
    EXPECT_TRUE(notice().contains(folder())) << notice().toStdString();
}

// A sign-in that will end with the run says why: the settings notice, which
// also covers a missing keyring, not the keyring's.
TEST_F(SettingsStorageNoticeTest, ASignInWhoseSettingsCannotBeSavedIsShownWithTheNotice)
{
    for (bool settingsSaved : {true, false}) {
        SCOPED_TRACE(settingsSaved ? "settings saved, no keyring" : "settings not saved, no keyring");
        if (!settingsSaved)
            loseTheFile();
        auto service = makeAuthService();
        AuthStore::Dependencies dependencies{service, makeMainService(), navigation, texts, &time, {}};
        dependencies.signInKeptForThisRunOnly = [] { return true; };
        dependencies.unsavedSettingsFolder = [settings = storage] {
            return SettingsStorageNotice::unsavedFolder(*settings);
        };
        AuthStore auth(std::move(dependencies));
        auth.setEmailText(test::kAccountUser);
        auth.setPasswordText(test::kAccountPassword);
        const qsizetype before = snackBarTexts().size();

        runSync(auth.validateLoginRequest(), 10s);
        settle();

        EXPECT_EQ(location(), QStringLiteral("/home"));
        EXPECT_EQ(snackBarTexts().mid(before),
                  QStringList{settingsSaved ? texts->table()->keychainUnavailableNotice() : notice()});
        // The sign-in holds for this run either way.
        EXPECT_FALSE(runSync(preferences->_readAuthString(), 10s).isEmpty());
    }
}

// A language that cannot be saved stays shown for the run, with the notice;
// one that is saved comes without it.
TEST_F(SettingsStorageNoticeTest, ALanguageThatCannotBeSavedIsShownWithTheNotice)
{
    auto locales = std::make_shared<LocaleRepositoryImpl>(std::make_shared<MainRemoteDataSource>(
        std::make_shared<MainApiService>(std::make_shared<MainAppServerApiClient>(deps)), preferences));
    auto cases = std::make_shared<app::AppUseCases>();
    cases->fetchLocalizationUseCase = std::make_shared<FetchLocalizationUseCase>(locales);
    cases->updateLocalizationUseCase = std::make_shared<UpdateLocalizationUseCase>(locales);
    LocaleService::AfterChange after;
    after.noticeIfNotSaved = [this] { showUnsavedSettingsNotice(*storage, messages()); };
    ASSERT_TRUE(store->setString(QStringLiteral("OrlixVPNLocalization"), QStringLiteral("en")));
    LocaleService locale(cases, std::move(after), [] { return QLocale::c(); });
    runSync(locale.init(), 10s);

    runSync(locale.changeLocalization(LanguageFlags::French), 10s);
    settle();
    EXPECT_TRUE(snackBarTexts().isEmpty());
    EXPECT_EQ(KeyValueStore::load(store->filePath())->getString(QStringLiteral("OrlixVPNLocalization")),
              QStringLiteral("fr"));

    loseTheFile();
    runSync(locale.changeLocalization(LanguageFlags::German), 10s);
    settle();
    EXPECT_EQ(locale.selectedLanguage().value(), LanguageFlags::German);
    EXPECT_EQ(preferences->localization(), QStringLiteral("de")) << "what the run reads agrees with what it shows";
    EXPECT_EQ(snackBarTexts(), QStringList{notice()});
}

} // namespace
} // namespace orlix
