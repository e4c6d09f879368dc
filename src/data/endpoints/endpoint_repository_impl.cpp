/*
 * Keeps the current manifest in current_ and feeds it from two sides, the mirror refresh and the
 * recovery code. Both end in accept, which runs on the writes_ queue, compares versions, stores
 * the envelope text and only then changes current_. initialize loads the stored manifest outside
 * that queue, so it has to come before refreshes and imports. An expired manifest stays in
 * current_ for its version, but its origins and mirrors are no longer used.
 */
#include "data/endpoints/endpoint_repository_impl.h"

#include "data/dev/dev_config.h"
#include "data/endpoints/endpoint_local_data_source.h"
#include "data/endpoints/endpoint_remote_data_source.h"
#include "data/endpoints/network_presence.h"
#include "platform/api/connectivity.h"
#include "shared/async/clock.h"
#include "shared/async/spawn.h"
#include "shared/log/log.h"

#include <QCoroFuture>

#include <algorithm>
#include <vector>

namespace orlix {

namespace {
const QString kLogName = QStringLiteral("EndpointRepository");
}

EndpointRepositoryImpl::EndpointRepositoryImpl(std::shared_ptr<EndpointRemoteDataSource> remote,
                                               std::shared_ptr<EndpointLocalDataSource> local,
                                               std::shared_ptr<DevConfig> devConfig,
                                               std::shared_ptr<platform::Connectivity> connectivity,
                                               EndpointSettings settings, const Clock &clock, Flavor flavor)
    : remote_(std::move(remote)), local_(std::move(local)), devConfig_(std::move(devConfig)),
      connectivity_(std::move(connectivity)), settings_(std::move(settings)), clock_(clock), flavor_(flavor)
{
}

bool EndpointRepositoryImpl::hasTrustedKeys() const
{
    // Iterating a QMap yields its values, so this looks at the keys and not their ids. A map that
    // isn't empty proves nothing, since a setting such as "main=" is parsed into an id with an
    // empty value.
    return std::any_of(settings_.trustedKeys.cbegin(), settings_.trustedKeys.cend(),
                       [](const QString &key) { return !key.isEmpty(); });
}

bool EndpointRepositoryImpl::canImport() const
{
    // A base URL override switches off initialize, refresh and import together, as all three ask
    // canImport first. devConfig_ may be null, which counts as no override.
    const bool overridden = devConfig_ && !devConfig_->baseUrlOverride().isEmpty();
    return hasTrustedKeys() && flavor_ == Flavor::production && !overridden;
}

bool EndpointRepositoryImpl::isUnexpired(const std::optional<EndpointManifestData> &manifest) const
{
    return manifest && remote_->isUnexpired(*manifest);
}

QList<QUrl> EndpointRepositoryImpl::api() const
{
    QList<QUrl> origins;
    // Covers both no manifest and an expired one; the caller can't tell them apart from the empty
    // list.
    if (!isUnexpired(current_))
        return origins;
    for (const QString &entry : current_->api)
        origins << QUrl(entry, QUrl::StrictMode);
    return origins;
}

QUrl EndpointRepositoryImpl::recoveryLink() const
{
    const QUrl link(settings_.recoveryLink, QUrl::StrictMode);
    // Text without a scheme can parse as a valid relative URL, so validity alone doesn't make it a
    // link that can be opened.
    return link.isValid() && !link.isRelative() ? link : QUrl();
}

QCoro::Task<> EndpointRepositoryImpl::initialize()
{
    if (!canImport())
        co_return;
    if (const std::optional<QString> stored = local_->manifest()) {
        try {
            // Expired is fine here: its version still bars older manifests.
            current_ = remote_->verify(*stored, true);
        } catch (const std::exception &error) {
            // With nothing current, accept compares against version 0, so a refused stored
            // manifest doesn't block its replacement.
            current_.reset();
            Log::w(QStringLiteral("Stored endpoint manifest refused: ") + QString::fromUtf8(error.what()), kLogName);
        }
    }
    const std::optional<qint64> checkedAt = local_->manifestCheckedAt();
    // The window is six hours in milliseconds. A check 18,000,000 ms ago (five hours) skips the
    // refresh; one exactly 21,600,000 ms ago doesn't, because the comparison is strict.
    const qint64 now = clock_.nowMs();
    // A confirmation time in the future is no confirmation: the clock moved.
    if (isUnexpired(current_) && checkedAt && now >= *checkedAt && now - *checkedAt < kConfirmationWindowMs)
        co_return;
    // Not awaited, so start-up doesn't wait for the mirrors, and current_ may still change after
    // initialize has finished.
    spawn(refresh(), QStringLiteral("endpoint catalogue refresh"));
}

QCoro::Task<> EndpointRepositoryImpl::refresh()
{
    if (!canImport())
        co_return;
    // runRefresh doesn't ask canImport itself, so it should be reached only through here.
    co_await refresh_.run([this] { return runRefresh(); });
}

QCoro::Task<bool> EndpointRepositoryImpl::isOffline()
{
    co_return !(co_await hasNetworkLink(connectivity_, kLogName));
}

QCoro::Task<> EndpointRepositoryImpl::runRefresh()
{
    // Held for the whole run, so a refresh started without waiting for it
    // never outlives its catalogue.
    const auto keepAlive = weak_from_this().lock();
    // Leaves the stored check time alone, so an offline run doesn't pass for a confirmation.
    if (co_await isOffline())
        co_return;

    // The order matters: built-in mirrors come first and so win ties between equal versions.
    // Duplicates are dropped so that no address is fetched twice.
    QList<QUrl> sources;
    const auto addSource = [&sources](const QString &text) {
        const QUrl url(text, QUrl::StrictMode);
        if (!sources.contains(url))
            sources << url;
    };
    for (const QString &mirror : settings_.builtInMirrors)
        addSource(mirror);
    if (isUnexpired(current_)) {
        for (const QString &mirror : current_->mirrors)
            addSource(mirror);
    }

    // Started together (tasks run from their first line), awaited in order.
    std::vector<QCoro::Task<std::optional<Verified>>> checks;
    checks.reserve(static_cast<size_t>(sources.size()));
    // Each task gets its own copy of the address, so it doesn't depend on the list while
    // suspended.
    for (const QUrl &source : sources)
        checks.push_back(downloadVerified(source));
    std::optional<Verified> best;
    // With versions 7, 9 and 9 the second result is kept. A slow mirror holds up the choice, as
    // every check is awaited before one is made.
    for (auto &check : checks) {
        std::optional<Verified> result = co_await std::move(check);
        // Strictly higher only: on equal versions the earlier source stays.
        if (result && (!best || result->manifest.version > best->manifest.version))
            best = std::move(result);
    }
    if (!best)
        co_return;
    // A manifest that wasn't adopted can still confirm the current one. If 9 is current, a best of
    // 9 renews the check time, while a best of 8 comes from outdated mirrors and leaves it as it
    // was.
    if (co_await accept(best->manifest, best->text) != Adoption::adopted)
        co_await markCheckedIfCurrent(best->manifest);
}

QCoro::Task<std::optional<EndpointRepositoryImpl::Verified>> EndpointRepositoryImpl::downloadVerified(QUrl uri)
{
    const std::optional<QString> text = co_await remote_->download(uri);
    if (!text)
        co_return std::nullopt;
    try {
        // Expired manifests are refused here, unlike in initialize. The raw text travels along
        // because accept stores the envelope, which is verified again at the next start.
        co_return Verified{remote_->verify(*text, false), *text};
    } catch (const std::exception &error) {
        Log::w(QStringLiteral("Endpoint manifest from %1 refused: %2").arg(uri.host(), QString::fromUtf8(error.what())),
               kLogName);
    }
    co_return std::nullopt;
}

// Plain functions, not coroutines: g++ 12 destroys a lambda with members
// twice when a coroutine makes it inside a co_await expression.
QCoro::Task<EndpointRepositoryImpl::Adoption> EndpointRepositoryImpl::accept(EndpointManifestData manifest,
                                                                             QString text)
{
    // The comparison has to happen inside the queued job. Done before queueing, a refresh and an
    // import could both pass against the same old version, and the lower one might be written
    // last.
    return writes_.run([this, manifest = std::move(manifest), text = std::move(text)]() -> QCoro::Task<Adoption> {
        // No manifest counts as version 0, so only versions from 1 up can be adopted.
        const qint64 currentVersion = current_ ? current_->version : 0;
        if (currentVersion >= manifest.version)
            co_return Adoption::notNewer;
        // Stored before current_ changes: when saving fails, memory keeps the old manifest and the
        // same version can be offered again.
        if (!local_->saveManifest(text))
            co_return Adoption::notStored;
        current_ = manifest;
        // Only the time of the check; the manifest itself is safely stored.
        local_->saveManifestCheckedAt(clock_.nowMs());
        co_return Adoption::adopted;
    });
}

QCoro::Task<> EndpointRepositoryImpl::markCheckedIfCurrent(EndpointManifestData manifest)
{
    // Queued and compared again, because an import may have replaced current_ since accept
    // returned; the time must not be credited to a different version.
    return writes_.run([this, version = manifest.version]() -> QCoro::Task<> {
        if (current_ && current_->version == version)
            local_->saveManifestCheckedAt(clock_.nowMs());
        co_return;
    });
}

QCoro::Task<bool> EndpointRepositoryImpl::importCode(QString code)
{
    const EndpointImportResult result = co_await importCodeWithReason(std::move(code));
    co_return result.accepted;
}

QCoro::Task<EndpointImportResult> EndpointRepositoryImpl::importCodeWithReason(QString code)
{
    if (!canImport())
        co_return EndpointImportResult{false, QStringLiteral("Endpoint recovery import is not available")};

    QString text;
    EndpointManifestData manifest;
    QString problem;
    try {
        text = remote_->decodeRecoveryCode(code);
        // A code with an expired manifest is refused, even when nothing newer is known.
        manifest = remote_->verify(text, false);
    } catch (const std::exception &error) {
        problem = QString::fromUtf8(error.what());
    } catch (...) {
        problem = QStringLiteral("Invalid endpoint recovery code");
    }
    if (!problem.isEmpty()) {
        // The reason only; the code itself stays out of the log.
        Log::w(QStringLiteral("Recovery code refused: ") + problem, kLogName);
        co_return EndpointImportResult{false, problem};
    }

    switch (co_await accept(std::move(manifest), std::move(text))) {
    case Adoption::adopted:
        co_return EndpointImportResult{true, {}};
    case Adoption::notNewer:
        // Also the answer to entering the same code twice: the second time its version equals the
        // current one.
        problem = QStringLiteral("Endpoint manifest is not newer than the current one");
        break;
    case Adoption::notStored:
        problem = QStringLiteral("Endpoint manifest could not be stored");
        break;
    }
    Log::w(QStringLiteral("Recovery code refused: ") + problem, kLogName);
    co_return EndpointImportResult{false, problem};
}

} // namespace orlix
