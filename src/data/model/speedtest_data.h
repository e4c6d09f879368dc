#pragma once

#include "shared/record/record_json.h"

#include <QString>

namespace orlix {

// The answer of a server speed test.
struct SpeedtestData {
    qint64 upload = 0;
    qint64 download = 0;
    QString unit;

    static constexpr auto fields()
    {
        using D = SpeedtestData;
        using record::field;
        return std::tuple{field("upload", &D::upload), field("download", &D::download), field("unit", &D::unit)};
    }
    ORLIX_JSON_RECORD(SpeedtestData)
};

} // namespace orlix
