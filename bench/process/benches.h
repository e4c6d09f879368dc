#pragma once

#include "bench_child.h"

#include <QString>

#include <memory>

namespace orlix::bench {

// What every benchmark starts its programs with.
struct BenchSetup {
    QString self;        // this program, which hosts the application with --host
    QString emptyWindow; // the baseline program
    QString apiBase;     // the development backend's API
    QString email;
    QString password;

    // The application, first launched (a fresh home) to the splash's frame.
    std::unique_ptr<BenchChild> startApplication() const;
    // The application in a home whose terms are accepted, signing in.
    std::unique_ptr<BenchChild> startSession() const;
    std::unique_ptr<BenchChild> startEmptyWindow(bool session) const;
};

// Each prints its figures and answers the process's exit status.
int startupBench(const BenchSetup &setup, int pairs);
int memoryBench(const BenchSetup &setup, int pairs);
// `settle`: seconds between each change and its measurement.
int idleBench(const BenchSetup &setup, int seconds, int settle);
int firstErrorBench(const BenchSetup &setup, int runs);

// The conditions of the run: platform, load average, niceness.
void printConditions(const char *what);
int fail(const QString &message);

} // namespace orlix::bench
