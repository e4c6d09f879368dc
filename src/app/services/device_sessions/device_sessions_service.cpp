/*
 * Loads and sorts the device sessions, and removes ended ones from the local list instead of
 * reloading it. Each fetch and each successful deletion advances a shared generation counter, so a
 * load begun earlier finds itself stale and drops its reply. The asynchronous methods hold a
 * shared pointer to the service while they wait, so it must be owned by one.
 */
#include "app/services/device_sessions/device_sessions_service.h"

#include "app/di/app_use_cases.h"
#include "shared/state/action_guard.h"
#include "shared/utils/date_utils.h"

#include <algorithm>

namespace orlix {

DeviceSessionsService::DeviceSessionsService(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

QList<DeviceSessionModel> DeviceSessionsService::sorted(QList<DeviceSessionModel> sessions)
{
    // Pairs each session with its parsed time, so that parsing happens once per session and not in
    // every comparison.
    struct Keyed {
        DeviceSessionModel session;
        std::optional<QDateTime> seen;
    };
    QList<Keyed> keyed;
    keyed.reserve(sessions.size());
    for (DeviceSessionModel &session : sessions) {
        // The time has to be read before the session is moved from on the next line.
        std::optional<QDateTime> seen = tryParseISODateToLocal(session.lastSeenAt);
        keyed.append({std::move(session), std::move(seen)});
    }
    // Stable, so sessions that compare equal keep the order they arrived in.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.session.isCurrent != b.session.isCurrent)
            return a.session.isCurrent;
        // Two unreadable times compare as equal, which keeps the ordering consistent for the sort.
        // Sessions seen at 11:00, never readably, and at 12:00 come out as 12:00, 11:00,
        // unreadable, all after the current device.
        if (!a.seen || !b.seen)
            return a.seen.has_value() && !b.seen.has_value();
        return *a.seen > *b.seen;
    });
    QList<DeviceSessionModel> out;
    out.reserve(keyed.size());
    for (Keyed &entry : keyed)
        out.append(std::move(entry.session));
    return out;
}

QCoro::Task<> DeviceSessionsService::fetch()
{
    std::shared_ptr<DeviceSessionsService> self = shared_from_this();
    const Generation::Value generation = generation_.next();
    isLoading_ = true;
    std::optional<QList<DeviceSessionModel>> reply;
    try {
        std::shared_ptr<FetchDeviceSessionsUseCase> useCase = dependencies_.useCases->fetchDeviceSessionsUseCase;
        std::function<QCoro::Task<RemoteResult<QList<DeviceSessionModel>>>()> request = [useCase] {
            return useCase->execute();
        };
        auto handling = dependencies_.requestHandler->handle<QList<DeviceSessionModel>>(std::move(request));
        reply = co_await std::move(handling);
    } catch (...) {
        endLoad(generation);
        throw;
    }
    // Whatever advanced the generation, a newer fetch or a deletion, now looks after isLoading_,
    // so a stale load leaves it alone.
    if (!generation_.isCurrent(generation))
        co_return;
    ActionGuard action;
    // Without a reply the previous list stays, but loading still ends.
    if (reply)
        sessions_ = sorted(std::move(*reply));
    isLoading_ = false;
}

void DeviceSessionsService::endLoad(Generation::Value generation)
{
    if (generation_.isCurrent(generation))
        isLoading_ = false;
}

QCoro::Task<> DeviceSessionsService::deleteSession(qint64 id)
{
    std::shared_ptr<DeviceSessionsService> self = shared_from_this();
    {
        // The property's set is changed by copying it and writing it back, which also marks this
        // id as being deleted before the request starts.
        QSet<qint64> deleting = deletingIds_.value();
        deleting.insert(id);
        deletingIds_ = std::move(deleting);
    }
    std::optional<bool> deleted;
    try {
        std::shared_ptr<DeleteDeviceSessionUseCase> useCase = dependencies_.useCases->deleteDeviceSessionUseCase;
        std::function<QCoro::Task<RemoteResult<bool>>()> request = [useCase, id] { return useCase->execute(id); };
        auto handling = dependencies_.requestHandler->handle<bool>(std::move(request));
        deleted = co_await std::move(handling);
    } catch (...) {
        QSet<qint64> deleting = deletingIds_.value();
        deleting.remove(id);
        deletingIds_ = std::move(deleting);
        throw;
    }
    ActionGuard action;
    // A missing reply and a false one both leave the list as it was.
    if (deleted && *deleted) {
        // A load that started before the deletion would bring the session
        // back: its reply is dropped, and the list is correct without it.
        generation_.next();
        // The load made stale above will no longer lower this flag itself, so it would otherwise
        // stay raised.
        isLoading_ = false;
        QList<DeviceSessionModel> kept = sessions_.value();
        kept.removeIf([id](const DeviceSessionModel &session) { return session.id == id; });
        sessions_ = std::move(kept);
    }
    // Read again after the wait, because other deletions may have changed the set meanwhile. If 5
    // and 8 overlap and 5 ends first, {5, 8} becomes {8}.
    QSet<qint64> deleting = deletingIds_.value();
    deleting.remove(id);
    deletingIds_ = std::move(deleting);
}

QCoro::Task<> DeviceSessionsService::deleteOtherSessions()
{
    // The check and the flag set below have no suspension between them, so a second call on the
    // same thread can't slip through.
    if (isDeletingOthers_.value())
        co_return;
    std::shared_ptr<DeviceSessionsService> self = shared_from_this();
    isDeletingOthers_ = true;
    std::optional<bool> deleted;
    try {
        std::shared_ptr<DeleteOtherDeviceSessionsUseCase> useCase =
            dependencies_.useCases->deleteOtherDeviceSessionsUseCase;
        std::function<QCoro::Task<RemoteResult<bool>>()> request = [useCase] { return useCase->execute(); };
        auto handling = dependencies_.requestHandler->handle<bool>(std::move(request));
        deleted = co_await std::move(handling);
    } catch (...) {
        isDeletingOthers_ = false;
        throw;
    }
    ActionGuard action;
    if (deleted && *deleted) {
        // As with a single deletion, a load already under way could bring the ended sessions back,
        // so its reply is made stale.
        generation_.next();
        QList<DeviceSessionModel> kept = sessions_.value();
        kept.removeIf([](const DeviceSessionModel &session) { return !session.isCurrent; });
        sessions_ = std::move(kept);
        isLoading_ = false;
    }
    // Lowered after success and refusal alike; the catch block does it for exceptions, or later
    // calls would return at once.
    isDeletingOthers_ = false;
}

} // namespace orlix
