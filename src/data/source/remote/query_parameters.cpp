/*
 * Flattens a JSON map into an ordered list of key and optional text pairs for a request's query.
 */
#include "data/source/remote/query_parameters.h"

#include "shared/exceptions/argument_error.h"
#include "shared/json/json.h"

namespace orlix {

QList<QueryParameter> queryParametersOf(const Json &map)
{
    if (map.is_null())
        return {};
    if (!map.is_object())
        throw ArgumentError(QStringLiteral("query parameters must be a map"));
    QList<QueryParameter> parameters;
    parameters.reserve(qsizetype(map.size()));
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        const Json &value = it.value();
        // Null is tested first, and texts get their own branch because JSON text would quote them:
        // "a" stays a, 2 becomes "2", and null leaves the value empty.
        if (value.is_null())
            parameters.append({key, std::nullopt});
        else if (value.is_string())
            parameters.append({key, jsonString(value)});
        else
            parameters.append({key, jsonText(value)});
    }
    return parameters;
}

} // namespace orlix
