/*
 * Flattens an optional answer with optional fields into plain values.
 */
#include "data/mapper/auth_response_data_mapper.h"

namespace orlix {

AuthResponseModel AuthResponseDataMapper::toModel(const std::optional<AuthResponseData> &data)
{
    // An absent answer becomes a default record and so passes through the same fallbacks below.
    const AuthResponseData record = data.value_or(AuthResponseData{});
    return AuthResponseModel{record.accessToken.value_or(QString()), record.refreshToken.value_or(QString()),
                             record.isApproveed.value_or(true)};
}

} // namespace orlix
