/*
 * Passes the reads and writes of the update snooze straight to a KeyValueStore, keys and values
 * unchanged, so that the snooze code depends only on its own small storage interface.
 */
#pragma once

#include "app/services/version_check/update_snooze_storage.h"
#include "data/preference/key_value_store.h"

#include <memory>
#include <utility>

namespace orlix {

// The update snooze kept in the preference file.
class PreferenceSnoozeStorage final : public UpdateSnoozeStorage {
public:
    explicit PreferenceSnoozeStorage(std::shared_ptr<KeyValueStore> store) : store_(std::move(store)) {}

    std::optional<QString> getString(const QString &key) const override { return store_->getString(key); }
    std::optional<qint64> getInt(const QString &key) const override { return store_->getInt(key); }
    void setString(const QString &key, const QString &value) override { store_->setString(key, value); }
    void setInt(const QString &key, qint64 value) override { store_->setInt(key, value); }

private:
    // Must not be null, as each call dereferences it. It points to a non-const store because the
    // setters write through it.
    std::shared_ptr<KeyValueStore> store_;
};

} // namespace orlix
