#include "data/preference/file_change_notice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QThread>

#include <atomic>

namespace orlix {

namespace {

std::atomic<quint64> announcedWrites{0};

} // namespace

FileChangeNotice::FileChangeNotice(QString filePath)
    : filePath_(std::move(filePath)), folder_(QFileInfo(filePath_).absolutePath())
{
    watch();
}

FileChangeNotice::~FileChangeNotice() = default;

void FileChangeNotice::announceWrite()
{
    announcedWrites.fetch_add(1, std::memory_order_relaxed);
}

void FileChangeNotice::watch()
{
    if (watching_ || !QCoreApplication::instance() || !QFileInfo(folder_).isDir())
        return;
    if (!watcher_) {
        watcher_ = std::make_unique<QFileSystemWatcher>();
        QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(), [this] { changed(); });
        QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(), [this] { changed(); });
    }
    // The folder sees a file saved by renaming a new one over it; the file
    // itself, one written in place.
    if (!watcher_->addPath(folder_))
        return;
    if (QFileInfo::exists(filePath_))
        watcher_->addPath(filePath_);
    watching_ = true;
    // What happened before the watch began is not known.
    changed_ = true;
}

void FileChangeNotice::changed()
{
    changed_ = true;
    if (!QFileInfo(folder_).isDir()) {
        // The watch went with the folder: from now on every read checks.
        watching_ = false;
        watcher_->removePaths(watcher_->files() + watcher_->directories());
        return;
    }
    // A file saved by renaming is another file: its watch went with the old one.
    if (!watcher_->files().contains(filePath_) && QFileInfo::exists(filePath_))
        watcher_->addPath(filePath_);
}

bool FileChangeNotice::take()
{
    if (!watching_ || QThread::currentThread() != watcher_->thread())
        return true;
    const quint64 writes = announcedWrites.load(std::memory_order_relaxed);
    if (!changed_ && writes == seenWrites_)
        return false;
    changed_ = false;
    seenWrites_ = writes;
    return true;
}

} // namespace orlix
