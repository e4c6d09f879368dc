#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace orlix::bench {

// One measured program: started in folders of its own (configuration, data,
// cache, runtime), so it meets neither the developer's preferences nor
// another instance, and spoken to by lines on its stdin and stdout.
class BenchChild {
public:
    // `preferences`, when given, is the preference file it finds at start.
    BenchChild(const QString &program, const QStringList &arguments, const QJsonObject &preferences = {});
    ~BenchChild();

    // The monotonic time just before the program was started.
    qint64 startedAt() const { return startedAt_; }
    qint64 pid() const { return process_.processId(); }

    // The rest of the first line that starts with `prefix` (and a space),
    // reading past other lines; empty with failure() set when the program
    // ends, says "error ..." or the time runs out.
    QByteArray waitFor(const QByteArray &prefix, int timeoutMs = 60000);
    // The rest of a line with that prefix read so far (by waitFor), else empty.
    QByteArray said(const QByteArray &prefix) const;
    void send(const QByteArray &command);
    QString failure() const { return failure_; }

private:
    QTemporaryDir home_;
    QTemporaryDir runtime_;
    QProcess process_;
    qint64 startedAt_ = 0;
    QByteArray pending_;
    QByteArray seen_;
    QString failure_;
};

// The development backend on a loopback port of the system's choosing, with
// one account, for the whole run.
class DevBackend {
public:
    DevBackend(const QString &program, const QString &email, const QString &password);
    ~DevBackend();
    // "http://127.0.0.1:PORT", or empty when it did not start.
    QString address() const { return address_; }

private:
    QProcess process_;
    QString address_;
};

} // namespace orlix::bench
