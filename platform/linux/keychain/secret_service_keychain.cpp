#include "platform/linux/keychain/secret_service_keychain.h"

#include <qt6keychain/keychain.h>

#include <QPromise>

#include <memory>

namespace orlix::platform {

namespace {

KeychainResult resultOf(const QKeychain::Job &job, bool isRead)
{
    switch (job.error()) {
    case QKeychain::NoError:
        if (isRead)
            return KeychainResult::success(static_cast<const QKeychain::ReadPasswordJob &>(job).binaryData());
        return KeychainResult::success();
    case QKeychain::EntryNotFound:
        return KeychainResult::missing();
    default:
        return KeychainResult::failure(job.errorString());
    }
}

// Jobs are resumed from inside their own finished signal: release them later.
QFuture<KeychainResult> start(QKeychain::Job *job, bool isRead)
{
    auto promise = std::make_shared<QPromise<KeychainResult>>();
    promise->start();
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [promise, isRead](QKeychain::Job *finished) {
        promise->addResult(resultOf(*finished, isRead));
        promise->finish();
        finished->deleteLater();
    });
    job->start();
    return promise->future();
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(QString service) : service_(std::move(service)) {}

QFuture<KeychainResult> SecretServiceKeychain::read(const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    return start(job, true);
}

QFuture<KeychainResult> SecretServiceKeychain::write(const QString &key, const QByteArray &secret)
{
    auto *job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setBinaryData(secret);
    return start(job, false);
}

QFuture<KeychainResult> SecretServiceKeychain::remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    return start(job, false);
}

} // namespace orlix::platform
