#include "data/source/local/client_logs/client_log_box.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <functional>

namespace orlix {

namespace {

QSqlDatabase database(const QString &name)
{
    return QSqlDatabase::database(name, false);
}

void execOrThrow(QSqlQuery &query, const char *what)
{
    if (!query.exec())
        throw ClientLogStorageError(
            QStringLiteral("Client log box: %1 failed: %2").arg(QLatin1String(what), query.lastError().text()));
}

} // namespace

ClientLogBox::ClientLogBox(QString connectionName) : connectionName_(std::move(connectionName)) {}

std::unique_ptr<ClientLogBox> ClientLogBox::open(const QString &filePath)
{
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        throw ClientLogStorageError(QStringLiteral("Client log box: cannot make its folder"));
    const QString name = QStringLiteral("client_log_box_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<ClientLogBox> box(new ClientLogBox(name));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(filePath);
        if (!db.open())
            throw ClientLogStorageError(QStringLiteral("Client log box: cannot open: ") + db.lastError().text());
        QSqlQuery query(db);
        for (const char *statement : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                                      "CREATE TABLE IF NOT EXISTS box(key TEXT PRIMARY KEY, value) WITHOUT ROWID"}) {
            if (!query.exec(QLatin1String(statement)))
                throw ClientLogStorageError(QStringLiteral("Client log box: cannot prepare: ") +
                                            query.lastError().text());
        }
        // A file that is not a database shows itself only now.
        if (!query.exec(QStringLiteral("SELECT count(*) FROM box")))
            throw ClientLogStorageError(QStringLiteral("Client log box: cannot read: ") + query.lastError().text());
    }
    return box;
}

ClientLogBox::~ClientLogBox()
{
    {
        QSqlDatabase db = database(connectionName_);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QList<ClientLogBox::StoredSize> ClientLogBox::sizes(const QString &prefix)
{
    QSqlQuery query(database(connectionName_));
    query.prepare(QStringLiteral("SELECT key, typeof(value), length(CAST(value AS BLOB)) FROM box "
                                 "WHERE substr(key, 1, ?) = ?"));
    query.addBindValue(prefix.size());
    query.addBindValue(prefix);
    execOrThrow(query, "listing keys");
    QList<StoredSize> found;
    while (query.next()) {
        found.append(StoredSize{query.value(0).toString(), query.value(1).toString() == QLatin1String("text"),
                                query.value(2).toLongLong()});
    }
    return found;
}

std::optional<ClientLogBox::Value> ClientLogBox::value(const QString &key)
{
    QSqlQuery query(database(connectionName_));
    query.prepare(QStringLiteral("SELECT typeof(value), value FROM box WHERE key = :key"));
    query.bindValue(QStringLiteral(":key"), key);
    execOrThrow(query, "reading a key");
    if (!query.next())
        return std::nullopt;
    const QString type = query.value(0).toString();
    if (type == QLatin1String("integer"))
        return Value(query.value(1).toLongLong());
    if (type == QLatin1String("text"))
        return Value(query.value(1).toString());
    // Anything else (a real, a blob, null) is kept as what it is.
    return query.value(1);
}

void ClientLogBox::runInTransaction(const std::function<void()> &work)
{
    QSqlDatabase db = database(connectionName_);
    if (!db.transaction())
        throw ClientLogStorageError(QStringLiteral("Client log box: cannot begin: ") + db.lastError().text());
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString problem = db.lastError().text();
        db.rollback();
        throw ClientLogStorageError(QStringLiteral("Client log box: cannot commit: ") + problem);
    }
}

void ClientLogBox::put(const QList<std::pair<QString, Value>> &values)
{
    if (values.isEmpty())
        return;
    runInTransaction([&] {
        QSqlQuery query(database(connectionName_));
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO box(key, value) VALUES(:key, :value)"));
        for (const auto &[key, value] : values) {
            query.bindValue(QStringLiteral(":key"), key);
            query.bindValue(QStringLiteral(":value"), value);
            execOrThrow(query, "writing a key");
        }
    });
}

void ClientLogBox::remove(const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    runInTransaction([&] {
        QSqlQuery query(database(connectionName_));
        query.prepare(QStringLiteral("DELETE FROM box WHERE key = :key"));
        for (const QString &key : keys) {
            query.bindValue(QStringLiteral(":key"), key);
            execOrThrow(query, "removing a key");
        }
    });
}

} // namespace orlix
