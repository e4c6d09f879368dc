#pragma once

#include "data/client/http/request_options.h"
#include "shared/json/json_fwd.h"

#include <QList>

namespace orlix {

// A caller's query map (a JSON object, in the caller's order) as query
// parameters, in the same order: texts unchanged, null as the bare key,
// numbers and flags in their JSON spelling, lists and objects as compact JSON
// text. Null or an empty object gives no parameters; any other non-object
// throws ArgumentError.
QList<QueryParameter> queryParametersOf(const Json &map);

} // namespace orlix
