#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace orlix {

// The platform's key-value preference store: one JSON file per user, loaded
// into memory once, every read answered from memory. A write updates memory
// and saves the whole file atomically (QSaveFile); when the save fails the
// value in memory is put back, so memory never claims what the disk lacks.
//
// Keys are arbitrary texts ("/", "=", "+" included), which QSettings would
// mangle; that is why this is not QSettings.
class KeyValueStore {
public:
    // Reads the file. A missing file is an empty store; a file that cannot be
    // parsed is moved aside (its name gains ".corrupt-<UTC time>"), the problem
    // is logged, and the store starts empty. Never throws.
    static std::shared_ptr<KeyValueStore> load(const QString &filePath);

    // The default location: preferences.json in the user's config folder.
    static QString defaultFilePath();

    bool contains(const QString &key) const;
    QStringList keys() const;

    // Each getter answers nothing when the key is missing or holds another type.
    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    // Each write answers whether it reached the disk.
    bool setString(const QString &key, const QString &value);
    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);

    QString filePath() const { return filePath_; }

private:
    explicit KeyValueStore(QString filePath) : filePath_(std::move(filePath)) {}
    bool put(const QString &key, const QJsonValue &value);
    bool save() const;

    QString filePath_;
    QJsonObject values_;
};

} // namespace orlix
