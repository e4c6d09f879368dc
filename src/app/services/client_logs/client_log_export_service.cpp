/*
 * Turns the client-log buffer into readable JSON and stores it in a private file. exportTo() waits
 * for the injected reader, stops early on a missing or empty buffer, and otherwise passes the text
 * from exportText() to writePrivateFile(), whose errors travel on to the caller as StateError.
 */
#include "app/services/client_logs/client_log_export_service.h"

#include "domain/entity/client_log_level.h"
#include "shared/exceptions/state_error.h"
#include "shared/json/json.h"

#include <QFileDevice>
#include <QSaveFile>

namespace orlix {

ClientLogExportService::ClientLogExportService(BufferReader readBuffer) : readBuffer_(std::move(readBuffer)) {}

QByteArray ClientLogExportService::exportText(const ClientLogBuffer &buffer)
{
    Json logs = Json::array();
    for (const ClientLogBufferEntry &entry : buffer.entries) {
        Json object = Json::object();
        object["seq"] = entry.seq;
        object["ts"] = entry.timestamp.toStdString();
        object["session_id"] = entry.sessionId.toStdString();
        object["level"] = clientLogLevelName(entry.level).toStdString();
        object["type"] = entry.type.toStdString();
        object["name"] = entry.name.toStdString();
        // An entry without a screen or data lacks the key altogether; no null is written.
        if (entry.screen)
            object["screen"] = entry.screen->toStdString();
        if (entry.data)
            object["data"] = *entry.data;
        logs.push_back(std::move(object));
    }
    Json document = Json::object();
    document["device_id"] = buffer.deviceId.toStdString();
    document["logs"] = std::move(logs);
    // With the replace handler, invalid UTF-8 becomes a replacement character; the default handler
    // would throw and lose the whole export.
    return QByteArray::fromStdString(document.dump(2, ' ', false, Json::error_handler_t::replace));
}

void ClientLogExportService::writePrivateFile(const QString &filePath, const QByteArray &text)
{
    // Bytes go to a temporary file that takes the target's name at commit(). Every throw below
    // leaves before that, and the destructor then discards the temporary.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw StateError(QStringLiteral("the export file cannot be opened: ") + file.errorString());
    // Before a byte is written: the file holds device and session ids.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw StateError(QStringLiteral("the export file cannot be made private"));
    if (file.write(text) != text.size() || !file.commit())
        throw StateError(QStringLiteral("the export file cannot be written: ") + file.errorString());
}

QCoro::Task<int> ClientLogExportService::exportTo(QString filePath)
{
    // The coroutine holds its own copy of the reader, so the callable outlives the wait even if
    // the service does not.
    BufferReader readBuffer = readBuffer_;
    auto reading = readBuffer();
    const std::optional<ClientLogBuffer> buffer = co_await std::move(reading);
    if (!buffer || buffer->entries.isEmpty())
        co_return 0;
    writePrivateFile(filePath, exportText(*buffer));
    co_return int(buffer->entries.size());
}

} // namespace orlix
