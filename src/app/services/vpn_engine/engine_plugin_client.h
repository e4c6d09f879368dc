#pragma once

#include "platform/api/engine_channel.h"

#include <QCoroTask>
#include <QVariant>

#include <functional>
#include <memory>

namespace orlix {

// The application's side of the engine channel. Calls made before the
// plugin's initialisation has been started fail with a StateError; a call that
// the host drops unanswered fails instead of hanging for ever.
class EnginePluginClient {
public:
    explicit EnginePluginClient(std::shared_ptr<platform::EngineChannel> channel);

    // The plugin's one initialisation per process, shared by every caller.
    QCoro::Task<> initialize();

    QCoro::Task<QVariant> invoke(QString method, QVariant arguments = {});

    QMetaObject::Connection listen(platform::EngineStream stream, QObject *context,
                                   std::function<void(const QVariant &)> listener);

private:
    std::shared_ptr<platform::EngineChannel> channel_;
};

} // namespace orlix
