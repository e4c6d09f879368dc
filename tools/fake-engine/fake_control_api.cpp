#include "fake_control_api.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace orlix::fake_engine {

namespace {

using Status = QHttpServerResponder::StatusCode;

QString apiTypeOf(const QString &type)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("selector"), QStringLiteral("Selector")},
        {QStringLiteral("urltest"), QStringLiteral("URLTest")},
        {QStringLiteral("direct"), QStringLiteral("Direct")},
        {QStringLiteral("block"), QStringLiteral("Reject")},
        {QStringLiteral("dns"), QStringLiteral("DNS")},
        {QStringLiteral("vless"), QStringLiteral("VLESS")},
        {QStringLiteral("vmess"), QStringLiteral("VMess")},
        {QStringLiteral("trojan"), QStringLiteral("Trojan")},
        {QStringLiteral("shadowsocks"), QStringLiteral("Shadowsocks")},
        {QStringLiteral("hysteria2"), QStringLiteral("Hysteria2")},
        {QStringLiteral("tuic"), QStringLiteral("TUIC")},
        {QStringLiteral("wireguard"), QStringLiteral("WireGuard")},
    };
    if (names.contains(type))
        return names.value(type);
    return type.isEmpty() ? type : type.left(1).toUpper() + type.mid(1);
}

QHttpServerResponse message(const QString &text, Status status)
{
    return QHttpServerResponse(QJsonObject{{QStringLiteral("message"), text}}, status);
}

} // namespace

FakeControlApi::FakeControlApi(const FakeEngineConfig &config) : config_(config)
{
    QStringList all;
    for (const QJsonValue &value : config_.document.value(QStringLiteral("outbounds")).toArray()) {
        const QJsonObject outbound = value.toObject();
        Proxy proxy;
        proxy.tag = outbound.value(QStringLiteral("tag")).toString();
        proxy.type = apiTypeOf(outbound.value(QStringLiteral("type")).toString());
        for (const QJsonValue &member : outbound.value(QStringLiteral("outbounds")).toArray())
            proxy.members << member.toString();
        const QString preferred = outbound.value(QStringLiteral("default")).toString();
        proxy.now = proxy.members.contains(preferred) ? preferred : proxy.members.value(0);
        proxies_ << proxy;
        all << proxy.tag;
    }
    proxies_ << Proxy{QStringLiteral("GLOBAL"), QStringLiteral("Selector"), all, all.value(0), {}};

    server_.route(QStringLiteral("/version"), QHttpServerRequest::Method::Get,
                  [this](const QHttpServerRequest &request) {
                      if (!authorised(request))
                          return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
                      return QHttpServerResponse(QJsonObject{{QStringLiteral("version"), QStringLiteral("fake-1.11.0")},
                                                             {QStringLiteral("premium"), false},
                                                             {QStringLiteral("meta"), true}});
                  });
    server_.route(QStringLiteral("/proxies"), QHttpServerRequest::Method::Get,
                  [this](const QHttpServerRequest &request) {
                      if (!authorised(request))
                          return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
                      return QHttpServerResponse(proxiesReply());
                  });
    server_.route(QStringLiteral("/proxies/<arg>"), QHttpServerRequest::Method::Put,
                  [this](const QString &name, const QHttpServerRequest &request) {
                      if (!authorised(request))
                          return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
                      Proxy *group = find(QUrl::fromPercentEncoding(name.toUtf8()));
                      if (!group)
                          return message(QStringLiteral("Resource not found"), Status::NotFound);
                      if (group->type != QLatin1String("Selector"))
                          return message(QStringLiteral("Must be a Selector"), Status::BadRequest);
                      const QString chosen =
                          QJsonDocument::fromJson(request.body()).object().value(QStringLiteral("name")).toString();
                      if (!group->members.contains(chosen))
                          return message(QStringLiteral("Selector update error: not found"), Status::BadRequest);
                      group->now = chosen;
                      return QHttpServerResponse(Status::NoContent);
                  });
    server_.route(QStringLiteral("/group/<arg>/delay"), QHttpServerRequest::Method::Get,
                  [this](const QString &name, const QHttpServerRequest &request) {
                      if (!authorised(request))
                          return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
                      bool validTimeout = false;
                      QUrlQuery(request.url()).queryItemValue(QStringLiteral("timeout")).toInt(&validTimeout);
                      if (!validTimeout)
                          return message(QStringLiteral("Body invalid"), Status::BadRequest);
                      Proxy *group = find(QUrl::fromPercentEncoding(name.toUtf8()));
                      if (!group || group->members.isEmpty())
                          return message(QStringLiteral("Resource not found"), Status::NotFound);
                      QJsonObject result;
                      int best = -1;
                      for (qsizetype i = 0; i < group->members.size(); ++i) {
                          const QString &tag = group->members.at(i);
                          const int delay = config_.delays.value(tag, 40 + 15 * static_cast<int>(i));
                          if (Proxy *member = find(tag))
                              member->history << delay;
                          result.insert(tag, delay);
                          if (best < 0 || delay < best) {
                              best = delay;
                              if (group->type == QLatin1String("URLTest"))
                                  group->now = tag;
                          }
                      }
                      return QHttpServerResponse(result);
                  });
    server_.route(QStringLiteral("/connections"), QHttpServerRequest::Method::Delete,
                  [this](const QHttpServerRequest &request) {
                      if (!authorised(request))
                          return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
                      return QHttpServerResponse(Status::NoContent);
                  });
    server_.route(QStringLiteral("/traffic"), QHttpServerRequest::Method::Get,
                  [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                      if (!authorised(request)) {
                          responder.write(
                              QJsonDocument(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthorized")}}),
                              Status::Unauthorized);
                          return;
                      }
                      // A body without length, one JSON line per tick, until either side closes.
                      responder.writeStatusLine(Status::Ok);
                      responder.writeHeaders({{"Content-Type", "application/json"}, {"Connection", "close"}});
                      trafficStreams_.push_back(std::make_shared<QHttpServerResponder>(std::move(responder)));
                  });

    trafficTimer_.setInterval(std::max(10, config_.trafficIntervalMs));
    connect(&trafficTimer_, &QTimer::timeout, this, [this] { sendTraffic(); });
}

bool FakeControlApi::listen()
{
    // Like the real engine, but stricter: the control API stays on loopback.
    const QHostAddress host(config_.controllerHost);
    if (host.isNull() || !host.isLoopback() || config_.controllerPort == 0)
        return false;
    if (server_.listen(host, config_.controllerPort) == 0)
        return false;
    trafficTimer_.start();
    return true;
}

bool FakeControlApi::authorised(const QHttpServerRequest &request) const
{
    if (config_.secret.isEmpty())
        return true;
    return request.value("Authorization") == "Bearer " + config_.secret.toUtf8();
}

QJsonObject FakeControlApi::proxyJson(const Proxy &proxy) const
{
    QJsonArray history;
    for (int delay : proxy.history)
        history << QJsonObject{{QStringLiteral("time"), QStringLiteral("2024-01-01T00:00:00Z")},
                               {QStringLiteral("delay"), delay}};
    QJsonObject json{{QStringLiteral("name"), proxy.tag},
                     {QStringLiteral("type"), proxy.type},
                     {QStringLiteral("udp"), true},
                     {QStringLiteral("history"), history}};
    if (!proxy.members.isEmpty() || proxy.type == QLatin1String("Selector")) {
        json.insert(QStringLiteral("now"), proxy.now);
        json.insert(QStringLiteral("all"), QJsonArray::fromStringList(proxy.members));
    }
    return json;
}

QJsonObject FakeControlApi::proxiesReply() const
{
    QJsonObject proxies;
    for (const Proxy &proxy : proxies_)
        proxies.insert(proxy.tag, proxyJson(proxy));
    return QJsonObject{{QStringLiteral("proxies"), proxies}};
}

FakeControlApi::Proxy *FakeControlApi::find(const QString &tag)
{
    for (Proxy &proxy : proxies_)
        if (proxy.tag == tag)
            return &proxy;
    return nullptr;
}

void FakeControlApi::sendTraffic()
{
    ++tick_;
    const QByteArray line = QJsonDocument(QJsonObject{{QStringLiteral("up"), 1000 + tick_ % 7},
                                                      {QStringLiteral("down"), 4000 + tick_ % 11}})
                                .toJson(QJsonDocument::Compact) +
                            '\n';
    std::erase_if(trafficStreams_, [](const std::shared_ptr<QHttpServerResponder> &stream) {
        QTcpSocket *socket = stream->socket();
        return !socket || socket->state() != QAbstractSocket::ConnectedState;
    });
    for (const auto &stream : trafficStreams_)
        stream->writeBody(line);
}

} // namespace orlix::fake_engine
