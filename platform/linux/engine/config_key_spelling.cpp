/*
 * Walks a whole JSON tree, depth first, and compares each object key with a table that leads from
 * a key's folded form to its one permitted spelling. The walk stops at the first mismatch and
 * hands its path back up.
 */
#include "platform/linux/engine/config_key_spelling.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace orlix::platform {

namespace {

QString folded(const QString &key)
{
    return key.toCaseFolded();
}

std::optional<QString> search(const QJsonValue &value, const QString &path, const QHash<QString, QString> &byFold)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = it.key();
            const QString child = path.isEmpty() ? key : path + QLatin1Char('.') + key;
            const auto checked = byFold.constFind(folded(key));
            // "Clash_api" folds to "clash_api", is found and differs, so its path is the answer; a
            // key whose folded form is not in the table passes.
            if (checked != byFold.cend() && *checked != key)
                return child;
            if (auto found = search(it.value(), child, byFold))
                return found;
        }
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (auto found = search(array.at(i), path + QStringLiteral("[%1]").arg(i), byFold))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> findMisspelledKey(const QJsonValue &root, const QStringList &checkedKeys)
{
    QHash<QString, QString> byFold;
    // Keys that fold alike would overwrite each other here, so the list must hold one spelling of
    // each.
    for (const QString &key : checkedKeys)
        byFold.insert(folded(key), key);
    return search(root, QString(), byFold);
}

} // namespace orlix::platform
