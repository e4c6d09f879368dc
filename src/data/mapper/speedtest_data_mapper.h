#pragma once

#include "data/mapper/same_fields.h"
#include "data/model/speedtest_data.h"
#include "domain/entity/speedtest_model.h"

namespace orlix {

struct SpeedtestDataMapper {
    // A measured answer carries no error: those fields keep their defaults.
    static SpeedtestModel toModel(const SpeedtestData &data)
    {
        using M = SpeedtestModel;
        return copyOfSameFields<M, &M::hasError, &M::errorTitle, &M::errorDescription>(data);
    }
};

} // namespace orlix
