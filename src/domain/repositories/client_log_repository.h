#pragma once

#include "domain/entity/client_log_model.h"
#include "shared/exceptions/traced_error.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orlix {

// Client diagnostics are off for this run: the keychain or the box failed when
// they were opened. That was logged once; every later operation fails with
// this error and logs nothing more.
class ClientLogsUnavailableError : public TracedError {
public:
    explicit ClientLogsUnavailableError(QString message, std::source_location where = std::source_location::current())
        : TracedError(std::move(message), where)
    {
    }
    QString typeName() const override { return QStringLiteral("ClientLogsUnavailableError"); }
};

// The client-log buffer on the device and its upload.
class ClientLogRepository {
public:
    virtual ~ClientLogRepository() = default;

    // Stores the record within `budgetBytes`; `markerAllowed` lets an
    // overflow marker be written when entries had to go. A record whose entry
    // is larger than `entryMaxBytes` (what one batch can carry) is refused.
    virtual QCoro::Task<> append(ClientLogRecord record, qint64 budgetBytes, bool markerAllowed,
                                 qint64 entryMaxBytes) = 0;
    // Empties the buffer and its upload state; numbering goes on.
    virtual QCoro::Task<> clear() = 0;
    virtual QCoro::Task<qint64> count() = 0;
    virtual QCoro::Task<std::optional<ClientLogBuffer>> readBuffer() = 0;
    virtual QCoro::Task<QString> readDeviceId() = 0;
    virtual QCoro::Task<ClientLogSendResult> send(ClientLogAppInfo app, qint64 batchMaxBytes, qint64 batchMaxEntries,
                                                  ClientLogSendReason reason) = 0;
};

} // namespace orlix
