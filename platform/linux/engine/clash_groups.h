#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QVariantList>

namespace orlix::platform {

// The engine's outbound groups as the groups event carries them, from the
// control API's GET /proxies reply. Groups follow the configuration's
// outbound order (a JSON object's keys are sorted, and "the first selectable
// group" depends on order); without an order, the reply's. A group's items
// carry their protocol and the delay of their last URL test.
QVariantList groupsFromClashProxies(const QJsonObject &proxiesReply, const QStringList &outboundOrder);

} // namespace orlix::platform
