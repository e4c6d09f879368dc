/*
 * Runs start-up steps in list order, naming each to the observer before awaiting or spawning it.
 */
#include "app/bootstrap/start_up_steps.h"

#include "shared/async/spawn.h"

namespace orlix::app {

QStringList stepNames(const QList<StartUpStep> &steps)
{
    QStringList names;
    for (const StartUpStep &step : steps)
        names.append(step.name);
    return names;
}

// Takes the list by value, so the closures stay alive while their tasks are awaited.
QCoro::Task<> runSteps(QList<StartUpStep> steps, StepObserver observe)
{
    for (const StartUpStep &step : steps) {
        if (observe)
            observe(step.name);
        if (!step.awaited) {
            spawn(step.run(), step.name);
            continue;
        }
        auto running = step.run();
        co_await std::move(running);
    }
}

} // namespace orlix::app
