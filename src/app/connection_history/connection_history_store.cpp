/*
 * Mirrors the history service's state for the pages and adds the day groups, the header's visible
 * day and the period filter. The constructor binds to the service, groups its present items and
 * starts the first load; later item changes run mirror again. The applied period (dateFrom_,
 * dateTo_) goes into each fetch, while the pending one (selectedStart_, selectedEnd_) follows the
 * taps and replaces it only in applySelectedPeriod. Scroll reports move the visible day and, near
 * the end of the list, ask for more records.
 */
#include "app/connection_history/connection_history_store.h"

#include "app/navigation/app_navigation_service.h"
#include "app/router/router.h"
#include "app/services/connection_history/connection_history_service.h"
#include "shared/async/clock.h"
#include "shared/async/spawn.h"
#include "shared/state/action_guard.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlix {

namespace {

// Takes everything by value, so the coroutine's frame keeps the service alive until the fetch
// ends, even if the store is destroyed meanwhile.
QCoro::Task<> fetchFrom(std::shared_ptr<ConnectionHistoryService> service, std::optional<QDate> dateFrom,
                        std::optional<QDate> dateTo, ConnectionHistoryService::FetchOptions options)
{
    auto fetching = service->fetch(dateFrom, dateTo, options);
    co_await std::move(fetching);
}

// A missing map key arrives as an invalid variant and gives no number, as do NaN and infinity.
std::optional<qreal> numberOf(const QVariant &value)
{
    bool ok = false;
    const qreal number = value.toReal(&ok);
    if (!value.isValid() || !ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// The view's measurements; entries that are not whole boxes are left out.
QList<ConnectionHistoryStore::GroupBox> boxesOf(const QVariantList &list)
{
    QList<ConnectionHistoryStore::GroupBox> boxes;
    for (const QVariant &entry : list) {
        const QVariantMap box = entry.toMap();
        const std::optional<qreal> index = numberOf(box.value(QStringLiteral("index")));
        const std::optional<qreal> top = numberOf(box.value(QStringLiteral("top")));
        const std::optional<qreal> height = numberOf(box.value(QStringLiteral("height")));
        // The range is checked before the cast, because converting a double that does not fit an
        // int is undefined. A fraction is cut off.
        if (index && top && height && *index >= 0 && *index <= std::numeric_limits<int>::max())
            boxes.append({int(*index), *top, *height});
    }
    return boxes;
}

} // namespace

ConnectionHistoryStore::ConnectionHistoryStore(Dependencies dependencies, QObject *parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
    if (!dependencies_.clock)
        dependencies_.clock = &Clock::system();
    // The bindings hold a bare pointer and rely on dependencies_ to keep the service alive. The
    // service must not be null, as it is read during construction.
    const ConnectionHistoryService *source = dependencies_.service.get();
    items_.setBinding([source] { return source->items().value(); });
    isLoading_.setBinding([source] { return source->isLoading().value(); });
    isLoadingMore_.setBinding([source] { return source->isLoadingMore().value(); });
    hasError_.setBinding([source] { return source->hasError().value(); });
    hasMore_.setBinding([source] { return source->hasMore().value(); });
    // The notifier runs only on later changes, so mirror is called once by hand. That must precede
    // startLoad, because load looks at records_ to decide whether to be silent.
    itemsReaction_ = items_.addNotifier([this] { mirror(); });
    mirror();
    startLoad(false);
}

ConnectionHistoryStore::~ConnectionHistoryStore() = default;

void ConnectionHistoryStore::mirror()
{
    records_ = items_.value();
    QList<ConnectionHistoryGroup> groups = groupByLocalDay(records_);
    {
        ActionGuard action;
        // The header keeps its day while that day still has a group; otherwise it falls back to
        // the first, newest group, or to no day when the list is empty.
        const QDate visible = visibleDate_.value();
        const bool visibleShown = std::any_of(
            groups.cbegin(), groups.cend(), [&visible](const ConnectionHistoryGroup &g) { return g.date == visible; });
        if (groups.isEmpty())
            visibleDate_ = QDate();
        else if (!visibleShown)
            visibleDate_ = groups.first().date;
        groups_ = std::move(groups);
    }
    Q_EMIT groupsChanged();
}

// Not a coroutine itself: the store's members are read during the call and copies go to fetchFrom.
QCoro::Task<> ConnectionHistoryStore::load(bool clearItems)
{
    ConnectionHistoryService::FetchOptions options;
    options.refresh = true;
    options.clearItems = clearItems;
    // Silent only if records stay on show during the reload; a cleared or empty list reloads
    // openly.
    options.silent = !clearItems && !records_.isEmpty();
    return fetchFrom(dependencies_.service, dateFrom_, dateTo_, options);
}

QCoro::Task<> ConnectionHistoryStore::loadMore()
{
    return fetchFrom(dependencies_.service, dateFrom_, dateTo_, {});
}

void ConnectionHistoryStore::startLoad(bool clearItems)
{
    spawn(load(clearItems), QStringLiteral("loading the connection history"));
}

void ConnectionHistoryStore::startLoadMore()
{
    spawn(loadMore(), QStringLiteral("loading more connection history"));
}

void ConnectionHistoryStore::handleScroll(qreal offset, qreal extentAfter, std::optional<qreal> listTop,
                                          const QList<GroupBox> &boxes)
{
    // The first report only records its offset and leaves the direction unset. An unchanged offset
    // keeps the last known direction.
    if (lastScrollOffset_ && *lastScrollOffset_ != offset)
        isScrollingDown_ = offset > *lastScrollOffset_;
    lastScrollOffset_ = offset;
    updateVisibleDate(listTop, boxes);
    if (extentAfter <= kLoadMoreExtent)
        startLoadMore();
}

void ConnectionHistoryStore::updateVisibleDate(std::optional<qreal> listTop, const QList<GroupBox> &boxes)
{
    // Cleared before the early return, so that a report without a list top does not block later
    // requests.
    visibleDateUpdateScheduled_ = false;
    if (!listTop)
        return;
    qreal probe = *listTop;
    // Moves the probe against the scroll, so that the header changes slightly late and does not
    // flicker at a boundary. With a list top of 100 and, say, an offset of 10, scrolling down
    // probes at 90: a group ending at 95 still counts as visible.
    if (isScrollingDown_)
        probe += *isScrollingDown_ ? -kProbeOffset : kProbeOffset;
    QList<GroupBox> ordered = boxes;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const GroupBox &a, const GroupBox &b) { return a.index < b.index; });
    // In index order, the first box whose bottom lies below the probe is the visible group; one
    // ending exactly on it is already past.
    for (const GroupBox &box : std::as_const(ordered)) {
        if (box.top + box.height > probe) {
            updateVisibleGroup(box.index);
            return;
        }
    }
}

void ConnectionHistoryStore::updateVisibleGroup(int index)
{
    const QList<ConnectionHistoryGroup> groups = groups_.value();
    // The view's measurements may be older than the present groups, so an index outside them is
    // ignored.
    if (index < 0 || index >= groups.size())
        return;
    const QDate day = groups.at(index).date;
    const QDate visible = visibleDate_.value();
    if (day == visible)
        return;
    const auto current = std::find_if(groups.cbegin(), groups.cend(),
                                      [&visible](const ConnectionHistoryGroup &g) { return g.date == visible; });
    // The direction is enforced only while the current day still has a group. Scrolling down from
    // index 2, a candidate of 1 is refused and 3 is taken.
    if (current != groups.cend() && isScrollingDown_) {
        const qsizetype currentIndex = current - groups.cbegin();
        // The header never moves against the scroll direction.
        if ((*isScrollingDown_ && index < currentIndex) || (!*isScrollingDown_ && index > currentIndex))
            return;
    }
    visibleDate_ = day;
}

// Several requests before the next update collapse into one signal; updateVisibleDate clears the
// flag again.
void ConnectionHistoryStore::scheduleVisibleDateUpdate()
{
    if (visibleDateUpdateScheduled_)
        return;
    visibleDateUpdateScheduled_ = true;
    Q_EMIT visibleDateUpdateRequested();
}

// The pending period restarts from the applied one before the page opens, so choices abandoned on
// an earlier visit do not reappear.
void ConnectionHistoryStore::selectPeriod()
{
    {
        ActionGuard action;
        selectedStart_ = dateFrom_.value_or(QDate());
        selectedEnd_ = dateTo_.value_or(QDate());
    }
    dependencies_.navigation->push(QStringLiteral("/connection_history_period"));
}

QDate ConnectionHistoryStore::today() const
{
    return dependencies_.clock->nowUtc().toLocalTime().date();
}

// Today itself can be picked, later days cannot; the limit is the local calendar date.
bool ConnectionHistoryStore::isPeriodDaySelectable(QDate day) const
{
    return day.isValid() && day <= today();
}

void ConnectionHistoryStore::selectPeriodDay(QDate day)
{
    if (!isPeriodDaySelectable(day))
        return;
    ActionGuard action;
    const QDate start = selectedStart_.value();
    // With only a start set, this tap completes the period and the earlier day becomes the start:
    // 10 then 5 gives 5 to 10. Tapping the same day twice gives a one-day period. With both ends
    // set, the next tap begins a new period.
    if (start.isValid() && !selectedEnd_.value().isValid()) {
        if (day < start) {
            selectedStart_ = day;
            selectedEnd_ = start;
        } else {
            selectedEnd_ = day;
        }
        return;
    }
    selectedStart_ = day;
    selectedEnd_ = QDate();
}

// Both periods are reset before load copies the dates, so the fetch runs without a filter.
QCoro::Task<> ConnectionHistoryStore::clearPeriod()
{
    {
        ActionGuard action;
        dateFrom_.reset();
        dateTo_.reset();
        selectedStart_ = QDate();
        selectedEnd_ = QDate();
    }
    return load(true);
}

QCoro::Task<> ConnectionHistoryStore::applySelectedPeriod()
{
    const QDate start = selectedStart_.value();
    const QDate end = selectedEnd_.value();
    if (!start.isValid() || !end.isValid())
        co_return;
    // Must be set before load is called, since load copies these dates for the fetch.
    dateFrom_ = start;
    dateTo_ = end;
    // Nothing of the store is read after this.
    auto loading = load(true);
    co_await std::move(loading);
}

void ConnectionHistoryStore::onScrolled(qreal offset, qreal extentAfter, const QVariant &listTop,
                                        const QVariantList &boxes)
{
    // A NaN offset would compare unequal to the last one and set the direction to up, so such a
    // report is dropped before it changes anything.
    if (!std::isfinite(offset) || !std::isfinite(extentAfter))
        return;
    handleScroll(offset, extentAfter, numberOf(listTop), boxesOf(boxes));
}

void ConnectionHistoryStore::updateVisibleDateFromLayout(const QVariant &listTop, const QVariantList &boxes)
{
    updateVisibleDate(numberOf(listTop), boxesOf(boxes));
}

void ConnectionHistoryStore::requestClearPeriod()
{
    spawn(clearPeriod(), QStringLiteral("clearing the history period"));
}

void ConnectionHistoryStore::requestApplySelectedPeriod()
{
    spawn(applySelectedPeriod(), QStringLiteral("applying the history period"));
}

// Until both ends are chosen, this does nothing and the page stays open. Closing does not wait for
// the load to finish.
void ConnectionHistoryStore::applyPeriodAndClose()
{
    if (!selectedStart_.value().isValid() || !selectedEnd_.value().isValid())
        return;
    requestApplySelectedPeriod();
    closePeriod();
}

void ConnectionHistoryStore::closePeriod()
{
    dependencies_.navigation->pop();
}

} // namespace orlix
