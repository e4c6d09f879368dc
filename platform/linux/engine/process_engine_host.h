#pragma once

#include "platform/api/engine_channel.h"
#include "platform/linux/engine/control_api_client.h"
#include "platform/linux/engine/engine_event_hub.h"

#include <QCoroTask>
#include <QPointer>
#include <QPromise>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>

class QNetworkReply;

namespace orlix::platform {

struct ProcessEngineHostOptions {
    // The engine binary; empty when none was found (every start then fails
    // visibly). Never taken from the backend or the preferences.
    QString binaryPath;
    // How long a stopping engine has between SIGTERM and SIGKILL; within the
    // 5 s the caller waits for "stopped".
    std::chrono::milliseconds stopGrace{4000};
    std::chrono::milliseconds checkTimeout{15000};
    std::chrono::milliseconds pollInterval{100};
};

// Drives a sing-box binary as a detached process: "check" for checkConfig,
// "run" for connect, its Clash-compatible control API on 127.0.0.1 for URL
// tests, the selector, open connections, groups and traffic. The state is the
// host's own: starting from the spawn until the control API answers.
//
// The running engine is remembered in a state file in the working folder, so
// that after a crash of the application the next "initialize" adopts it (or
// stops it when it no longer answers) instead of leaving it routing traffic.
class ProcessEngineHost final : public EngineEventHub, public EngineChannel {
    Q_OBJECT

public:
    explicit ProcessEngineHost(ProcessEngineHostOptions options, QObject *parent = nullptr);
    // Stops an engine still running (a normal quit should have stopped it).
    ~ProcessEngineHost() override;

    // The build's engine path when one was given, else "sing-box" from PATH;
    // empty when neither exists.
    static QString locateBinary();
    static QString locateBinary(const QString &configured);

    QFuture<QVariant> invoke(const QString &method, const QVariant &arguments = {}) override;
    QMetaObject::Connection listen(EngineStream stream, QObject *context,
                                   std::function<void(const QVariant &)> listener) override;

    int serviceState() const { return state_; }
    qint64 enginePid() const { return pid_; }
    QString workingPath() const { return workingPath_; }
    QString configPath() const;
    QString stateFilePath() const;
    QString engineLogPath() const;

    // Forgets the running engine without stopping it, as a crash would.
    void abandonEngineForTesting();

private:
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);
    QCoro::Task<> answer(std::shared_ptr<QPromise<QVariant>> promise, QString method, QVariant arguments);

    QCoro::Task<> prepare(QVariantMap arguments);
    QCoro::Task<> checkConfig(QString content);
    void connectEngine(const QString &content);
    void disconnectEngine();
    QCoro::Task<> closeAllConnections();
    QCoro::Task<> urlTest(QString groupTag);
    QCoro::Task<> selectOutbound(QString groupTag, QString outboundTag);
    QCoro::Task<> adoptOrphan();
    QCoro::Task<bool> apiAnswers();
    QCoro::Task<> publishGroups();

    void requireInitialized() const;
    void requireBinary() const;
    void setState(int state);
    void watch();
    void onTick();
    QCoro::Task<> probeStarted(quint64 run);
    void onEngineExited();
    void openTraffic();
    void closeTraffic();
    void readTraffic();
    void forgetEngine(bool removeFiles);
    QString lastErrorLine() const;

    ProcessEngineHostOptions options_;
    QString basePath_;
    QString workingPath_;
    int state_ = 0;
    qint64 pid_ = 0;
    quint64 run_ = 0; // a new engine or a stop makes results about the old one stale
    bool probing_ = false;
    QStringList outboundOrder_;
    ControlApiClient api_;
    QTimer ticker_;
    QTimer killTimer_;
    QPointer<QNetworkReply> traffic_;
    QByteArray trafficBuffer_;
    qint64 uplinkTotal_ = 0;
    qint64 downlinkTotal_ = 0;
};

} // namespace orlix::platform
