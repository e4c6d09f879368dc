#pragma once

#include "shared/record/remote_result.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orlix {

class NavigationService;
class TextLookup;

// Runs backend calls for the services and presents their failures: a
// blocking dialog when the connection itself is in trouble, a forced new
// sign-in when the token refresh failed, otherwise the caller's callback or a
// general error dialog. While a blocking dialog is up, calls are not made at
// all. One instance serves the whole process.
class NetworkRequestHandler {
public:
    using OnError = std::function<void(const RemoteException &)>;

    struct Dependencies {
        std::shared_ptr<NavigationService> navigation;
        std::shared_ptr<TextLookup> texts;
        // Whether the endpoint catalogue would accept a recovery code now.
        std::function<bool()> canImportEndpoint;
        // Signs the user out and opens the sign-in.
        std::function<QCoro::Task<>()> forceReauth;
    };

    explicit NetworkRequestHandler(Dependencies dependencies);

    // The call's value, or none. Errors the call throws (not results) pass
    // through; so does a failure that cannot be presented for want of a view.
    template <typename T>
    QCoro::Task<std::optional<T>> handle(std::function<QCoro::Task<RemoteResult<T>>()> request, OnError onError = {},
                                         bool useNoInternetErrorForTimeout = false)
    {
        if (flags_->blockingErrorShown)
            co_return std::nullopt;
        auto running = request();
        RemoteResult<T> result = co_await std::move(running);
        if (result)
            co_return std::move(*result);
        auto presenting = present(std::move(result.error()), std::move(onError), useNoInternetErrorForTimeout);
        co_await std::move(presenting);
        co_return std::nullopt;
    }

    bool blockingErrorShown() const { return flags_->blockingErrorShown; }
    // The VPN connect road lets its session start through even while an
    // earlier blocking dialog is remembered.
    void clearBlockingErrorShown() { flags_->blockingErrorShown = false; }
    bool forceReauthRunning() const { return flags_->forceReauthRunning; }

    static bool isBlockingKind(RemoteExceptionKind kind);

private:
    struct Flags {
        bool blockingErrorShown = false;
        bool forceReauthRunning = false;
    };

    QCoro::Task<> present(RemoteException failure, OnError onError, bool useNoInternetErrorForTimeout);
    QCoro::Task<> forceReauth();
    void showErrorAlertDialog(const QString &title, const QString &message, bool blocking);

    Dependencies dependencies_;
    // Shared with the dialogs' callbacks, which may outlive a call.
    std::shared_ptr<Flags> flags_ = std::make_shared<Flags>();
};

} // namespace orlix
