/*
 * Prints free-form JSON with jsonText and hashes it with std::hash, so records can hold it.
 */
#include "shared/record/extra_value_rules.h"

#include "shared/json/json.h"

namespace orlix::record {

QString ValueRules<Json>::text(const Json &value)
{
    return jsonText(value);
}

size_t ValueRules<Json>::hash(const Json &value) noexcept
{
    return std::hash<Json>{}(value);
}

} // namespace orlix::record
