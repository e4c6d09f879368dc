#pragma once

#include "fake_engine_config.h"

#include <QHttpServer>
#include <QHttpServerResponder>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace orlix::fake_engine {

// The Clash-compatible control API routes the process host uses: /version,
// /proxies, PUT /proxies/{group}, /group/{group}/delay, DELETE /connections
// and the /traffic stream. Every route wants the configuration's secret.
class FakeControlApi : public QObject {
public:
    FakeControlApi(const FakeEngineConfig &config, const FakeEngineBuild &build);

    // The failure in the engine's words ("listen tcp 127.0.0.1:9090: bind:
    // address already in use"), or none when it listens.
    std::optional<QString> listen();

private:
    struct Proxy {
        QString tag;
        QString type; // as the API names it: "Selector", "URLTest", "VLESS", …
        QStringList members;
        QString now;
        std::optional<int> lastDelay; // the engine keeps the latest result only
        bool testing = false;         // a URLTest group's own test is running
    };
    // One group's URL test in flight: answered when every member is done.
    struct GroupTest {
        QString group;
        std::shared_ptr<QHttpServerResponder> responder;
        QJsonObject results;
        int pending = 0;
        // Any other group than URLTest: members not yet started, the shared
        // deadline, and whether it has passed.
        QStringList waiting;
        int running = 0;
        bool expired = false;
        QSet<QString> open; // started and not finished
    };

    bool authorised(const QHttpServerRequest &request) const;
    QByteArray proxiesReply() const;
    QJsonObject proxyJson(const Proxy &proxy) const;
    Proxy *find(const QString &tag);
    void sendTraffic();
    void testGroup(Proxy &group, std::optional<int> timeoutMs, QHttpServerResponder &&responder);
    void testMembers(const std::shared_ptr<GroupTest> &test, QStringList members, int limitMs, bool inRounds);
    void startWaitingMembers(const std::shared_ptr<GroupTest> &test);
    void expire(const std::shared_ptr<GroupTest> &test);
    void memberDone(const std::shared_ptr<GroupTest> &test, const QString &tag, std::optional<int> delay);

    FakeEngineConfig config_;
    FakeEngineBuild build_;
    QHttpServer server_;
    QList<Proxy> proxies_;
    std::vector<std::shared_ptr<QHttpServerResponder>> trafficStreams_;
    std::vector<std::shared_ptr<QHttpServerResponder>> held_; // requests never answered
    QTimer trafficTimer_;
    qint64 tick_ = 0;
};

} // namespace orlix::fake_engine
