#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace orlix::test {

// Starts the built devbackend on a loopback port of the system's choosing
// with `arguments`, and answers the address it prints ("http://127.0.0.1:PORT"),
// or an empty text after a test failure that says why. The caller owns (and
// ends) the process.
QString startDevBackend(QProcess &process, const QString &program, const QStringList &arguments);

} // namespace orlix::test
