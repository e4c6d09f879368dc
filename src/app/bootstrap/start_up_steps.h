#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace orlix::app {

// One step of start-up. An awaited step finishes before the next begins; a
// started one runs on beside the steps after it, its failure going to the
// error capture.
struct StartUpStep {
    QString name;
    std::function<QCoro::Task<>()> run;
    bool awaited = true;
};

// Hears the name of each step as it begins.
using StepObserver = std::function<void(const QString &step)>;

QStringList stepNames(const QList<StartUpStep> &steps);
// A failing awaited step ends the run there and passes its error on.
QCoro::Task<> runSteps(QList<StartUpStep> steps, StepObserver observe = {});

} // namespace orlix::app
