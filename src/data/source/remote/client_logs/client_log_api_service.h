#pragma once

#include "data/model/client_log_batch_data.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace orlix {

class RestApiClient;

// A send that the backend did not accept: its status (none when no answer
// came) and its Retry-After seconds when the answer had a decimal one.
class ClientLogRequestException : public std::exception {
public:
    ClientLogRequestException(std::optional<int> statusCode, std::optional<qint64> retryAfterSeconds)
        : statusCode_(statusCode), retryAfterSeconds_(retryAfterSeconds)
    {
    }
    const std::optional<int> &statusCode() const { return statusCode_; }
    const std::optional<qint64> &retryAfterSeconds() const { return retryAfterSeconds_; }
    const char *what() const noexcept override { return "ClientLogRequestException"; }

private:
    std::optional<int> statusCode_;
    std::optional<qint64> retryAfterSeconds_;
};

// POST "/app/logs" with the batch's stored JSON text as it is.
class ClientLogApiService {
public:
    explicit ClientLogApiService(std::shared_ptr<RestApiClient> client);

    // Completes on a 2xx answer (its body is not read).
    QCoro::Task<> send(ClientLogBatchData batch);

private:
    std::shared_ptr<RestApiClient> client_;
};

class ClientLogRemoteDataSource {
public:
    explicit ClientLogRemoteDataSource(std::shared_ptr<ClientLogApiService> api) : api_(std::move(api)) {}

    QCoro::Task<> send(ClientLogBatchData batch) { return api_->send(std::move(batch)); }

private:
    std::shared_ptr<ClientLogApiService> api_;
};

} // namespace orlix
