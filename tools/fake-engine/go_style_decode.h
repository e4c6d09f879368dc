#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace orlix::fake_engine {

// Decodes a configuration the way the engine's Go decoder fills its option
// structs: a key that comes again (also in another case) is decoded into the
// same field, so objects are merged member by member and any other value is
// replaced by the later one. A plain JSON reader keeps one of the two
// objects whole, which the engine never does. Comments ("//", "#" and
// "/* */" outside quoted text) are dropped first, as the engine's reader
// does. `error` gets the reader's
// message when the text is not JSON or nests deeper than the engine reads.
std::optional<QJsonObject> decodeLikeTheEngine(const QByteArray &text, QString *error);

} // namespace orlix::fake_engine
