// The document page in the application's root view over the real catalogue
// service and store: the terms or the privacy policy by the route's key, in
// the six languages, nothing loaded from outside, https links only, and the
// way back.

#include "support/shell_stores_making_nothing.h"
#include "ui/layout_check.h"
#include "ui/screens/app_screen_view.h"

#include "app/di/app_use_cases.h"
#include "app/network_errors/network_request_handler.h"
#include "app/onboarding/document_content.h"
#include "app/services/catalog/catalog_service.h"
#include "app/services/locale/locale_service.h"
#include "app/stores/catalog_store.h"
#include "domain/use_cases/catalog/fetch_content_use_case.h"
#include "shared/di/service_locator.h"
#include "support/fakes/base_catalog_repository.h"
#include "support/run_sync.h"
#include "unit/app/network_errors/recording_navigation.h"
#include "unit/app/services/catalog/scripted_catalog_backend.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QTest>

namespace orlix::test {
namespace {

using namespace Qt::StringLiterals;

// The two legal documents as a backend might write them, with what must not
// load or open.
class LegalDocuments final : public BaseCatalogRepository {
public:
    // Looks the slug up in `documents` at the moment of the call, so a test that edits the hash
    // sees the new text only after the next fetch through the catalogue. A slug that is not in the
    // hash gives an empty text, not an error.
    QCoro::Task<RemoteResult<AgreementModel>> fetchContent(QString slug) override
    {
        AgreementModel page;
        page.slug = slug;
        AgreementTranslationModel translation;
        translation.text = documents.value(slug);
        page.translations << translation;
        co_return page;
    }

    // The terms hold one remote picture, one https link and one plain http link. The tests look
    // for parts of these addresses by text, so changing an address here means changing the
    // expectations too.
    QHash<QString, QString> documents{
        {u"terms"_s, u"<h2>1. Scope</h2><p>These terms govern the use of the service. "_s
                     "<img src=\"https://tracker.example/pixel.png\" width=\"1\" height=\"1\">"
                     "Read the <a href=\"https://orlix.example/terms\">full terms</a> or "
                     "<a href=\"http://plain.example/\">an old copy</a>.</p>"
                     "<p>Every user agrees to use the service lawfully and not to disturb other users or the network. "
                     "The service may change these terms; the version shown here applies.</p>"
                     "<ul><li>No abuse.</li><li>No resale.</li></ul>"},
        {u"private-policy"_s, u"<h2>Privacy</h2><p>We keep as little as we can.</p>"_s},
    };
};

class DocumentsScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the content use case is replaced by one over `documents`; the rest stay those of
        // the scripted backend. The swap comes before the two services are given `useCases`.
        auto useCases = ScriptedCatalogBackend::useCases(backend);
        useCases->fetchContentUseCase = std::make_shared<FetchContentUseCase>(documents);
        NetworkRequestHandler::Dependencies handler;
        handler.navigation = recording;
        handler.texts = englishTexts;
        catalog = std::make_shared<CatalogService>(useCases, std::make_shared<NetworkRequestHandler>(handler));
        locale = std::make_shared<LocaleService>(useCases, LocaleService::AfterChange{},
                                                 [] { return QLocale(QLocale::English); });
        // Both fetches run to their end here, so a test that opens a page at once already finds
        // the two documents in the catalogue.
        runSync(catalog->fetchAgreement());
        runSync(catalog->fetchPolicy());
        store = std::make_shared<CatalogStore>(catalog, locale);
        auto source = std::make_shared<DocumentSource>();
        source->catalog = store;
        // Links are recorded in `opened` instead of going to a browser. The lambda holds `this`,
        // so the source must not be used once the fixture is gone; TearDown resets the locator for
        // that reason as well.
        source->openExternally = [this](const QUrl &url) { opened << url.toString(); };
        // The page's own DocumentContent reports its links to this source, so it has to be
        // registered before any page is opened.
        ServiceLocator::instance().registerSingleton<DocumentSource>(source);

        router = std::make_shared<app::Router>(test::shellStoresMakingNothing());
        navigation = std::make_shared<AppNavigationService>();
        // The navigation service gets a plain pointer. `router` is declared before `navigation`
        // and `app`, so it is destroyed after both of them.
        navigation->setRouter(router.get());
        app = std::make_unique<AppScreenView>(router, navigation);
    }
    void TearDown() override
    {
        // The order matters: the view goes while its services are still registered, then the
        // locator is emptied for the next test, and the warnings are checked last so that those
        // raised while closing the view count too.
        app.reset();
        ServiceLocator::instance().reset();
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }

    void openDocument(const QString &key, const QString &title)
    {
        // The title and the key travel as the route's extras. The page takes its heading from
        // "title", not from the document, which is why a test can open the terms under another
        // heading.
        navigation->push(u"/agreement"_s, QVariantMap{{u"title"_s, title}, {u"contentKey"_s, key}});
        app->kit().settle();
    }
    QString shownHtml() const { return app->textOf(u"documentText"_s); }

    // Declared first, so it exists before any other member is made and outlives them all.
    WarningRecorder warnings;
    std::shared_ptr<ScriptedCatalogBackend> backend = std::make_shared<ScriptedCatalogBackend>();
    std::shared_ptr<LegalDocuments> documents = std::make_shared<LegalDocuments>();
    std::shared_ptr<RecordingNavigation> recording = std::make_shared<RecordingNavigation>();
    std::shared_ptr<EnglishTexts> englishTexts = std::make_shared<EnglishTexts>();
    std::shared_ptr<CatalogService> catalog;
    std::shared_ptr<LocaleService> locale;
    std::shared_ptr<CatalogStore> store;
    QStringList opened;
    std::shared_ptr<app::Router> router;
    std::shared_ptr<AppNavigationService> navigation;
    std::unique_ptr<AppScreenView> app;
};

TEST_F(DocumentsScreen, TheTermsShowCleanInAllLanguagesAndLoadNothing)
{
    openDocument(u"terms"_s, u"Terms of Use"_s);
    ASSERT_NE(app->onPage(u"documentsScreen"_s), nullptr);
    EXPECT_EQ(app->textOf(u"documentTitle"_s), u"Terms of Use"_s);
    EXPECT_TRUE(shownHtml().contains(u"These terms govern"_s));
    // The picture and the http link must be gone with their addresses, while the https link keeps
    // its full address.
    EXPECT_FALSE(shownHtml().contains(u"tracker"_s));
    EXPECT_FALSE(shownHtml().contains(u"plain.example"_s));
    EXPECT_TRUE(shownHtml().contains(u"https://orlix.example/terms"_s));
    expectCleanInAllLanguages(app->kit(), u"screens"_s, u"documents_terms"_s);
}

TEST_F(DocumentsScreen, LinesShimmerOnlyWhileTheDocumentIsPrepared)
{
    // This content is made directly, not by the page, so the state between construction and the
    // first turn of the event loop can be seen: preparing, with empty HTML. A page opened through
    // openDocument() has already settled by the time it can be examined.
    auto source = std::make_shared<DocumentSource>();
    source->catalog = store;
    DocumentContent content(source);
    EXPECT_TRUE(content.preparing()) << "the page shows its placeholder first";
    EXPECT_TRUE(content.html().isEmpty());
    app->kit().settle();
    EXPECT_FALSE(content.preparing());
    EXPECT_TRUE(content.html().contains(u"These terms govern"_s));

    openDocument(u"terms"_s, u"Terms of Use"_s);
    EXPECT_EQ(app->onPage(u"documentLoading"_s), nullptr) << "prepared: no placeholder shown";
    EXPECT_TRUE(app->onPage(u"documentText"_s)->isVisible());
}

// A hostile backend's terms, nested 100,000 deep just under the size cap:
// the page shows them in bounded time instead of freezing the window.
TEST_F(DocumentsScreen, ADeeplyNestedDocumentIsShownWithoutFreezingTheWindow)
{
    QString nested;
    for (int i = 0; i < 100000; ++i)
        nested += u"<ul><li>"_s;
    // The repository's text alone changes nothing on screen: the catalogue still holds the text
    // fetched in SetUp, so it is fetched again. The nesting alone is 100,000 times 8 characters,
    // that is 800,000.
    documents->documents[u"terms"_s] = u"<p>Before</p>"_s + nested + u"deep"_s;
    runSync(catalog->fetchAgreement());
    QElapsedTimer timer;
    timer.start();
    openDocument(u"terms"_s, u"Terms of Use"_s);
    // The text may still be missing after openDocument() returns, so this polls every 10 ms, for
    // 2,000 turns at most. The loop may run past the 10 seconds allowed below, so a slow page
    // fails on time and not as a missing text.
    for (int waited = 0; waited < 20000 && !shownHtml().contains(u"deep"_s); waited += 10)
        QTest::qWait(10);
    ASSERT_TRUE(shownHtml().contains(u"deep"_s));
    EXPECT_TRUE(shownHtml().contains(u"Before"_s));
    EXPECT_FALSE(app->kit().grab().isNull());
    // Measured at a fraction of a second; the bound allows a busy machine.
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST_F(DocumentsScreen, TheKeyChoosesTheDocumentAndAnyOtherKeyIsTheTerms)
{
    openDocument(u"private-policy"_s, u"Privacy Policy"_s);
    EXPECT_TRUE(shownHtml().contains(u"We keep as little"_s));
    // Going back must end on the location from before the push, "/splash", which shows that the
    // document page was put on top of it and did not replace it.
    app->click(u"documentBack"_s);
    EXPECT_EQ(router->location(), u"/splash"_s);

    openDocument(u"something-else"_s, u"Other"_s);
    EXPECT_TRUE(shownHtml().contains(u"These terms govern"_s));
    app->click(u"documentBack"_s);

    navigation->push(u"/agreement"_s);
    app->kit().settle();
    EXPECT_TRUE(shownHtml().contains(u"These terms govern"_s)) << "no extra: the terms";
    EXPECT_EQ(app->textOf(u"documentTitle"_s), QString());
}

TEST_F(DocumentsScreen, TheDocumentFollowsTheCatalogueAndOpensOnlyHttpsLinks)
{
    openDocument(u"terms"_s, u"Terms of Use"_s);
    auto *content = app->onPage(u"documentsScreen"_s)->findChild<DocumentContent *>();
    ASSERT_NE(content, nullptr);
    // Calling openLink() directly goes round the cleaned HTML, where the http link no longer
    // exists, so this shows that the method itself refuses such an address.
    content->openLink(u"http://plain.example/"_s);
    content->openLink(u"https://orlix.example/terms"_s);
    EXPECT_EQ(opened, QStringList{u"https://orlix.example/terms"_s});

    // The page stays open and nothing is pushed again: the new text has to arrive through the
    // catalogue's change alone.
    documents->documents[u"terms"_s] = u"<p>Changed terms</p>"_s;
    runSync(catalog->fetchAgreement());
    app->kit().settle();
    EXPECT_TRUE(shownHtml().contains(u"Changed terms"_s));
}

} // namespace
} // namespace orlix::test
