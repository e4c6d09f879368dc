/*
 * Stores the two flags the root QML binds to, signalling real changes only, and lists the
 * supported language codes.
 */
#include "app/main/root_view_state.h"

namespace orlix::app {

void RootViewState::setLoadingLocale(bool loading)
{
    if (isLoadingLocale_ == loading)
        return;
    // Stored before the signal, since bindings read the value again when it arrives.
    isLoadingLocale_ = loading;
    Q_EMIT isLoadingLocaleChanged();
}

void RootViewState::setQuitting(bool quitting)
{
    if (isQuitting_ == quitting)
        return;
    isQuitting_ = quitting;
    Q_EMIT isQuittingChanged();
}

QStringList RootViewState::supportedLocales()
{
    return {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
            QStringLiteral("fr"), QStringLiteral("ru"), QStringLiteral("tr")};
}

} // namespace orlix::app
