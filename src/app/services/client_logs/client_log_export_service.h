#pragma once

#include "domain/entity/client_log_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace orlix {

// Writes the persistent client-log buffer for a developer: the device id and
// every buffered entry as indented JSON, into a file only its owner may read
// (0600). The buffer is only read, never changed. One per process.
class ClientLogExportService {
public:
    // The whole buffer after every record already queued (the client-log
    // service's readBuffer); none when diagnostics are off.
    using BufferReader = std::function<QCoro::Task<std::optional<ClientLogBuffer>>()>;

    explicit ClientLogExportService(BufferReader readBuffer);

    // The number of entries written to `filePath`, 0 (and no file touched)
    // when there is nothing to export. A failure to read or write throws; a
    // file that was there stays as it was.
    QCoro::Task<int> exportTo(QString filePath);

    // {"device_id", "logs": [{"seq", "ts", "session_id", "level", "type",
    // "name", "screen"?, "data"?}]} with two spaces per level.
    static QByteArray exportText(const ClientLogBuffer &buffer);
    // Writes `text` whole or not at all, readable by the owner alone.
    static void writePrivateFile(const QString &filePath, const QByteArray &text);

private:
    BufferReader readBuffer_;
};

} // namespace orlix
