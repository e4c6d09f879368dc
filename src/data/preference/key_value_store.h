#pragma once

#include "data/preference/file_change_notice.h"
#include "data/preference/preference_values.h"

#include <QProperty>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace orlix {

// The platform's key-value preference store: one JSON file per user, held in
// memory. Another process of the same user (a second instance, a helper) may
// write the same file, so every change goes through `edit`: under a lock file
// beside the preferences the file is read again, the change is made on what
// it holds, and the result is saved atomically (QSaveFile) in one write. A
// change is thus never made on a stale copy, and the changes of one action
// reach the disk together or not at all. Reads are answered from memory,
// which is read again first when the file changed since it was last seen: a
// save of any store of this process is seen at the next read, another
// process's once the event loop has delivered the file watch's notice of it
// (see FileChangeNotice; without a watch, every read checks the file).
//
// Keys are arbitrary texts ("/", "=", "+" included), which QSettings would
// mangle; that is why this is not QSettings.
class KeyValueStore {
public:
    // Reads the file; never throws, never blocks. A missing file is an empty
    // store. What cannot be the program's file (not a regular file, larger
    // than kMaxPreferenceFileBytes, not a JSON object) is moved aside (its
    // name gains ".corrupt-<UTC time>"), the problem is logged, and the store
    // starts empty. A file that cannot be reached (no permission, a folder on
    // the way that cannot be searched) is not damaged: it is left as it is,
    // the problem is logged, and this run keeps its preferences in memory only.
    static std::shared_ptr<KeyValueStore> load(const QString &filePath);

    // The default location: preferences.json in the user's config folder.
    static QString defaultFilePath();

    bool contains(const QString &key) const;
    QStringList keys() const;

    // The values as they are now, read together, and a number that changes
    // whenever they may have (an edit here, a write by another process taken
    // in): what a reader derived from the values stays good while the number
    // stays the same. Checks the file as every read does.
    struct Snapshot {
        PreferenceValues values;
        quint64 version = 0;
    };
    Snapshot snapshot() const;

    // Each getter answers nothing when the key is missing or holds another type.
    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    // Makes `change` on the current values and saves the result, all or
    // nothing; a change that changes nothing writes nothing. Answers whether
    // it reached the disk (for a store kept in memory only: memory). When the
    // save fails (a full disk, a read-only folder) the answer is false, the
    // file and memory hold what the file holds, and from then on the store is
    // kept in memory only: the later changes hold for this run.
    bool edit(const std::function<void(PreferenceValues &)> &change);

    // One-value edits.
    bool setString(const QString &key, const QString &value);
    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);

    QString filePath() const { return filePath_; }
    // The folder the file is in, as the user would type it.
    QString folderPath() const;
    // Whether this run's preferences are kept in memory only (the file could
    // not be read or saved), so they end with the run.
    bool isMemoryOnly() const { return memoryOnly_.value(); }
    const QProperty<bool> &memoryOnly() const { return memoryOnly_; }
    // How many times this store wrote the file.
    int saveCount() const { return saveCount_; }

private:
    // What identifies one version of the file on disk. A read that may find
    // the file changed takes one, so it is one file-system call for the raw
    // time (a file time in local time costs a read of the zone file each
    // time). The time alone tells the versions apart because every save
    // leaves a later time than the file it replaces had, even within one tick
    // of the file-system clock (see save).
    struct FileStamp {
        bool exists = false;
        std::filesystem::file_time_type modified;
        bool operator==(const FileStamp &) const = default;
    };
    static FileStamp stampOf(const std::filesystem::path &path);

    explicit KeyValueStore(QString filePath);
    const PreferenceValues &current() const;
    // The edit under the lock, on the file as it is now.
    bool editFile(const std::function<void(PreferenceValues &)> &change);
    bool readBack(std::optional<PreferenceValues> &read) const;
    // What went wrong, or nothing once the file is saved.
    std::optional<QString> save(const PreferenceValues &values, const FileStamp &replaced);
    void keepInMemoryOnly(const QString &problem) const;
    bool saveFailed(const QString &problem);
    void replaceValues(PreferenceValues values) const;

    QString filePath_;
    std::filesystem::path nativePath_;
    // Mutable: a read may first take in what another process wrote.
    mutable PreferenceValues values_;
    mutable quint64 version_ = 0;
    mutable FileStamp seen_;
    mutable FileChangeNotice notice_;
    mutable QProperty<bool> memoryOnly_{false};
    int saveCount_ = 0;
};

} // namespace orlix
