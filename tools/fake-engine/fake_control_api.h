#pragma once

#include "fake_engine_config.h"

#include <QHttpServer>
#include <QHttpServerResponder>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

namespace orlix::fake_engine {

// The Clash-compatible control API routes the process host uses: /version,
// /proxies, PUT /proxies/{group}, /group/{group}/delay, DELETE /connections
// and the /traffic stream. Every route wants the configuration's secret.
class FakeControlApi : public QObject {
public:
    explicit FakeControlApi(const FakeEngineConfig &config);

    bool listen();

private:
    struct Proxy {
        QString tag;
        QString type; // as the API names it: "Selector", "URLTest", "VLESS", …
        QStringList members;
        QString now;
        QList<int> history;
    };

    bool authorised(const QHttpServerRequest &request) const;
    QJsonObject proxiesReply() const;
    QJsonObject proxyJson(const Proxy &proxy) const;
    Proxy *find(const QString &tag);
    void sendTraffic();

    FakeEngineConfig config_;
    QHttpServer server_;
    QList<Proxy> proxies_;
    std::vector<std::shared_ptr<QHttpServerResponder>> trafficStreams_;
    QTimer trafficTimer_;
    qint64 tick_ = 0;
};

} // namespace orlix::fake_engine
