// The VPN settings and language pages in the main shell over the real VPN
// store (the facade over the simulated engine, settings in a real
// preferences file) and the real language service: both in the six
// languages, the switches reaching the stored settings, and a language row
// changing every text at once.

#include "support/shell_stores_making_nothing.h"
#include "ui/layout_check.h"
#include "ui/screens/app_screen_view.h"

#include "app/di/app_use_cases.h"
#include "app/di/preference_settings_storage.h"
#include "app/l10n/localized_texts.h"
#include "app/services/locale/interface_language.h"
#include "app/services/locale/locale_service.h"
#include "app/services/main/main_service.h"
#include "app/services/user/user_service.h"
#include "app/settings/language_rows.h"
#include "app/stores/locale_store.h"
#include "app/stores/main_store.h"
#include "app/stores/user_store.h"
#include "shared/di/service_locator.h"
#include "unit/app/services/catalog/scripted_catalog_backend.h"
#include "unit/app/stores/vpn_store_harness.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QScopeGuard>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

class SettingsScreens : public VpnStoreHarness {
protected:
    void SetUp() override
    {
        VpnStoreHarness::SetUp();
        loadAndMakeStore(true);
        localeService = std::make_shared<LocaleService>(ScriptedCatalogBackend::useCases(catalogBackend),
                                                        LocaleService::AfterChange{[this] { ++configReloads; }, {}},
                                                        [] { return QLocale(QLocale::English); });
        runSync(localeService->init());
        localeStore = std::make_shared<LocaleStore>(localeService);
        auto shells = test::shellStoresMakingNothing();
        shells->add(app::Shell::main, u"vpnStore"_s,
                    [this](app::ShellScope &) { return std::shared_ptr<QObject>(vpnStore.get(), [](QObject *) {}); });
        shells->add(app::Shell::main, u"localeStore"_s,
                    [this](app::ShellScope &) { return std::static_pointer_cast<QObject>(localeStore); });
        router = std::make_shared<app::Router>(shells);
        navigation = std::make_shared<AppNavigationService>();
        navigation->setRouter(router.get());
        addShellFrame(*shells);
        app = std::make_unique<AppScreenView>(router, navigation);
        language = std::make_unique<InterfaceLanguage>(*localeService, app->kit().texts());
        navigation->go(u"/settings_route"_s);
        app->kit().settle();
        // The simulated engine says at its start that it tunnels nothing.
        warnings.clear();
    }

    void TearDown() override
    {
        language.reset();
        app.reset();
        router.reset();
        VpnStoreHarness::TearDown();
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }

    // The shell's frame around the pages: the sidebar and the settings menu
    // over the main and user stores of a signed-out account.
    void addShellFrame(app::ShellStores &shells)
    {
        auto useCases = std::make_shared<app::AppUseCases>();
        main = std::make_shared<MainService>(
            MainService::Dependencies{useCases, nullptr, OutsideAddresses::fromBuild(), {}});
        UserService::Dependencies userDependencies;
        userDependencies.useCases = useCases;
        users = std::make_shared<UserService>(std::move(userDependencies));
        main->setNavigationBlock(SidebarItems::Settings, int(SidebarItems::Settings));
        shells.add(app::Shell::main, u"mainStore"_s, [this](app::ShellScope &) {
            MainStore::Dependencies dependencies;
            dependencies.main = main;
            dependencies.users = users;
            dependencies.navigation = navigation;
            dependencies.texts = app->texts();
            dependencies.logsEnabled = [] { return false; };
            mainStore = std::make_shared<MainStore>(std::move(dependencies));
            return std::static_pointer_cast<QObject>(mainStore);
        });
        shells.add(app::Shell::main, u"userStore"_s, [this](app::ShellScope &) {
            return std::make_shared<UserStore>(UserStore::Dependencies{users, main, navigation, app->texts(), {}, {}});
        });
    }

    void tapSwitch(const QString &row)
    {
        QQuickItem *item = app->onPage(row);
        ASSERT_NE(item, nullptr) << row.toStdString();
        app->kit().click(item->findChild<QQuickItem *>(u"settingsSwitch"_s));
        pass(100ms);
        app->kit().settle();
    }

    // Presses Tab until the named control inside the row has the focus;
    // answers the control, or null when Tab never got there.
    QQuickItem *tabTo(const QString &row, const QString &control)
    {
        QQuickItem *item = app->onPage(row);
        QQuickItem *target = item ? item->findChild<QQuickItem *>(control) : nullptr;
        for (int presses = 0; target && presses < 40 && !target->hasActiveFocus(); ++presses)
            app->pressKeys({u"Tab"_s});
        return target && target->hasActiveFocus() ? target : nullptr;
    }

    bool shown(const QString &row) const
    {
        QQuickItem *item = app->onPage(row);
        return item && item->property("value").toBool();
    }

    WarningRecorder warnings;
    std::shared_ptr<ScriptedCatalogBackend> catalogBackend = std::make_shared<ScriptedCatalogBackend>();
    std::shared_ptr<LocaleService> localeService;
    std::shared_ptr<LocaleStore> localeStore;
    int configReloads = 0;
    std::shared_ptr<MainService> main;
    std::shared_ptr<UserService> users;
    std::shared_ptr<MainStore> mainStore;
    std::shared_ptr<app::Router> router;
    std::shared_ptr<AppNavigationService> navigation;
    std::unique_ptr<AppScreenView> app;
    std::unique_ptr<InterfaceLanguage> language;
};

TEST(LanguageRowsRule, SixLanguagesRussianFirstInTheirOwnNames)
{
    QStringList names;
    for (const LanguageRow &row : languageRows())
        names << row.name;
    EXPECT_EQ(names, (QStringList{u"Русский"_s, u"English"_s, u"Français"_s, u"Deutsch"_s, u"Español"_s, u"Türkçe"_s}));
    LanguageRows rules;
    EXPECT_EQ(rules.rows().size(), 6);
    EXPECT_EQ(rules.code(int(LanguageFlags::German)), u"de"_s);
    EXPECT_EQ(rules.flagCode(int(LanguageFlags::English)), u"gb"_s);
    for (const int hostile : {-1, 6, 1000})
        EXPECT_EQ(rules.code(hostile), u"en"_s) << hostile;
}

TEST_F(SettingsScreens, TheSettingsPageIsCleanInAllLanguages)
{
    ASSERT_NE(app->onPage(u"settingsView"_s), nullptr);
    EXPECT_EQ(app->textOf(u"settingsRowValue"_s), u"en"_s);
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"settings"_s);
}

TEST_F(SettingsScreens, TheKillSwitchAndAutoConnectFlipTheStoredValueOncePerTap)
{
    EXPECT_FALSE(shown(u"killSwitchRow"_s));
    tapSwitch(u"killSwitchRow"_s);
    EXPECT_TRUE(vpnStore->isKillSwitch());
    EXPECT_TRUE(shown(u"killSwitchRow"_s));
    tapSwitch(u"killSwitchRow"_s);
    EXPECT_FALSE(vpnStore->isKillSwitch());

    // Whatever the switch passes, the stored value flips.
    vpnStore->flipSetting(u"isAutoConnect"_s);
    vpnStore->flipSetting(u"isAutoConnect"_s);
    vpnStore->flipSetting(u"isAutoConnect"_s);
    pass(100ms);
    EXPECT_TRUE(vpnStore->isAutoconnect());
    app->kit().settle();
    EXPECT_TRUE(shown(u"autoconnectRow"_s));

    // Names the page never sends change nothing.
    for (const QString &hostile : {u"isRecommended"_s, u"lastSelectedServer"_s, u""_s, u"ISKILLSWITCH"_s})
        vpnStore->flipSetting(hostile);
    pass(100ms);
    EXPECT_FALSE(vpnStore->isKillSwitch());
    EXPECT_TRUE(vpnStore->isRecommended());
}

// Once the settings cannot be saved (here a folder takes the preferences
// file's place) the page says so above the switches, in every language, and
// the switches still work for the run.
TEST_F(SettingsScreens, ThePageSaysWhenTheSettingsCannotBeSaved)
{
    const QQuickItem *hidden = app->onPage(u"settingsNotSavedNotice"_s);
    EXPECT_TRUE(!hidden || !hidden->isVisible());
    KeyValueStore &store = preferences->store();
    const auto forget = qScopeGuard([] { ServiceLocator::instance().reset(); });
    ServiceLocator::instance().registerSingleton<SettingsStorage>(std::make_shared<PreferenceSettingsStorage>(
        std::shared_ptr<const KeyValueStore>(&store, [](const KeyValueStore *) {})));
    navigation->go(u"/settings_route"_s);
    app->kit().settle();
    QFile::remove(store.filePath());
    ASSERT_TRUE(QDir().mkpath(store.filePath()));

    tapSwitch(u"killSwitchRow"_s);

    EXPECT_TRUE(vpnStore->isKillSwitch());
    EXPECT_TRUE(shown(u"killSwitchRow"_s));
    EXPECT_TRUE(store.isMemoryOnly());
    EXPECT_EQ(store.getBool(u"isKillSwitch"_s), true);
    const QQuickItem *notice = app->onPage(u"settingsNotSavedNotice"_s);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(app->textOf(u"settingsNotSavedNotice"_s).contains(store.folderPath()));
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"settings_not_saved"_s);
}

// By keyboard: Tab reaches the kill switch (a check box named by its row for
// screen readers), and Space or Enter flip it as a tap does.
TEST_F(SettingsScreens, SpaceAndEnterFlipTheKillSwitch)
{
    ASSERT_NE(tabTo(u"killSwitchRow"_s, u"toggleTap"_s), nullptr)
        << "Tab reaches the switch; now on " << app->focusedControl().toStdString();
    const struct {
        QString key;
        bool on;
    } presses[] = {{u"Space"_s, true}, {u"Space"_s, false}, {u"Return"_s, true}};
    for (const auto &press : presses) {
        app->pressKeys({press.key});
        pass(100ms);
        app->kit().settle();
        EXPECT_EQ(vpnStore->isKillSwitch(), press.on) << press.key.toStdString();
        EXPECT_EQ(shown(u"killSwitchRow"_s), press.on);
    }
}

TEST_F(SettingsScreens, RecommendedAndLastSelectedAlwaysShowOppositeValues)
{
    EXPECT_TRUE(shown(u"recommendedRow"_s));
    EXPECT_FALSE(shown(u"lastSelectedRow"_s));
    tapSwitch(u"recommendedRow"_s);
    EXPECT_FALSE(vpnStore->isRecommended());
    EXPECT_TRUE(vpnStore->isLastSelected());
    EXPECT_FALSE(shown(u"recommendedRow"_s));
    EXPECT_TRUE(shown(u"lastSelectedRow"_s));
    tapSwitch(u"lastSelectedRow"_s);
    EXPECT_TRUE(shown(u"recommendedRow"_s));
    EXPECT_FALSE(shown(u"lastSelectedRow"_s));
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"settings_recommended"_s);
}

TEST_F(SettingsScreens, TheLanguageRowOpensTheLanguagePage)
{
    app->click(u"languageRow"_s);
    EXPECT_EQ(router->location(), u"/language_change"_s);
    ASSERT_NE(app->onPage(u"languageChangeView"_s), nullptr);
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"language_change"_s);
    app->click(u"appBarBack"_s);
    EXPECT_EQ(router->location(), u"/settings_route"_s);
}

// By keyboard: Enter on the settings' language row opens the page with the
// focus (and its ring) on the current language, not at the top of the page;
// Up and Down move along the list in its order and stay put at its ends;
// Enter picks the focused language.
TEST_F(SettingsScreens, TheLanguagePageOpensOnTheCurrentLanguageAndArrowsMoveAlongIt)
{
    ASSERT_NE(tabTo(u"languageRow"_s, u"settingsRowTap"_s), nullptr) << app->focusedControl().toStdString();
    app->pressKeys({u"Return"_s});
    ASSERT_EQ(router->location(), u"/language_change"_s);
    const auto row = [](LanguageFlags language) { return u"languageRow:%1"_s.arg(int(language)); };
    ASSERT_TRUE(AppScreenView::waitUntil([&] { return app->focusedControl() == row(LanguageFlags::English); }))
        << app->focusedControl().toStdString();
    EXPECT_TRUE(app->ringShown());

    const struct {
        QString key;
        LanguageFlags focused;
    } steps[] = {
        {u"Up"_s, LanguageFlags::Russia},    {u"Up"_s, LanguageFlags::Russia},    {u"Down"_s, LanguageFlags::English},
        {u"Down"_s, LanguageFlags::French},  {u"Down"_s, LanguageFlags::German},  {u"Down"_s, LanguageFlags::Spanish},
        {u"Down"_s, LanguageFlags::Turkish}, {u"Down"_s, LanguageFlags::Turkish}, {u"Up"_s, LanguageFlags::Spanish},
    };
    for (const auto &step : steps) {
        app->pressKeys({step.key});
        EXPECT_EQ(app->focusedControl(), row(step.focused)) << step.key.toStdString();
        EXPECT_TRUE(app->ringShown()) << step.key.toStdString();
    }
    app->pressKeys({u"Return"_s});
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return localeStore->selectedLanguage() == LanguageFlags::Spanish; }));
    EXPECT_EQ(app->focusedControl(), row(LanguageFlags::Spanish)) << "the language changed, the focus stayed";
}

TEST_F(SettingsScreens, ALanguageRowChangesEveryTextAtOnce)
{
    app->click(u"languageRow"_s);
    const QString russian = u"languageRow:%1"_s.arg(int(LanguageFlags::Russia));
    const QString german = u"languageRow:%1"_s.arg(int(LanguageFlags::German));
    ASSERT_NE(app->onPage(russian), nullptr);
    EXPECT_EQ(app->onPage(u"languageRow:%1"_s.arg(int(LanguageFlags::English)))->property("trailingIconPath"),
              u"assets/desktop_icons/checkbox.svg"_s);
    EXPECT_EQ(app->textOf(u"appBarTitle"_s), u"Language"_s);

    app->click(german);
    ASSERT_TRUE(AppScreenView::waitUntil([this] { return localeStore->selectedLanguage() == LanguageFlags::German; }));
    app->kit().settle();
    EXPECT_EQ(app->kit().texts().localeName(), u"de"_s);
    EXPECT_EQ(app->textOf(u"appBarTitle"_s), u"Sprache"_s);
    EXPECT_EQ(app->onPage(german)->property("trailingIconPath"), u"assets/desktop_icons/checkbox.svg"_s);
    EXPECT_EQ(app->onPage(u"languageRow:%1"_s.arg(int(LanguageFlags::English)))->property("trailingIconPath"),
              QString());
    EXPECT_EQ(catalogBackend->storedLanguage, u"de"_s);

    // The ticked row asks again: stored once more, the configuration reloads.
    const int reloads = configReloads;
    app->click(german);
    ASSERT_TRUE(AppScreenView::waitUntil([&] { return configReloads == reloads + 1; }));

    // Back on the settings page everything is German as well.
    app->click(u"appBarBack"_s);
    app->kit().settle();
    EXPECT_EQ(app->textOf(u"settingsRowValue"_s), u"de"_s);
    EXPECT_EQ(app->onPage(u"killSwitchRow"_s)->property("subtitle").toString(),
              u"Die App trennt die Verbindung automatisch, wenn das VPN nicht verfügbar ist"_s);
}

} // namespace
} // namespace orlix::test
