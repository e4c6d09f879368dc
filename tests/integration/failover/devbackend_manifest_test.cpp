/*
 * Runs the built backend program against the endpoint catalogue and failover classes. The fixture
 * writes a private key to a temporary file, starts the backend with it and keeps its address in
 * root; a test then builds an EndpointStack that trusts a public key and reads /endpoints.json
 * from that address. The tests cover a manifest signed with the trusted key, one signed with
 * another key, and a key file the program cannot use.
 */
#include "data/client/rest/rest_api_client.h"
#include "data/endpoints/api_failover_service.h"
#include "data/endpoints/endpoint_local_data_source.h"
#include "data/endpoints/endpoint_repository_impl.h"
#include "support/http/devbackend_process.h"
#include "support/run_sync.h"
#include "unit/data/endpoints/support/endpoint_stack.h"
#include "unit/data/endpoints/support/manifest_signing.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

using namespace std::chrono_literals;
using orlix::test::EndpointStack;
using orlix::test::runSync;

const QString kProgram = QStringLiteral(ORLIX_BIN_DIR "/orlix-devbackend");

// Listening without a port number lets the system pick a free one; closing the probe leaves a port
// where a connection is refused.
QString closedBase()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/api").arg(port);
}

// The loopback backend signs a manifest at start with the key it is given and
// answers "/ping": enough to show the catalogue and the failover end to end.
class DevBackendManifestTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this method, not the test that called it. root then stays empty,
    // which the caller can check before going on.
    void start(const QStringList &extra)
    {
        const QString address = orlix::test::startDevBackend(backend, kProgram, extra);
        ASSERT_FALSE(address.isEmpty()) << backend.readAllStandardError().toStdString();
        root = address;
    }
    // The file is closed, and so flushed, when this returns, so the backend can read the whole
    // key. A second call in one test would overwrite the first file.
    QString writeKeyFile(const QByteArray &pem)
    {
        const QString path = folder.filePath(QStringLiteral("manifest-key.pem"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pem);
        return path;
    }
    void TearDown() override
    {
        // The process is ended and waited for here, before the QProcess member is destroyed.
        backend.kill();
        backend.waitForFinished(5000);
    }

    orlix::test::Ed25519TestKey key = orlix::test::Ed25519TestKey::generate();
    QTemporaryDir folder;
    QProcess backend;
    QString root;
};

TEST_F(DevBackendManifestTest, TheCatalogueAdoptsItsManifestAndTheFailoverMovesToIt)
{
    // The manifest's origin is a closed port here, so probing it stays local.
    start({QStringLiteral("--manifest-key"), writeKeyFile(key.privateKeyPem()), QStringLiteral("--manifest-api"),
           QStringLiteral("https://127.0.0.1:9"), QStringLiteral("--manifest-mirror"),
           orlix::test::kClosedLoopbackMirror, QStringLiteral("--manifest-version"), QStringLiteral("3")});
    ASSERT_FALSE(root.isEmpty());

    orlix::EndpointSettings settings;
    settings.trustedKeys = {{QStringLiteral("main"), key.publicKeyBase64()}};
    settings.builtInMirrors = {root + QStringLiteral("/endpoints.json")};
    settings.serviceId = QStringLiteral("orlix");
    const QString down = closedBase();
    EndpointStack stack(settings, orlix::ApiFailoverSettings{down, root + QStringLiteral("/api")});
    // The backend's clock, not the virtual one, dates the manifest.
    stack.time.advance(std::chrono::milliseconds(QDateTime::currentMSecsSinceEpoch() - stack.time.nowMs()));

    runSync(stack.repository->initialize());
    ASSERT_TRUE(stack.settle());
    ASSERT_TRUE(stack.repository->currentManifest().has_value());
    EXPECT_EQ(stack.repository->currentManifest()->version, 3);
    // The manifest's origin comes first, with /api added to it, then the two configured bases in
    // their order.
    EXPECT_EQ(stack.failover->candidates(),
              (QStringList{QStringLiteral("https://127.0.0.1:9/api"), down, root + QStringLiteral("/api")}));

    // With the tunnel reported down, the base that is found is also stored, which the last check
    // relies on.
    stack.failover->updateVpnState(false);
    auto client = stack.backendClient();
    const orlix::Json reply = runSync(client->requestJson(orlix::RestMethod::get, QStringLiteral("/ping")));
    EXPECT_EQ(reply, orlix::Json::parse(R"({"service":"orlix"})"));
    EXPECT_EQ(stack.failover->current(), root + QStringLiteral("/api"));
    EXPECT_EQ(stack.local->lastApiEndpoint(), root + QStringLiteral("/api"));
}

TEST_F(DevBackendManifestTest, AManifestSignedWithAnotherKeyIsRefused)
{
    const orlix::test::Ed25519TestKey stranger = orlix::test::Ed25519TestKey::generate();
    // The backend signs with the stranger's key while the settings trust the public half of key,
    // so the signature cannot match.
    start({QStringLiteral("--manifest-key"), writeKeyFile(stranger.privateKeyPem()), QStringLiteral("--manifest-api"),
           QStringLiteral("https://127.0.0.1:9"), QStringLiteral("--manifest-mirror"),
           orlix::test::kClosedLoopbackMirror});
    orlix::EndpointSettings settings;
    settings.trustedKeys = {{QStringLiteral("main"), key.publicKeyBase64()}};
    settings.builtInMirrors = {root + QStringLiteral("/endpoints.json")};
    EndpointStack stack(settings, orlix::ApiFailoverSettings{closedBase(), {}});
    stack.time.advance(std::chrono::milliseconds(QDateTime::currentMSecsSinceEpoch() - stack.time.nowMs()));
    runSync(stack.repository->refresh());
    EXPECT_FALSE(stack.repository->currentManifest().has_value());
    // The refused manifest must not reach the local store either, not just stay out of use in this
    // run.
    EXPECT_FALSE(stack.local->manifest().has_value());
}

TEST_F(DevBackendManifestTest, AnUnusableKeyFileStopsTheBackendWithAReason)
{
    // A process of its own, because start() expects a backend that comes up and this one must
    // exit.
    QProcess bad;
    bad.start(kProgram, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--manifest-key"),
                         writeKeyFile("not a key")});
    ASSERT_TRUE(bad.waitForFinished(10'000));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(bad.readAllStandardError().contains("Ed25519 private key in PEM"));
}

} // namespace
