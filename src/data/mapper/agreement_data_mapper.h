/*
 * Declares the stateless conversions from agreement records to entities, the outer one using the
 * inner for each translation.
 */
#pragma once

#include "data/model/agreement_data.h"
#include "domain/entity/agreement_model.h"

namespace orlix {

struct AgreementTranslationDataMapper {
    static AgreementTranslationModel toModel(const AgreementTranslationData &data);
};

struct AgreementDataMapper {
    static AgreementModel toModel(const AgreementData &data);
};

} // namespace orlix
