#pragma once

#include <QString>

namespace orlix {

// One selectable outbound of the engine's selector group.
struct VpnOutboundOption {
    QString tag;      // the value sent back on selection
    QString protocol; // display label; empty for "auto"
    int delayMs = 0;  // last URL-test delay; 0 or less: not measured
    bool isSelected = false;
    bool isAuto = false;

    bool operator==(const VpnOutboundOption &) const = default;
};

} // namespace orlix
