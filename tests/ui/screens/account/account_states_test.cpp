// The device-sessions and referral pages while their first load runs and
// after it found nothing, over replies the test holds: placeholders first,
// then the empty states, clean in the six languages.
#include "support/shell_stores_making_nothing.h"
#include "unit/app/account_area/held_user_repository.h"
#include "unit/app/network_errors/recording_navigation.h"

#include "ui/kit_view.h"
#include "ui/layout_check.h"

#include "app/account/device_sessions_store.h"
#include "app/account/referral_store.h"
#include "app/di/app_use_cases.h"
#include "app/navigation/app_navigation_service.h"
#include "app/network_errors/network_request_handler.h"
#include "app/router/router.h"
#include "app/services/catalog/catalog_service.h"
#include "app/services/device_sessions/device_sessions_service.h"
#include "app/services/locale/locale_service.h"
#include "app/services/main/outside_links.h"
#include "app/services/referrals/referral_service.h"
#include "app/stores/catalog_store.h"
#include "support/fakes/base_main_repository.h"
#include "support/run_sync.h"

#include <QQmlContext>

namespace orlix::test {
namespace {

// The interface language is English; the FAQ pages wait for the test.
class HeldFaqRepository final : public BaseMainRepository {
public:
    // The task stays pending until the test replies through faq, which keeps the page in its
    // loading state for as long as the checks need. The language is passed on; the paging
    // arguments are ignored.
    QCoro::Task<RemoteResult<PaginationModel<FaqModel>>> fetchFAQList(QString language, Json) override
    {
        return faq.call(language);
    }
    // Finishes without waiting, so the language is known before the FAQ is asked for. It also ends
    // up in the item names the FAQ test looks for, such as "faqItem:en_7".
    QCoro::Task<QString> fetchLocalization() override { co_return QStringLiteral("en"); }

    HeldCall<PaginationModel<FaqModel>> faq;
};

// Sets up navigation, texts and use cases over a repository whose replies wait for the test, so
// both sides of a first load can be examined at a standstill. Each test builds its own service and
// store, draws the page with show, checks the loading state, replies, settles the view and checks
// again.
class AccountStates : public ::testing::Test {
protected:
    AccountStates()
    {
        // The members' initializers have already run here, so the repository and the use cases
        // exist. The FAQ test adds two more use cases to the same object before it builds its
        // services.
        useCases->fetchDeviceSessionsUseCase = std::make_shared<FetchDeviceSessionsUseCase>(repository);
        useCases->fetchInviteUsersUseCase = std::make_shared<FetchInviteUsersUseCase>(repository);
        useCases->fetchCouponsListUseCase = std::make_shared<FetchCouponsListUseCase>(repository);
        navigation->setRouter(router.get());
        navigation->setViewAttached(true);
        NetworkRequestHandler::Dependencies handler;
        handler.navigation = navigation;
        handler.texts = texts;
        handler.canImportEndpoint = [] { return false; };
        requests = std::make_shared<NetworkRequestHandler>(std::move(handler));
    }

    void TearDown() override
    {
        // The view goes before the warnings are read, so those raised while the page is taken down
        // count too.
        view.reset();
        EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.warnings().join(u'\n').toStdString();
    }

    // The store is set before the load, as the page's bindings look testStore up while it is
    // created. It stays the caller's. A failed load ends this function but not the test that
    // called it.
    void show(const QString &qml, QObject *store)
    {
        view = std::make_unique<KitView>(380, 575);
        view->engine().rootContext()->setContextProperty(QStringLiteral("testStore"), store);
        ASSERT_NE(view->load(QStringLiteral("import QtQuick\nimport Orlix.App\n") + qml), nullptr)
            << view->errors().toStdString();
        view->settle();
    }

    // False both for an item that does not exist and for one that is hidden, itself or through a
    // parent. Being scrolled out of sight or fully transparent does not make it false.
    bool shown(const QString &name) const
    {
        QQuickItem *found = view->find(name);
        return found && found->isVisible();
    }

    WarningRecorder recorder;
    std::shared_ptr<HeldUserRepository> repository = std::make_shared<HeldUserRepository>();
    std::shared_ptr<app::AppUseCases> useCases = std::make_shared<app::AppUseCases>();
    std::shared_ptr<app::Router> router = std::make_shared<app::Router>(test::shellStoresMakingNothing());
    std::shared_ptr<AppNavigationService> navigation = std::make_shared<AppNavigationService>();
    std::shared_ptr<EnglishTexts> texts = std::make_shared<EnglishTexts>();
    std::shared_ptr<NetworkRequestHandler> requests;
    std::unique_ptr<KitView> view;
};

TEST_F(AccountStates, TheSessionsShowPlaceholdersWhileLoadingThenTheEmptyText)
{
    auto service = std::make_shared<DeviceSessionsService>(DeviceSessionsService::Dependencies{useCases, requests});
    DeviceSessionsStore store(DeviceSessionsStore::Dependencies{service, navigation, texts});
    show(QStringLiteral("DeviceSessionsView { anchors.fill: parent; sessionsStore: testStore }"), &store);
    // Makes sure the reply is still held: without this, the checks on the placeholders could be
    // looking at a page that had already loaded.
    ASSERT_TRUE(store.isLoading());
    EXPECT_TRUE(shown(QStringLiteral("sessionsShimmer")));
    // The repeater's count is the number of placeholder rows created, whether or not they all fit
    // in the panel.
    EXPECT_EQ(view->find(QStringLiteral("sessionsShimmer"))
                  ->findChild<QQuickItem *>(QStringLiteral("shimmerRepeater"))
                  ->property("count")
                  .toInt(),
              7);
    EXPECT_FALSE(view->find(QStringLiteral("signOutAllButton"))->property("enabledState").toBool());
    // Has to come before the reply, since the loading state it examines is gone afterwards.
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("device_sessions_loading"));

    // The page may have asked more than once, so replies go out until no call is held. A single
    // reply could leave another load pending and the placeholders in place.
    while (repository->sessions.held() > 0)
        repository->sessions.reply(QList<DeviceSessionModel>{});
    view->settle();
    EXPECT_FALSE(shown(QStringLiteral("sessionsShimmer")));
    EXPECT_TRUE(shown(QStringLiteral("sessionsEmpty")));
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("device_sessions_empty"));
}

TEST_F(AccountStates, TheReferralsShowPlaceholdersWhileLoadingThenNoReferrals)
{
    ReferralService::Dependencies dependencies;
    dependencies.useCases = useCases;
    dependencies.requestHandler = requests;
    auto referrals = std::make_shared<ReferralService>(std::move(dependencies));
    // The code and the sign-up page are fixed answers, so this test needs no user service.
    ReferralStore store({referrals, navigation, texts, [] { return QStringLiteral("CODE7"); },
                         [] { return OutsideAddresses::fromBuild().signUp; }});
    show(QStringLiteral("ReferralView { anchors.fill: parent; referralStore: testStore }"), &store);
    // Exactly one held call: none would mean that the page never asked, and two would leave one
    // pending after the single reply below.
    ASSERT_EQ(repository->invitees.held(), 1) << "the page asks for the first page when it opens";
    EXPECT_TRUE(shown(QStringLiteral("referralUsersShimmer")));
    EXPECT_TRUE(shown(QStringLiteral("couponTitleAdd"))) << "no coupons: the \"+\" sits by the title";
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("referrals_loading"));

    // A default page has no items, which is what brings up the empty state.
    repository->invitees.reply(PaginationModel<InviteUserModel>{});
    view->settle();
    EXPECT_FALSE(shown(QStringLiteral("referralUsersShimmer")));
    EXPECT_TRUE(shown(QStringLiteral("referralUsersEmpty")));
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("referrals_empty"));
}

TEST_F(AccountStates, TheFaqTurnsTheLogoWhileLoadingThenWrapsLongQuestionsAndAnswers)
{
    auto faqRepository = std::make_shared<HeldFaqRepository>();
    // Both are set before the locale and catalog services are built and used, because the
    // constructor leaves them out.
    useCases->fetchFaqListUseCase = std::make_shared<FetchFaqListUseCase>(faqRepository);
    useCases->fetchLocalizationUseCase = std::make_shared<FetchLocalizationUseCase>(faqRepository);
    auto locale = std::make_shared<LocaleService>(useCases, LocaleService::AfterChange{}, [] { return QLocale::c(); });
    // The language has to be known before the page opens, as the list is asked for by language.
    // The held repository answers this call at once, so nothing blocks here.
    runSync(locale->init());
    CatalogStore store(std::make_shared<CatalogService>(useCases, requests), locale);
    show(QStringLiteral("FAQBodyView { anchors.fill: parent; catalogStore: testStore }"), &store);
    // The page has asked once and waits, so the single reply further down is enough to end the
    // loading.
    ASSERT_EQ(faqRepository->faq.held(), 1);
    EXPECT_TRUE(shown(QStringLiteral("faqLoading")));
    EXPECT_FALSE(shown(QStringLiteral("faqList")));
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("faq_loading"));

    FaqModel entry;
    entry.id = 7;
    entry.question = QStringLiteral("Can I use one account on a laptop, a phone and a tablet at the same time, "
                                    "and what happens when I sign in on a sixth device?");
    // Twelve spaces, each replaced by a sentence of 44 characters with its closing space, give 528
    // characters: an ordinary text that wraps between words, unlike the one-word entry below.
    entry.answer = QString(12, u' ').replace(u' ', QStringLiteral("Every device counts until it is signed out. "));
    // A question and an answer of one word longer than the card is wide.
    FaqModel longWord;
    longWord.id = 8;
    // There is no space to break at. Even at 3 px a letter the 160 letters would take 480 px,
    // while the whole view is 380 px wide, so the text has to break inside the word.
    longWord.question = QString(160, u'W');
    longWord.answer = QString(400, u'w');
    PaginationModel<FaqModel> page;
    // The long word comes first, so the ordinary entry is laid out below it. The total of 2 is
    // under the page size of 25, so this page is the whole list.
    page.items = {longWord, entry};
    page.total = 2;
    page.maxResults = 25;
    page.page = 1;
    faqRepository->faq.reply(page);
    view->settle();
    EXPECT_FALSE(shown(QStringLiteral("faqLoading")));
    // The name joins the language and the entry's id, here "en" and 7.
    QQuickItem *item = view->find(QStringLiteral("faqItem:en_7"));
    ASSERT_NE(item, nullptr);
    view->click(item->findChild<QQuickItem *>(QStringLiteral("faqHeader")));
    view->settle(350);
    QQuickItem *wordy = view->find(QStringLiteral("faqItem:en_8"));
    ASSERT_NE(wordy, nullptr);
    // The first card was opened above and this one is opened too, so the final check in all
    // languages sees the long texts of both.
    view->click(wordy->findChild<QQuickItem *>(QStringLiteral("faqHeader")));
    view->settle(350);
    // The parts may sit in different parents, where their own coordinates cannot be compared, so
    // each rectangle is mapped to the scene first.
    const auto sceneRect = [wordy](const char *name) {
        QQuickItem *part = wordy->findChild<QQuickItem *>(QLatin1String(name));
        return part->mapRectToScene(part->boundingRect());
    };
    // The question is broken within the word and stays clear of the arrow.
    EXPECT_LE(sceneRect("faqQuestion").right(), sceneRect("faqArrow").left());
    // The edge check alone would also pass for a single line cut off at the arrow; more than one
    // line shows that the word was really wrapped.
    EXPECT_GT(wordy->findChild<QQuickItem *>(QStringLiteral("faqQuestion"))->property("lineCount").toInt(), 1);
    // No arrow stands beside the answer in this check, so its limit is the right edge of the card
    // itself.
    EXPECT_LE(sceneRect("faqAnswer").right(), wordy->mapRectToScene(wordy->boundingRect()).right());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("faq_long"));
}

} // namespace
} // namespace orlix::test
