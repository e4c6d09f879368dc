/*
 * Pages through past connections and publishes the list with its progress flags. A fetch either
 * restarts at page one under a new generation or appends the next page, and its reply counts only
 * while that generation is current. Records get their country code before they are published. The
 * flags are then lowered by endLoad, whether the load brought a page, brought nothing or threw.
 */
#include "app/services/connection_history/connection_history_service.h"

#include "app/di/app_use_cases.h"
#include "shared/state/action_guard.h"

namespace orlix {

namespace {

std::optional<QDateTime> startOfDay(const std::optional<QDate> &day)
{
    // A missing day and an invalid one both leave that end of the period open.
    if (!day || !day->isValid())
        return std::nullopt;
    return day->startOfDay();
}

QString folded(const QString &text)
{
    return text.trimmed().toLower();
}

} // namespace

ConnectionHistoryService::ConnectionHistoryService(Dependencies dependencies) : dependencies_(std::move(dependencies))
{
}

ConnectionHistoryModel ConnectionHistoryService::withCountryCode(ConnectionHistoryModel record,
                                                                 const QList<ServerCountryModel> &countries)
{
    const QString name = folded(record.countryName);
    // Without this check an empty name would match the first country that has an empty field.
    if (name.isEmpty())
        return record;
    for (const ServerCountryModel &country : countries) {
        // A record named " DE " is folded to "de" and so matches the ISO name "DE". The first
        // matching country wins.
        bool matches =
            country.isoName.toLower() == name || country.isoName3.toLower() == name || country.name.toLower() == name;
        for (auto it = country.names.cbegin(); !matches && it != country.names.cend(); ++it)
            matches = folded(it.value()) == name;
        if (matches) {
            record.countryCode = country.isoName;
            return record;
        }
    }
    return record;
}

QCoro::Task<> ConnectionHistoryService::fetch(std::optional<QDate> dateFrom, std::optional<QDate> dateTo,
                                              FetchOptions options)
{
    // Only a next-page request is turned away; a refresh goes ahead even while another load runs.
    if (!options.refresh && (isFetching_ || !hasMore_.value()))
        co_return;
    // Keeps the service alive while the coroutine is suspended, even if its owner lets go.
    std::shared_ptr<ConnectionHistoryService> self = shared_from_this();
    // A refresh advances the generation, which makes every load still under way stale.
    const Generation::Value generation = options.refresh ? generation_.next() : generation_.current();
    isFetching_ = true;
    {
        ActionGuard action;
        if (options.refresh && options.clearItems)
            items_ = QList<ConnectionHistoryModel>{};
        if (!options.silent) {
            // A non-refresh load on an empty list shows as a first load, not as loading more.
            if (!options.refresh && !items_.value().isEmpty())
                isLoadingMore_ = true;
            else
                isLoading_ = true;
        }
        hasError_ = false;
    }
    // page_ moves on only after a success, so a failed next page is asked for again under the same
    // number.
    const int page = options.refresh ? 1 : page_;
    std::optional<PaginationModel<ConnectionHistoryModel>> reply;
    try {
        ConnectionHistoryQueryModel query;
        query.page = page;
        query.maxResults = kPageSize;
        query.dateFrom = startOfDay(dateFrom);
        query.dateTo = startOfDay(dateTo);
        std::shared_ptr<FetchConnectionHistoryUseCase> useCase = dependencies_.useCases->fetchConnectionHistoryUseCase;
        std::function<QCoro::Task<RemoteResult<PaginationModel<ConnectionHistoryModel>>>()> request = [useCase, query] {
            return useCase->execute(query);
        };
        auto handling =
            dependencies_.requestHandler->handle<PaginationModel<ConnectionHistoryModel>>(std::move(request));
        reply = co_await std::move(handling);
    } catch (...) {
        endLoad(generation);
        throw;
    }
    // A newer reload owns the state, the flags included.
    if (!generation_.isCurrent(generation))
        co_return;
    if (!reply) {
        hasError_ = true;
    } else {
        const QList<ServerCountryModel> countries =
            dependencies_.allCountries ? dependencies_.allCountries() : QList<ServerCountryModel>{};
        QList<ConnectionHistoryModel> loaded = options.refresh ? QList<ConnectionHistoryModel>{} : items_.value();
        for (ConnectionHistoryModel &record : reply->items)
            loaded.append(withCountryCode(std::move(record), countries));
        const qsizetype count = loaded.size();
        ActionGuard action;
        items_ = std::move(loaded);
        page_ = page + 1;
        // The count covers all loaded pages. With a total of 60, 25 and 50 records leave more to
        // fetch, and 60 ends the paging.
        hasMore_ = count < qsizetype(reply->total);
    }
    endLoad(generation);
}

void ConnectionHistoryService::endLoad(Generation::Value generation)
{
    if (!generation_.isCurrent(generation))
        return;
    isFetching_ = false;
    ActionGuard action;
    // Both flags are lowered whatever this load raised, since a silent refresh may have overtaken
    // a load that had raised one.
    isLoading_ = false;
    isLoadingMore_ = false;
}

} // namespace orlix
