#pragma once

#include <QString>

namespace orlix::bench {

enum class HostRun {
    // Ends at the first frame of the splash.
    startup,
    // Signs in and waits on "/home" for the parent's commands.
    session,
};

struct HostOptions {
    HostRun run = HostRun::startup;
    QString apiBase;
    QString email;
    QString password;
};

// The runner's steps in this process (the application object, the fixed
// window, the Linux plugins with the simulated engine, libOrlixApp.so loaded
// from beside this program and its entry called, the window shown), with the
// benchmark's observers on the window. Prints, one a line:
//   phase <name> <ns>   main, application, plugins, library, entry: when the
//                       runner's step of that name was done
//   window-frame <ns>   the first frame of the window (before the root view)
//   frame <ns>          the first frame that shows the splash
//   at <path>           each page start-up and sign-in pass
//   home                signed in, on "/home", the home screen loaded
// then obeys hide, show-connect (answers "connected <address>"), usage, quit.
int runAppHost(int argc, char *argv[], const HostOptions &options);

} // namespace orlix::bench
