/*
 * Decides whether the engine may create a TUN device without starting it. Root passes at once;
 * otherwise the file system must honour file capabilities and the binary's security.capability
 * attribute must grant cap_net_admin.
 */
#include "platform/linux/engine/tun_permission.h"

#include <QFile>

#include <linux/capability.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

namespace orlix::platform {

namespace {

bool fileGrantsNetAdmin(const QString &binaryPath)
{
    const QByteArray path = QFile::encodeName(binaryPath);
    vfs_ns_cap_data data{};
    const ssize_t size = ::getxattr(path.constData(), "security.capability", &data, sizeof data);
    // Twelve bytes hold the magic word and the first permitted and inheritable pair, the least
    // that revision 1 stores. A missing attribute gives -1, which fails here too.
    if (size < static_cast<ssize_t>(sizeof(quint32) * 3))
        return false;
    const quint32 magic = data.magic_etc;
    const quint32 revision = magic & VFS_CAP_REVISION_MASK;
    if (revision != VFS_CAP_REVISION_1 && revision != VFS_CAP_REVISION_2 && revision != VFS_CAP_REVISION_3)
        return false;
    // Capabilities only reach a binary that does not raise them itself when
    // the effective flag is set.
    if (!(magic & VFS_CAP_FLAGS_EFFECTIVE))
        return false;
    // CAP_NET_ADMIN is number 12, so it sits in word 0 under the mask 1 << 12.
    return (data.data[CAP_TO_INDEX(CAP_NET_ADMIN)].permitted & CAP_TO_MASK(CAP_NET_ADMIN)) != 0;
}

} // namespace

bool fileCapabilitiesHonoured(const QString &path, const StatvfsCall &statvfsCall)
{
    if (path.isEmpty())
        return false;
    struct statvfs info {};
    const QByteArray encoded = QFile::encodeName(path);
    const int result = statvfsCall ? statvfsCall(encoded.constData(), &info) : ::statvfs(encoded.constData(), &info);
    return result == 0 && (info.f_flag & ST_NOSUID) == 0;
}

bool engineCanCreateTunDevice(const QString &binaryPath)
{
    if (::geteuid() == 0)
        return true;
    return fileCapabilitiesHonoured(binaryPath) && fileGrantsNetAdmin(binaryPath);
}

} // namespace orlix::platform
