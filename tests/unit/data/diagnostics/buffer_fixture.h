#pragma once

#include "data/source/local/client_logs/client_log_box.h"
#include "data/source/local/client_logs/client_log_identity_data_source.h"
#include "data/source/local/client_logs/client_log_local_data_source.h"
#include "support/fake_keychain.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace orlix::test {

// A client-log buffer on a real SQLite file in a fresh folder, with an
// in-memory keychain.
class BufferFixture : public ::testing::Test {
public:
    QString boxFile() const { return dir_.filePath(QStringLiteral("client_log_buffer_v2.sqlite")); }

    std::unique_ptr<ClientLogLocalDataSource> makeSource()
    {
        return std::make_unique<ClientLogLocalDataSource>(std::make_shared<ClientLogIdentityDataSource>(keychain),
                                                          boxFile());
    }

    // The keychain item as JSON, or null without one.
    Json identity() const
    {
        const QByteArray text =
            keychain->entries.value(QString::fromLatin1(ClientLogIdentityDataSource::kKeychainItem));
        return text.isEmpty() ? Json() : Json::parse(text.toStdString());
    }

    // A record whose entry text has a fixed size for a given number of digits
    // in its sequence number.
    static ClientLogRecord record(const QString &name = QStringLiteral("n"), int padding = 0)
    {
        ClientLogRecord made;
        made.timestamp = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
        made.sessionId = QStringLiteral("session");
        made.level = ClientLogLevel::info;
        made.type = ClientLogType::state;
        made.name = name;
        if (padding > 0) {
            Json data = Json::object();
            data["pad"] = std::string(std::size_t(padding), 'x');
            made.data = data;
        }
        return made;
    }

    static qint64 entryBytes(qint64 seq, const ClientLogRecord &made)
    {
        return ClientLogEntryData::fromRecord(seq, made).toText().toUtf8().size();
    }

    // The sequence numbers and names in the buffer, in order.
    static QList<std::pair<qint64, QString>> contents(ClientLogLocalDataSource &source)
    {
        QList<std::pair<qint64, QString>> found;
        const std::optional<Json> buffer = runSync(source.readBuffer());
        if (!buffer)
            return found;
        for (const Json &entry : buffer->at("logs"))
            found.append({entry.at("seq").get<qint64>(), jsonString(entry.at("name"))});
        return found;
    }

    // What the box holds under a key, seen through a connection of its own.
    std::optional<QVariant> stored(const QString &key) const { return ClientLogBox::open(boxFile())->value(key); }

    std::shared_ptr<FakeKeychain> keychain = std::make_shared<FakeKeychain>();

private:
    QTemporaryDir dir_;
};

} // namespace orlix::test
