#pragma once

#include <QString>

#include <memory>

class QFileSystemWatcher;

namespace orlix {

// Whether a file may have changed since the last time it was asked, without a
// file-system call while nothing happens: a watch on the file and its folder,
// delivered by the event loop, and a count of the writes every part of this
// process announces. A request reads several preferences, and a file check is
// a system call each.
//
// Without a watch (no folder yet, no application object, or asked on another
// thread than the one it was made on) every question is answered yes.
class FileChangeNotice {
public:
    explicit FileChangeNotice(QString filePath);
    ~FileChangeNotice();
    FileChangeNotice(const FileChangeNotice &) = delete;
    FileChangeNotice &operator=(const FileChangeNotice &) = delete;

    // Yes the first time; after a write this process announced; once the event
    // loop delivered a change another process made. Each yes is given once.
    bool take();

    // Every writer of this process calls it after it changed a watched file:
    // its own change is seen at the next read, not a turn of the loop later.
    static void announceWrite();

    // Watches if it could not before (the folder is made by the first write).
    void watch();

private:
    void changed();

    QString filePath_;
    QString folder_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    bool watching_ = false;
    bool changed_ = true;
    quint64 seenWrites_ = 0;
};

} // namespace orlix
