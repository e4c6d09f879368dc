/*
 * Requests one content page and returns its JSON undecoded.
 */
#include "data/source/remote/catalog/catalog_api_service.h"

#include "data/client/rest/rest_api_client.h"

#include <QUrl>

namespace orlix {

CatalogApiService::CatalogApiService(std::shared_ptr<RestApiClient> client) : client_(std::move(client)) {}

QCoro::Task<Json> CatalogApiService::fetchContent(QString slug)
{
    // Encoding turns "a/b" into "a%2Fb", which stays one path segment; the result is plain ASCII,
    // so fromLatin1 loses nothing.
    const QString path = QStringLiteral("/blog/") + QString::fromLatin1(QUrl::toPercentEncoding(slug));
    co_return co_await client_->requestJson(RestMethod::get, path);
}

} // namespace orlix
