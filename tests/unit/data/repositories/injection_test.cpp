// The data and domain lists as the start-up runs them: every use case of the
// sign-in, settings, main and catalogue areas can be made, repositories are
// single instances under their interfaces and use cases are made anew.
#include "data/di/configure_injection.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/catalog_repository_impl.h"
#include "data/repositories/locale_repository_impl.h"
#include "data/repositories/user_repository_impl.h"
#include "domain/di/configure_injection.h"
#include "domain/use_cases/auth/auth_use_cases.h"
#include "domain/use_cases/catalog/fetch_content_use_case.h"
#include "domain/use_cases/main/main_use_cases.h"
#include "domain/use_cases/settings/settings_use_cases.h"
#include "domain/use_cases/user/fetch_active_user_plan.h"
#include "domain/use_cases/user/user_use_cases.h"
#include "shared/di/service_locator.h"
#include "support/fake_keychain.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orlix {
namespace {

// Fixture that fills a locator of its own for each test, so what one test resolves or stores can't
// reach another. SetUp runs the lists once, and the helpers below only resolve types and compare
// the pointers they get back.
class InjectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp also skips the test body, so no test resolves from a locator
        // that was never filled.
        ASSERT_TRUE(dir.isValid());
        // Registered under the interface and ahead of both lists, so anything that asks the
        // locator for a keychain while they run gets the fake and not the system's one.
        locator.registerSingleton<platform::Keychain>(std::make_shared<test::FakeKeychain>());
        // The data list runs to its end before the domain list starts, because the use cases are
        // built on the repositories it registers.
        test::runSync(data::configureInjection(locator, dir.filePath(QStringLiteral("prefs.json"))));
        test::runSync(domain::configureInjection(locator));
    }

    // The fold over the comma operator calls expectFresh once per type, from left to right. A
    // fatal failure leaves only that one call, so the remaining types are still checked.
    template <typename... UseCases>
    void expectMadeAnewEachTime()
    {
        (expectFresh<UseCases>(), ...);
    }

    template <typename UseCase>
    void expectFresh()
    {
        // Both pointers are held at the same time. If the first object were released before the
        // second was made, the new one could land at the same address and look like the old one.
        const auto first = locator.get<UseCase>();
        const auto second = locator.get<UseCase>();
        // A null beside a made object would also count as different, so both must exist before
        // they are compared.
        ASSERT_TRUE(first && second);
        EXPECT_NE(first, second);
    }

    template <typename Interface, typename Implementation>
    void expectSingleInstanceOf()
    {
        const auto first = locator.get<Interface>();
        EXPECT_EQ(first, locator.get<Interface>());
        // The cast gives null for a null pointer as well as for another implementation, so this
        // line also catches an interface that resolves to nothing.
        EXPECT_NE(dynamic_cast<Implementation *>(first.get()), nullptr);
    }

    // Declared before the locator and therefore destroyed after it, so the directory outlives the
    // objects the locator holds.
    QTemporaryDir dir;
    ServiceLocator locator;
};

TEST_F(InjectionTest, RepositoriesAreSingleInstancesUnderTheirInterfaces)
{
    expectSingleInstanceOf<AuthRepository, AuthRepositoryImpl>();
    expectSingleInstanceOf<UserRepository, UserRepositoryImpl>();
    expectSingleInstanceOf<MainRepository, LocaleRepositoryImpl>();
    expectSingleInstanceOf<CatalogRepository, CatalogRepositoryImpl>();
}

TEST_F(InjectionTest, EveryUseCaseIsMadeAnewOnEachRequest)
{
    // The type lists are written out by hand, so a newly registered use case is covered only once
    // it is added here.
    expectMadeAnewEachTime<RequestLoginUseCase, RequestRegistrationUseCase, ForgotPasswordUseCase, RequestLogoutUseCase,
                           FetchIsAuthUseCase, FetchUsernameUseCase, SaveSpParamUseCase, FetchSpParamUseCase>();
    expectMadeAnewEachTime<SaveKillSwitchUseCase, SaveAutoConnectUseCase, SaveLastSelectedUseCase,
                           SaveRecommendedUseCase, SaveLastSelectedServerUseCase, SaveLastConnectedServerUseCase,
                           FetchKillSwitchUseCase, FetchAutoConnectUseCase, FetchLastSelectedUseCase,
                           FetchRecommendedUseCase, FetchLastSelectedServerUseCase, FetchLastConnectedServerUseCase>();
    expectMadeAnewEachTime<FetchVpnCountriesUseCase, FetchFaqListUseCase, FetchLocalizationUseCase,
                           UpdateLocalizationUseCase, FetchContentUseCase>();
    expectMadeAnewEachTime<FetchUserUseCase, FetchActiveUserPlan, RecoveryPasswordUseCase, DeleteAccountUseCase,
                           RegisterPushDeviceUseCase, DeletePushDeviceUseCase, FetchPersonalInfoUseCase,
                           FetchTrafficQuotaUseCase, FetchConnectionHistoryUseCase, FetchDeviceSessionsUseCase,
                           DeleteDeviceSessionUseCase, DeleteOtherDeviceSessionsUseCase, FetchInviteUsersUseCase,
                           FetchCouponsListUseCase, SetCouponUseCase, FetchTicketsUseCase, FetchTicketDetailUseCase,
                           CreateTicketUseCase, FetchTicketMessagesUseCase, SendMessageToTicketUseCase>();
}

TEST_F(InjectionTest, UseCasesReachTheStoreThroughTheWiring)
{
    // Each get makes a new use case, so the flag saved through one object can be read through
    // another only if both reach the same store.
    EXPECT_TRUE(test::runSync(locator.get<SaveKillSwitchUseCase>()->execute(true)));
    EXPECT_TRUE(locator.get<FetchKillSwitchUseCase>()->execute());
    test::runSync(locator.get<UpdateLocalizationUseCase>()->execute(QStringLiteral("ru")));
    EXPECT_EQ(test::runSync(locator.get<FetchLocalizationUseCase>()->execute()), QStringLiteral("ru"));
    // This test saves no token and its keychain starts out fresh, so the check reports signed out.
    EXPECT_FALSE(test::runSync(locator.get<FetchIsAuthUseCase>()->execute()));
}

} // namespace
} // namespace orlix
