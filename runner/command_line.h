#pragma once

#include "runner/platform_plugins.h"

#include <QString>
#include <QStringList>

namespace orlix::runner {

// What the command line asks for. It is read before the application object
// exists: "--help" and a bad flag must answer without a display.
struct CommandLine {
    bool run = false; // false: print `message` and exit with `exitCode`
    int exitCode = 0;
    QString message; // the help text (stdout) or what is wrong (stderr)
    bool smokeTest = false;
    EngineHostKind engine = EngineHostKind::service;
    // "--api-base": the backend for this run only; an address on this machine.
    QString apiBase;

    // `arguments` as main() got them, the program name first. Qt's own
    // options (-platform, -style, …) are left to the application object.
    static CommandLine read(const QStringList &arguments);
};

} // namespace orlix::runner
