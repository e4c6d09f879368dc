/*
 * Answers keychain calls from a hash, with futures that are already finished, so a caller needs no
 * real backend. The calls list, the entries and the two failure flags are open to the test, which
 * sets them up and inspects them.
 */
#include "support/fake_keychain.h"

#include <QFuture>

namespace orlix::test {

using platform::KeychainResult;

QFuture<KeychainResult> FakeKeychain::read(const QString &key)
{
    // Logged before the failure check, so refused calls show up too.
    calls << QStringLiteral("read:") + key;
    if (failing)
        return QtFuture::makeReadyFuture(KeychainResult::failure(QStringLiteral("keychain locked")));
    if (!entries.contains(key))
        return QtFuture::makeReadyFuture(KeychainResult::missing());
    return QtFuture::makeReadyFuture(KeychainResult::success(entries.value(key)));
}

QFuture<KeychainResult> FakeKeychain::write(const QString &key, const QByteArray &secret)
{
    calls << QStringLiteral("write:") + key;
    // failWrites refuses only writes, while reads and removals still work.
    if (failing || failWrites)
        return QtFuture::makeReadyFuture(KeychainResult::failure(QStringLiteral("keychain locked")));
    entries.insert(key, secret);
    return QtFuture::makeReadyFuture(KeychainResult::success());
}

QFuture<KeychainResult> FakeKeychain::remove(const QString &key)
{
    calls << QStringLiteral("remove:") + key;
    if (failing)
        return QtFuture::makeReadyFuture(KeychainResult::failure(QStringLiteral("keychain locked")));
    // Nothing removed means the key was absent, which is answered as missing, not as a failure.
    if (entries.remove(key) == 0)
        return QtFuture::makeReadyFuture(KeychainResult::missing());
    return QtFuture::makeReadyFuture(KeychainResult::success());
}

} // namespace orlix::test
