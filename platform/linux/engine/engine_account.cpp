#include "platform/linux/engine/engine_account.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/close_range.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace orlix::platform::engine_account {

namespace {

constexpr quint64 kKept =
    (quint64(1) << CAP_NET_ADMIN) | (quint64(1) << CAP_NET_RAW) | (quint64(1) << CAP_NET_BIND_SERVICE);

// glibc's wrappers of the id calls synchronise every thread of the process;
// a forked child has one, and gets the kernel's calls directly.
long rawCall(long number, long a = 0, long b = 0, long c = 0)
{
    return ::syscall(number, a, b, c);
}

} // namespace

std::optional<EngineAccount> find(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QByteArray encoded = QFile::encodeName(name);
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    int error = 0;
    while ((error = ::getpwnam_r(encoded.constData(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || found->pw_uid == 0 || found->pw_gid == 0)
        return std::nullopt;
    return EngineAccount{name, found->pw_uid, found->pw_gid};
}

int enter(uid_t uid, gid_t gid) noexcept
{
    if (uid == 0 || gid == 0)
        return EPERM;
    // The service's signal handlers end with the exec; what it blocked or
    // ignored would not.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &standard, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // While still root: out of the bounding set goes all the engine must
    // never regain. The loop ends at the first number the kernel does not know.
    for (int capability = 0; capability < 64; ++capability) {
        if (kKept & (quint64(1) << capability))
            continue;
        if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) {
            if (errno == EINVAL)
                break;
            return errno;
        }
    }
    // Keeps the permitted set across the change of user; without it the
    // kernel empties it at setresuid.
    if (::prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0)
        return errno;
    const gid_t noGroups[1] = {0};
    if (rawCall(SYS_setgroups, 0, reinterpret_cast<long>(noGroups)) != 0)
        return errno;
    if (rawCall(SYS_setresgid, long(gid), long(gid), long(gid)) != 0)
        return errno;
    if (rawCall(SYS_setresuid, long(uid), long(uid), long(uid)) != 0)
        return errno;
    if (::getuid() != uid || ::geteuid() != uid || ::getgid() != gid || ::getegid() != gid)
        return EPERM;

    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    data[0].effective = data[0].permitted = data[0].inheritable = quint32(kKept);
    if (rawCall(SYS_capset, reinterpret_cast<long>(&header), reinterpret_cast<long>(data)) != 0)
        return errno;
    // Ambient capabilities are what an exec of a plain binary keeps.
    for (int capability : {CAP_NET_ADMIN, CAP_NET_RAW, CAP_NET_BIND_SERVICE}) {
        if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, capability, 0, 0) != 0)
            return errno;
    }
    if (::prctl(PR_SET_KEEPCAPS, 0, 0, 0, 0) != 0)
        return errno;
    // No set-id or file-capability binary can give the engine more.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return errno;
    return 0;
}

void closeExtraDescriptorsOnExec() noexcept
{
    if (rawCall(SYS_close_range, 3, long(~0U), CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // Kernels before 5.11: one by one, up to the limit of open files.
    rlimit limit{};
    const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? std::min<rlim_t>(limit.rlim_cur, 1 << 20)
                            : 65536;
    for (rlim_t fd = 3; fd < last; ++fd) {
        const int flags = ::fcntl(int(fd), F_GETFD);
        if (flags >= 0)
            ::fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    }
}

quint64 keptCapabilities()
{
    return kKept;
}

} // namespace orlix::platform::engine_account
