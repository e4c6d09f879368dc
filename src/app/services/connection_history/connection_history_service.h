#pragma once

#include "app/network_errors/network_request_handler.h"
#include "domain/entity/connection_history_model.h"
#include "domain/entity/server_country_model.h"
#include "shared/async/generation.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QProperty>

#include <functional>
#include <memory>
#include <optional>

namespace orlix {

namespace app {
struct AppUseCases;
}

// How a history page loads.
struct ConnectionHistoryFetchOptions {
    // With refresh: empty the list at once (the first page shows progress).
    bool clearItems = false;
    // From the first page again; replies of every earlier load are dropped.
    bool refresh = false;
    // No progress shown.
    bool silent = false;
};

// The account's past connections, 25 a page, newest first, optionally within
// a period of days. Made with its store per main shell.
class ConnectionHistoryService : public std::enable_shared_from_this<ConnectionHistoryService> {
public:
    static constexpr int kPageSize = 25;

    struct Dependencies {
        std::shared_ptr<app::AppUseCases> useCases;
        std::shared_ptr<NetworkRequestHandler> requestHandler;
        // The catalogue's countries, to give each record its country code.
        std::function<QList<ServerCountryModel>()> allCountries;
    };

    using FetchOptions = ConnectionHistoryFetchOptions;

    explicit ConnectionHistoryService(Dependencies dependencies);

    const QProperty<QList<ConnectionHistoryModel>> &items() const { return items_; }
    const QProperty<bool> &isLoading() const { return isLoading_; }
    const QProperty<bool> &isLoadingMore() const { return isLoadingMore_; }
    const QProperty<bool> &hasError() const { return hasError_; }
    const QProperty<bool> &hasMore() const { return hasMore_; }

    // One page: the first with `refresh`, else the next one when no load runs
    // and there are more. A failure sets hasError and keeps what is loaded.
    QCoro::Task<> fetch(std::optional<QDate> dateFrom, std::optional<QDate> dateTo, FetchOptions options = {});

    // The record with the code of the catalogue country its name names (by
    // either ISO code, the name, or a name in any language); as it is when
    // none does.
    static ConnectionHistoryModel withCountryCode(ConnectionHistoryModel record,
                                                  const QList<ServerCountryModel> &countries);

private:
    void endLoad(Generation::Value generation);

    Dependencies dependencies_;
    Generation generation_;
    int page_ = 1;
    bool isFetching_ = false;

    QProperty<QList<ConnectionHistoryModel>> items_;
    QProperty<bool> isLoading_{false};
    QProperty<bool> isLoadingMore_{false};
    QProperty<bool> hasError_{false};
    QProperty<bool> hasMore_{true};
};

} // namespace orlix
