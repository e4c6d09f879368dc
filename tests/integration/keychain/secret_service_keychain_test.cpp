/*
 * Checks the keychain against a real Secret Service on D-Bus: binary secrets, separation by
 * service name, and a stored token that outlasts a locked keyring. The fixture's tests call the
 * keychain directly and wait for each future through run. The locked case needs a bus and keyring
 * of its own, so LockedKeyringTest starts this same test binary again under dbus-run-session and
 * judges it by its exit code. In that child, a token is saved, the default collection locked, the
 * token read, the collection unlocked and the token read again, in this order. Where the bus or
 * the tools are absent, the tests are skipped.
 */
#include "data/preference/app_preferences.h"
#include "platform/linux/keychain/secret_service_keychain.h"
#include "support/child_process_part.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

namespace orlix::platform {
namespace {

// Turns the future into a task, which is what runSync takes. The future is passed by value so that
// it lives in the coroutine's frame while the wait is suspended.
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
        // A new UUID each time also keeps items left behind by an aborted run out of the first
        // read, which expects to find nothing.
        keychain_ = std::make_unique<SecretServiceKeychain>(QStringLiteral("orlix-test-") +
                                                            QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp has skipped the test, and the keychain is then still null.
        // The result is ignored, since a test may have removed the item itself.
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
    // Compared as hex so that a difference in unprintable bytes can be read in the failure
    // message.
    EXPECT_EQ(read.data.toHex(), secret.toHex());

    const QByteArray replacement("second", 6);
    // A second write under the same key replaces the secret; the read that follows must not find
    // the first one.
    ASSERT_TRUE(run(keychain_->write(kKey, replacement)).ok());
    EXPECT_EQ(run(keychain_->read(kKey)).data, replacement);

    const KeychainResult removed = run(keychain_->remove(kKey));
    EXPECT_TRUE(removed.ok()) << removed.errorMessage.toStdString();
    const KeychainResult afterRemoval = run(keychain_->read(kKey));
    EXPECT_TRUE(afterRemoval.notFound()) << afterRemoval.errorMessage.toStdString();
    // Removing what is no longer there is told apart from success: it answers notFound, not ok.
    const KeychainResult removedAgain = run(keychain_->remove(kKey));
    EXPECT_TRUE(removedAgain.notFound()) << removedAgain.errorMessage.toStdString();
}

TEST_F(SecretServiceKeychainTest, ServicesDoNotShareItems)
{
    ASSERT_TRUE(run(keychain_->write(kKey, "mine")).ok());
    // Same key, same keyring, another service name: only the name keeps the two apart.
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
    // A failed call gives an empty path, on which the locked keyring part stops before it changes
    // anything.
    return alias.isValid() ? alias.value().path() : QString();
}

bool lockDefaultCollection()
{
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"), QDBusConnection::sessionBus());
    const QList<QDBusObjectPath> objects{QDBusObjectPath(defaultCollection())};
    const QDBusMessage reply = service.call(QStringLiteral("Lock"), QVariant::fromValue(objects));
    // A reply only means that the service took the call without an error. Whether the collection
    // is really locked has to be asked separately, as the caller does.
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool isDefaultCollectionLocked()
{
    QDBusInterface collection(QStringLiteral("org.freedesktop.secrets"), defaultCollection(),
                              QStringLiteral("org.freedesktop.Secret.Collection"), QDBusConnection::sessionBus());
    // Asks the service anew on each call. A property that cannot be read counts as not locked.
    return collection.property("Locked").toBool();
}

// A secret as the Secret Service passes it: (oayays).
struct DBusSecret {
    QDBusObjectPath session;
    // Stays empty for a "plain" session, which does not encrypt the value.
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The fields go out in the order of the signature: object path, two byte arrays, string. Between
// beginStructure and endStructure they form one D-Bus struct; without these they would be four
// separate values.
QDBusArgument &operator<<(QDBusArgument &argument, const DBusSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

// Has to read the fields in the same order as the operator above writes them. The type's
// registration needs both operators, even if only one direction is used.
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace orlix::platform

// The macro specialises a Qt template and so must stand at global scope, which is why the
// namespaces are closed and opened again around it. It has to come before the first QVariant that
// holds a DBusSecret.
Q_DECLARE_METATYPE(orlix::platform::DBusSecret)

namespace orlix::platform {
namespace {

// Unlocks without a prompt, with the login password scripts/with-keyring.sh
// gave the test keyring, as the login session does for a user.
bool unlockDefaultCollection()
{
    // Has to happen before the secret is sent, because Qt cannot marshal a type of ours that it
    // does not know. Registering it again does no harm.
    qDBusRegisterMetaType<DBusSecret>();
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"), QDBusConnection::sessionBus());
    // The second argument is declared as a variant, so the empty string is wrapped in a
    // QDBusVariant; a bare string would give the call another signature.
    const QDBusMessage opened = service.call(QStringLiteral("OpenSession"), QStringLiteral("plain"),
                                             QVariant::fromValue(QDBusVariant(QString())));
    // The answer holds the algorithm's output first and the session's path second. The count is
    // checked before at(1) reads that path.
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2)
        return false;
    const DBusSecret master{
        opened.arguments().at(1).value<QDBusObjectPath>(), {}, "orlix-test-keyring", QStringLiteral("text/plain")};
    QDBusInterface internal(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                            QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                            QDBusConnection::sessionBus());
    const QDBusMessage unlocked =
        internal.call(QStringLiteral("UnlockWithMasterPassword"),
                      QVariant::fromValue(QDBusObjectPath(defaultCollection())), QVariant::fromValue(master));
    return unlocked.type() == QDBusMessage::ReplyMessage;
}

// Run by ALockedKeyringNeverCostsTheStoredToken on a bus and keyring of its
// own, since locking the keyring would disturb any other test using it.
ORLIX_CHILD_PROCESS_PART(LockedKeyringKeepsTheStoredTokenUntilUnlocked)
{
    ASSERT_FALSE(defaultCollection().isEmpty()) << "no Secret Service with a default collection";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.json"));
    // One keychain serves every step below, so saving and reading use the same service name.
    auto keychain = std::make_shared<SecretServiceKeychain>(QStringLiteral("orlix-test-") +
                                                            QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto readToken = [&] {
        // Each read loads the file again into new preferences, so the answer cannot come from a
        // value that an earlier instance kept in memory.
        AppPreferences preferences(KeyValueStore::load(file), keychain);
        return test::runSync(preferences._readAuthString(), std::chrono::seconds(30));
    };
    {
        // The block ends this instance before the keyring is locked.
        AppPreferences preferences(KeyValueStore::load(file), keychain);
        ASSERT_TRUE(test::runSync(preferences.saveAccessToken(QStringLiteral("token"))));
    }

    ASSERT_TRUE(lockDefaultCollection());
    ASSERT_TRUE(isDefaultCollectionLocked());
    // Whatever the locked keyring answers (no prompt can be shown here), the
    // token reads as absent and stays stored.
    EXPECT_EQ(readToken(), QString());
    // The entry in the file has to outlast the failed read; a read that cleared it would sign the
    // user out although the secret is still in the keyring.
    EXPECT_TRUE(KeyValueStore::load(file)->contains(QString::fromLatin1(PrefKeys::accessToken)));

    ASSERT_TRUE(unlockDefaultCollection());
    ASSERT_FALSE(isDefaultCollectionLocked());
    EXPECT_EQ(readToken(), QStringLiteral("token"));
}

TEST(LockedKeyringTest, ALockedKeyringNeverCostsTheStoredToken)
{
    // The child cannot get its own bus without the first tool, nor its keyring without the second.
    for (const char *tool : {"dbus-run-session", "gnome-keyring-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    }
    // A runtime folder of its own too: the keyring's control socket lives there.
    QTemporaryDir runtime;
    // Open to the owner only, as the XDG rules demand of a runtime folder.
    ASSERT_TRUE(QFile::setPermissions(runtime.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // If inherited, this variable could lead the child to the keyring already running in the
    // user's session.
    environment.remove(QStringLiteral("GNOME_KEYRING_CONTROL"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The tools are nested: dbus-run-session starts the bus, the script runs inside it, and the
    // script is handed this test binary with the arguments that select the one child part.
    child.start(QStringLiteral("dbus-run-session"),
                QStringList{QStringLiteral("--"), QStringLiteral(ORLIX_SOURCE_DIR "/scripts/with-keyring.sh"),
                            QCoreApplication::applicationFilePath()} +
                    test::childProcessPartArguments("LockedKeyringKeepsTheStoredTokenUntilUnlocked"));
    // On a timeout the test ends here, and the destructor of QProcess kills the child. The 55 s
    // leave room for a single read in the child to use up its 30 s.
    ASSERT_TRUE(child.waitForFinished(55'000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Checked beside the exit code, which means nothing after a crash. The child's merged output
    // is printed with either failure, as its own assertions are visible only there.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

} // namespace
} // namespace orlix::platform
