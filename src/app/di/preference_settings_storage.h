#pragma once

#include "app/stores/settings_storage_notice.h"
#include "data/preference/key_value_store.h"

#include <memory>

namespace orlix {

// The settings as the preference store keeps them: in memory only once its
// file can be neither read nor saved.
class PreferenceSettingsStorage final : public SettingsStorage {
public:
    explicit PreferenceSettingsStorage(std::shared_ptr<const KeyValueStore> store) : store_(std::move(store)) {}
    const QProperty<bool> &keptForThisRunOnly() const override { return store_->memoryOnly(); }
    QString folder() const override { return store_->folderPath(); }

private:
    std::shared_ptr<const KeyValueStore> store_;
};

} // namespace orlix
