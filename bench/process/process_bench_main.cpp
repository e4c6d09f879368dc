// Start-up, memory and idle cost of the whole application against an empty
// Qt Quick window of the same size, measured in the same run. Hand-run,
// never a timed test; see README "Benchmarks".
//
//   orlix-bench-process startup [pairs=10]
//   orlix-bench-process memory [pairs=3]
//   orlix-bench-process idle [seconds=60] [settle-seconds=5]
//   orlix-bench-process first-error [runs=3]
//
// The application is hosted by this program itself (--host): it does the
// runner's steps in process and loads libOrlixApp.so from beside it, with
// the simulated engine and the development backend (started here on a free
// loopback port). Each run has a home of its own. The children draw on
// $QT_QPA_PLATFORM (offscreen when unset; run under xvfb-run with
// QT_QPA_PLATFORM=xcb for a real X server). Signing in needs the keyring:
// run under `dbus-run-session -- scripts/with-keyring.sh`.

#include "app_host.h"
#include "benches.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

using namespace orlix::bench;

namespace {

constexpr auto kEmail = "demo@orlixvpn.invalid";
constexpr auto kPassword = "demo-password";

int usage()
{
    std::fputs("usage: orlix-bench-process startup [pairs=10] | memory [pairs=3] | idle [seconds=60] [settle=5] | "
               "first-error [runs=3]\n",
               stderr);
    return 64;
}

int host(int argc, char *argv[])
{
    // --host <startup|session> <api-base> <email> <password>
    if (argc != 6)
        return usage();
    HostOptions options;
    options.run = std::strcmp(argv[2], "session") == 0 ? HostRun::session : HostRun::startup;
    options.apiBase = QString::fromLocal8Bit(argv[3]);
    options.email = QString::fromLocal8Bit(argv[4]);
    options.password = QString::fromLocal8Bit(argv[5]);
    return runAppHost(argc, argv, options);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--host") == 0)
        return host(argc, argv);
    if (argc < 2 || argc > 4)
        return usage();
    const QByteArray which = argv[1];
    const int count = argc >= 3 ? std::atoi(argv[2]) : 0;
    const int settle = argc == 4 ? std::atoi(argv[3]) : 5;
    if ((argc >= 3 && count <= 0) || settle < 0 || (argc == 4 && which != "idle"))
        return usage();

    QCoreApplication application(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath();
    BenchSetup setup{QCoreApplication::applicationFilePath(),
                     bin + QStringLiteral("/orlix-bench-empty-window"),
                     {},
                     QString::fromLatin1(kEmail),
                     QString::fromLatin1(kPassword)};
    for (const QString &program :
         {setup.emptyWindow, bin + QStringLiteral("/orlix-devbackend"), bin + QStringLiteral("/libOrlixApp.so")})
        if (!QFileInfo::exists(program))
            return fail(program + QStringLiteral(" is not built"));
    if (which != "startup" && qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return fail(QStringLiteral("signing in needs a keyring: run under "
                                   "`dbus-run-session -- scripts/with-keyring.sh`"));
    DevBackend backend(bin + QStringLiteral("/orlix-devbackend"), setup.email, setup.password);
    if (backend.address().isEmpty())
        return fail(QStringLiteral("the development backend did not start"));
    setup.apiBase = backend.address() + QStringLiteral("/api");

    if (which == "startup")
        return startupBench(setup, count ? count : 10);
    if (which == "memory")
        return memoryBench(setup, count ? count : 3);
    if (which == "idle")
        return idleBench(setup, count ? count : 60, settle);
    if (which == "first-error")
        return firstErrorBench(setup, count ? count : 3);
    return usage();
}
