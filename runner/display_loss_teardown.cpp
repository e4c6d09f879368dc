#include "runner/display_loss_teardown.h"

#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <thread>
#include <utility>

namespace orlix::runner {

namespace {

std::function<void()> gTeardown;
std::thread::id gOwner;
QtMessageHandler gPreviousHandler = nullptr;
bool gHandlerInstalled = false;
bool gAtExitRegistered = false;

extern "C" void runTeardownAtExit()
{
    // Only the thread that made the program's objects may destroy them.
    if (!gTeardown || std::this_thread::get_id() != gOwner)
        return;
    const std::function<void()> teardown = std::exchange(gTeardown, {});
    teardown();
}

// Qt writes this just before its exit(1), and nothing else says that the
// exit comes. Registered only then, the teardown runs before the destructor
// of every static object made so far: registered at the start, it would run
// after those of the many Qt makes while running, and the views need them.
void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
    if (type == QtWarningMsg && gTeardown && !gAtExitRegistered &&
        message.startsWith(QLatin1StringView("The X11 connection broke")))
        gAtExitRegistered = std::atexit(runTeardownAtExit) == 0;
}

} // namespace

DisplayLossTeardown::DisplayLossTeardown(std::function<void()> teardown)
{
    gTeardown = std::move(teardown);
    gOwner = std::this_thread::get_id();
    // Installed before the application library's own handler, which passes
    // every message on to this one; it stays, so the chain stays whole.
    if (!gHandlerInstalled) {
        gPreviousHandler = qInstallMessageHandler(onMessage);
        gHandlerInstalled = true;
    }
}

DisplayLossTeardown::~DisplayLossTeardown()
{
    gTeardown = {};
}

} // namespace orlix::runner
