#pragma once

#include "shared/json/json_fwd.h"

#include <QString>

#include <memory>
#include <optional>

namespace orlix {

// The backend's own description of a failed call. The messages are shared and
// never changed once made: copies stay cheap, and the headers of every result
// type that carries a ServerError need not see the JSON library.
struct ServerError {
    int generalServerStatusCode = 0;
    std::optional<QString> generalServerErrorId; // never set by this system

    ServerError() = default;
    ServerError(int status, Json messages, std::optional<QString> id = std::nullopt);

    // A one-message server error: {"message": text}.
    static ServerError withMessage(int status, const QString &text);

    // Ordered, as the backend wrote them; an empty map when there are none.
    const Json &generalMessages() const;

    // The text of generalMessages()["message"], empty when absent or not a text.
    QString message() const;

    // "ServerError(generalServerStatusCode: 500, generalServerErrorId: null, generalMessages: {message: M})"
    QString toString() const;

    // Compares the messages themselves, in their order, not where they are kept.
    bool operator==(const ServerError &other) const;

private:
    std::shared_ptr<const Json> generalMessages_; // null: the empty map
};

// A JSON map written the way the application's logs print maps: {key: value}.
QString mapText(const Json &map);

} // namespace orlix
