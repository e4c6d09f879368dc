#pragma once

#include <QString>

#include <optional>

namespace orlix {

// Where the snooze of an optional update is kept across runs; the wiring backs
// it with the preference file, which this layer does not reach directly.
class UpdateSnoozeStorage {
public:
    virtual ~UpdateSnoozeStorage() = default;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<qint64> getInt(const QString &key) const = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setInt(const QString &key, qint64 value) = 0;
};

} // namespace orlix
