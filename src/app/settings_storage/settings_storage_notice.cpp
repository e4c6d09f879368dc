/*
 * Exposes to QML whether the preference store is working in memory only, and which folder is
 * concerned. The flag is bound to the store's own property and so follows it, while the static
 * helper reads the state once for callers without a notice object.
 */
#include "app/settings_storage/settings_storage_notice.h"

#include "data/preference/key_value_store.h"
#include "shared/di/service_locator.h"

namespace orlix {

SettingsStorageNotice::SettingsStorageNotice(QObject *parent)
    : SettingsStorageNotice(ServiceLocator::instance().getIfRegistered<KeyValueStore>(), parent)
{
}

SettingsStorageNotice::SettingsStorageNotice(std::shared_ptr<const KeyValueStore> store, QObject *parent)
    : QObject(parent), store_(std::move(store))
{
    // The binding holds a raw pointer, which store_ keeps valid. Without a store the flag stays
    // false.
    if (const KeyValueStore *source = store_.get())
        keptForThisRunOnly_.setBinding([source] { return source->memoryOnly().value(); });
}

QString SettingsStorageNotice::folder() const
{
    return store_ ? store_->folderPath() : QString();
}

std::optional<QString> SettingsStorageNotice::unsavedFolder(const KeyValueStore &store)
{
    if (!store.isMemoryOnly())
        return std::nullopt;
    return store.folderPath();
}

} // namespace orlix
