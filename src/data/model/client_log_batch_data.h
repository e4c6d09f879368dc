#pragma once

#include "data/model/client_log_entry_data.h"
#include "domain/entity/client_log_model.h"
#include "shared/json/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace orlix {

// "app" of a batch; absent values are left out, never written as null.
struct ClientLogAppData {
    QString platform;
    qint64 build = 0;
    std::optional<QString> version;
    std::optional<QString> os;
    std::optional<QString> model;
    std::optional<QString> locale;
    std::optional<QString> network;

    bool operator==(const ClientLogAppData &) const = default;
    Json toJson() const;
};

namespace ClientLogAppInfoDataMapper {
ClientLogAppData toData(const ClientLogAppInfo &info);
}

// One upload batch. `text` is the exact JSON text that is stored as the
// pending batch and sent: a batch read back is resent as it was stored, so
// "sent_at" and every "ts" stay byte for byte what they were.
struct ClientLogBatchData {
    QString id;
    QString deviceId;
    QString sentAt;
    QString reason; // "periodic", "threshold", "foreground", "launch" or "ticket"
    ClientLogAppData app;
    QList<ClientLogEntryData> logs;
    QByteArray text;

    Json toJson() const;
    // Reads a stored batch; throws FormatError "Invalid pending batch" when
    // it breaks the rules.
    static ClientLogBatchData fromText(const QByteArray &text);
};

} // namespace orlix
