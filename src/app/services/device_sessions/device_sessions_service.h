#pragma once

#include "app/network_errors/network_request_handler.h"
#include "domain/entity/device_session_model.h"
#include "shared/async/generation.h"

#include <QCoroTask>
#include <QList>
#include <QProperty>
#include <QSet>

#include <memory>

namespace orlix {

namespace app {
struct AppUseCases;
}

// The devices signed in to the account, this one first, then the most
// recently seen; ending one of them or all others. Made with its store per
// main shell.
class DeviceSessionsService : public std::enable_shared_from_this<DeviceSessionsService> {
public:
    struct Dependencies {
        std::shared_ptr<app::AppUseCases> useCases;
        std::shared_ptr<NetworkRequestHandler> requestHandler;
    };

    explicit DeviceSessionsService(Dependencies dependencies);

    const QProperty<QList<DeviceSessionModel>> &sessions() const { return sessions_; }
    const QProperty<bool> &isLoading() const { return isLoading_; }
    const QProperty<QSet<qint64>> &deletingIds() const { return deletingIds_; }
    const QProperty<bool> &isDeletingOthers() const { return isDeletingOthers_; }

    // Loads and sorts the sessions; a reply overtaken by a newer load or by a
    // deletion is dropped.
    QCoro::Task<> fetch();
    // Ends one session and drops it from the list.
    QCoro::Task<> deleteSession(qint64 id);
    // Ends every session but this one; nothing while such a deletion runs.
    QCoro::Task<> deleteOtherSessions();

    // This device first; then by last sight, latest first; unreadable times last.
    static QList<DeviceSessionModel> sorted(QList<DeviceSessionModel> sessions);

private:
    void endLoad(Generation::Value generation);

    Dependencies dependencies_;
    Generation generation_;

    QProperty<QList<DeviceSessionModel>> sessions_;
    QProperty<bool> isLoading_{false};
    QProperty<QSet<qint64>> deletingIds_;
    QProperty<bool> isDeletingOthers_{false};
};

} // namespace orlix
