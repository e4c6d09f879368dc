#pragma once

#include "app/connection_history/connection_history_group.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QProperty>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace orlix {

class AppNavigationService;
class Clock;
class ConnectionHistoryService;

// The history pages' state: the records by local day, the day shown as the
// list's header while it scrolls, endless paging near the end of the list,
// and the applied and the pending period. The view measures; the rules are
// here. Made with its service per main shell.
class ConnectionHistoryStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main shell")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged BINDABLE bindableIsLoading)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged BINDABLE bindableIsLoadingMore)
    Q_PROPERTY(bool hasError READ hasError NOTIFY hasErrorChanged BINDABLE bindableHasError)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged BINDABLE bindableHasMore)
    // An invalid date is none.
    Q_PROPERTY(QDate visibleDate READ visibleDate NOTIFY visibleDateChanged BINDABLE bindableVisibleDate)
    Q_PROPERTY(QDate selectedStart READ selectedStart NOTIFY selectedStartChanged BINDABLE bindableSelectedStart)
    Q_PROPERTY(QDate selectedEnd READ selectedEnd NOTIFY selectedEndChanged BINDABLE bindableSelectedEnd)

public:
    // Closer than this to the end of the list, the next page loads.
    static constexpr qreal kLoadMoreExtent = 200.0;
    // The header's probe line sits this far off the list's top edge, against
    // the scroll direction, so the header does not flicker at a boundary.
    static constexpr qreal kProbeOffset = 24.0;

    struct Dependencies {
        std::shared_ptr<ConnectionHistoryService> service;
        std::shared_ptr<AppNavigationService> navigation;
        const Clock *clock = nullptr;
    };

    // Where a laid-out day group is, in window coordinates.
    struct GroupBox {
        int index = 0;
        qreal top = 0;
        qreal height = 0;
    };

    // Starts the first load.
    explicit ConnectionHistoryStore(Dependencies dependencies, QObject *parent = nullptr);
    ~ConnectionHistoryStore() override;

    bool isLoading() const { return isLoading_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    bool hasError() const { return hasError_; }
    bool hasMore() const { return hasMore_; }
    QDate visibleDate() const { return visibleDate_; }
    QDate selectedStart() const { return selectedStart_; }
    QDate selectedEnd() const { return selectedEnd_; }
    QBindable<bool> bindableIsLoading() { return &isLoading_; }
    QBindable<bool> bindableIsLoadingMore() { return &isLoadingMore_; }
    QBindable<bool> bindableHasError() { return &hasError_; }
    QBindable<bool> bindableHasMore() { return &hasMore_; }
    QBindable<QDate> bindableVisibleDate() { return &visibleDate_; }
    QBindable<QDate> bindableSelectedStart() { return &selectedStart_; }
    QBindable<QDate> bindableSelectedEnd() { return &selectedEnd_; }

    const QList<ConnectionHistoryModel> &records() const { return records_; }
    const QProperty<QList<ConnectionHistoryGroup>> &groupedConnectionHistory() const { return groups_; }
    std::optional<QDate> dateFrom() const { return dateFrom_; }
    std::optional<QDate> dateTo() const { return dateTo_; }

    // From the first page: a filled list reloads without progress; with
    // clearItems the list empties and shows the first page's progress.
    QCoro::Task<> load(bool clearItems = false);
    // The next page, when no load runs and there are more.
    QCoro::Task<> loadMore();

    // A scroll notification: direction, header, and the next page near the
    // end. `listTop` is none while the list has no laid-out box.
    void handleScroll(qreal offset, qreal extentAfter, std::optional<qreal> listTop, const QList<GroupBox> &boxes);
    // The header from the layout: the first laid-out group whose bottom edge
    // lies below the probe line.
    void updateVisibleDate(std::optional<qreal> listTop, const QList<GroupBox> &boxes);
    Q_INVOKABLE void updateVisibleGroup(int index);
    // Asks the view once for a header update after its next frame
    // (visibleDateUpdateRequested); further asks wait until it answered.
    Q_INVOKABLE void scheduleVisibleDateUpdate();

    Q_INVOKABLE void selectPeriod();
    Q_INVOKABLE bool isPeriodDaySelectable(QDate day) const;
    Q_INVOKABLE void selectPeriodDay(QDate day);
    QCoro::Task<> clearPeriod();
    QCoro::Task<> applySelectedPeriod();

    // The same for the view. Boxes are maps {index, top, height}; a list top
    // that is not a number is none.
    Q_INVOKABLE void onScrolled(qreal offset, qreal extentAfter, const QVariant &listTop, const QVariantList &boxes);
    Q_INVOKABLE void updateVisibleDateFromLayout(const QVariant &listTop, const QVariantList &boxes);
    Q_INVOKABLE void requestLoad() { startLoad(false); }
    Q_INVOKABLE void requestClearPeriod();
    Q_INVOKABLE void requestApplySelectedPeriod();
    // The period page's apply: the pending period applies (when both ends
    // are set) and the page closes; its back arrow closes it unapplied.
    Q_INVOKABLE void applyPeriodAndClose();
    Q_INVOKABLE void closePeriod();

Q_SIGNALS:
    void isLoadingChanged();
    void isLoadingMoreChanged();
    void hasErrorChanged();
    void hasMoreChanged();
    void visibleDateChanged();
    void selectedStartChanged();
    void selectedEndChanged();
    void groupsChanged();
    void visibleDateUpdateRequested();

private:
    void mirror();
    void startLoad(bool clearItems);
    void startLoadMore();
    QDate today() const;

    Dependencies dependencies_;
    QList<ConnectionHistoryModel> records_;
    std::optional<QDate> dateFrom_;
    std::optional<QDate> dateTo_;
    std::optional<qreal> lastScrollOffset_;
    std::optional<bool> isScrollingDown_;
    bool visibleDateUpdateScheduled_ = false;

    Q_OBJECT_BINDABLE_PROPERTY(ConnectionHistoryStore, bool, isLoading_, &ConnectionHistoryStore::isLoadingChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ConnectionHistoryStore, bool, isLoadingMore_,
                               &ConnectionHistoryStore::isLoadingMoreChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ConnectionHistoryStore, bool, hasError_, &ConnectionHistoryStore::hasErrorChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ConnectionHistoryStore, bool, hasMore_, true,
                                         &ConnectionHistoryStore::hasMoreChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ConnectionHistoryStore, QDate, visibleDate_, &ConnectionHistoryStore::visibleDateChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ConnectionHistoryStore, QDate, selectedStart_,
                               &ConnectionHistoryStore::selectedStartChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ConnectionHistoryStore, QDate, selectedEnd_, &ConnectionHistoryStore::selectedEndChanged)
    QProperty<QList<ConnectionHistoryGroup>> groups_;
    // The autorun: the service's records, and what runs on their change.
    QProperty<QList<ConnectionHistoryModel>> items_;
    QPropertyNotifier itemsReaction_;
};

} // namespace orlix
