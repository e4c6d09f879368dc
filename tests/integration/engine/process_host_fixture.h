#pragma once

#include "integration/engine/fake_engine_knobs.h"
#include "platform/api/platform_error.h"
#include "platform/linux/engine/engine_process.h"
#include "platform/linux/engine/process_engine_host.h"
#include "unit/app/services/vpn_engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// The process host driven over real processes: the fake engine always, a
// real sing-box where one is installed. Waits are real, short and bounded.

namespace orlix::platform::test_support {

using namespace std::chrono_literals;
using test::waitUntil;

// The file's permission bits, as the system keeps them.
inline unsigned modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777u) : 0u;
}

// Gone, or a zombie nobody has collected yet (a container's first process may never).
inline bool gone(qint64 pid)
{
    return !engine_process::isAlive(pid);
}

// Whether the binary, run by this user, may create a TUN device, asked of the
// system's own tool rather than of the host's code.
inline bool mayCreateTunDevice(const QString &binary)
{
    if (::geteuid() == 0)
        return true;
    for (const char *getcap : {"/usr/sbin/getcap", "/sbin/getcap"}) {
        if (!QFileInfo(QString::fromLatin1(getcap)).isExecutable())
            continue;
        QProcess tool;
        tool.start(QString::fromLatin1(getcap), {binary});
        tool.waitForFinished(5000);
        const QString caps = QString::fromUtf8(tool.readAllStandardOutput());
        // "cap_net_admin,cap_net_raw=ep" or "= cap_net_admin+ep": permitted and effective.
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("cap_net_admin[a-z_,]*[=+]([eip]+)")).match(caps);
        return match.hasMatch() && match.captured(1).contains(QLatin1Char('e')) &&
               match.captured(1).contains(QLatin1Char('p'));
    }
    return false;
}

struct Events {
    QVariantList states;
    QVariantList alerts;
    QVariantList groups;
    int traffic = 0;
};

class ProcessEngineHostContract : public ::testing::TestWithParam<const char *> {
protected:
    // Options as every test here sets them: short waits for short tests.
    virtual void adjust(ProcessEngineHostOptions &) {}

    void SetUp() override
    {
        fake_ = QLatin1String(GetParam()) == QLatin1String("fake");
        binary_ = fake_ ? QStringLiteral(ORLIX_BIN_DIR "/orlix-fake-engine") : ProcessEngineHost::locateBinary();
        if (binary_.isEmpty())
            GTEST_SKIP() << "No sing-box binary (ORLIX_SINGBOX_PATH or PATH): the real-engine contract is skipped.";
        ASSERT_TRUE(folder_.isValid());
        host_ = makeHost();
    }

    std::unique_ptr<ProcessEngineHost> makeHost(QString binary = {})
    {
        ProcessEngineHostOptions options;
        options.binaryPath = binary.isNull() ? binary_ : binary;
        options.stopGrace = 400ms;
        options.startProbeInterval = 50ms;
        options.startSettle = 300ms;
        adjust(options);
        auto host = std::make_unique<ProcessEngineHost>(options);
        for (auto [stream, list] :
             {std::pair{EngineStream::state, &events_.states}, std::pair{EngineStream::alerts, &events_.alerts},
              std::pair{EngineStream::groups, &events_.groups}})
            host->listen(stream, &context_, [list](const QVariant &value) { list->append(value); });
        host->listen(EngineStream::traffic, &context_, [this](const QVariant &) { ++events_.traffic; });
        return host;
    }

    QVariant call(ProcessEngineHost &host, const QString &method, const QVariant &arguments = {})
    {
        QFuture<QVariant> future = host.invoke(method, arguments);
        if (!waitUntil([&] { return future.isFinished(); }, 30s))
            throw std::runtime_error("the host did not answer " + method.toStdString());
        future.waitForFinished(); // throws the host's error
        return future.resultCount() > 0 ? future.result() : QVariant();
    }
    QVariant call(const QString &method, const QVariant &arguments = {}) { return call(*host_, method, arguments); }

    // The call's PlatformError code, or empty when it succeeded.
    QString failureCode(const QString &method, const QVariant &arguments = {})
    {
        try {
            call(method, arguments);
        } catch (const PlatformError &error) {
            lastFailure_ = error.message().value_or(QString());
            return error.code();
        }
        return {};
    }

    void initialize(ProcessEngineHost &host)
    {
        call(host, "initialize", QVariantMap{{"basePath", folder_.filePath("base")}, {"workingPath", workingPath()}});
    }
    QString workingPath() const { return folder_.filePath("base/working"); }

    // A configuration with a loopback proxy inbound and a selector of two
    // direct outbounds; values that must not survive the host's rewrite.
    QByteArray config(const QJsonObject &knobs = {}, const QJsonArray &inbounds = {}) const
    {
        QJsonObject document{
            {"log", QJsonObject{{"level", "info"}, {"output", "/tmp/outside.log"}}},
            {"inbounds",
             inbounds.isEmpty()
                 ? QJsonArray{QJsonObject{
                       {"type", "mixed"}, {"tag", "in"}, {"listen", "127.0.0.1"}, {"listen_port", test::closedPort()}}}
                 : inbounds},
            {"outbounds",
             QJsonArray{
                 QJsonObject{
                     {"type", "selector"}, {"tag", "proxy"}, {"outbounds", QJsonArray{"a", "b"}}, {"default", "a"}},
                 QJsonObject{{"type", "direct"}, {"tag", "a"}}, QJsonObject{{"type", "direct"}, {"tag", "b"}}}},
            {"experimental",
             QJsonObject{{"clash_api", QJsonObject{{"external_controller", "0.0.0.0:9090"},
                                                   {"secret", ""},
                                                   {"external_ui", "ui"},
                                                   {"external_ui_download_url", "https://ui.example.invalid/ui.zip"}}},
                         {"cache_file", QJsonObject{{"enabled", true}, {"path", "/tmp/outside-cache.db"}}}}}};
        if (fake_) {
            QJsonObject all{{"traffic_interval_ms", 100}};
            for (auto it = knobs.begin(); it != knobs.end(); ++it)
                all.insert(it.key(), it.value());
            document.insert("$schema", test::fakeEngineKnobs(all));
        }
        return QJsonDocument(document).toJson();
    }

    // The fake playing sing-box `version` built with `tags`, through a small
    // wrapper in the test's folder (the host runs the binary as it finds it).
    QString enginePlaying(const QString &version, const QString &tags)
    {
        const QString path = folder_.filePath(QStringLiteral("sing-box-%1-%2").arg(version).arg(qHash(tags)));
        writeEngine(path, version, tags);
        return path;
    }
    void writeEngine(const QString &path, const QString &version, const QString &tags)
    {
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nexec '%1' --version '%2' --tags '%3' \"$@\"\n")
                         .arg(QStringLiteral(ORLIX_BIN_DIR "/orlix-fake-engine"), version, tags)
                         .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    bool waitForState(int state, std::chrono::milliseconds limit = 5s)
    {
        return waitUntil([&] { return call("getServiceState").toInt() == state; }, limit);
    }

    bool fake_ = false;
    QString binary_;
    QTemporaryDir folder_;
    QObject context_;
    Events events_;
    QString lastFailure_;
    std::unique_ptr<ProcessEngineHost> host_;
};

} // namespace orlix::platform::test_support
