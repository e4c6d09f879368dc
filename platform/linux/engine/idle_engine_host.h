#pragma once

#include "platform/linux/engine/engine_event_hub.h"

namespace orlix::platform {

// An engine host that touches no engine: for a run that only checks the
// installation (--smoke-test) beside, or instead of, the instance that owns
// the engine. It reports a stopped engine, starts nothing, stops nothing and
// writes no file; a call that would need an engine fails with a plain error.
class IdleEngineHost final : public EngineEventHub, public EngineChannel {
    Q_OBJECT

public:
    explicit IdleEngineHost(QObject *parent = nullptr);

    QFuture<QVariant> invoke(const QString &method, const QVariant &arguments = {}) override;
    QMetaObject::Connection listen(EngineStream stream, QObject *context,
                                   std::function<void(const QVariant &)> listener) override;
};

} // namespace orlix::platform
