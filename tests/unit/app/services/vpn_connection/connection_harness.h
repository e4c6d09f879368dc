#pragma once

#include "app/di/vpn_services.h"
#include "app/network_errors/network_request_handler.h"
#include "app/services/vpn_connection/vpn_connection_service.h"
#include "platform/api/connectivity.h"
#include "platform/linux/engine/simulated_engine_host.h"
#include "shared/async/shared_future.h"
#include "shared/json/json.h"
#include "shared/log/log.h"
#include "shared/log/log_buffer.h"
#include "support/fakes/base_auth_repository.h"
#include "support/fakes/base_vpn_repository.h"
#include "unit/app/network_errors/recording_navigation.h"
#include "unit/app/services/vpn_engine/engine_test_support.h"

#include <QHash>
#include <QPromise>

#include <gtest/gtest.h>

namespace orlix::test {

// The system's links as a test sets them; a question can also fail, or be
// held until the test answers it.
class FakeConnectivity final : public platform::Connectivity {
public:
    QFuture<QList<platform::ConnectivityResult>> checkConnectivity() override
    {
        ++questions;
        QPromise<QList<platform::ConnectivityResult>> promise;
        promise.start();
        if (fails) {
            promise.setException(std::make_exception_ptr(std::runtime_error("no connectivity service")));
        } else if (hold) {
            held.push_back(std::make_shared<QPromise<QList<platform::ConnectivityResult>>>(std::move(promise)));
            return held.back()->future();
        } else {
            promise.addResult(links);
        }
        promise.finish();
        return promise.future();
    }
    // Answers the held questions with the current links.
    void release()
    {
        hold = false;
        for (auto &promise : held) {
            promise->addResult(links);
            promise->finish();
        }
        held.clear();
    }

    QList<platform::ConnectivityResult> links{platform::ConnectivityResult::wifi};
    bool fails = false;
    bool hold = false;
    int questions = 0;
    std::vector<std::shared_ptr<QPromise<QList<platform::ConnectivityResult>>>> held;
};

// The VPN backend's sessions as a test scripts them. One operation can be
// held until the test opens the gate.
class FakeVpnRepository final : public test::BaseVpnRepository {
public:
    QCoro::Task<RemoteResult<bool>> fetchHealthcheck(Json) override
    {
        calls << QStringLiteral("healthcheck");
        co_await gateFor(QStringLiteral("healthcheck"));
        co_return copyOf(healthcheck);
    }
    QCoro::Task<RemoteResult<VpnConfigModel>> setVpnConfig(bool automatic, qint64 countryId, qint64 serverId) override
    {
        calls << QStringLiteral("start %1 %2 %3").arg(automatic).arg(countryId).arg(serverId);
        co_await gateFor(QStringLiteral("start"));
        co_return copyOf(start);
    }
    QCoro::Task<RemoteResult<bool>> setVpnDisconnect() override
    {
        calls << QStringLiteral("stop");
        co_await gateFor(QStringLiteral("stop"));
        co_return copyOf(stop);
    }
    void holdOn(const QString &operation)
    {
        held = operation;
        gate = SharedPromise<void>();
    }
    void openGate()
    {
        held.clear();
        gate.setValue();
    }
    int count(const QString &prefix) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const QString &c) { return c.startsWith(prefix); }));
    }

    RemoteResult<bool> healthcheck{true};
    RemoteResult<VpnConfigModel> start{VpnConfigModel{}};
    RemoteResult<bool> stop{true};
    QStringList calls;

private:
    // QCoro 0.8 moves from an lvalue given to co_return (its forwarding
    // return_value wins over the const reference one), so members go out as copies.
    template <typename T>
    static T copyOf(const T &value)
    {
        return value;
    }
    SharedFuture<void> gateFor(const QString &operation)
    {
        if (held == operation)
            return gate.future();
        SharedPromise<void> open;
        open.setValue();
        return open.future();
    }
    QString held;
    SharedPromise<void> gate;
};

// The stored session info, in memory.
class FakeSpParams final : public test::BaseAuthRepository {
public:
    QCoro::Task<bool> saveSpParam(QString key, QString value) override
    {
        values.insert(key, value);
        writes << key;
        co_return true;
    }
    QCoro::Task<QString> fetchSpParam(QString key) override { co_return values.value(key); }

    QHash<QString, QString> values;
    QStringList writes;
};

inline RemoteException remoteFailure(RemoteExceptionKind kind, std::optional<int> status = std::nullopt,
                                     Json messages = Json::object())
{
    return RemoteException(kind, status, ServerError(status.value_or(0), std::move(messages)));
}

// What the engine will get: a selector over two proxies.
inline const QByteArray kEngineConfig = R"({"outbounds":[
  {"type":"selector","tag":"proxy","outbounds":["auto","de-1","de-2"],"default":"auto"},
  {"type":"urltest","tag":"auto","outbounds":["de-1","de-2"]},
  {"type":"vless","tag":"de-1"},{"type":"trojan","tag":"de-2"}]})";

// A connection service over fakes of the backend, the connectivity and the
// views, the simulated engine and virtual time.
class ConnectionHarness : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::resetForTesting();
        LogBuffer::instance().clear();
        subscriptions.answer(QStringLiteral("ok"), kEngineConfig);
        VpnConfigModel model;
        model.subUrl = subscriptions.url(QStringLiteral("ok"));
        model.countryCode = QStringLiteral("DE");
        model.ip = QStringLiteral("203.0.113.11");
        model.countryId = 1;
        model.vpnServerId = 101;
        backend->start = model;
        selected = selectedServer(101);
    }
    void TearDown() override
    {
        service.reset();
        processEvents();
        Log::resetForTesting();
    }

    static ServerModel selectedServer(qint64 id)
    {
        ServerModel server;
        server.id = id;
        server.countryId = 1;
        return server;
    }

    // Made and initialised, as the application always does before anything else.
    void makeService(platform::SimulatedEngineScenario scenario = {}, bool initialise = true)
    {
        host = std::make_shared<platform::SimulatedEngineHost>(std::move(scenario), hostTimers);
        auto builder = vpnServices({backend, nullptr, session}, host, navigation);
        service = builder.makeConnectionService(
            bus, [this](const ServerModel &server) { savedLastConnected << server.id; },
            [this](bool up) { stateCalls << up; }, QBindable<ServerModel>(&selected));
        handler = builder.requestHandler;
        if (initialise) {
            runSync(service->initialize());
            stateCalls.clear();
            processEvents();
            recorder.clear();
        }
    }

    // The application's assembly of the VPN services over this harness's
    // connectivity, texts and virtual time.
    app::VpnServicesBuilder vpnServices(app::VpnRepositories repositories,
                                        std::shared_ptr<platform::EngineChannel> channel,
                                        std::shared_ptr<NavigationService> views)
    {
        app::VpnServicesBuilder builder;
        builder.repositories = std::move(repositories);
        builder.engine = VpnEngineEnvironment{std::move(channel), &time, &time};
        builder.connectivity = connectivity;
        builder.navigation = std::move(views);
        builder.texts = texts;
        return builder;
    }

    // Starts an attempt and drives it: real time for the download, virtual
    // time for the engine's waits, until it ends or `budget` of virtual time
    // is spent.
    Pending<void> connect(bool automatic = false, qint64 countryId = 1, qint64 serverId = 101,
                          std::chrono::milliseconds budget = 3s)
    {
        Pending<void> attempt(service->actionConnectVpn(automatic, countryId, onError, serverId));
        drive(attempt, budget);
        return attempt;
    }
    template <typename T>
    void drive(const Pending<T> &work, std::chrono::milliseconds budget = 3s)
    {
        driveUntil([&] { return work.done(); }, budget);
    }
    void driveUntil(const std::function<bool()> &done, std::chrono::milliseconds budget = 3s)
    {
        for (auto spent = 0ms; !done() && spent < budget; spent += 50ms) {
            waitUntil([&] { return done() || !subscriptionInFlight(); }, 2s);
            if (done())
                break;
            advance(time, 50ms, 50ms);
        }
        processEvents();
    }
    bool subscriptionInFlight() const
    {
        // The download is the only real-time step; it is over once the engine
        // was asked to check a configuration or the attempt moved past it.
        const auto events = recorder.vpnEvents();
        bool downloading = false;
        for (const auto &event : events) {
            if (event.stage == QLatin1String("config_download"))
                downloading = event.type == VpnEventType::stageStarted;
        }
        return downloading;
    }

    // "start network_check", "finish network_check success", … of the stages,
    // and "connectStarted" / "connectFinished <status> <result>".
    QStringList attemptLog() const
    {
        QStringList log;
        for (const auto &event : recorder.vpnEvents()) {
            switch (event.type) {
            case VpnEventType::connectStarted:
                log << QStringLiteral("connectStarted");
                break;
            case VpnEventType::connectFinished:
                log << QStringLiteral("connectFinished %1 %2").arg(*event.status, *event.result);
                break;
            case VpnEventType::stageStarted:
                log << QStringLiteral("start ") + *event.stage;
                break;
            case VpnEventType::stageFinished:
                log << QStringLiteral("finish %1 %2").arg(*event.stage, *event.result);
                break;
            default:
                break;
            }
        }
        return log;
    }
    QList<VpnAppEvent> eventsOf(VpnEventType type) const
    {
        QList<VpnAppEvent> out;
        for (const auto &event : recorder.vpnEvents())
            if (event.type == type)
                out << event;
        return out;
    }
    QString text(TextKey key) const { return texts->table()->text(key); }

    ManualTime time;
    ManualHostTimers hostTimers{time};
    AppEventBus bus;
    BusRecorder recorder{bus};
    SubscriptionServer subscriptions;
    std::shared_ptr<FakeVpnRepository> backend = std::make_shared<FakeVpnRepository>();
    std::shared_ptr<FakeSpParams> session = std::make_shared<FakeSpParams>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<RecordingNavigation> navigation = std::make_shared<RecordingNavigation>();
    std::shared_ptr<EnglishTexts> texts = std::make_shared<EnglishTexts>();
    std::shared_ptr<NetworkRequestHandler> handler;
    std::shared_ptr<platform::SimulatedEngineHost> host;
    QProperty<ServerModel> selected;
    QList<qint64> savedLastConnected;
    QList<bool> stateCalls;
    NetworkRequestHandler::OnError onError;
    std::unique_ptr<VpnConnectionService> service;
};

} // namespace orlix::test
