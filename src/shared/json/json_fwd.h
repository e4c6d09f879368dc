#pragma once

#include <nlohmann/json_fwd.hpp>

namespace orlix {

// JSON as the backend writes it. Document order is kept: the first value of an
// error body and the order of "_issues" decide texts that users see.
//
// Headers that only name the type include this file; the full library (and
// the helpers in json.h) is for the files that read, write or build values.
using Json = nlohmann::ordered_json;

} // namespace orlix
