#pragma once

#include "domain/entity/device_session_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QProperty>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orlix {

class DeviceSessionsService;
class NavigationService;
class TextLookup;

// The device-sessions page's state: the service's sessions mirrored, whether
// all other devices can be signed out now, and the confirmations before each
// deletion. Made with its service per main shell; loads once when made.
class DeviceSessionsStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main shell")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged BINDABLE bindableIsLoading)
    Q_PROPERTY(
        bool isDeletingOthers READ isDeletingOthers NOTIFY isDeletingOthersChanged BINDABLE bindableIsDeletingOthers)
    Q_PROPERTY(bool canDeleteOthers READ canDeleteOthers NOTIFY canDeleteOthersChanged BINDABLE bindableCanDeleteOthers)
    // One card per session in the list's order: {id, title ("" for none),
    // isCurrent, lastLogin (the local date as "dd.MM.yyyy", "" when unreadable),
    // isDeleting}.
    Q_PROPERTY(QVariantList sessionRows READ sessionRows NOTIFY sessionRowsChanged FINAL)

public:
    struct Dependencies {
        std::shared_ptr<DeviceSessionsService> service;
        std::shared_ptr<NavigationService> navigation;
        std::shared_ptr<TextLookup> texts;
    };

    // The confirmations' width.
    static constexpr double kConfirmationWidth = 256;

    explicit DeviceSessionsStore(Dependencies dependencies, QObject *parent = nullptr);

    bool isLoading() const { return isLoading_; }
    bool isDeletingOthers() const { return isDeletingOthers_; }
    bool canDeleteOthers() const { return canDeleteOthers_; }
    QBindable<bool> bindableIsLoading() { return &isLoading_; }
    QBindable<bool> bindableIsDeletingOthers() { return &isDeletingOthers_; }
    QBindable<bool> bindableCanDeleteOthers() { return &canDeleteOthers_; }
    const QProperty<QList<DeviceSessionModel>> &sessions() const { return sessions_; }
    const QProperty<QSet<qint64>> &deletingIds() const { return deletingIds_; }
    Q_INVOKABLE bool isDeleting(qint64 id) const { return deletingIds_.value().contains(id); }
    QVariantList sessionRows() const;

    QCoro::Task<> load();
    QCoro::Task<> deleteSession(qint64 id);
    // Asks before ending one session; nothing while it or all others are
    // being ended. Completes when the dialog closed (and a confirmed
    // deletion ended).
    QCoro::Task<> confirmDelete(qint64 id);
    // Asks before ending all others; nothing unless canDeleteOthers.
    QCoro::Task<> confirmDeleteOtherSessions();

    // The same for the page, which does not wait.
    Q_INVOKABLE void requestLoad();
    Q_INVOKABLE void requestConfirmDelete(qint64 id);
    Q_INVOKABLE void requestConfirmDeleteOtherSessions();

Q_SIGNALS:
    void isLoadingChanged();
    void isDeletingOthersChanged();
    void canDeleteOthersChanged();
    void sessionsChanged();
    void sessionRowsChanged();

private:
    Dependencies dependencies_;

    Q_OBJECT_BINDABLE_PROPERTY(DeviceSessionsStore, bool, isLoading_, &DeviceSessionsStore::isLoadingChanged)
    Q_OBJECT_BINDABLE_PROPERTY(DeviceSessionsStore, bool, isDeletingOthers_,
                               &DeviceSessionsStore::isDeletingOthersChanged)
    Q_OBJECT_BINDABLE_PROPERTY(DeviceSessionsStore, bool, canDeleteOthers_,
                               &DeviceSessionsStore::canDeleteOthersChanged)
    QProperty<QList<DeviceSessionModel>> sessions_;
    QProperty<QSet<qint64>> deletingIds_;
    QPropertyNotifier sessionsNotifier_;
    QPropertyNotifier deletingNotifier_;
};

} // namespace orlix
