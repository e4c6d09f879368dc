#pragma once

#include "domain/entity/app_config_model.h"

#include <algorithm>

namespace orlix {

// The limits of the logs policy: a value from the backend below its range
// becomes the lower bound, one above it the upper bound.
namespace ClientLogPolicy {

inline constexpr qint64 kBufferMinBytes = 262144;
inline constexpr qint64 kBufferMaxBytes = 52428800;
inline constexpr qint64 kBatchMinEntries = 10;
inline constexpr qint64 kBatchMaxEntries = 5000;
inline constexpr qint64 kBatchMinBytes = 16384;
inline constexpr qint64 kBatchMaxBytes = 1048576;
inline constexpr qint64 kThresholdMin = 10;
inline constexpr qint64 kThresholdMax = 5000;
inline constexpr qint64 kIntervalMinSec = 30;
inline constexpr qint64 kIntervalMaxSec = 86400;

inline qint64 bufferBytes(const AppLogsConfig &logs)
{
    return std::clamp(logs.bufferMaxBytes, kBufferMinBytes, kBufferMaxBytes);
}
inline qint64 batchEntries(const AppLogsConfig &logs)
{
    return std::clamp(logs.batchMaxEntries, kBatchMinEntries, kBatchMaxEntries);
}
inline qint64 batchBytes(const AppLogsConfig &logs)
{
    return std::clamp(logs.batchMaxBytes, kBatchMinBytes, kBatchMaxBytes);
}
inline qint64 threshold(const AppLogsConfig &logs)
{
    return std::clamp(logs.flushThresholdEntries, kThresholdMin, kThresholdMax);
}
inline qint64 intervalSec(const AppLogsConfig &logs)
{
    return std::clamp(logs.flushIntervalSec, kIntervalMinSec, kIntervalMaxSec);
}

} // namespace ClientLogPolicy

} // namespace orlix
