// The entry of the benchmarks that run the whole application through a test
// fixture: the object hooks go in before the first QObject, the framework
// takes its flags, and the remaining words are the benchmark's own.

#include "figures.h"
#include "live_objects.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Each figure shows as it is measured, also when the output is a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!orlix::bench::LiveObjects::install())
        std::fprintf(stderr, "this Qt has no object hooks: live objects are not counted\n");
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        orlix::bench::arguments() << QString::fromLocal8Bit(argv[i]);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
