/*
 * Posts each call to the event loop and looks for the handler only when the call is delivered
 * there.
 */
#include "platform/linux/channel/in_process_method_channel.h"

#include <QMetaObject>

namespace orlix::platform {

InProcessMethodChannel::InProcessMethodChannel(QString name) : name_(std::move(name)) {}

InProcessMethodChannel::~InProcessMethodChannel() = default;

void InProcessMethodChannel::setMethodCallHandler(Handler handler)
{
    handler_ = std::move(handler);
}

void InProcessMethodChannel::invokeMethod(const QString &method, const QVariant &argument)
{
    QMetaObject::invokeMethod(
        &context_,
        [this, method, argument] {
            // Checked at delivery, so a handler set after invokeMethod() but before the loop runs
            // still gets the call.
            if (handler_)
                handler_(method, argument);
        },
        Qt::QueuedConnection);
}

} // namespace orlix::platform
