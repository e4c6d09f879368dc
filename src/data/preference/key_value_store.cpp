#include "data/preference/key_value_store.h"

#include "data/preference/preference_file_read.h"
#include "shared/log/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("KeyValueStore");

// Another process holds the lock only for one read and one write of a small
// file; waiting longer than this means it hangs, and the write fails.
constexpr int kLockWaitMs = 2000;

// A name beside the file that is not taken yet, so an earlier aside copy made
// in the same second is never overwritten.
QString asideName(const QString &filePath)
{
    const QString base = filePath + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmss"));
    QString candidate = base;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// Keeps an unreadable file for inspection instead of overwriting it with the
// next save.
void moveAside(const QString &filePath, const QString &problem)
{
    const QString aside = asideName(filePath);
    // Not QFile::rename: where renaming fails it copies, and opening a named
    // pipe to copy it would block.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(filePath).toStdString(), QFile::encodeName(aside).toStdString(), error);
    if (!error) {
        FileChangeNotice::announceWrite();
        Log::e(QStringLiteral("Preference file %1 is unusable (%2); moved it to %3 and started empty")
                   .arg(filePath, problem, aside),
               kLogName, ErrorObject::fromText(problem), StackTrace::capture());
    } else {
        Log::e(QStringLiteral("Preference file %1 is unusable (%2) and could not be moved aside; started empty")
                   .arg(filePath, problem),
               kLogName, ErrorObject::fromText(problem), StackTrace::capture());
    }
}

// Readers tell the versions of the file apart by its modification time
// alone. The file-system clock advances in ticks of a few milliseconds (and
// may be set back), so two saves in one tick would look alike: each save
// gives its file a time later than the one it replaces had.
bool dateLaterThan(QSaveFile &written, const std::optional<std::filesystem::file_time_type> &replaced)
{
    qint64 time = QDateTime::currentMSecsSinceEpoch();
    if (replaced) {
        const qint64 replacedMs =
            std::chrono::floor<std::chrono::milliseconds>(std::chrono::file_clock::to_sys(*replaced))
                .time_since_epoch()
                .count();
        time = std::max(time, replacedMs + 1);
    }
    return written.setFileTime(QDateTime::fromMSecsSinceEpoch(time, Qt::UTC), QFileDevice::FileModificationTime);
}

} // namespace

std::shared_ptr<KeyValueStore> KeyValueStore::load(const QString &filePath)
{
    std::shared_ptr<KeyValueStore> store(new KeyValueStore(filePath));
    // Stamped before reading: a write that lands in between is read again later.
    store->seen_ = stampOf(store->nativePath_);
    std::optional<PreferenceValues> read;
    store->readBack(read);
    if (read)
        store->replaceValues(std::move(*read));
    return store;
}

QString KeyValueStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.json");
}

KeyValueStore::KeyValueStore(QString filePath)
    : filePath_(std::move(filePath)), nativePath_(QFile::encodeName(filePath_).toStdString()), notice_(filePath_)
{
}

KeyValueStore::FileStamp KeyValueStore::stampOf(const std::filesystem::path &path)
{
    // Only a missing file (or a folder on its way that cannot be searched)
    // has no time; a folder in the file's place is reported when read.
    std::error_code error;
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(path, error);
    if (error)
        return {};
    return {true, modified};
}

// Reads the file into `read`; a file that holds no usable values leaves it
// empty. A damaged file is moved aside; one that cannot be read turns the store
// to memory only. Answers false when the store is now kept in memory only.
bool KeyValueStore::readBack(std::optional<PreferenceValues> &read) const
{
    PreferenceFileRead file = readPreferenceFile(filePath_);
    switch (file.status) {
    case PreferenceFileRead::Status::missing:
        return true;
    case PreferenceFileRead::Status::ok:
        read = std::move(file.values);
        return true;
    case PreferenceFileRead::Status::damaged:
        moveAside(filePath_, file.problem);
        return true;
    case PreferenceFileRead::Status::unreadable:
        keepInMemoryOnly(file.problem);
        return false;
    }
    return true;
}

QString KeyValueStore::folderPath() const
{
    return QDir::toNativeSeparators(QFileInfo(filePath_).absolutePath());
}

void KeyValueStore::keepInMemoryOnly(const QString &problem) const
{
    memoryOnly_ = true;
    Log::e(QStringLiteral("Preference file %1 %2; it is left as it is, and this run keeps its preferences in memory "
                          "only")
               .arg(filePath_, problem),
           kLogName, ErrorObject::fromText(problem), StackTrace::capture());
}

const PreferenceValues &KeyValueStore::current() const
{
    if (memoryOnly_.value() || !notice_.take())
        return values_;
    const FileStamp stamp = stampOf(nativePath_);
    if (stamp == seen_)
        return values_;
    seen_ = stamp;
    // A file that went away leaves memory as it is: the next write puts it back.
    std::optional<PreferenceValues> read;
    if (stamp.exists && readBack(read) && read)
        replaceValues(std::move(*read));
    return values_;
}

void KeyValueStore::replaceValues(PreferenceValues values) const
{
    values_ = std::move(values);
    ++version_;
}

KeyValueStore::Snapshot KeyValueStore::snapshot() const
{
    const PreferenceValues &values = current();
    return {values, version_};
}

bool KeyValueStore::contains(const QString &key) const
{
    return current().contains(key);
}

QStringList KeyValueStore::keys() const
{
    return current().keys();
}

std::optional<QString> KeyValueStore::getString(const QString &key) const
{
    return current().getString(key);
}

std::optional<bool> KeyValueStore::getBool(const QString &key) const
{
    return current().getBool(key);
}

std::optional<qint64> KeyValueStore::getInt(const QString &key) const
{
    return current().getInt(key);
}

std::optional<QStringList> KeyValueStore::getStringList(const QString &key) const
{
    return current().getStringList(key);
}

bool KeyValueStore::edit(const std::function<void(PreferenceValues &)> &change)
{
    // A change that changes nothing known needs neither the lock nor the disk.
    PreferenceValues next = current();
    change(next);
    if (next == values_)
        return true;
    if (memoryOnly_.value()) {
        replaceValues(std::move(next));
        return true;
    }
    return editFile(change);
}

// A save that cannot be made leaves the file and memory as they were and
// tells the caller; from then on this run keeps its changes in memory, so the
// next ones hold for the run instead of failing the same way.
bool KeyValueStore::saveFailed(const QString &problem)
{
    memoryOnly_ = true;
    Log::w(
        QStringLiteral("Preference file %1 %2; this run keeps its preferences in memory only").arg(filePath_, problem),
        kLogName);
    return false;
}

bool KeyValueStore::editFile(const std::function<void(PreferenceValues &)> &change)
{
    if (!QDir().mkpath(QFileInfo(filePath_).absolutePath()))
        return saveFailed(QStringLiteral("cannot be saved: its folder cannot be made"));
    QLockFile lock(filePath_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        return saveFailed(
            QStringLiteral("cannot be saved: it cannot be locked (lock error %1)").arg(int(lock.error())));
    seen_ = stampOf(nativePath_);
    std::optional<PreferenceValues> read;
    if (!readBack(read)) {
        PreferenceValues next = values_;
        change(next);
        replaceValues(std::move(next));
        return true;
    }
    // Without a usable file, memory is the best copy there is; it is saved whole.
    const bool onDisk = read.has_value();
    if (read)
        replaceValues(std::move(*read));
    PreferenceValues next = values_;
    change(next);
    if (next == values_ && (onDisk || next.json().isEmpty()))
        return true;
    if (const std::optional<QString> problem = save(next, seen_))
        return saveFailed(*problem);
    replaceValues(std::move(next));
    seen_ = stampOf(nativePath_);
    return true;
}

bool KeyValueStore::setString(const QString &key, const QString &value)
{
    return edit([&](PreferenceValues &values) { values.setString(key, value); });
}

bool KeyValueStore::setBool(const QString &key, bool value)
{
    return edit([&](PreferenceValues &values) { values.setBool(key, value); });
}

bool KeyValueStore::setInt(const QString &key, qint64 value)
{
    return edit([&](PreferenceValues &values) { values.setInt(key, value); });
}

bool KeyValueStore::setStringList(const QString &key, const QStringList &value)
{
    return edit([&](PreferenceValues &values) { values.setStringList(key, value); });
}

bool KeyValueStore::remove(const QString &key)
{
    return edit([&](PreferenceValues &values) { values.remove(key); });
}

std::optional<QString> KeyValueStore::save(const PreferenceValues &values, const FileStamp &replaced)
{
    const QByteArray content = QJsonDocument(values.json()).toJson(QJsonDocument::Indented);
    // The next read would set such a file aside, and every value with it.
    if (content.size() > kMaxPreferenceFileBytes) {
        return QStringLiteral("cannot be saved: it would be %1 bytes, more than the %2 a preferences file may have")
            .arg(content.size())
            .arg(kMaxPreferenceFileBytes);
    }
    QSaveFile file(filePath_);
    const auto failed = [&] { return QStringLiteral("cannot be saved: ") + file.errorString(); };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    // The file holds the encrypted access token and its IVs: owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(content) != content.size() || !file.flush())
        return failed();
    // Without it, only another save within the same tick would go unseen.
    if (!dateLaterThan(file, replaced.exists ? std::optional(replaced.modified) : std::nullopt))
        Log::w(QStringLiteral("Cannot set the time of %1: %2").arg(filePath_, file.errorString()), kLogName);
    if (!file.commit())
        return failed();
    FileChangeNotice::announceWrite();
    // The first save may have made the folder the watch needs.
    notice_.watch();
    ++saveCount_;
    return std::nullopt;
}

} // namespace orlix
