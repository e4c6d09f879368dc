/*
 * Brings the storage's this-run-only flag to the user in two ways: a bindable property that
 * follows it live, and a snack bar that reads it once, when the function is called.
 */
#include "app/stores/settings_storage_notice.h"

#include "app/navigation/store_messages.h"
#include "shared/di/service_locator.h"

namespace orlix {

SettingsStorageNotice::SettingsStorageNotice(QObject *parent)
    : SettingsStorageNotice(ServiceLocator::instance().getIfRegistered<SettingsStorage>(), parent)
{
}

SettingsStorageNotice::SettingsStorageNotice(std::shared_ptr<const SettingsStorage> storage, QObject *parent)
    : QObject(parent), storage_(std::move(storage))
{
    if (const SettingsStorage *source = storage_.get())
        keptForThisRunOnly_.setBinding([source] { return source->keptForThisRunOnly().value(); });
}

QString SettingsStorageNotice::folder() const
{
    return storage_ ? storage_->folder() : QString();
}

std::optional<QString> SettingsStorageNotice::unsavedFolder(const SettingsStorage &storage)
{
    if (!storage.keptForThisRunOnly().value())
        return std::nullopt;
    return storage.folder();
}

void showUnsavedSettingsNotice(const SettingsStorage &storage, const StoreMessages &messages)
{
    if (const std::optional<QString> folder = SettingsStorageNotice::unsavedFolder(storage))
        messages.showSnackBar(messages.texts().settingsKeptForThisRunOnly(*folder));
}

} // namespace orlix
