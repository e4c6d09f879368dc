#pragma once

#include "platform/api/engine_channel.h"
#include "platform/linux/engine/control_api_client.h"
#include "platform/linux/engine/engine_account.h"
#include "platform/linux/engine/engine_event_hub.h"
#include "platform/linux/engine/engine_log_file.h"
#include "platform/linux/engine/engine_stop_now.h"
#include "platform/linux/engine/engine_version.h"
#include "platform/linux/engine/process_exit_watch.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace orlix::platform {

struct EngineStateRecord;

struct ProcessEngineHostOptions {
    // The engine binary; empty when none was found (every start then fails
    // visibly). Never taken from the backend or the preferences.
    QString binaryPath;
    // How long a stopping engine has between SIGTERM and SIGKILL: longer than
    // the 10 s sing-box allows itself to remove its routes and firewall rules.
    std::chrono::milliseconds stopGrace{12000};
    std::chrono::milliseconds checkTimeout{15000};
    // `sing-box version` answers at once; a binary that does not is not one we can drive.
    std::chrono::milliseconds versionTimeout{5000};
    // While starting only: how often the control API is asked whether it answers.
    std::chrono::milliseconds startProbeInterval{100};
    // How long one such question, or an adoption's, waits for its answer.
    std::chrono::milliseconds apiProbeTimeout{1000};
    // From 1.11 the control API opens last: an engine that answers has
    // started. 1.10 opens it before its inbounds (and the TUN device), so
    // there only its start line counts. An engine of no known version counts
    // as started once it says so, or has stayed alive this long after answering.
    std::chrono::milliseconds startSettle{1500};
    std::chrono::milliseconds logCheckInterval{5000};
    // sing-box tests the members of a URLTest group ten at a time, each with
    // this limit of its own, and answers when all are done; the host waits
    // that long per round of ten, plus the margin. Any other group is tested
    // ten at a time within one deadline the host names (see urlTestTimeout).
    std::chrono::milliseconds urlTestMemberLimit{15000};
    std::chrono::milliseconds urlTestMargin{5000};
    qint64 logMaxBytes = EngineLogFile::kMaxBytes;
    // The control API's port; a free loopback port unless a test names one.
    std::function<quint16()> choosePort;
    // Whether the engine may create a TUN device (the binary's capabilities).
    std::function<bool(const QString &)> tunCapability;
    // The engine service (root) runs every sing-box process as this system
    // user (see engine_account.h), in a folder of its own inside the working
    // folder; while the user does not exist, nothing is run and a start or
    // check fails with ENGINE_USER_MISSING. Empty: sing-box runs as we do.
    QString engineUser;
};

// Drives a sing-box binary as a detached process: "version" to know what it
// can do (read again whenever the binary changes), "check" for checkConfig,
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
    // Where the engine works and writes (its -D): the working folder, or the
    // engine user's own folder inside it.
    QString engineFolder() const;
    // What `sing-box version` said, once read.
    const std::optional<EngineVersion> &engineVersion() const { return engineVersion_; }
    // The time-out a group's delay test is asked with: sing-box gives all
    // members one deadline and tests ten at a time, so a selector gets 5 s per
    // ten members, within the 45 s between two tests.
    static std::chrono::milliseconds selectorTestTimeout(qsizetype members);

    // The stop of the running engine for an end without the event loop.
    std::shared_ptr<EngineStopNow> stopNowHandle() const { return stopNow_; }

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
    bool isOurs(const EngineStateRecord &record) const;
    QCoro::Task<bool> apiAnswers();
    QCoro::Task<bool> apiRefusesStrangers();
    QCoro::Task<> publishGroups();
    std::chrono::milliseconds urlTestLimit(const QString &groupTag) const;

    void requireInitialized() const;
    void requireBinary() const;
    QCoro::Task<> readEngineVersion();
    void requireSupportedEngine() const;
    // The account to run sing-box as: none without an engine user; throws
    // ENGINE_USER_MISSING when the user does not exist.
    std::optional<EngineAccount> engineAccount() const;
    void prepareEngineFolder(const EngineAccount &account) const;
    QStringList runArguments() const;
    void spawn(const QString &content);
    void setState(int state);
    void onStartProbe();
    QCoro::Task<> probeStarted(quint64 run);
    void markStarted();
    void onEngineExited(qint64 pid);
    bool retryOnTakenPort(const QString &reason);
    void openTraffic();
    void closeTraffic();
    void readTraffic();
    void forgetEngine(bool removeFiles);
    EngineLogFile log() const { return EngineLogFile(engineLogPath()); }
    // The host is gone or going: coroutines resumed by its destructor end at once.
    static bool ended(const QPointer<ProcessEngineHost> &self) { return !self || self->closing_; }

    ProcessEngineHostOptions options_;
    QString basePath_;
    QString workingPath_;
    int state_ = 0;
    qint64 pid_ = 0;
    quint64 startTime_ = 0;
    quint64 run_ = 0; // a new engine or a stop makes results about the old one stale
    bool probing_ = false;
    bool closing_ = false;
    QElapsedTimer answeredSince_; // while starting: since the control API first answered
    QString startContent_;        // while starting: the configuration, for a retry on another port
    int portRetries_ = 0;
    std::optional<EngineVersion> engineVersion_;
    QString versionStamp_;     // the binary the version was read from (size, times, inode)
    QString versionFirstLine_; // what it said when that was no version
    QStringList outboundOrder_;
    QHash<QString, QPair<QString, qsizetype>> groupShapes_; // tag -> type, member count
    ControlApiClient api_;
    ProcessExitWatch exitWatch_;
    std::shared_ptr<EngineProcessStopNow> stopNow_ = std::make_shared<EngineProcessStopNow>();
    QTimer startProbe_;
    QTimer logCheck_;
    QTimer killTimer_;
    QPointer<QNetworkReply> traffic_;
    QByteArray trafficBuffer_;
    qint64 uplinkTotal_ = 0;
    qint64 downlinkTotal_ = 0;
};

} // namespace orlix::platform
