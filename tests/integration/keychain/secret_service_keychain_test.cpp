#include "platform/linux/keychain/secret_service_keychain.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QCoroFuture>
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

} // namespace
} // namespace orlix::platform
