/*
 * Gives engine tests two clocks and ways to watch asynchronous work: delays run on virtual time
 * that `advance` moves by hand, while sockets run on real time under `waitUntil`. A `Pending`
 * starts a coroutine and keeps its outcome, so a test can move time and then ask whether the task
 * ended and with what. `BusRecorder` pumps the event loop before it hands out events, so queued
 * deliveries are included. `SubscriptionServer` answers from the same event loop as the test, so a
 * test that blocks without running the loop gets no reply.
 */
#pragma once

#include "platform/api/host_timers.h"
#include "shared/events/app_event_bus.h"
#include "support/manual_time.h"
#include "support/run_sync.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace orlix::test {

using namespace std::chrono_literals;

// The host's timers on the test's virtual time.
class ManualHostTimers final : public platform::HostTimers {
public:
    explicit ManualHostTimers(ManualTime &time) : time_(time) {}
    void singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) override
    {
        QPointer<QObject> guard(context);
        // The guard turns null when `context` is destroyed, so a callback that comes due later is
        // dropped instead of touching a dead object. A null `context` from the start also means
        // the callback never runs.
        time_.singleShot(delay, [guard, callback = std::move(callback)] {
            if (guard)
                callback();
        });
    }

private:
    // Held by reference, so the `ManualTime` must outlive these timers.
    ManualTime &time_;
};

// A task started now and watched until it ends.
template <typename T>
class Pending {
public:
    // QCoro tasks start eagerly, so a task that ends or throws before its first suspension is
    // already `done()` when this constructor returns. Tests rely on that when they check a failure
    // without pumping events.
    explicit Pending(QCoro::Task<T> task) : state_(std::make_shared<State>()) { watch(std::move(task), state_); }

    bool done() const { return state_->done; }
    bool failed() const { return state_->done && state_->error; }
    std::exception_ptr error() const { return state_->error; }
    // The value; rethrows the task's error.
    auto value() const
    {
        // Call this after `done()`: until then the optional is empty and may not be dereferenced.
        // For a void task it returns nothing and serves to rethrow the error, which is how tests
        // assert success.
        if (state_->error)
            std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>)
            return *state_->value;
    }
    // The error's message, or empty when it did not fail.
    QString errorText() const
    {
        if (!state_->error)
            return {};
        try {
            std::rethrow_exception(state_->error);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("?");
        }
    }

private:
    struct State {
        // An optional cannot hold void, so a void task stores a bool in its place.
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        std::exception_ptr error;
        bool done = false;
    };
    // Static, with the state passed by value: the coroutine frame owns its own share, so the task
    // may finish after the `Pending` is gone.
    static QCoro::Task<> watch(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                state->value = true;
            } else {
                state->value.emplace(co_await std::move(task));
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        // Set last on both paths, so `done` implies that the value or the error is already stored.
        state->done = true;
    }
    std::shared_ptr<State> state_;
};

// Moves virtual time in small steps, letting queued deliveries run between.
inline void advance(ManualTime &time, std::chrono::milliseconds total,
                    std::chrono::milliseconds step = std::chrono::milliseconds(50))
{
    // Queued work runs before the first step, so timers it sets up are counted from the current
    // virtual time and not from a later one.
    processEvents();
    while (total > std::chrono::milliseconds::zero()) {
        // The last step is cut to what is left: 120 ms in steps of 50 moves 50, 50 and 20. `step`
        // must be positive, or the loop would not end.
        const auto now = std::min(step, total);
        time.advance(now);
        total -= now;
        processEvents();
    }
}

// Real time, for work that waits on sockets or processes: runs the event loop
// until `done` holds or `limit` passes; answers whether it holds.
inline bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 5s)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Checked after `done`, so a condition that already holds succeeds even with a zero limit.
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

// Every event the bus delivers, in order.
class BusRecorder {
public:
    explicit BusRecorder(AppEventBus &bus)
    {
        bus.listen(&context_, [this](const AppEvent &event) { events_.append(event); });
    }
    QList<AppEvent> events() const
    {
        // Pumping lets the listener append what is still queued before the list is copied, so the
        // result can grow between two calls even though the method is const.
        processEvents();
        return events_;
    }
    // Forgets what was delivered so far (after letting pending deliveries in).
    void clear()
    {
        processEvents();
        events_.clear();
    }
    QList<VpnAppEvent> vpnEvents() const
    {
        QList<VpnAppEvent> out;
        for (const auto &event : events())
            if (event.vpn())
                out << *event.vpn();
        return out;
    }
    QList<HttpAppEvent> httpEvents() const
    {
        QList<HttpAppEvent> out;
        for (const auto &event : events())
            if (event.http())
                out << *event.http();
        return out;
    }
    // The stageFinished event of a stage, if one was seen.
    std::optional<VpnAppEvent> finished(const QString &stage) const
    {
        // Returns the earliest match. A test that runs the same stage twice has to call `clear()`
        // in between, or it reads the first run's result again.
        for (const auto &event : vpnEvents())
            if (event.type == VpnEventType::stageFinished && event.stage == stage)
                return event;
        return std::nullopt;
    }

private:
    QObject context_;
    QList<AppEvent> events_;
};

// A subscription server on 127.0.0.1: fixed answers by path, "/hang", which
// never answers, and "/endless", whose body never ends.
class SubscriptionServer {
public:
    SubscriptionServer()
    {
        server_.route(QStringLiteral("/sub/<arg>"),
                      [this](const QString &name, const QHttpServerRequest &, QHttpServerResponder &&responder) {
                          // Counts each request under /sub/, including those that hang or end in
                          // 404.
                          ++hits_;
                          if (name == QLatin1String("hang")) {
                              // Keeping the responder holds the request open with nothing written,
                              // so the client is left waiting.
                              hanging_.push_back(std::make_shared<QHttpServerResponder>(std::move(responder)));
                              return;
                          }
                          if (name == QLatin1String("endless")) {
                              // No length: the body lasts until one side closes.
                              responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
                              responder.writeHeaders({{"Content-Type", "application/json"}, {"Connection", "close"}});
                              auto stream = std::make_shared<QHttpServerResponder>(std::move(responder));
                              hanging_.push_back(stream);
                              feed(stream);
                              return;
                          }
                          // The first entry with the name wins, so a second `answer` for the same
                          // name does not replace the first.
                          const auto it = std::find_if(answers_.begin(), answers_.end(),
                                                       [&](const Answer &answer) { return answer.name == name; });
                          if (it == answers_.end()) {
                              responder.write(QHttpServerResponder::StatusCode::NotFound);
                              return;
                          }
                          responder.write(it->body, it->contentType, it->status);
                      });
        // Port 0 lets the system pick a free port; `url` needs the number returned here.
        port_ = server_.listen(QHostAddress::LocalHost, 0);
    }

    void answer(const QString &name, QByteArray body,
                QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok,
                QByteArray contentType = "application/json")
    {
        answers_.push_back({name, std::move(body), std::move(contentType), status});
    }
    QString url(const QString &name) const { return QStringLiteral("http://127.0.0.1:%1/sub/%2").arg(port_).arg(name); }
    int hits() const { return hits_; }

private:
    // A MiB per turn of the event loop while the client reads; stops when it leaves.
    void feed(const std::shared_ptr<QHttpServerResponder> &stream)
    {
        QTcpSocket *socket = stream->socket();
        // `fed_` is shared by all streams and is not reset, so one server sends at most 256 chunks
        // of 1 MiB in total. The cap bounds memory if a client stays connected without reading.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState || ++fed_ > 256)
            return;
        stream->writeBody(QByteArray(1024 * 1024, ' '));
        // A real timer, not virtual time: returning to the event loop lets a client in the same
        // thread read, or hang up, before the next chunk.
        QTimer::singleShot(1, &context_, [this, stream] { feed(stream); });
    }

    struct Answer {
        QString name;
        QByteArray body;
        QByteArray contentType;
        QHttpServerResponder::StatusCode status;
    };
    QHttpServer server_;
    quint16 port_ = 0;
    int hits_ = 0;
    int fed_ = 0;
    QObject context_;
    std::vector<Answer> answers_;
    std::vector<std::shared_ptr<QHttpServerResponder>> hanging_;
};

// A port on 127.0.0.1 that nobody listens on.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before closing, because a server that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace orlix::test
