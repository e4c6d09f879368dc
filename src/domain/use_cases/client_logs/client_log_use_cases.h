#pragma once

#include "domain/repositories/client_log_repository.h"
#include "domain/use_cases/forward_use_case.h"

#include <memory>

namespace orlix {

// (record, byte budget, marker allowed)
using SaveClientLogUseCase = ForwardUseCase<&ClientLogRepository::append>;
using ClearClientLogsUseCase = ForwardUseCase<&ClientLogRepository::clear>;
// The device identifier the configuration request names.
using ReadClientLogDeviceIdUseCase = ForwardUseCase<&ClientLogRepository::readDeviceId>;
// (application information, batch byte limit, batch entry limit, reason)
using SendClientLogsUseCase = ForwardUseCase<&ClientLogRepository::send>;

// The whole buffer, or only how many entries it holds.
class ReadClientLogBufferUseCase {
public:
    explicit ReadClientLogBufferUseCase(std::shared_ptr<ClientLogRepository> repository)
        : repository_(std::move(repository))
    {
    }

    QCoro::Task<std::optional<ClientLogBuffer>> execute() { return repository_->readBuffer(); }
    QCoro::Task<qint64> count() { return repository_->count(); }

private:
    std::shared_ptr<ClientLogRepository> repository_;
};

} // namespace orlix
