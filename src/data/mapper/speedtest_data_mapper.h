#pragma once

#include "data/model/speedtest_data.h"
#include "domain/entity/speedtest_model.h"

namespace orlix {

struct SpeedtestDataMapper {
    static SpeedtestModel toModel(const SpeedtestData &data)
    {
        SpeedtestModel model;
        model.upload = data.upload;
        model.download = data.download;
        model.unit = data.unit;
        return model;
    }
};

} // namespace orlix
