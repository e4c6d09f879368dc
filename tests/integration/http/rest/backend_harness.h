#pragma once

#include "data/client/rest/backend_clients.h"
#include "data/preference/app_preferences.h"
#include "data/repositories/refresh_token_repository_impl.h"
#include "shared/exceptions/remote_exception.h"
#include "shared/log/error_object.h"
#include "support/fake_keychain.h"
#include "support/http/http_fixture.h"
#include "support/manual_time.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace orlix::test {

// Counts the timers the clients start, so a test can wait for a transfer's
// receive timer: the HTTP client learns that a request is out from a signal
// that comes from Qt's network thread, some time after the fixture has it.
class TimerCounter final : public Scheduler {
public:
    explicit TimerCounter(Scheduler &inner) : inner_(inner) {}
    TimerHandle singleShot(Duration delay, Callback callback) override
    {
        ++made_;
        return inner_.singleShot(delay, std::move(callback));
    }
    TimerHandle periodic(Duration interval, Callback callback) override
    {
        ++made_;
        return inner_.periodic(interval, std::move(callback));
    }
    int made() const { return made_; }

private:
    Scheduler &inner_;
    int made_ = 0;
};

// One report that reached the error tracker hook.
struct CapturedReport {
    ErrorObject error;
    std::optional<QString> reason;
};

// The backend clients against the loopback fixture: preferences in a temporary
// folder with an in-memory keychain, one refresh repository behind a real
// refresh client, virtual time for every time-out, and the error tracker hook
// captured. The API base is the fixture's address followed by "/api".
class BackendHarness : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString apiBase() const { return server.baseUrl() + QStringLiteral("/api"); }

    // What the wiring would hand the clients, pointed at the fixture.
    BackendClientDependencies deps(Flavor flavor = Flavor::production);

    template <typename Client>
    std::shared_ptr<Client> make(Flavor flavor = Flavor::production)
    {
        return std::make_shared<Client>(deps(flavor));
    }

    // A new process on the same preference file and keychain: nothing cached.
    // Clients made before keep the former preferences.
    void restartPreferences();
    void storeToken(const QString &token);
    QString storedToken();
    void signOut();

    // Runs the call and answers the RemoteException it threw; a call that
    // succeeds or throws anything else is a test failure.
    template <typename T>
    RemoteException failureOf(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        try {
            runSync(std::move(task), limit);
        } catch (const RemoteException &e) {
            return e;
        } catch (const std::exception &e) {
            ADD_FAILURE() << "not a RemoteException: " << e.what();
            return RemoteException(RemoteExceptionKind::unknown);
        }
        ADD_FAILURE() << "the call succeeded";
        return RemoteException(RemoteExceptionKind::unknown);
    }

    // Lets the fixture receive `total` requests and the clients start
    // `timersMade` timers in all, then moves virtual time on. A hanging request
    // on a fresh client makes two: the connect timer, and the receive timer
    // once the request is out.
    void afterRequests(int total, std::chrono::milliseconds advance, int timersMade = 0);

    QTemporaryDir dir;
    std::shared_ptr<FakeKeychain> keychain;
    std::shared_ptr<AppPreferences> preferences;
    HttpFixture server;
    ManualTime time;
    TimerCounter timers{time};
    QNetworkAccessManager network;
    std::shared_ptr<HttpDiagnosticSink> diagnosticSink;
    std::shared_ptr<RefreshTokenAppServerApiClient> refreshClient;
    std::shared_ptr<RefreshTokenRepositoryImpl> refreshTokens;
    std::vector<CapturedReport> reports;
};

// A route's path under the API base, as the fixture records it.
inline QString api(const char *path)
{
    return QStringLiteral("/api") + QString::fromUtf8(path);
}

inline const QString kGet = QStringLiteral("GET");
inline const QString kPost = QStringLiteral("POST");

} // namespace orlix::test
