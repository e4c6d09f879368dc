/*
 * Asks the desktop to give the engine binary its network capabilities, and reports whether it has
 * them afterwards. A binary that already has them ends the request at once. Otherwise the path is
 * examined from the file up to the root folder, and a path that passes is handed to pkexec, which
 * runs setcap on it. A request that cannot be made is thrown as an error with its own code, while
 * a prompt the user dismisses comes back as false.
 */
#include "platform/linux/engine/tun_permission_request.h"

#include "platform/api/engine_error.h"
#include "platform/linux/engine/engine_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/stat.h>

namespace orlix::platform {

namespace {

Q_LOGGING_CATEGORY(lcPermission, "orlix.engine.permission")

// pkexec's own exit codes.
constexpr int kDismissed = 126;
// pkexec also gives 127 when an error kept it from asking, so run() reads its output as well to
// tell a missing agent apart.
constexpr int kNotAuthorised = 127;

const QString kFix = QStringLiteral(
    "; the engine binary must be a regular file owned by root that only root can write, in folders only root can "
    "write (for example: sudo chown root:root <binary> && sudo chmod 755 <binary>), named by its own path");

[[noreturn]] void fail(EngineErrorCode code, const QString &message)
{
    throw engineError(code, message);
}

// The user's home folder and name are no business of the log.
QString masked(QString output)
{
    const QString home = QDir::homePath();
    // With a home of "/" every slash in the text would turn into "~".
    if (home.size() > 1)
        output.replace(home, QStringLiteral("~"));
    return output.trimmed().left(500);
}

using Unsafe = TunPermissionRequest::Unsafe;

// Looks at one entry of the path with lstat, so a link is judged as a link and not by its target.
// Links are settled before the write test, because Linux reports mode 0777 for them and that test
// would refuse root's own.
std::optional<Unsafe> checkEntry(const QString &path, bool isFile, std::optional<unsigned> alsoTrusted)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Unsafe{EngineErrorCode::unsafeBinary, QStringLiteral("%1 cannot be examined").arg(path)};
    const bool trustedOwner = info.st_uid == 0 || (alsoTrusted && info.st_uid == *alsoTrusted);
    if (S_ISLNK(info.st_mode)) {
        // A link of root's (/bin -> usr/bin) is part of the system; any other
        // lets its owner point the grant elsewhere.
        if (isFile || info.st_uid != 0)
            return Unsafe{EngineErrorCode::unsafeBinaryLink,
                          QStringLiteral("%1 is reached through a symbolic link").arg(path)};
        return std::nullopt;
    }
    if (isFile && !S_ISREG(info.st_mode))
        return Unsafe{EngineErrorCode::unsafeBinary, QStringLiteral("%1 is not a regular file").arg(path)};
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // A sticky folder (/tmp) keeps others from replacing what is root's in it.
    const bool sticky = !isFile && (info.st_mode & S_ISVTX) != 0;
    // Root's 0755 passes and root's 0775 does not. /tmp as root's 1777 passes as a folder, but the
    // same bits on a file would not. An owner counts as a writer whatever the mode says, since he
    // can change it.
    if (!trustedOwner || (othersWrite && !sticky))
        return Unsafe{EngineErrorCode::unsafeBinaryWritable,
                      QStringLiteral("%1 can be written by users other than root").arg(path)};
    return std::nullopt;
}

std::optional<Unsafe> checkFolders(QString folder, std::optional<unsigned> alsoTrusted)
{
    // /opt/x/bin is followed by /opt/x, /opt and /, each of them checked. The walk relies on an
    // absolute path to reach "/", which unsafeToGrant() ensures first.
    while (true) {
        if (auto unsafe = checkEntry(folder, false, alsoTrusted))
            return unsafe;
        if (folder == QLatin1String("/"))
            return std::nullopt;
        folder = QFileInfo(folder).path();
    }
}

} // namespace

std::optional<TunPermissionRequest::Unsafe> TunPermissionRequest::unsafeToGrant(const QString &path,
                                                                                std::optional<unsigned> alsoTrusted)
{
    if (!QDir::isAbsolutePath(path))
        return Unsafe{EngineErrorCode::unsafeBinary, QStringLiteral("%1 is not an absolute path").arg(path)};
    const QString clean = QDir::cleanPath(path);
    if (auto unsafe = checkEntry(clean, true, alsoTrusted))
        return unsafe;
    if (auto unsafe = checkFolders(QFileInfo(clean).path(), alsoTrusted))
        return unsafe;
    // The folders as the system resolves them, through root's own links.
    const QString canonical = QFileInfo(clean).canonicalPath();
    if (canonical.isEmpty())
        return Unsafe{EngineErrorCode::unsafeBinary, QStringLiteral("%1 cannot be resolved").arg(path)};
    // With root's link /bin -> usr/bin, a binary in /bin has the canonical folder /usr/bin. The
    // first walk saw /bin and / but not /usr, so the resolved folders are walked too.
    return canonical == QFileInfo(clean).path() ? std::nullopt : checkFolders(canonical, alsoTrusted);
}

QCoro::Task<bool> TunPermissionRequest::run() const
{
    if (capable(binaryPath))
        co_return true;
    // Checked before the prompt, so the user is not asked to authorise a grant that would be
    // refused.
    if (const auto unsafe = unsafeToGrant(binaryPath, trustedOwnerForTesting))
        fail(unsafe->code, QStringLiteral("the VPN permission is not granted to an engine others could change: ") +
                               unsafe->reason + kFix);
    if (!QFileInfo(pkexecPath).isExecutable())
        fail(EngineErrorCode::authorizationToolMissing,
             QStringLiteral("no authorisation prompt: %1 is missing (install polkit's pkexec, or grant the engine "
                            "%2 by hand)")
                 .arg(pkexecPath, QLatin1String(kCapabilities)));

    // Without a graphical agent pkexec would otherwise ask for root's password
    // on the terminal the program was started from, unseen behind the window.
    const QStringList arguments{QStringLiteral("--disable-internal-agent"), setcapPath, QLatin1String(kCapabilities),
                                QDir::cleanPath(binaryPath)};
    qCInfo(lcPermission) << "Asking for the VPN permission through" << pkexecPath;
    auto running = engine_process::runToCompletion(pkexecPath, arguments, QDir::rootPath(), timeout);
    const engine_process::Completion completion = co_await std::move(running);
    const QString output = masked(QString::fromLocal8Bit(completion.standardError));
    if (!output.isEmpty())
        qCInfo(lcPermission).noquote() << "pkexec:" << output;
    if (!completion.started)
        fail(EngineErrorCode::permissionRequestFailed, QStringLiteral("%1 could not be run").arg(pkexecPath));
    // setcap's success alone is not the answer: on a nosuid mount the attribute can be set and
    // still have no effect, so capable is asked again.
    if (completion.succeeded())
        co_return capable(binaryPath);
    if (!completion.timedOut && !completion.crashed && completion.exitCode == kNotAuthorised &&
        output.contains(QLatin1String("authentication agent"), Qt::CaseInsensitive))
        fail(EngineErrorCode::authenticationAgentMissing,
             QStringLiteral("no authorisation agent is running to ask for the VPN permission"));
    // Dismissed (126), refused (127), left open, or setcap itself failed.
    qCInfo(lcPermission) << "The VPN permission was not granted; exit" << completion.exitCode
                         << (completion.exitCode == kDismissed ? "(dismissed)" : "");
    co_return false;
}

} // namespace orlix::platform
