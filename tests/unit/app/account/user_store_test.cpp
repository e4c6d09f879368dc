// The user store over the devbackend: the password change, sign-out with the
// VPN, the not-activated watch and the registration notice.
#include "app/navigation/notice_dialog_models.h"
#include "app/stores/user_store.h"
#include "shared/async/shared_future.h"
#include "support/fakes/base_user_repository.h"
#include "support/run_sync.h"
#include "unit/app/account/account_harness.h"

#include <QSignalSpy>
#include <QTest>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::runSync;

class UserStoreTest : public test::AccountHarness {
protected:
    void SetUp() override
    {
        AccountHarness::SetUp();
        main = makeMainService();
    }

    std::unique_ptr<UserStore> makeStore(QString emailAfterRegistration = {})
    {
        AccountVpn vpn;
        vpn.status = [this] { return vpnStatus; };
        vpn.disconnect = [this]() -> QCoro::Task<bool> {
            ++disconnects;
            co_return true;
        };
        return std::make_unique<UserStore>(
            UserStore::Dependencies{users, main, navigation, texts, std::move(vpn), std::move(emailAfterRegistration)});
    }

    std::shared_ptr<MainService> main;
    VPNStatus vpnStatus = VPNStatus::disconnected;
    int disconnects = 0;
};

TEST_F(UserStoreTest, TheStoreMirrorsTheServiceFromItsInitialValues)
{
    auto store = makeStore();
    EXPECT_TRUE(store->isLoadingInitUser());
    EXPECT_EQ(store->personalInfo().value().ip, QStringLiteral("0.0.0.0"));
    signIn();
    runSync(users->init(), 10s);
    EXPECT_FALSE(store->isLoadingInitUser());
    EXPECT_EQ(store->username(), test::kAccountUser);
    EXPECT_EQ(store->currentIp(), users->currentIp().value());
    EXPECT_EQ(store->trafficQuota().value(), users->trafficQuota().value());
}

TEST_F(UserStoreTest, SignOutStopsATunnelUpOrBeingMadeAndOpensTheSignIn)
{
    struct VpnCase {
        VPNStatus status;
        int disconnects;
    };
    const QList<VpnCase> cases{{VPNStatus::disconnected, 0},
                               {VPNStatus::connecting, 1},
                               {VPNStatus::connected, 1},
                               {VPNStatus::disconnecting, 0},
                               {VPNStatus::error, 0}};
    for (const VpnCase &c : cases) {
        signIn();
        runSync(users->init(), 10s);
        router->go(QStringLiteral("/servers"));
        main->setNavigationBlock(SidebarItems::Servers, 1);
        vpnStatus = c.status;
        disconnects = 0;
        auto store = makeStore();

        runSync(store->logout(), 10s);

        EXPECT_EQ(disconnects, c.disconnects) << vpnStatusName(c.status).toStdString();
        EXPECT_EQ(location(), QStringLiteral("/auth"));
        EXPECT_EQ(main->navigationOpenBlock().value(), SidebarItems::Home);
        EXPECT_EQ(main->indexCurrentNavigationBlock().value(), 0);
        EXPECT_FALSE(users->hasActiveSession().value());
    }
}

// The shell covers itself while the account signs out: from the press, while
// the tunnel stops, until the sign-out ended.
TEST_F(UserStoreTest, TheStoreIsSigningOutFromThePressUntilTheSignOutEnded)
{
    signIn();
    runSync(users->init(), 10s);
    SharedPromise<void> stopped;
    AccountVpn vpn;
    vpn.status = [] { return VPNStatus::connected; };
    vpn.disconnect = [stopped]() -> QCoro::Task<bool> {
        co_await stopped.future();
        co_return true;
    };
    auto store =
        std::make_unique<UserStore>(UserStore::Dependencies{users, main, navigation, texts, std::move(vpn), {}});
    QSignalSpy changes(store.get(), &UserStore::isSigningOutChanged);
    EXPECT_FALSE(store->isSigningOut());
    store->requestLogout();
    EXPECT_TRUE(store->isSigningOut()) << "at once, while the tunnel stops";
    settle();
    EXPECT_TRUE(store->isSigningOut());
    stopped.setValue();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !store->isSigningOut(); }, 10000));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(users->hasActiveSession().value());
    EXPECT_EQ(location(), QStringLiteral("/auth"));
}

TEST_F(UserStoreTest, PasswordChangeTable)
{
    signIn();
    runSync(users->init(), 10s);
    auto store = makeStore();
    struct ChangeCase {
        const char *name;
        QString current;
        QString fresh;
        QString repeated;
        QString fieldError;
        QString snackBar;
        // The backend names the wrong current password by its key.
        bool backendSaysWrongAuth = false;
    };
    const QString newPassword = QStringLiteral("a new password");
    const QList<ChangeCase> cases{
        {"mismatch",
         test::kAccountPassword,
         newPassword,
         newPassword + u'!',
         QStringLiteral("Passwords don't match"),
         {}},
        {"equal but 31",
         test::kAccountPassword,
         QString(31, u'n'),
         QString(31, u'n'),
         QStringLiteral("Check your password"),
         {}},
        {"empty", test::kAccountPassword, {}, {}, QStringLiteral("Field is empty"), {}},
        {"refused",
         QStringLiteral("not it at all"),
         newPassword,
         newPassword,
         {},
         QStringLiteral("Error while password changing")},
        {"wrong current",
         QStringLiteral("not it at all"),
         newPassword,
         newPassword,
         {},
         QStringLiteral("Incorrect current password"),
         true},
        {"good", test::kAccountPassword, newPassword, newPassword, {}, QStringLiteral("Password changed")},
    };
    for (const ChangeCase &c : cases) {
        store->setCurrentPasswordText(c.current);
        store->setNewPasswordText(c.fresh);
        store->setRepeatNewPasswordText(c.repeated);
        const qsizetype shownBefore = snackBarTexts().size();
        if (c.backendSaysWrongAuth)
            failNext(QStringLiteral("PATCH"), QStringLiteral("/account/%1").arg(users->currentUser().value().id), 400,
                     QStringLiteral("error.wrong_auth"));

        runSync(store->recoveryPassword(), 10s);

        EXPECT_EQ(store->errorMessageNewPassword(), c.fieldError) << c.name;
        EXPECT_EQ(store->errorMessageRepeatNewPassword(), c.fieldError) << c.name;
        const QStringList shown = snackBarTexts().mid(shownBefore);
        EXPECT_EQ(shown, c.snackBar.isEmpty() ? QStringList() : QStringList{c.snackBar}) << c.name;
    }
    EXPECT_TRUE(store->newPasswordText().isEmpty()) << "a change that went through clears the form";
    EXPECT_TRUE(store->currentPasswordText().isEmpty());
}

TEST_F(UserStoreTest, TheRecoveryViewClearsTheFormOnTheWayInAndOut)
{
    router->go(QStringLiteral("/account"));
    auto store = makeStore();
    store->setNewPasswordText(QStringLiteral("half typed"));
    store->openRecoveryView();
    EXPECT_EQ(location(), QStringLiteral("/recovery_password"));
    EXPECT_TRUE(store->newPasswordText().isEmpty());
    store->setNewPasswordText(QStringLiteral("typed again"));
    router->pop();
    EXPECT_TRUE(store->newPasswordText().isEmpty());
}

TEST_F(UserStoreTest, TheRegistrationNoticeOpensAfterTheFirstFrame)
{
    auto quiet = makeStore();
    settle();
    EXPECT_EQ(openDialogs(), 0);

    auto store = makeStore(QStringLiteral("new@orlixvpn.invalid"));
    EXPECT_EQ(openDialogs(), 0) << "not before the first frame";
    settle();
    ASSERT_EQ(topDialogKind(), QStringLiteral("RegistrationNoticeModel"));
    EXPECT_EQ(topDialogModel()->property("email").toString(), QStringLiteral("new@orlixvpn.invalid"));
    EXPECT_EQ(topDialogModel()->property("leadingText").toString(), QStringLiteral("You are signed in as \n"));
}

// The account, approved at first and no longer at the next load.
class LapsingAccount final : public test::BaseUserRepository {
public:
    QCoro::Task<RemoteResult<UserDetailModel>> fetchUser() override
    {
        UserDetailModel account;
        account.id = 7;
        account.username = QStringLiteral("lapsing@orlixvpn.invalid");
        account.approved = loads++ == 0;
        co_return account;
    }
    int loads = 0;
};

TEST_F(UserStoreTest, AnAccountThatStopsBeingActivatedIsSignedOutThroughTheDialog)
{
    signIn();
    useCases->fetchUserUseCase = std::make_shared<FetchUserUseCase>(std::make_shared<LapsingAccount>());
    users = makeUserService();
    router->go(QStringLiteral("/home"));
    auto store = makeStore();
    runSync(users->fetchIsAuth(), 10s);
    runSync(users->fetchUser(), 10s);
    settle();
    ASSERT_EQ(openDialogs(), 0);

    runSync(users->fetchUser(), 10s);
    settle();

    ASSERT_EQ(topDialogKind(), QStringLiteral("ErrorDialogModel"));
    EXPECT_EQ(topDialogModel()->property("title").toString(), QStringLiteral("Account not activated"));
    closeTopDialog();
    for (int i = 0; i < 50 && location() != QStringLiteral("/auth"); ++i)
        settle();
    EXPECT_EQ(location(), QStringLiteral("/auth"));
    EXPECT_EQ(openDialogs(), 0) << "the cleared values after sign-out open no second dialog";
}

} // namespace
} // namespace orlix
