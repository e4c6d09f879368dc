/*
 * Launches the devbackend and reads the address from its first output, recording a test failure
 * when either step goes wrong.
 */
#include "support/http/devbackend_process.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <chrono>

namespace orlix::test {

QString startDevBackend(QProcess &process, const QString &program, const QStringList &arguments)
{
    // Port 0 lets the system pick a free port, so parallel runs do not collide.
    process.start(program, QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    if (!process.waitForStarted(5000)) {
        ADD_FAILURE() << "the devbackend did not start: " << process.errorString().toStdString();
        return {};
    }
    QByteArray out;
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    // Output may arrive in pieces, so it is gathered until a newline; the wait also ends when the
    // process exits.
    while (!out.contains('\n') && !deadline.hasExpired() &&
           process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        out += process.readAllStandardOutput();
    // Anchored at both ends: any output besides this one line is a failure.
    static const QRegularExpression listening(QStringLiteral(R"(\Alistening on (http://127\.0\.0\.1:\d+)\n\z)"));
    const auto match = listening.match(QString::fromLatin1(out));
    if (!match.hasMatch()) {
        ADD_FAILURE() << "the devbackend did not say where it listens: " << out.toStdString();
        return {};
    }
    return match.captured(1);
}

} // namespace orlix::test
