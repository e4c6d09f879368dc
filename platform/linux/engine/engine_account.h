#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

namespace orlix::platform {

// The system user the engine service runs sing-box as: never root, and
// holding nothing of root's but the three capabilities a TUN engine needs
// (create the device and set routes, raw sockets for ICMP, low ports).
struct EngineAccount {
    QString name;
    uid_t uid = 0;
    gid_t gid = 0;
};

namespace engine_account {

// The user of that name in the system's user database, with its own group;
// none when it does not exist, and none for root (uid 0) or a group 0: the
// engine never runs as root, whatever the database says.
std::optional<EngineAccount> find(const QString &name);

// Called in a forked child just before exec, as root: drops every
// supplementary group, becomes the account (real, effective and saved ids)
// keeping only CAP_NET_ADMIN, CAP_NET_RAW and CAP_NET_BIND_SERVICE as
// effective, permitted, inheritable and ambient capabilities (so they survive
// the exec), takes every other capability out of the bounding set, sets
// no_new_privs and resets the signal dispositions and mask. Only system calls
// (async-signal-safe): the parent may have threads. Answers 0, or the errno
// of the step that failed; the child must then not exec.
int enter(uid_t uid, gid_t gid) noexcept;

// Marks every descriptor from 3 up close-on-exec, so that nothing the
// service holds open (its bus connection, its folder) reaches the engine.
// Also async-signal-safe.
void closeExtraDescriptorsOnExec() noexcept;

// The capabilities enter() keeps, as a bit mask of capability numbers.
quint64 keptCapabilities();

} // namespace engine_account

} // namespace orlix::platform
