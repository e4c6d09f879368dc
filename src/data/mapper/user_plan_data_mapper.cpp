/*
 * Converts a plan from the outside in: the plan hands its details to SubDurationDataMapper, which
 * maps each translation, which in turn maps each feature line. The nested fields are named as
 * exceptions and set afterwards by the next mapper down.
 */
#include "data/mapper/user_plan_data_mapper.h"

#include "data/mapper/same_fields.h"

namespace orlix {

namespace {

// To comes first because callers must name it, while From and Convert are deduced from the
// arguments. The result has the list's length and order.
template <typename To, typename From, typename Convert>
QList<To> each(const QList<From> &list, Convert convert)
{
    QList<To> out;
    out.reserve(list.size());
    for (const From &item : list)
        out.append(convert(item));
    return out;
}

} // namespace

UserPlanModel UserPlanDataMapper::toModel(const UserPlanData &data)
{
    UserPlanModel model = copyOfSameFields<UserPlanModel, &UserPlanModel::activePlanDetails>(data);
    model.activePlanDetails = SubDurationDataMapper::toModel(data.activePlanDetails);
    return model;
}

SubDurationModel SubDurationDataMapper::toModel(const SubDurationData &data)
{
    SubDurationModel model = copyOfSameFields<SubDurationModel, &SubDurationModel::translations>(data);
    model.translations = each<TranslationModel>(data.translations, &TranslationsDataMapper::toModel);
    return model;
}

TranslationModel TranslationsDataMapper::toModel(const TranslationData &data)
{
    // Filled by position, so the order must be the one TranslationModel expects.
    return TranslationModel{
        data.desc,       data.extraDesc,
        data.features,   each<FeatureModel>(data.featuresItems, &TranslationsDataMapper::toFeatureModel),
        data.languageId, data.logo,
        data.priceDesc};
}

FeatureModel TranslationsDataMapper::toFeatureModel(const FeatureItemData &data)
{
    return FeatureModel{data.text, data.icon.value_or(QString())};
}

} // namespace orlix
