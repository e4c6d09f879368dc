/*
 * Awaits one content page and reduces it to the text of its first translation, passing a failed
 * request's error on unchanged.
 */
#include "domain/use_cases/catalog/fetch_content_use_case.h"

namespace orlix {

FetchContentUseCase::FetchContentUseCase(std::shared_ptr<CatalogRepository> repository)
    : repository_(std::move(repository))
{
}

QCoro::Task<RemoteResult<QString>> FetchContentUseCase::execute(QString slug)
{
    const RemoteResult<AgreementModel> page = co_await repository_->fetchContent(std::move(slug));
    if (!page)
        co_return std::unexpected(page.error());
    // constFirst needs a non-empty list, so this check must come before it.
    if (page->translations.isEmpty())
        co_return std::unexpected(RemoteException::invalidResponse());
    co_return page->translations.constFirst().text;
}

} // namespace orlix
