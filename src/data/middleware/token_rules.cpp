/*
 * Answers two questions about a request: whether it is one of the public calls, judged by the end
 * of its path, and which bearer token it carries.
 */
#include "data/middleware/token_rules.h"

namespace orlix {

bool isPublicRequest(const RequestOptions &options)
{
    const QString path = options.uriPath();
    if (path.endsWith(QLatin1String("/auth/login")) || path.endsWith(QLatin1String("/auth/reset_password")) ||
        path.endsWith(QLatin1String("/auth/resend_verification")))
        return true;
    // The method counts here: a GET of the same path is not public.
    return options.method.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0 &&
           path.endsWith(QLatin1String("/account"));
}

std::optional<QString> bearerTokenOf(const RequestOptions &options)
{
    const auto header = options.headers.get(QStringLiteral("Authorization"));
    if (!header || !header->startsWith(QLatin1String("Bearer ")))
        return std::nullopt;
    // 7 is the length of "Bearer ". A header with nothing after it gives an empty string, not
    // nullopt, so callers test for both.
    return header->mid(7);
}

} // namespace orlix
