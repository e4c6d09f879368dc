#pragma once

#include "shared/exceptions/traced_error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orlix {

// The box could not be opened, read or written.
class ClientLogStorageError : public TracedError {
public:
    explicit ClientLogStorageError(QString message, std::source_location where = std::source_location::current())
        : TracedError(std::move(message), where)
    {
    }
    QString typeName() const override { return QStringLiteral("ClientLogStorageError"); }
};

// The file is not a usable box: not a database, damaged, cut short or made
// with other tables. Unlike a full disk or a busy file, this does not pass.
class ClientLogBoxDamagedError : public ClientLogStorageError {
public:
    explicit ClientLogBoxDamagedError(QString message, std::source_location where = std::source_location::current())
        : ClientLogStorageError(std::move(message), where)
    {
    }
    QString typeName() const override { return QStringLiteral("ClientLogBoxDamagedError"); }
};

// The client-log box: texts and integers under text keys, in one SQLite file
// that only its owner may read (the journal files too). Keys are always bound
// parameters. Several keys are written or removed in one transaction, so a
// crash leaves all or none of them. Every failure throws
// ClientLogStorageError, or ClientLogBoxDamagedError when the file cannot
// serve as a box.
class ClientLogBox {
public:
    struct StoredSize {
        QString key;
        bool isText = false;
        qint64 bytes = 0; // UTF-8 bytes of a text
    };
    // A text (QString) or an integer (qint64).
    using Value = QVariant;

    // Opens (and makes) the box file.
    static std::unique_ptr<ClientLogBox> open(const QString &filePath);
    // Moves the file and its journal files beside it under a name with the
    // time; gives the file's new name. Nothing is deleted.
    static QString setAside(const QString &filePath);
    ~ClientLogBox();
    ClientLogBox(const ClientLogBox &) = delete;
    ClientLogBox &operator=(const ClientLogBox &) = delete;

    // Keys whose name starts with `prefix`, with their kind and size, in key
    // order: at most `limit` of them, those after `after` when it is given.
    QList<StoredSize> sizes(const QString &prefix, const std::optional<QString> &after, qint64 limit);
    // The stored text or integer; none when the key is absent.
    std::optional<Value> value(const QString &key);
    void put(const QList<std::pair<QString, Value>> &values);
    void remove(const QStringList &keys);
    // Runs `work` in one transaction that holds the file against other
    // writers from its first statement, so what it reads stays true until it
    // commits; put and remove inside it join it.
    void transaction(const std::function<void()> &work);

    // Room in the file, in pages.
    struct Pages {
        qint64 total = 0;
        qint64 free = 0;
    };
    Pages pages();
    // Whether free pages can be given back a few at a time; files made before
    // that was switched on cannot, until rewritten.
    bool releasesIncrementally();
    // Gives back at most `count` free pages to the file system.
    void releaseFreePages(qint64 count);
    // Rewrites the file, content only, and from then on gives free pages back
    // a few at a time. Costs in proportion to the content, not the file.
    void rewrite();
    // Copies the journal into the file and cuts the journal to nothing.
    void truncateJournal();

private:
    explicit ClientLogBox(QString connectionName);

    QString connectionName_;
    bool inTransaction_ = false;
};

} // namespace orlix
