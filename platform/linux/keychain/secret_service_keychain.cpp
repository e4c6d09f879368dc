/*
 * Runs QtKeychain jobs and hands each outcome back as a QFuture. The public methods prepare a job,
 * and the helpers start it, translate its error once it has finished and settle the promise behind
 * the future. Nothing is thrown for a failed job: the failure travels as a KeychainResult. Removal
 * chains two jobs behind a single promise.
 */
#include "platform/linux/keychain/secret_service_keychain.h"

#include <qt6keychain/keychain.h>

#include <QPromise>

#include <functional>
#include <memory>

namespace orlix::platform {

namespace {

// Pass isRead as true only for a ReadPasswordJob, because the cast below is unchecked. A missing
// entry gets its own result, so callers can tell it from a keychain that failed.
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
void run(QKeychain::Job *job, bool isRead, std::function<void(KeychainResult)> done)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // The connection owns the callback, and through it the promise, until the job is deleted. The
    // job is still valid while its result is read, as deleteLater() acts only after control is
    // back in the event loop.
    QObject::connect(job, &QKeychain::Job::finished, job, [isRead, done = std::move(done)](QKeychain::Job *finished) {
        finished->deleteLater();
        done(resultOf(*finished, isRead));
    });
    job->start();
}

// The promise is shared because std::function needs a copyable callback and QPromise can only be
// moved.
std::shared_ptr<QPromise<KeychainResult>> startedPromise()
{
    auto promise = std::make_shared<QPromise<KeychainResult>>();
    promise->start();
    return promise;
}

void deliver(QPromise<KeychainResult> &promise, KeychainResult result)
{
    // The result has to be added before finish(), as a finished promise takes no more results.
    // Each promise is therefore delivered to once.
    promise.addResult(std::move(result));
    promise.finish();
}

QFuture<KeychainResult> start(QKeychain::Job *job, bool isRead)
{
    auto promise = startedPromise();
    run(job, isRead, [promise](KeychainResult result) { deliver(*promise, std::move(result)); });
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
    // The libsecret backend reports success for removing an item that is not
    // there, so look first: a missing entry must answer notFound.
    auto promise = startedPromise();
    auto *lookup = new QKeychain::ReadPasswordJob(service_);
    lookup->setKey(key);
    // The callback captures copies of the service and key rather than this, so the second step
    // does not depend on the keychain object still existing.
    run(lookup, false, [promise, service = service_, key](KeychainResult found) {
        // Both a missing entry and a failed lookup end the removal here, with the lookup's own
        // result. The secret of a successful lookup is not passed on; the caller gets the
        // deletion's result.
        if (!found.ok()) {
            deliver(*promise, std::move(found));
            return;
        }
        auto *job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        run(job, false, [promise](KeychainResult removed) { deliver(*promise, std::move(removed)); });
    });
    return promise->future();
}

} // namespace orlix::platform
