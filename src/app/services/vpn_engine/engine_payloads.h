#pragma once

#include "app/services/vpn_engine/vpn_outbound_option.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace orlix {

enum class EngineServiceState { stopped = 0, starting = 1, started = 2, stopping = 3 };

// Reads a state payload; anything but the integers 0 to 3 (a missing value,
// a text, another number) reads as stopped.
EngineServiceState engineServiceStateOf(const QVariant &payload);

// The outbound list of one groups event: the options of the first selectable
// group ("direct" dropped, "auto" first, measured delays ascending, then the
// unmeasured), and that group's tag. No selectable group: no tag, no options.
// Missing or mistyped fields read as empty, false or 0.
struct OutboundListUpdate {
    std::optional<QString> selectorTag;
    QList<VpnOutboundOption> options;
};
OutboundListUpdate outboundListOf(const QVariant &groupsPayload);

// The display label of an outbound: its type trimmed and lower-cased; without
// a type, the tag's part before its first "-" (lower-cased) when that dash is
// not the first character; else the tag unchanged.
QString resolveProtocolType(const QString &type, const QString &tag);

} // namespace orlix
