#pragma once

#include "data/client/http/cancel_token.h"
#include "data/client/http/http_response.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace orlix {

class RestApiClient;

// The catalogue's two HTTP calls, over the endpoint client (absolute
// addresses, no application interceptors). Redirects are never followed.
class EndpointApiService {
public:
    // Connect, receive and the whole call, each.
    static constexpr std::chrono::milliseconds kTimeout{5'000};

    explicit EndpointApiService(std::shared_ptr<RestApiClient> client);

    // The manifest file's text. Throws on any failure: transport, a status
    // outside 200 to 299, more than 64 KiB, text that is not UTF-8, or 5 s
    // passing. The transfer is dropped when the call ends, however it ends.
    QCoro::Task<QString> download(QUrl uri);

    // GET base + "/ping", expecting JSON. Throws on transport failures, any
    // status outside 200 to 299 and after 5 s; cancelling `cancelToken` aborts
    // it.
    QCoro::Task<HttpResponse> ping(QString base, CancelToken cancelToken);

private:
    std::shared_ptr<RestApiClient> client_;
};

} // namespace orlix
