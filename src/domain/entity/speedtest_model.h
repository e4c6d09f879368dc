#pragma once

#include "shared/record/record.h"

#include <QString>

namespace orlix {

// A server's measured speed. Only the mapper makes one, so the error fields
// always hold false and empty texts.
struct SpeedtestModel {
    qint64 upload = 0;
    qint64 download = 0;
    QString unit;
    bool hasError = false;
    QString errorTitle;
    QString errorDescription;

    static constexpr auto fields()
    {
        using M = SpeedtestModel;
        using record::field;
        return std::tuple{field("upload", &M::upload),
                          field("download", &M::download),
                          field("unit", &M::unit),
                          field("hasError", &M::hasError),
                          field("errorTitle", &M::errorTitle),
                          field("errorDescription", &M::errorDescription)};
    }
    ORLIX_RECORD(SpeedtestModel)
};

} // namespace orlix
