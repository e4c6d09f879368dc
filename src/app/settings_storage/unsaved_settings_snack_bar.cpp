/*
 * Reads the store's state once when called and shows a snack bar if a folder comes back, so a
 * later change needs another call.
 */
#include "app/settings_storage/unsaved_settings_snack_bar.h"

#include "app/navigation/store_messages.h"
#include "app/settings_storage/settings_storage_notice.h"
#include "data/preference/key_value_store.h"

namespace orlix {

void showUnsavedSettingsNotice(const KeyValueStore &store, const StoreMessages &messages)
{
    if (const std::optional<QString> folder = SettingsStorageNotice::unsavedFolder(store))
        messages.showSnackBar(messages.texts().settingsKeptForThisRunOnly(*folder));
}

} // namespace orlix
