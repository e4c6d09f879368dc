// The baseline of the process benchmarks: an empty Qt Quick window of the
// application's size, in a program that links Qt Quick alone.
//
//   orlix-bench-empty-window startup   prints "phase main <ns>" in main() and
//                                      "frame <ns>" at its first frame, and ends
//   orlix-bench-empty-window session   prints "frame <ns>" and "ready", then obeys
//                                      hide, show-connect (shows), usage, quit
// Started by orlix-bench-process, not by hand.

#include "child_side.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdlib>
#include <cstring>

using namespace orlix::bench;

int main(int argc, char *argv[])
{
    say("phase main " + QByteArray::number(monotonicNs()));
    const bool startup = argc > 1 && std::strcmp(argv[1], "startup") == 0;
    QGuiApplication application(argc, argv);
    QQuickWindow window;
    window.resize(890, 625);
    onFirstFrame(
        window, [] { return true; },
        [startup, &window](qint64 at) {
            say("frame " + QByteArray::number(at));
            say("graphics " + graphicsName(window));
            if (startup)
                std::_Exit(0);
            say("ready");
        });
    countFrames(window);
    StdinCommands commands;
    commands.on("hide", [&window] {
        window.hide();
        say("hidden");
    });
    commands.on("show-connect", [&window] {
        window.show();
        say("connected");
    });
    commands.on("usage", [] { say(usageLine()); });
    commands.on("quit", [] { std::_Exit(0); });
    window.show();
    return application.exec();
}
