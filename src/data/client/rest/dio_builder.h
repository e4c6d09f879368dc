#pragma once

#include "data/client/http/http_client.h"

#include <memory>

namespace orlix {

// Makes a client's HTTP instance: the base address, 90 s for connecting and for
// receiving unless told otherwise, and no send time-out.
struct DioBuilder {
    static constexpr std::chrono::milliseconds kDefaultTimeout{90'000};

    static std::unique_ptr<HttpClient> createDio(BaseOptions options, QNetworkAccessManager *network = nullptr,
                                                 Scheduler *scheduler = nullptr)
    {
        if (!options.connectTimeout)
            options.connectTimeout = kDefaultTimeout;
        if (!options.receiveTimeout)
            options.receiveTimeout = kDefaultTimeout;
        options.sendTimeout.reset();
        return std::make_unique<HttpClient>(std::move(options), network, scheduler);
    }
};

} // namespace orlix
