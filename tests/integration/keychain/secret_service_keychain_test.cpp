#include "data/preference/app_preferences.h"
#include "platform/linux/keychain/secret_service_keychain.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

namespace orlix::platform {
namespace {

QCoro::Task<KeychainResult> awaited(QFuture<KeychainResult> future)
{
    co_return co_await future;
}

KeychainResult run(QFuture<KeychainResult> future)
{
    return test::runSync(awaited(std::move(future)));
}

// Talks to the real Secret Service of the session bus (a test keyring in CI).
// Each run uses a service name of its own, so runs never see each other's items.
class SecretServiceKeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS is unset)";
        keychain_ = std::make_unique<SecretServiceKeychain>(QStringLiteral("orlix-test-") +
                                                            QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void TearDown() override
    {
        if (keychain_)
            run(keychain_->remove(kKey));
    }

    const QString kKey = QStringLiteral("token_key");
    std::unique_ptr<SecretServiceKeychain> keychain_;
};

TEST_F(SecretServiceKeychainTest, StoresReadsAndRemovesBinarySecrets)
{
    const KeychainResult absent = run(keychain_->read(kKey));
    ASSERT_TRUE(absent.notFound()) << absent.errorMessage.toStdString();

    const QByteArray secret("\x01key\0with\xffNUL", 12);
    const KeychainResult written = run(keychain_->write(kKey, secret));
    ASSERT_TRUE(written.ok()) << written.errorMessage.toStdString();
    const KeychainResult read = run(keychain_->read(kKey));
    ASSERT_TRUE(read.ok()) << read.errorMessage.toStdString();
    EXPECT_EQ(read.data.toHex(), secret.toHex());

    const QByteArray replacement("second", 6);
    ASSERT_TRUE(run(keychain_->write(kKey, replacement)).ok());
    EXPECT_EQ(run(keychain_->read(kKey)).data, replacement);

    const KeychainResult removed = run(keychain_->remove(kKey));
    EXPECT_TRUE(removed.ok()) << removed.errorMessage.toStdString();
    const KeychainResult afterRemoval = run(keychain_->read(kKey));
    EXPECT_TRUE(afterRemoval.notFound()) << afterRemoval.errorMessage.toStdString();
    const KeychainResult removedAgain = run(keychain_->remove(kKey));
    EXPECT_TRUE(removedAgain.notFound()) << removedAgain.errorMessage.toStdString();
}

TEST_F(SecretServiceKeychainTest, ServicesDoNotShareItems)
{
    ASSERT_TRUE(run(keychain_->write(kKey, "mine")).ok());
    SecretServiceKeychain other(QStringLiteral("orlix-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_TRUE(run(other.read(kKey)).notFound());
}

// The keyring's default collection, where the keychain keeps its items,
// locked and unlocked as a user's login keyring is.
QString defaultCollection()
{
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"), QDBusConnection::sessionBus());
    const QDBusReply<QDBusObjectPath> alias = service.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    return alias.isValid() ? alias.value().path() : QString();
}

bool lockDefaultCollection()
{
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"), QDBusConnection::sessionBus());
    const QList<QDBusObjectPath> objects{QDBusObjectPath(defaultCollection())};
    const QDBusMessage reply = service.call(QStringLiteral("Lock"), QVariant::fromValue(objects));
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool isDefaultCollectionLocked()
{
    QDBusInterface collection(QStringLiteral("org.freedesktop.secrets"), defaultCollection(),
                              QStringLiteral("org.freedesktop.Secret.Collection"), QDBusConnection::sessionBus());
    return collection.property("Locked").toBool();
}

// The login password that scripts/with-keyring.sh gave the test keyring.
bool unlockDefaultCollection()
{
    QProcess daemon;
    daemon.start(QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--unlock")});
    if (!daemon.waitForStarted(10'000))
        return false;
    daemon.write("orlix-test-keyring");
    daemon.closeWriteChannel();
    return daemon.waitForFinished(10'000) && daemon.exitCode() == 0;
}

// Run by ALockedKeyringNeverCostsTheStoredToken on a bus and keyring of its
// own, since locking the keyring would disturb any other test using it.
TEST(LockedKeyring, DISABLED_KeepsTheStoredTokenUntilUnlocked)
{
    ASSERT_FALSE(defaultCollection().isEmpty()) << "no Secret Service with a default collection";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.json"));
    auto keychain = std::make_shared<SecretServiceKeychain>(QStringLiteral("orlix-test-") +
                                                            QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto readToken = [&] {
        AppPreferences preferences(KeyValueStore::load(file), keychain);
        return test::runSync(preferences._readAuthString(), std::chrono::seconds(30));
    };
    {
        AppPreferences preferences(KeyValueStore::load(file), keychain);
        ASSERT_TRUE(test::runSync(preferences.saveAccessToken(QStringLiteral("token"))));
    }

    ASSERT_TRUE(lockDefaultCollection());
    ASSERT_TRUE(isDefaultCollectionLocked());
    // Whatever the locked keyring answers (no prompt can be shown here), the
    // token reads as absent and stays stored.
    EXPECT_EQ(readToken(), QString());
    EXPECT_TRUE(KeyValueStore::load(file)->contains(QString::fromLatin1(PrefKeys::accessToken)));

    ASSERT_TRUE(unlockDefaultCollection());
    ASSERT_FALSE(isDefaultCollectionLocked());
    EXPECT_EQ(readToken(), QStringLiteral("token"));
}

TEST(LockedKeyringTest, ALockedKeyringNeverCostsTheStoredToken)
{
    for (const char *tool : {"dbus-run-session", "gnome-keyring-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    }
    // A runtime folder of its own too: the keyring's control socket lives there.
    QTemporaryDir runtime;
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.remove(QStringLiteral("GNOME_KEYRING_CONTROL"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QStringLiteral(ORLIX_SOURCE_DIR "/scripts/with-keyring.sh"),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=LockedKeyring.DISABLED_KeepsTheStoredTokenUntilUnlocked"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(55'000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

} // namespace
} // namespace orlix::platform
