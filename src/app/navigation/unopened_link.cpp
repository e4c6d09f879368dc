/*
 * Turns a link that nothing opened into an error snack bar. One function wraps a plain callable
 * and the other awaits a coroutine; both still hand the outcome to their caller.
 */
#include "app/navigation/unopened_link.h"

#include "shared/log/log.h"

namespace orlix {

void showUnopenedLink(const StoreMessages &messages)
{
    messages.showSnackBar(messages.texts().unableToOpenLink(), SnackBarType::Error);
}

UrlOpener reportingUrlOpener(UrlOpener open, std::shared_ptr<NavigationService> navigation,
                             std::shared_ptr<TextLookup> texts)
{
    return [open = std::move(open), navigation = std::move(navigation), texts = std::move(texts)](const QUrl &url) {
        bool opened = false;
        try {
            // An empty `open` counts as not opened; without the first test, calling it would throw
            // std::bad_function_call.
            opened = open && open(url);
        } catch (...) {
            Log::w(QStringLiteral("Opening an outside address failed: ") + ErrorObject::fromCurrentException().text,
                   QStringLiteral("Links"));
        }
        if (opened)
            return true;
        if (navigation)
            showUnopenedLink(StoreMessages(navigation, texts));
        else
            Log::w(QStringLiteral("Nothing opened an outside address, and no view can say so"),
                   QStringLiteral("Links"));
        return false;
    };
}

// `messages` is taken by value so that it lives in the coroutine's frame; a reference could dangle
// once the wait is over.
QCoro::Task<bool> reportIfUnopened(QCoro::Task<bool> opening, StoreMessages messages)
{
    const bool opened = co_await std::move(opening);
    if (!opened)
        showUnopenedLink(messages);
    co_return opened;
}

} // namespace orlix
