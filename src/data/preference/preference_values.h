#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orlix {

// Typed access to a set of preference values: what the store holds in memory,
// and the copy a change is made on before it is saved.
class PreferenceValues {
public:
    PreferenceValues() = default;
    explicit PreferenceValues(QJsonObject values) : values_(std::move(values)) {}

    bool contains(const QString &key) const { return values_.contains(key); }
    QStringList keys() const { return values_.keys(); }

    // Each getter answers nothing when the key is missing or holds another type.
    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    void setString(const QString &key, const QString &value);
    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void setStringList(const QString &key, const QStringList &value);
    void remove(const QString &key) { values_.remove(key); }

    const QJsonObject &json() const { return values_; }
    bool operator==(const PreferenceValues &other) const { return values_ == other.values_; }

private:
    QJsonObject values_;
};

} // namespace orlix
