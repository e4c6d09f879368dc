#pragma once

#include "data/client/rest/backend_clients.h"
#include "data/preference/app_preferences.h"
#include "data/repositories/refresh_token_repository_impl.h"
#include "shared/record/remote_result.h"
#include "support/fake_keychain.h"
#include "support/http/http_fixture.h"
#include "support/manual_time.h"
#include "support/run_sync.h"
#include "unit/data/model/record_printer.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

namespace orlix::test {

// The data layer's chains against a loopback backend: preferences in a
// temporary folder with an in-memory keychain, the backend clients as the
// wiring makes them (token and refresh interceptors included), and virtual
// time for their time-outs. The API base is the fixture's address followed
// by "/api" unless a test points it elsewhere before making a client.
class RemoteHarness : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    BackendClientDependencies deps();

    template <typename Client>
    std::shared_ptr<Client> client()
    {
        return std::make_shared<Client>(deps());
    }

    QString storedToken();
    // Points the clients made from now on (and the token exchange) at another
    // backend, such as the devbackend program.
    void pointAt(const QString &base);

    QTemporaryDir dir;
    QString apiBase;
    std::shared_ptr<FakeKeychain> keychain;
    std::shared_ptr<KeyValueStore> store;
    std::shared_ptr<AppPreferences> preferences;
    HttpFixture server;
    ManualTime time;
    QNetworkAccessManager network;
    std::shared_ptr<RefreshTokenRepositoryImpl> refreshTokens;
};

// A route's path under the API base, as the fixture records it.
inline QString api(const char *path)
{
    return QStringLiteral("/api") + QString::fromUtf8(path);
}

inline HttpFixture::Reply jsonReply(const char *body, int status = 200)
{
    return HttpFixture::Reply::json(status, QByteArray(body));
}

// The kind of the result's failure; a success is a test failure.
template <typename T>
RemoteExceptionKind failureKind(const RemoteResult<T> &result)
{
    if (result)
        ADD_FAILURE() << "the operation succeeded";
    return result ? RemoteExceptionKind::unknown : result.error().kind();
}

} // namespace orlix::test
