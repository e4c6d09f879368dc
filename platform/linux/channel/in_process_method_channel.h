#pragma once

#include "platform/api/method_channel.h"

#include <QObject>

namespace orlix::platform {

// The runner and the application share one process on Linux, so the channel
// is a queued call on the event loop.
class InProcessMethodChannel final : public MethodChannel {
public:
    explicit InProcessMethodChannel(QString name = QString::fromLatin1(kVpnChannelName));
    ~InProcessMethodChannel() override;

    QString name() const override { return name_; }
    void setMethodCallHandler(Handler handler) override;
    void invokeMethod(const QString &method, const QVariant &argument) override;

private:
    const QString name_;
    Handler handler_;
    // Queued calls die with the channel.
    QObject context_;
};

} // namespace orlix::platform
