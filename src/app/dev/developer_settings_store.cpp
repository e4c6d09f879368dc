/*
 * Holds the developer page's editable fields and writes them to the stored overrides. The
 * constructor fills the fields once; later edits stay local until a save stores the address and
 * then the port, while the log switch is stored on each toggle. Both writes are spawned coroutines
 * that keep the environment alive by their own copy of its pointer.
 */
#include "app/dev/developer_settings_store.h"

#include "shared/async/spawn.h"

#include <QPointer>

namespace orlix {

DeveloperSettingsStore::DeveloperSettingsStore(QObject *parent)
    : DeveloperSettingsStore(registeredDeveloperEnvironment(), parent)
{
}

DeveloperSettingsStore::DeveloperSettingsStore(std::shared_ptr<DeveloperEnvironment> environment, QObject *parent)
    : QObject(parent), environment_(std::move(environment))
{
    // Without overrides the fields stay empty and the switch off.
    if (!environment_ || !environment_->overrides)
        return;
    urlText_ = environment_->overrides->baseUrl();
    portText_ = environment_->overrides->port();
    logsEnabled_ = environment_->overrides->logsEnabled();
}

void DeveloperSettingsStore::setUrlText(const QString &text)
{
    // Setting the same text emits nothing, so a field bound in both directions does not loop.
    if (text == urlText_)
        return;
    urlText_ = text;
    Q_EMIT urlTextChanged();
}

void DeveloperSettingsStore::setPortText(const QString &text)
{
    if (text == portText_)
        return;
    portText_ = text;
    Q_EMIT portTextChanged();
}

void DeveloperSettingsStore::toggleLogs(bool value)
{
    spawn(toggleLogsTask(value), QStringLiteral("the developer log switch"));
}

QCoro::Task<> DeveloperSettingsStore::toggleLogsTask(bool value)
{
    // The shown value changes before storing starts; an unchanged value skips the signal but is
    // still stored.
    if (value != logsEnabled_) {
        logsEnabled_ = value;
        Q_EMIT logsEnabledChanged();
    }
    if (!environment_ || !environment_->overrides)
        co_return;
    std::shared_ptr<DeveloperEnvironment> environment = environment_;
    auto storing = environment->overrides->setLogsEnabled(value);
    co_await std::move(storing);
    // Runs after the wait, so whoever reads the switch again finds the stored value, and uses only
    // the local copy, not the store.
    if (environment->bumpDebugRevision)
        environment->bumpDebugRevision();
}

void DeveloperSettingsStore::save()
{
    spawn(saveTask(), QStringLiteral("the developer overrides"));
}

QCoro::Task<> DeveloperSettingsStore::saveTask()
{
    if (!environment_ || !environment_->overrides)
        co_return;
    QPointer<DeveloperSettingsStore> self(this);
    std::shared_ptr<DeveloperEnvironment> environment = environment_;
    // Both fields are read before the first wait, so typing during the save cannot mix old and new
    // values.
    const QString url = urlText_.trimmed();
    const QString port = portText_.trimmed();
    // The port waits for the address: if storing the address throws, the port is not stored and
    // saved is not emitted.
    auto storingUrl = environment->overrides->setBaseUrl(url);
    co_await std::move(storingUrl);
    auto storingPort = environment->overrides->setPort(port);
    co_await std::move(storingPort);
    // The page may have been closed during the waits; the values are stored all the same.
    if (self)
        Q_EMIT self->saved();
}

void DeveloperSettingsStore::back()
{
    if (environment_ && environment_->pop)
        environment_->pop();
}

} // namespace orlix
