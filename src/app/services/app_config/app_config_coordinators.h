#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orlix {

class AppConfigStore;
class AppEventBus;

// Sign-in asks for the signed-in configuration; sign-out drops it when it
// starts and asks for the signed-out one when it has finished.
class AppConfigAuthCoordinator {
public:
    AppConfigAuthCoordinator(std::shared_ptr<AppConfigStore> store, std::shared_ptr<AppEventBus> bus);

    // Subscribes once; a second call does nothing.
    void initialize();

private:
    std::shared_ptr<AppConfigStore> store_;
    std::shared_ptr<AppEventBus> bus_;
    QObject context_;
    bool subscribed_ = false;
};

// Another backend base: the configuration of the old one is dropped and the
// new one asked for.
class AppConfigEndpointCoordinator {
public:
    // How to follow the newly selected bases (EndpointService::listenChanges).
    using ChangeSubscription =
        std::function<QMetaObject::Connection(QObject *context, std::function<void(const QString &)> listener)>;

    AppConfigEndpointCoordinator(ChangeSubscription changes, std::shared_ptr<AppConfigStore> store);

    void initialize();

private:
    ChangeSubscription changes_;
    std::shared_ptr<AppConfigStore> store_;
    QObject context_;
    bool subscribed_ = false;
};

} // namespace orlix
