/*
 * Keeps client log entries as key and value pairs in a single SQLite table. open() prepares a
 * private file, checks its layout and hands out a box with its own named connection; the methods
 * fetch that connection by name for each job. Writes run through transaction(), which nested calls
 * join. SQL failures become one of two exceptions, and the one for damage tells the caller that
 * the file itself is unusable, the case setAside() is for. The page methods let the caller watch
 * and shrink the file.
 */
#include "data/source/local/client_logs/client_log_box.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <functional>

namespace orlix {

namespace {

// SQLite's primary result codes for a file that is not a database or whose
// pages do not hold together (extended codes keep them in the low byte).
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;
// The journal is cut back to this after each checkpoint, so that one large
// transaction does not leave it large for good.
constexpr int kJournalSizeLimit = 4 * 1024 * 1024;

// The first two belong to WAL mode, the last to SQLite's rollback journal. restrictToOwner() picks
// them by index, so a new suffix must be added there too.
const QString kJournalSuffixes[] = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

QSqlDatabase database(const QString &name)
{
    // The false keeps Qt from opening a closed connection on its own. Handles are fetched anew and
    // not stored, because removeDatabase() needs them gone.
    return QSqlDatabase::database(name, false);
}

bool meansDamage(const QSqlError &error)
{
    bool ok = false;
    // The low byte reduces an extended code to its primary one: 267 & 0xff is 11, which counts as
    // damage. A code that is not a number leaves ok false and is treated as an ordinary storage
    // error.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == kSqliteCorrupt || code == kSqliteNotADatabase);
}

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    const QString message = QStringLiteral("Client log box: %1 failed: %2").arg(what, error.text());
    if (meansDamage(error))
        throw ClientLogBoxDamagedError(message);
    throw ClientLogStorageError(message);
}

// Runs a query that is already prepared; the text is merely a label for the error message. The
// overload below executes its text, so a plain char literal passed by mistake would select this
// one and run no such statement.
void execOrThrow(QSqlQuery &query, const char *what)
{
    if (!query.exec())
        fail(QLatin1String(what), query.lastError());
}

void execOrThrow(QSqlQuery &query, const QString &statement)
{
    if (!query.exec(statement))
        fail(statement, query.lastError());
}

qint64 pragmaValue(QSqlQuery &query, const QString &pragma)
{
    execOrThrow(query, QStringLiteral("PRAGMA ") + pragma);
    if (!query.next())
        throw ClientLogStorageError(QStringLiteral("Client log box: no answer to ") + pragma);
    return query.value(0).toLongLong();
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The owner's execute bit is included, so mode 0700 is corrected as well as 0644; both end as
// 0600.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
                                             QFileDevice::ExeOther;

// The file is made for its owner alone before SQLite sees it: SQLite gives its
// journal files the permissions of the database file. Files left by an older
// version are brought in line.
void restrictToOwner(const QString &filePath)
{
    QFile made(filePath);
    // NewOnly makes the open fail when the file exists, so a box already there is neither emptied
    // nor replaced.
    if (made.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        made.close();
    for (const QString &suffix : {QString(), kJournalSuffixes[0], kJournalSuffixes[1], kJournalSuffixes[2]}) {
        const QString path = filePath + suffix;
        if (!QFileInfo::exists(path) || (QFile::permissions(path) & kOthers) == 0)
            continue;
        if (!QFile::setPermissions(path, kOwnerOnly))
            throw ClientLogStorageError(QStringLiteral("Client log box: cannot keep its files private"));
    }
}

// A box made by someone else under this name (or an older layout) is not
// ours to write into: exactly the two columns, the key the primary key.
void checkLayout(QSqlQuery &query)
{
    // Columns 1, 2 and 5 of the answer are the name, the declared type and the position in the
    // primary key, 0 for none. A column without a type gives an empty middle part, hence
    // "value::-". The comparison also fixes the order of the columns.
    execOrThrow(query, QStringLiteral("PRAGMA table_info(box)"));
    QStringList columns;
    while (query.next()) {
        const bool key = query.value(5).toInt() != 0;
        columns << query.value(1).toString() + QLatin1Char(':') + query.value(2).toString().toUpper() +
                       QLatin1Char(':') + (key ? QLatin1Char('k') : QLatin1Char('-'));
    }
    if (columns != QStringList{QStringLiteral("key:TEXT:k"), QStringLiteral("value::-")})
        throw ClientLogBoxDamagedError(QStringLiteral("Client log box: the file holds another layout: ") +
                                       columns.join(QLatin1Char(',')));
}

} // namespace

ClientLogBox::ClientLogBox(QString connectionName) : connectionName_(std::move(connectionName)) {}

std::unique_ptr<ClientLogBox> ClientLogBox::open(const QString &filePath)
{
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        throw ClientLogStorageError(QStringLiteral("Client log box: cannot make its folder"));
    restrictToOwner(filePath);
    const QString name = QStringLiteral("client_log_box_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The box exists before its connection, so an exception further down destroys it and removes
    // the connection. The inner block makes sure that the handle and the query are gone by then.
    std::unique_ptr<ClientLogBox> box(new ClientLogBox(name));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(filePath);
        if (!db.open())
            fail(QStringLiteral("opening"), db.lastError());
        QSqlQuery query(db);
        // Nothing is written into a file that turns out not to be a box.
        execOrThrow(query, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'box'"));
        if (query.next() && query.value(0).toInt() > 0)
            checkLayout(query);
        // Only a file without tables takes the setting; older files keep
        // theirs until they are rewritten.
        for (const char *statement :
             {"PRAGMA auto_vacuum=INCREMENTAL", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"})
            execOrThrow(query, QLatin1String(statement));
        execOrThrow(query, QStringLiteral("PRAGMA journal_size_limit=%1").arg(kJournalSizeLimit));
        // The table has to come after the auto_vacuum setting, which no longer takes hold once a
        // table exists. The value column has no type, so integers and text are stored as given,
        // and sizes() and value() can tell them apart. Without a rowid the rows lie in key order,
        // which suits the range reads.
        execOrThrow(query, QStringLiteral("CREATE TABLE IF NOT EXISTS box(key TEXT PRIMARY KEY, value) WITHOUT ROWID"));
    }
    return box;
}

// Moves a damaged box out of the way so that open() can start a new one under the old name. The
// box must be closed first. The returned path is the chosen name, even if there was no file to
// move.
QString ClientLogBox::setAside(const QString &filePath)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString aside = filePath + QStringLiteral(".damaged-") + stamp;
    // Names already taken get a counter: first the bare stamp, then the stamp with -2, then -3.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = filePath + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (QFileInfo::exists(filePath) && !QFile::rename(filePath, aside))
        throw ClientLogStorageError(QStringLiteral("Client log box: cannot set the damaged file aside"));
    // The journal goes with the file it belongs to, under the matching name.
    for (const QString &suffix : kJournalSuffixes) {
        // A journal that cannot be moved is deleted, since SQLite would otherwise find it beside
        // the next database of that name.
        if (QFileInfo::exists(filePath + suffix) && !QFile::rename(filePath + suffix, aside + suffix))
            QFile::remove(filePath + suffix);
    }
    return aside;
}

ClientLogBox::~ClientLogBox()
{
    {
        // The handle lives in an inner block because Qt expects no handle to be in use when the
        // connection is removed.
        QSqlDatabase db = database(connectionName_);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QList<ClientLogBox::StoredSize> ClientLogBox::sizes(const QString &prefix, const std::optional<QString> &after,
                                                    qint64 limit)
{
    // A range over the key lets SQLite walk the table from where the last
    // page ended instead of from its start.
    QString end = prefix;
    // The end is the prefix with its last character raised by one: for "log_" the range runs up
    // to, but not including, "log`", as the underscore is 0x5F and the backtick 0x60. With an
    // empty prefix the end stays empty and nothing is listed.
    if (!end.isEmpty())
        end.back() = QChar(end.back().unicode() + 1);
    QSqlQuery query(database(connectionName_));
    // The cast makes length() count bytes instead of characters, so "é" counts as 2 in a UTF-8
    // database. With a page mark the lower bound is that key rather than the prefix, and the
    // substr test then keeps out keys that sort before the prefix.
    query.prepare(QStringLiteral("SELECT key, typeof(value), length(CAST(value AS BLOB)) FROM box "
                                 "WHERE key %1 :from AND key < :end AND substr(key, 1, :length) = :prefix "
                                 "ORDER BY key LIMIT :limit")
                      .arg(after ? QStringLiteral(">") : QStringLiteral(">=")));
    // The first page includes a key equal to the prefix; later pages begin strictly after the
    // given key, so passing the last key of a page repeats no entry.
    query.bindValue(QStringLiteral(":from"), after.value_or(prefix));
    query.bindValue(QStringLiteral(":end"), end);
    query.bindValue(QStringLiteral(":length"), prefix.size());
    query.bindValue(QStringLiteral(":prefix"), prefix);
    query.bindValue(QStringLiteral(":limit"), limit);
    execOrThrow(query, "listing keys");
    QList<StoredSize> found;
    while (query.next()) {
        found.append(StoredSize{query.value(0).toString(), query.value(1).toString() == QLatin1String("text"),
                                query.value(2).toLongLong()});
    }
    // next() returns false at the end and on an error alike; without this check a broken read
    // would pass for a short page.
    if (query.lastError().isValid())
        fail(QStringLiteral("listing keys"), query.lastError());
    return found;
}

std::optional<ClientLogBox::Value> ClientLogBox::value(const QString &key)
{
    QSqlQuery query(database(connectionName_));
    query.prepare(QStringLiteral("SELECT typeof(value), value FROM box WHERE key = :key"));
    query.bindValue(QStringLiteral(":key"), key);
    execOrThrow(query, "reading a key");
    if (!query.next()) {
        if (query.lastError().isValid())
            fail(QStringLiteral("reading a key"), query.lastError());
        // Nullopt stands for a missing key only. A key stored with a null value still returns a
        // value.
        return std::nullopt;
    }
    const QString type = query.value(0).toString();
    if (type == QLatin1String("integer"))
        return Value(query.value(1).toLongLong());
    if (type == QLatin1String("text"))
        return Value(query.value(1).toString());
    // Anything else (a real, a blob, null) is kept as what it is.
    return query.value(1);
}

// Runs the work so that its writes are kept together or not at all. A nested call simply joins the
// outer transaction: an exception there rolls nothing back by itself, and only the outermost call
// does so once the exception reaches it. Work that catches a nested failure would therefore commit
// the writes made before it.
void ClientLogBox::transaction(const std::function<void()> &work)
{
    if (inTransaction_) {
        work();
        return;
    }
    QSqlQuery query(database(connectionName_));
    // IMMEDIATE takes the write lock at the start, so a competing writer shows up before any work
    // is done. The flag is set only after this succeeds.
    execOrThrow(query, QStringLiteral("BEGIN IMMEDIATE"));
    inTransaction_ = true;
    try {
        work();
    } catch (...) {
        inTransaction_ = false;
        // The result is ignored so that the original exception is the one the caller sees.
        query.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    inTransaction_ = false;
    if (!query.exec(QStringLiteral("COMMIT"))) {
        // The error is copied first because the rollback overwrites lastError(). The rollback is
        // needed since a failed commit can leave the transaction open, which would make the next
        // BEGIN fail.
        const QSqlError problem = query.lastError();
        query.exec(QStringLiteral("ROLLBACK"));
        fail(QStringLiteral("committing"), problem);
    }
}

// Writes the pairs in one transaction through one prepared statement. An existing key is replaced,
// and if the list names a key twice, the later pair wins.
void ClientLogBox::put(const QList<std::pair<QString, Value>> &values)
{
    if (values.isEmpty())
        return;
    transaction([&] {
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
    // An empty list returns before a write lock is taken. A key that is not in the table deletes
    // nothing and is no error.
    if (keys.isEmpty())
        return;
    transaction([&] {
        QSqlQuery query(database(connectionName_));
        query.prepare(QStringLiteral("DELETE FROM box WHERE key = :key"));
        for (const QString &key : keys) {
            query.bindValue(QStringLiteral(":key"), key);
            execOrThrow(query, "removing a key");
        }
    });
}

ClientLogBox::Pages ClientLogBox::pages()
{
    QSqlQuery query(database(connectionName_));
    // Braces evaluate from left to right, so the two reads can share one query. The free pages are
    // part of the total count.
    return Pages{pragmaValue(query, QStringLiteral("page_count")),
                 pragmaValue(query, QStringLiteral("freelist_count"))};
}

bool ClientLogBox::releasesIncrementally()
{
    QSqlQuery query(database(connectionName_));
    // SQLite answers 0 for none, 1 for full and 2 for incremental. A file that was given its
    // tables under another mode yields false until rewrite() has run.
    return pragmaValue(query, QStringLiteral("auto_vacuum")) == 2;
}

void ClientLogBox::releaseFreePages(qint64 count)
{
    QSqlQuery query(database(connectionName_));
    // SQLite takes a count below 1 as a request to free the whole list, so 0 is raised to 1 and
    // frees a single page at most. Without incremental mode the statement has no effect.
    execOrThrow(query, QStringLiteral("PRAGMA incremental_vacuum(%1)").arg(std::max<qint64>(count, 1)));
    // SQLite frees one page per step of the statement.
    while (query.next()) {
    }
    if (query.lastError().isValid())
        fail(QStringLiteral("releasing free pages"), query.lastError());
}

// Rebuilds the whole file, which is how a file that already has tables takes on incremental mode;
// the setting must therefore come before VACUUM. SQLite refuses VACUUM inside a transaction, so
// this must not be called from work passed to transaction().
void ClientLogBox::rewrite()
{
    QSqlQuery query(database(connectionName_));
    execOrThrow(query, QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"));
    execOrThrow(query, QStringLiteral("VACUUM"));
}

// Copies the journal into the database and cuts it to zero bytes. A checkpoint held up by another
// connection is reported in the answer row, which is read but not evaluated, so a normal return
// does not prove that the journal is empty.
void ClientLogBox::truncateJournal()
{
    QSqlQuery query(database(connectionName_));
    execOrThrow(query, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    while (query.next()) {
    }
}

} // namespace orlix
