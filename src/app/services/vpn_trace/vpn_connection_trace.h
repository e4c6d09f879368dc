#pragma once

#include "app/services/vpn_trace/vpn_connection_stage.h"
#include "shared/async/clock.h"
#include "shared/exceptions/remote_exception.h"
#include "shared/log/stack_trace.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace orlix {

class AppEventBus;

// How a stage judges the result of its action. Without isSuccess, or when it
// yields nothing, the stage succeeded; failureKind names why a result failed.
template <typename T>
struct VpnStageOptions {
    std::function<std::optional<bool>(const T &)> isSuccess;
    std::function<std::optional<QString>(const T &)> failureKind;
};

template <>
struct VpnStageOptions<void> {
};

// Thrown in place of a stage that would begin after its attempt was
// cancelled: no later stage of a cancelled attempt runs.
class VpnAttemptCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "the connect attempt was cancelled"; }
};

// One connect attempt's record of its stages: every stage is reported on the
// bus as a stageStarted and a stageFinished event. What an action records
// (a backend failure, a caught error) describes only its own stage. The trace
// never swallows an error: a thrown one is reported and thrown on unchanged.
class VpnConnectionTrace {
public:
    VpnConnectionTrace(qint64 attemptId, AppEventBus &bus, const Clock &clock = Clock::system());

    qint64 attemptId() const { return attemptId_; }

    // Asked before each stage begins; once it answers true, run() throws
    // VpnAttemptCancelled instead of starting the stage.
    void setCancellation(std::function<bool()> isCancelled) { isCancelled_ = std::move(isCancelled); }
    bool isCancelled() const { return isCancelled_ && isCancelled_(); }

    // `action` is called once, without arguments, and returns QCoro::Task<T>.
    // Inside a coroutine, hand it over as a named variable (std::move): g++ 12
    // destroys a temporary argument of a co_await expression twice.
    template <typename T, typename Action>
    QCoro::Task<T> run(VpnConnectionStage stage, Action action, VpnStageOptions<T> options = {})
    {
        if (isCancelled())
            throw VpnAttemptCancelled();
        const qint64 startedAt = beginStage(stage);
        std::exception_ptr thrown;
        if constexpr (std::is_void_v<T>) {
            try {
                auto task = action();
                co_await std::move(task);
            } catch (...) {
                thrown = std::current_exception();
            }
            if (thrown) {
                finishWithError(stage, startedAt, thrown);
                std::rethrow_exception(thrown);
            }
            finish(stage, startedAt, true, std::nullopt);
        } else {
            std::optional<T> result;
            try {
                auto task = action();
                result.emplace(co_await std::move(task));
            } catch (...) {
                thrown = std::current_exception();
            }
            if (thrown) {
                finishWithError(stage, startedAt, thrown);
                std::rethrow_exception(thrown);
            }
            std::optional<bool> judged = options.isSuccess ? options.isSuccess(*result) : std::nullopt;
            const bool success = judged.value_or(true);
            std::optional<QString> kind;
            if (!success && options.failureKind)
                kind = options.failureKind(*result);
            finish(stage, startedAt, success, kind);
            co_return std::move(*result);
        }
    }

    // Records a backend failure for the running stage and hands it back, so it
    // can serve as the failure branch when a result is unfolded.
    const RemoteException &setRemoteError(const RemoteException &error);

    // Records a caught error's type name and stack for the running stage.
    void setCaughtError(const std::exception_ptr &error, const std::optional<StackTrace> &stack);

    // The engine's version, carried by every stage event from here on: the
    // engine is the user's own install, and its version explains its faults.
    void setEngineVersion(const QString &version) { engineVersion_ = version; }

private:
    qint64 beginStage(VpnConnectionStage stage);
    void finish(VpnConnectionStage stage, qint64 startedAt, bool success, const std::optional<QString> &failureKind);
    void finishWithError(VpnConnectionStage stage, qint64 startedAt, const std::exception_ptr &error);

    qint64 attemptId_;
    AppEventBus &bus_;
    const Clock &clock_;
    std::optional<RemoteException> remoteError_;
    std::optional<QString> errorType_;
    std::optional<QString> stack_;
    std::function<bool()> isCancelled_;
    std::optional<QString> engineVersion_;
};

} // namespace orlix
