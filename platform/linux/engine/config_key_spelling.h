#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace orlix::platform {

// The engine matches option keys without regard to case and with Unicode
// simple case folding ("Inbounds", "Clash_api", "ſecret" with U+017F, "K" with
// U+212A all reach their lower-case ASCII option). A rewrite that looks keys up
// exactly must therefore refuse every key that folds to one it checks without
// being exactly that key, at any depth, or it can be walked around.
//
// Answers the path of the first such key ("experimental.Clash_api"), or none.
std::optional<QString> findMisspelledKey(const QJsonValue &root, const QStringList &checkedKeys);

} // namespace orlix::platform
