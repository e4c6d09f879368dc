/*
 * Expands the JSON definitions that ServerCountryModel's header only declares, which keeps
 * record_json.h out of that header.
 */
#include "domain/entity/server_country_model.h"

#include "shared/record/record_json.h"

namespace orlix {

ORLIX_JSON_RECORD_DEFINITIONS(ServerCountryModel)

} // namespace orlix
