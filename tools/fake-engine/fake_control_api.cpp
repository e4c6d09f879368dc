/*
 * Imitates the control API of a proxy engine over HTTP, answering from the engine configuration
 * and not from real traffic. The constructor turns the configured outbounds into a list of proxies
 * and registers the routes; listen() then opens the socket and starts the timer behind the traffic
 * stream. A delay test is played with timers: testGroup starts it, members report to memberDone,
 * and the last report updates the group and writes the reply. Tests and streams outlast their
 * request handlers, so their responders are kept in shared pointers.
 */
#include "fake_control_api.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>

namespace orlix::fake_engine {

namespace {

using Status = QHttpServerResponder::StatusCode;

// Turns a configuration type into the API's spelling. Other methods compare against "Selector" and
// "URLTest", so those two entries carry behaviour: the fallback would make "Urltest" of urltest,
// and its group would no longer be tested as one.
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
    // A type outside the table only gets a capital first letter, so http becomes Http; an empty
    // one stays empty.
    return type.isEmpty() ? type : type.left(1).toUpper() + type.mid(1);
}

QHttpServerResponse message(const QString &text, Status status)
{
    return QHttpServerResponse(QJsonObject{{QStringLiteral("message"), text}}, status);
}

} // namespace

FakeControlApi::FakeControlApi(const FakeEngineConfig &config, const FakeEngineBuild &build)
    : config_(config), build_(build)
{
    // Collects the configured tags before GLOBAL is added, so that GLOBAL does not list itself as
    // a member.
    QStringList all;
    for (const QJsonValue &value : config_.document.value(QStringLiteral("outbounds")).toArray()) {
        const QJsonObject outbound = value.toObject();
        Proxy proxy;
        proxy.tag = outbound.value(QStringLiteral("tag")).toString();
        proxy.type = apiTypeOf(outbound.value(QStringLiteral("type")).toString());
        for (const QJsonValue &member : outbound.value(QStringLiteral("outbounds")).toArray())
            proxy.members << member.toString();
        const QString preferred = outbound.value(QStringLiteral("default")).toString();
        // The default counts only if it is a member; otherwise the first member is current. A
        // group with members [de-1, de-2] and no default starts on de-1, and an outbound without
        // members gets an empty string.
        proxy.now = proxy.members.contains(preferred) ? preferred : proxy.members.value(0);
        proxies_ << proxy;
        all << proxy.tag;
    }
    // The API's own group, first in its answer.
    proxies_.prepend(Proxy{QStringLiteral("GLOBAL"), QStringLiteral("Fallback"), all, all.value(0), {}, false});

    server_.route(QStringLiteral("/version"), QHttpServerRequest::Method::Get,
                  [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                      // Comes before the authorisation check, so a hanging version request is
                      // neither refused nor logged. The responder is stored because the request is
                      // to stay open without an answer.
                      if (config_.hangVersion) {
                          held_.push_back(std::make_shared<QHttpServerResponder>(std::move(responder)));
                          return;
                      }
                      if (!authorised(request)) {
                          message(QStringLiteral("Unauthorized"), Status::Unauthorized).write(std::move(responder));
                          return;
                      }
                      QHttpServerResponse(
                          QJsonObject{{QStringLiteral("version"), QStringLiteral("sing-box ") + build_.version},
                                      {QStringLiteral("premium"), true},
                                      {QStringLiteral("meta"), true}})
                          .write(std::move(responder));
                  });
    server_.route(QStringLiteral("/proxies"), QHttpServerRequest::Method::Get,
                  [this](const QHttpServerRequest &request) {
                      if (!authorised(request))
                          return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
                      return QHttpServerResponse("application/json", proxiesReply());
                  });
    server_.route(QStringLiteral("/proxies/<arg>"), QHttpServerRequest::Method::Put,
                  [this](const QString &name, const QHttpServerRequest &request) {
                      if (!authorised(request))
                          return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
                      // The tag arrives percent-encoded in the path: my%20group has to be decoded
                      // to find "my group".
                      Proxy *group = find(QUrl::fromPercentEncoding(name.toUtf8()));
                      if (!group)
                          return message(QStringLiteral("Resource not found"), Status::NotFound);
                      // Only a Selector can be switched by hand; a URLTest group picks its own
                      // member in memberDone, and GLOBAL is a Fallback, so both get a 400.
                      if (group->type != QLatin1String("Selector"))
                          return message(QStringLiteral("Must be a Selector"), Status::BadRequest);
                      const QString chosen =
                          QJsonDocument::fromJson(request.body()).object().value(QStringLiteral("name")).toString();
                      // A body that is not a JSON object or has no name gives an empty string
                      // here, which is refused like any other name outside the group.
                      if (!group->members.contains(chosen))
                          return message(QStringLiteral("Selector update error: not found"), Status::BadRequest);
                      group->now = chosen;
                      return QHttpServerResponse(Status::NoContent);
                  });
    server_.route(QStringLiteral("/group/<arg>/delay"), QHttpServerRequest::Method::Get,
                  [this](const QString &name, const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                      if (!authorised(request)) {
                          message(QStringLiteral("Unauthorized"), Status::Unauthorized).write(std::move(responder));
                          return;
                      }
                      Proxy *group = find(QUrl::fromPercentEncoding(name.toUtf8()));
                      // A group without members has to stop here: no member would ever report to
                      // memberDone, and the request would stay unanswered. A plain proxy such as
                      // de-1 has no members either and gets the same 404.
                      if (!group || group->members.isEmpty()) {
                          message(QStringLiteral("Resource not found"), Status::NotFound).write(std::move(responder));
                          return;
                      }
                      bool validTimeout = false;
                      const int timeout =
                          QUrlQuery(request.url()).queryItemValue(QStringLiteral("timeout")).toInt(&validTimeout);
                      // Every group needs a time-out, though a URLTest group then ignores it.
                      if (!validTimeout) {
                          message(QStringLiteral("Body invalid"), Status::BadRequest).write(std::move(responder));
                          return;
                      }
                      testGroup(*group, timeout, std::move(responder));
                  });
    server_.route(QStringLiteral("/connections"), QHttpServerRequest::Method::Delete,
                  [this](const QHttpServerRequest &request) {
                      if (!authorised(request))
                          return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
                      // No connections are tracked, so there is nothing to close and the answer is
                      // the same each time.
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
                      // Chunked, one JSON line per tick, the first after a tick, until either side closes.
                      responder.writeStatusLine(Status::Ok);
                      responder.writeHeaders({{"Content-Type", "application/json"}, {"Transfer-Encoding", "chunked"}});
                      // Only the head has been sent. The responder is kept so that sendTraffic can
                      // go on writing to it.
                      trafficStreams_.push_back(std::make_shared<QHttpServerResponder>(std::move(responder)));
                  });

    // At least 10 ms, since a QTimer with interval 0 fires on each pass of the event loop. The
    // timer is only set up here; listen() starts it.
    trafficTimer_.setInterval(std::max(10, config_.trafficIntervalMs));
    connect(&trafficTimer_, &QTimer::timeout, this, [this] { sendTraffic(); });
}

// Returns nothing on success and otherwise the error text, worded like a failed bind.
std::optional<QString> FakeControlApi::listen()
{
    const QString address = QStringLiteral("%1:%2").arg(config_.controllerHost).arg(config_.controllerPort);
    // Like the real engine, but stricter: the control API stays on loopback.
    const QHostAddress host(config_.controllerHost);
    if (host.isNull() || !host.isLoopback() || config_.controllerPort == 0)
        return QStringLiteral("listen tcp %1: not a loopback controller address").arg(address);
    auto *socket = new QTcpServer(this);
    if (!socket->listen(host, config_.controllerPort)) {
        const bool taken = socket->serverError() == QAbstractSocket::AddressInUseError;
        return QStringLiteral("listen tcp %1: bind: %2")
            .arg(address, taken ? QStringLiteral("address already in use") : socket->errorString());
    }
    // The HTTP server takes over a socket that is already listening, so this has to follow
    // listen().
    server_.bind(socket);
    trafficTimer_.start();
    return std::nullopt;
}

// Accepts a request if no secret is configured, if openApi is set, or if the header is exactly
// "Bearer " followed by the secret. The log line tells whether the secret was sent and not whether
// the request was accepted, so with openApi a caller without it is still logged as such.
bool FakeControlApi::authorised(const QHttpServerRequest &request) const
{
    const bool withSecret =
        !config_.secret.isEmpty() && request.value("Authorization") == "Bearer " + config_.secret.toUtf8();
    if (config_.logRequests) {
        std::fprintf(stderr, "DEBUG[0000] api: %s %s\n", request.url().path().toUtf8().constData(),
                     withSecret ? "with the secret" : "without the secret");
        std::fflush(stderr);
    }
    return config_.secret.isEmpty() || config_.openApi || withSecret;
}

QJsonObject FakeControlApi::proxyJson(const Proxy &proxy) const
{
    QJsonArray history;
    // At most one entry: the last delay replaces the one before it, and a failed or untested
    // member has an empty history.
    if (proxy.lastDelay)
        history << QJsonObject{{QStringLiteral("time"), QStringLiteral("2024-01-01T00:00:00Z")},
                               {QStringLiteral("delay"), *proxy.lastDelay}};
    QJsonObject json{{QStringLiteral("name"), proxy.tag},
                     {QStringLiteral("type"), proxy.type},
                     {QStringLiteral("udp"), true},
                     {QStringLiteral("history"), history}};
    // A Selector is shown as a group even when empty; other types only when they have members.
    if (!proxy.members.isEmpty() || proxy.type == QLatin1String("Selector")) {
        json.insert(QStringLiteral("now"), proxy.now);
        json.insert(QStringLiteral("all"), QJsonArray::fromStringList(proxy.members));
    }
    return json;
}

// Written by hand: the engine's answer keeps its order (GLOBAL first), which
// a QJsonObject would sort away.
QByteArray FakeControlApi::proxiesReply() const
{
    QByteArray text = R"({"proxies":{)";
    for (qsizetype i = 0; i < proxies_.size(); ++i) {
        if (i > 0)
            text += ',';
        // Borrows JSON escaping for the key: de-1 becomes ["de-1"], and cutting one character off
        // each end leaves "de-1" with its quotes.
        text += QJsonDocument(QJsonArray{proxies_.at(i).tag}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
        text += ':' + QJsonDocument(proxyJson(proxies_.at(i))).toJson(QJsonDocument::Compact);
    }
    return text + "}}";
}

// As the engine tests a group: a URLTest group with its own limit per member,
// ten at a time, answering {} at once while its test runs; any other group
// ten at a time (the next one starting as one ends) within the caller's
// time-out, which all members share: those still running or not started by
// then fail. Only members that answered are listed; a member that failed
// loses its history.
void FakeControlApi::testGroup(Proxy &group, std::optional<int> timeoutMs, QHttpServerResponder &&responder)
{
    // Shared because the reply is written later, from a timer callback, when the handler that
    // received the responder has returned.
    auto responderPtr = std::make_shared<QHttpServerResponder>(std::move(responder));
    const bool urlTestGroup = group.type == QLatin1String("URLTest");
    // Only a second request during a running test gets {} at once; the one that started the test
    // waits for its results.
    if (urlTestGroup && group.testing) {
        QHttpServerResponse(QJsonObject{}).write(std::move(*responderPtr));
        return;
    }
    group.testing = urlTestGroup;
    auto test = std::make_shared<GroupTest>();
    test->group = group.tag;
    test->responder = responderPtr;
    // Counts the reports still to come. memberDone must run exactly once per member, or the reply
    // would come too early, twice or not at all.
    test->pending = static_cast<int>(group.members.size());
    if (urlTestGroup) {
        testMembers(test, group.members, config_.memberLimitMs, true);
        return;
    }
    test->waiting = group.members;
    // Reading the time-out needs a value here, and the delay route passes one. A negative time-out
    // becomes 0 and expires on the next pass of the event loop.
    QTimer::singleShot(std::max(0, *timeoutMs), this, [this, test] { expire(test); });
    startWaitingMembers(test);
}

// Fills the free places, ten at most, and is called again whenever a member ends. Once the last
// member has reported, waiting is empty and the call does nothing.
void FakeControlApi::startWaitingMembers(const std::shared_ptr<GroupTest> &test)
{
    while (!test->expired && test->running < 10 && !test->waiting.isEmpty()) {
        const QString tag = test->waiting.takeFirst();
        // Uses the position in the whole group, so the default delay does not depend on when a
        // member starts: the first takes 40 ms, the second 55, the eleventh 190.
        const qsizetype index = find(test->group) ? find(test->group)->members.indexOf(tag) : 0;
        const int delay = config_.delays.value(tag, 40 + 15 * static_cast<int>(index));
        ++test->running;
        test->open.insert(tag);
        // Such a member stays in open and keeps its place, so ten of them hold back all that are
        // still waiting until expire() fails the lot.
        if (delay < 0)
            continue; // never answers: fails at the deadline
        QTimer::singleShot(delay, this, [this, test, tag, delay] {
            // After the deadline expire() has already reported this member, and a second report
            // would upset the pending count.
            if (test->expired || !test->open.remove(tag))
                return;
            --test->running;
            memberDone(test, tag, delay);
            startWaitingMembers(test);
        });
    }
}

// Fails what is left at the deadline. It also fires after a test that finished in time; open and
// waiting are then empty, so nothing is reported and no second reply is written. With a time-out
// of 50 ms and default delays of 40 and 55, the first member is listed and the second fails here.
void FakeControlApi::expire(const std::shared_ptr<GroupTest> &test)
{
    if (test->expired)
        return;
    test->expired = true;
    // Copied before the two lists are cleared, as the loop below needs the tags.
    const QStringList failed = test->open.values() + test->waiting;
    test->open.clear();
    test->waiting.clear();
    for (const QString &tag : failed)
        memberDone(test, tag, std::nullopt);
}

// Runs a URLTest group in rounds: 23 members go as 10, 10 and 3, and a round starts only when the
// slowest member of the one before has ended. That differs from startWaitingMembers, which refills
// each place as it frees up.
void FakeControlApi::testMembers(const std::shared_ptr<GroupTest> &test, QStringList members, int limitMs,
                                 bool inRounds)
{
    const QStringList round = inRounds ? members.mid(0, 10) : members;
    const QStringList later = inRounds ? members.mid(10) : QStringList();
    // Shared by the callbacks of one round, as each of them holds its own copy of what it
    // captures.
    auto roundLeft = std::make_shared<int>(static_cast<int>(round.size()));
    for (qsizetype i = 0; i < round.size(); ++i) {
        const QString tag = round.at(i);
        // The index is the place within the round, so the eleventh member starts again at 40 ms.
        const int delay = config_.delays.value(tag, 40 + 15 * static_cast<int>(i));
        // A member that is too slow or never answers fails when the limit is reached: with a limit
        // of 50, a delay of 55 is reported as failed after 50 ms.
        const bool answers = delay >= 0 && delay <= limitMs;
        QTimer::singleShot(answers ? delay : limitMs, this, [=, this] {
            memberDone(test, tag, answers ? std::optional<int>(delay) : std::nullopt);
            if (--*roundLeft == 0 && !later.isEmpty())
                testMembers(test, later, limitMs, inRounds);
        });
    }
}

// Takes one member's result, with no delay meaning failure, and finishes the test on the last one.
// A member that is itself a group gets the delay on its own entry; its members are not tested.
void FakeControlApi::memberDone(const std::shared_ptr<GroupTest> &test, const QString &tag, std::optional<int> delay)
{
    if (Proxy *member = find(tag))
        member->lastDelay = delay;
    if (delay)
        test->results.insert(tag, *delay);
    if (--test->pending > 0)
        return;
    Proxy *group = find(test->group);
    // Only a URLTest group moves to its fastest member; a Selector keeps the choice made by hand.
    if (group && group->type == QLatin1String("URLTest")) {
        group->testing = false;
        int best = -1;
        for (auto it = test->results.begin(); it != test->results.end(); ++it) {
            // Results are walked in key order and only a lower delay wins, so a tie goes to the
            // tag that sorts first: de-1 and de-2 both at 40 give de-1. If nobody answered, the
            // current member stays.
            if (best < 0 || it.value().toInt() < best) {
                best = it.value().toInt();
                group->now = it.key();
            }
        }
    }
    QTcpSocket *socket = test->responder->socket();
    // The client may have hung up during the test. The group was updated before this check, so the
    // result still shows in /proxies.
    if (socket && socket->state() == QAbstractSocket::ConnectedState)
        QHttpServerResponse(test->results).write(std::move(*test->responder));
}

// Returns the first proxy with this tag, or null. The pointer leads into proxies_, which does not
// change in length after the constructor; timer callbacks still keep tags and look them up again.
FakeControlApi::Proxy *FakeControlApi::find(const QString &tag)
{
    for (Proxy &proxy : proxies_)
        if (proxy.tag == tag)
            return &proxy;
    return nullptr;
}

void FakeControlApi::sendTraffic()
{
    // Raised before use, so the first line has up 1001 and down 4001. The remainders keep up
    // within 1000 to 1006 and down within 4000 to 4010.
    ++tick_;
    const QByteArray line = QJsonDocument(QJsonObject{{QStringLiteral("up"), 1000 + tick_ % 7},
                                                      {QStringLiteral("down"), 4000 + tick_ % 11}})
                                .toJson(QJsonDocument::Compact) +
                            '\n';
    // Closed streams are dropped first, so that the loop below writes only to connected sockets.
    std::erase_if(trafficStreams_, [](const std::shared_ptr<QHttpServerResponder> &stream) {
        QTcpSocket *socket = stream->socket();
        return !socket || socket->state() != QAbstractSocket::ConnectedState;
    });
    // One HTTP chunk: the length in hexadecimal, then the data, each closed by CRLF. The line
    // {"down":4001,"up":1001} with its newline is 24 bytes, so the chunk starts with 18; leaving
    // the newline out of the count would break the framing.
    const QByteArray chunk = QByteArray::number(line.size(), 16) + "\r\n" + line + "\r\n";
    for (const auto &stream : trafficStreams_)
        stream->writeBody(chunk);
}

} // namespace orlix::fake_engine
