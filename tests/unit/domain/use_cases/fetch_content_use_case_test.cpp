/*
 * Runs the content use case against a stub catalog that answers with one prepared page and records
 * the slug it was asked for. The result is the text of the page's first translation; a page
 * without translations turns into an invalid-response error, and a repository failure comes back
 * as it was. The tests go through textOf(), which joins stub and use case and waits for the
 * answer.
 */
#include "domain/use_cases/catalog/fetch_content_use_case.h"
#include "support/fakes/base_catalog_repository.h"
#include "support/run_sync.h"
#include "unit/data/model/record_printer.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using test::runSync;

class StubCatalogRepository final : public test::BaseCatalogRepository {
public:
    explicit StubCatalogRepository(RemoteResult<AgreementModel> page) : page_(std::move(page)) {}

    QCoro::Task<RemoteResult<AgreementModel>> fetchContent(QString slug) override
    {
        slugs.append(slug);
        RemoteResult<AgreementModel> copy = page_; // co_return moves from lvalues (QCoro 0.8)
        co_return copy;
    }

    QStringList slugs;

private:
    RemoteResult<AgreementModel> page_;
};

// The title is the same for each version, so reading the wrong field would show up as "title".
AgreementTranslationModel version(qint64 languageId, const char *text)
{
    return AgreementTranslationModel{languageId, QStringLiteral("title"), {}, QString::fromUtf8(text), std::nullopt};
}

RemoteResult<QString> textOf(RemoteResult<AgreementModel> page, QStringList *asked = nullptr)
{
    // Shared with the use case but kept here too, so the recorded slugs can be read after the run.
    auto repository = std::make_shared<StubCatalogRepository>(std::move(page));
    const RemoteResult<QString> text = runSync(FetchContentUseCase(repository).execute(QStringLiteral("terms")));
    if (asked)
        *asked = repository->slugs;
    return text;
}

TEST(FetchContentUseCaseTest, TakesTheFirstVersionWhateverItsLanguage)
{
    QStringList asked;
    // Language 2 comes before language 1: picking by lowest id would return the other text.
    const RemoteResult<QString> text =
        textOf(AgreementModel{7, {}, QStringLiteral("terms"), {version(2, "Условия"), version(1, "Terms")}}, &asked);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QStringLiteral("Условия"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("terms")});
}

TEST(FetchContentUseCaseTest, PageWithoutVersionsIsAnUnreadableReply)
{
    const RemoteResult<QString> text = textOf(AgreementModel{7, {}, QStringLiteral("terms"), {}});
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind(), RemoteExceptionKind::invalidResponse);
}

TEST(FetchContentUseCaseTest, FailureIsPassedOnUnchanged)
{
    // Carries a kind, a code and a server message, so the loss of any of the three would be
    // noticed.
    const RemoteException failure(RemoteExceptionKind::serverDefined, 404, ServerError::withMessage(404, "gone"));
    const RemoteResult<QString> text = textOf(std::unexpected(failure));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind(), RemoteExceptionKind::serverDefined);
    EXPECT_EQ(text.error().httpErrorCode(), 404);
    EXPECT_EQ(text.error().serverError(), failure.serverError());
}

} // namespace
} // namespace orlix
