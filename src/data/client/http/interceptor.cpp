/*
 * Supplies the pass-through defaults of the three interceptor steps: each moves its input
 * unchanged into a `next` outcome, and nothing here suspends.
 */
#include "data/client/http/interceptor.h"

namespace orlix {

QCoro::Task<RequestStep> Interceptor::onRequest(RequestOptions options)
{
    co_return RequestStep::next(std::move(options));
}

QCoro::Task<ResponseStep> Interceptor::onResponse(HttpResponse response)
{
    co_return ResponseStep::next(std::move(response));
}

QCoro::Task<ErrorStep> Interceptor::onError(HttpRequestError error)
{
    co_return ErrorStep::next(std::move(error));
}

} // namespace orlix
