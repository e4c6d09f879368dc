/*
 * Fills in two headers before a request goes out: the stored token as a bearer Authorization
 * header, and the interface language as Accept-Language. It does not reject requests; with no
 * token stored, the Authorization header is left as it came.
 */
#include "data/middleware/access_token_interceptor.h"

#include "data/preference/app_preferences.h"

#include <QLocale>

namespace orlix {

AccessTokenInterceptor::AccessTokenInterceptor(std::shared_ptr<AppPreferences> preferences)
    : preferences_(std::move(preferences))
{
}

QCoro::Task<RequestStep> AccessTokenInterceptor::onRequest(RequestOptions options)
{
    const QString token = co_await preferences_->_readAuthString();
    if (!token.isEmpty())
        options.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    QString language = preferences_->localization();
    if (language.isEmpty()) {
        // A system name such as "de_DE" is cut at the underscore, so the header says "de".
        const QLocale system = QLocale::system();
        // The C locale (a bare LANG=C session) names no language; its texts are English.
        language =
            system.language() == QLocale::C ? QStringLiteral("en") : system.name().section(QLatin1Char('_'), 0, 0);
    }
    options.headers.set(QStringLiteral("Accept-Language"), language);
    co_return RequestStep::next(std::move(options));
}

} // namespace orlix
