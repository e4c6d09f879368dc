#pragma once

#include "shared/json/json.h"

#include <QString>

#include <optional>

namespace orlix {

// The backend's own description of a failed call.
struct ServerError {
    int generalServerStatusCode = 0;
    std::optional<QString> generalServerErrorId; // never set by this system
    Json generalMessages = Json::object();       // ordered, as the backend wrote it

    ServerError() = default;
    ServerError(int status, Json messages, std::optional<QString> id = std::nullopt)
        : generalServerStatusCode(status), generalServerErrorId(std::move(id)), generalMessages(std::move(messages))
    {
    }

    // A one-message server error: {"message": text}.
    static ServerError withMessage(int status, const QString &text);

    // The text of generalMessages["message"], empty when absent or not a text.
    QString message() const;

    // "ServerError(generalServerStatusCode: 500, generalServerErrorId: null, generalMessages: {message: M})"
    QString toString() const;

    bool operator==(const ServerError &other) const = default;
};

// A JSON map written the way the application's logs print maps: {key: value}.
QString mapText(const Json &map);

} // namespace orlix
