#include "data/mapper/user_plan_data_mapper.h"

namespace orlix {

namespace {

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
    UserPlanModel model;
    model.created = data.created;
    model.id = data.id;
    model.updated = data.updated;
    model.expireDate = data.expireDate;
    model.invoiceId = data.invoiceId;
    model.startDate = data.startDate;
    model.state = data.state;
    model.type = data.type;
    model.userId = data.userId;
    model.approved = data.approved;
    model.locked = data.locked;
    model.autoRenewal = data.autoRenewal;
    model.balanceId = data.balanceId;
    model.lockDate = data.lockDate;
    model.lockDuration = data.lockDuration;
    model.lockEndDate = data.lockEndDate;
    model.numberOfVpnConnects = data.numberOfVpnConnects;
    model.countOfActivePrivateVpn = data.countOfActivePrivateVpn;
    model.activePlanDetails = SubDurationDataMapper::toModel(data.activePlanDetails);
    return model;
}

SubDurationModel SubDurationDataMapper::toModel(const SubDurationData &data)
{
    SubDurationModel model;
    model.created = data.created;
    model.updated = data.updated;
    model.id = data.id;
    model.active = data.active;
    model.currency = data.currency;
    model.description = data.description;
    model.duration = data.duration;
    model.fakePrice = data.fakePrice;
    model.features = data.features;
    model.logo = data.logo;
    model.price = data.price;
    model.priceDesc = data.priceDesc;
    model.totalPrice = data.totalPrice;
    model.type = data.type;
    model.extraDesc = data.extraDesc;
    model.numberOfVpnConnects = data.numberOfVpnConnects;
    model.startDate = data.startDate;
    model.expireDate = data.expireDate;
    model.priceOfConnect = data.priceOfConnect;
    model.productId = data.productId;
    model.translations = each<TranslationModel>(data.translations, &TranslationsDataMapper::toModel);
    model.typE = data.typE;
    model.newId = data.newId;
    return model;
}

TranslationModel TranslationsDataMapper::toModel(const TranslationData &data)
{
    return TranslationModel{data.desc,
                            data.extraDesc,
                            data.features,
                            each<FeatureModel>(data.featuresItems, &TranslationsDataMapper::toFeatureModel),
                            data.languageId,
                            data.logo,
                            data.priceDesc};
}

FeatureModel TranslationsDataMapper::toFeatureModel(const FeatureItemData &data)
{
    return FeatureModel{data.text, data.icon.value_or(QString())};
}

} // namespace orlix
