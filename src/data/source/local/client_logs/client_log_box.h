#pragma once

#include "shared/exceptions/traced_error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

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

// The client-log box: texts and integers under text keys, in one SQLite file.
// Keys are always bound parameters. Several keys are written or removed in
// one transaction, so a crash leaves all or none of them.
class ClientLogBox {
public:
    struct StoredSize {
        QString key;
        bool isText = false;
        qint64 bytes = 0; // UTF-8 bytes of a text
    };
    // A text (QString) or an integer (qint64).
    using Value = QVariant;

    // Opens (and makes) the box file; throws ClientLogStorageError.
    static std::unique_ptr<ClientLogBox> open(const QString &filePath);
    ~ClientLogBox();
    ClientLogBox(const ClientLogBox &) = delete;
    ClientLogBox &operator=(const ClientLogBox &) = delete;

    // Every key whose name starts with `prefix`, with its kind and size.
    QList<StoredSize> sizes(const QString &prefix);
    // The stored text or integer; none when the key is absent.
    std::optional<Value> value(const QString &key);
    void put(const QList<std::pair<QString, Value>> &values);
    void remove(const QStringList &keys);

private:
    explicit ClientLogBox(QString connectionName);
    void runInTransaction(const std::function<void()> &work);

    QString connectionName_;
};

} // namespace orlix
