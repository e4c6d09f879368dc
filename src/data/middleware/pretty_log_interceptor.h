#pragma once

#include "data/client/http/interceptor.h"

namespace orlix {

// The develop flavour's request log: every request, reply and failure as a
// block of lines under "HTTP", with credentials masked. Writes nothing while
// local logging is off, and never reports to the error tracker.
class PrettyLogInterceptor final : public Interceptor {
public:
    // A body longer than this is cut to its start, which says what it was.
    static constexpr qsizetype kMaxBodyCharacters = 4096;

    InterceptorSteps steps() const override { return stepsOverriddenBy<PrettyLogInterceptor>(); }
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;
    QCoro::Task<ResponseStep> onResponse(HttpResponse response) override;
    QCoro::Task<ErrorStep> onError(HttpRequestError error) override;

    static QString requestBlock(const RequestOptions &options);
    static QString responseLine(const HttpResponse &response);
    static QString errorBlock(const HttpRequestError &error);
};

} // namespace orlix
