#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QString>

#include <functional>

class QObject;

namespace orlix {

// The failover side of the endpoint catalogue as the domain sees it.
class EndpointConnectionRepository {
public:
    virtual ~EndpointConnectionRepository() = default;

    // Probes every candidate base after a recovery-code import; true when one
    // answered (it becomes the base in force).
    virtual QCoro::Task<bool> verifyAfterImport() = 0;

    // The stream of newly selected API bases: `listener` is called, in a later
    // turn of the event loop, for each base that becomes current, until
    // `context` is destroyed or the connection is disconnected. Nothing is
    // replayed.
    virtual QMetaObject::Connection listenChanges(QObject *context, std::function<void(const QString &)> listener) = 0;
};

} // namespace orlix
