/*
 * Converts an agreement by position rather than by field name, passing each translation to its own
 * mapper and keeping their order.
 */
#include "data/mapper/agreement_data_mapper.h"

namespace orlix {

AgreementTranslationModel AgreementTranslationDataMapper::toModel(const AgreementTranslationData &data)
{
    // The order of these values must be the one AgreementTranslationModel expects.
    return AgreementTranslationModel{data.languageId, data.title, data.desc, data.text, data.logo};
}

AgreementModel AgreementDataMapper::toModel(const AgreementData &data)
{
    AgreementModel model{data.id, data.date, data.slug, {}};
    model.translations.reserve(data.translations.size());
    for (const AgreementTranslationData &translation : data.translations)
        model.translations.append(AgreementTranslationDataMapper::toModel(translation));
    return model;
}

} // namespace orlix
