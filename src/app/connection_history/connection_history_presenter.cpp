/*
 * Turns the history store's state into texts, ISO day keys and row maps for QML. Store signals are
 * relayed as the presenter's own notify signals, and the group rows are rebuilt as a whole when
 * the store, its groups, the language or the clock change. The other getters compute their value
 * on each read, so a binding is only as fresh as the signal behind it. A day tapped in the picker
 * comes back as a key, is parsed here and handed to the store, whose change signals then refresh
 * the period.
 */
#include "app/connection_history/connection_history_presenter.h"

#include "app/common_ui/labelled_text.h"
#include "app/connection_history/connection_history_rules.h"
#include "app/connection_history/connection_history_store.h"
#include "app/l10n/app_localizations.h"
#include "shared/async/clock.h"

namespace orlix {

namespace {

// The address label is split into the parts before and after the value, so the address stays an
// entry of its own and the view can join the three in the order the language needs.
QVariantMap cardOf(const ConnectionHistoryModel &record, const AppLocalizations &texts)
{
    const history::StatusLook status = history::statusLook(record.status, texts);
    const kit::LabelledParts ip = kit::labelledParts(texts.ipAddress(), texts.localeName());
    return {{QStringLiteral("statusColor"), status.color},
            {QStringLiteral("statusText"), status.text},
            {QStringLiteral("statusDot"), status.hasDot},
            {QStringLiteral("countryCode"), record.countryCode},
            {QStringLiteral("countryName"), record.countryName},
            {QStringLiteral("ipLabel"), ip.before},
            {QStringLiteral("ip"), record.ip},
            {QStringLiteral("ipAfter"), ip.after},
            {QStringLiteral("period"), history::periodText(record, texts)},
            {QStringLiteral("duration"), history::durationText(record, texts)},
            {QStringLiteral("protocol"), record.protocol},
            {QStringLiteral("device"), record.deviceName}};
}

} // namespace

// The clock pointer is set here and setClock replaces null with the system clock, so today() can
// use it unchecked.
ConnectionHistoryPresenter::ConnectionHistoryPresenter(QObject *parent)
    : QObject(parent), clock_(&Clock::system()),
      groups_({QByteArrayLiteral("dayKey"), QByteArrayLiteral("title"), QByteArrayLiteral("cards")})
{
}

ConnectionHistoryPresenter::~ConnectionHistoryPresenter() = default;

ConnectionHistoryStore *ConnectionHistoryPresenter::store() const
{
    return store_;
}

void ConnectionHistoryPresenter::setStore(ConnectionHistoryStore *history)
{
    // Setting the same store again must stop here, or every binding would be refreshed for
    // nothing.
    if (history == store_)
        return;
    // Only the connections made here are cut, through their handles, so other listeners of the old
    // store are not touched.
    for (const QMetaObject::Connection &connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    store_ = history;
    if (history) {
        // Slots run in the order they were connected, so the rows are rebuilt before
        // contentStateChanged tells the view to look at them.
        connections_ << connect(history, &ConnectionHistoryStore::groupsChanged, this,
                                &ConnectionHistoryPresenter::rebuildGroups)
                     << connect(history, &ConnectionHistoryStore::groupsChanged, this,
                                &ConnectionHistoryPresenter::contentStateChanged)
                     << connect(history, &ConnectionHistoryStore::isLoadingChanged, this,
                                &ConnectionHistoryPresenter::contentStateChanged)
                     << connect(history, &ConnectionHistoryStore::hasErrorChanged, this,
                                &ConnectionHistoryPresenter::contentStateChanged)
                     << connect(history, &ConnectionHistoryStore::visibleDateChanged, this,
                                &ConnectionHistoryPresenter::visibleDayChanged)
                     << connect(history, &ConnectionHistoryStore::selectedStartChanged, this,
                                &ConnectionHistoryPresenter::periodChanged)
                     << connect(history, &ConnectionHistoryStore::selectedEndChanged, this,
                                &ConnectionHistoryPresenter::periodChanged);
    }
    // The new store may already hold data and will not signal it again, so the rows are built and
    // all dependent signals sent by hand. The rows come first, so that handlers find them up to
    // date.
    rebuildGroups();
    Q_EMIT storeChanged();
    Q_EMIT contentStateChanged();
    Q_EMIT visibleDayChanged();
    Q_EMIT periodChanged();
}

// The content state does not depend on the language, so its signal is left out here.
void ConnectionHistoryPresenter::setLanguage(const QString &language)
{
    if (language == language_)
        return;
    language_ = language;
    rebuildGroups();
    Q_EMIT languageChanged();
    Q_EMIT visibleDayChanged();
    Q_EMIT periodChanged();
}

// The clock is not owned and must outlive its use here. The months property notifies through
// languageChanged, which is why that signal is sent although the language stays the same.
void ConnectionHistoryPresenter::setClock(const Clock *clock)
{
    clock_ = clock ? clock : &Clock::system();
    rebuildGroups();
    Q_EMIT languageChanged();
    Q_EMIT visibleDayChanged();
}

// A null lookup falls back to English. That table is dereferenced without a check, so it must
// always exist.
const AppLocalizations &ConnectionHistoryPresenter::texts() const
{
    const AppLocalizations *table = AppLocalizations::forLanguage(language_);
    return table ? *table : *AppLocalizations::forLanguage(u"en");
}

QDate ConnectionHistoryPresenter::today() const
{
    return clock_->nowUtc().toLocalTime().date();
}

// An invalid day becomes an empty key and dayOf turns an empty key back into an invalid day, so
// "no day" survives the trip through QML.
QString ConnectionHistoryPresenter::dayKey(QDate day)
{
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

QDate ConnectionHistoryPresenter::dayOf(const QString &key)
{
    // Exactly "yyyy-MM-dd", nothing looser.
    if (key.size() != 10)
        return {};
    return QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
}

// Without a store the row list stays empty and still replaces the old rows.
void ConnectionHistoryPresenter::rebuildGroups()
{
    QList<QVariantMap> rows;
    if (store_) {
        const AppLocalizations &table = texts();
        // Read once for the whole rebuild, so that titles cannot disagree when midnight passes in
        // between.
        const QDate now = today();
        for (const ConnectionHistoryGroup &group : store_->groupedConnectionHistory().value()) {
            QVariantList cards;
            for (const ConnectionHistoryModel &record : group.items)
                cards << cardOf(record, table);
            rows << QVariantMap{{QStringLiteral("key"), dayKey(group.date)},
                                {QStringLiteral("dayKey"), dayKey(group.date)},
                                {QStringLiteral("title"), history::dayTitle(group.date, now, table)},
                                {QStringLiteral("cards"), cards}};
        }
    }
    groups_.setRows(rows);
}

ConnectionHistoryPresenter::Content ConnectionHistoryPresenter::contentState() const
{
    if (!store_)
        return Content::Empty;
    // Loading and failure take over the page only while there are no records. With records at
    // hand, a refresh or a failed reload leaves the list on screen.
    const bool noRecords = store_->records().isEmpty();
    if (store_->isLoading() && noRecords)
        return Content::Placeholders;
    if (store_->hasError() && noRecords)
        return Content::Error;
    // Groups are tested rather than records: if no record has a start time that parses, there are
    // records but no groups, and the page shows the empty note.
    if (!store_->groupedConnectionHistory().value().isEmpty())
        return Content::List;
    return Content::Empty;
}

QString ConnectionHistoryPresenter::headerTitle() const
{
    if (!store_ || !store_->visibleDate().isValid())
        return {};
    return history::dayTitle(store_->visibleDate(), today(), texts());
}

QString ConnectionHistoryPresenter::visibleDayKey() const
{
    return store_ ? dayKey(store_->visibleDate()) : QString();
}

QString ConnectionHistoryPresenter::startKey() const
{
    return store_ ? dayKey(store_->selectedStart()) : QString();
}

QString ConnectionHistoryPresenter::endKey() const
{
    return store_ ? dayKey(store_->selectedEnd()) : QString();
}

QString ConnectionHistoryPresenter::periodLabel() const
{
    // Without a store both dates are invalid, which gives the dash for an unset period.
    return history::periodLabel(store_ ? store_->selectedStart() : QDate(), store_ ? store_->selectedEnd() : QDate(),
                                history::localeOf(texts()));
}

bool ConnectionHistoryPresenter::canApply() const
{
    return store_ && store_->selectedStart().isValid() && store_->selectedEnd().isValid();
}

QStringList ConnectionHistoryPresenter::months() const
{
    QStringList keys;
    for (const QDate &month : history::calendarMonths(today()))
        keys << dayKey(month);
    return keys;
}

QStringList ConnectionHistoryPresenter::weekdays() const
{
    return history::weekdayHeader(history::localeOf(texts()));
}

QString ConnectionHistoryPresenter::monthTitle(const QString &monthKey) const
{
    const QDate month = dayOf(monthKey);
    return month.isValid() ? history::monthTitle(month, history::localeOf(texts())) : QString();
}

QVariantList ConnectionHistoryPresenter::monthCells(const QString &monthKey, const QString &startKey,
                                                    const QString &endKey) const
{
    // A malformed month key gives an invalid date, hence a grid without cells and an empty result.
    const history::MonthGrid grid = history::monthGrid(dayOf(monthKey));
    const QDate start = dayOf(startKey);
    const QDate end = dayOf(endKey);
    const QLocale locale = history::localeOf(texts());
    QVariantList cells;
    for (const QDate &date : grid.cells) {
        // Whether a day may be picked comes from the store, while the range comes from the key
        // arguments. Without a store every cell is disabled.
        const bool selectable = store_ && store_->isPeriodDaySelectable(date);
        const history::DayCellLook look = history::dayCellLook(date, grid.first, selectable, start, end);
        cells << QVariantMap{{QStringLiteral("key"), dayKey(date)},
                             {QStringLiteral("day"), date.day()},
                             // A screen reader reads the whole date, not the bare number.
                             {QStringLiteral("name"), locale.toString(date, QLocale::LongFormat)},
                             {QStringLiteral("outsideMonth"), look.outsideMonth},
                             {QStringLiteral("disabled"), look.disabled},
                             {QStringLiteral("endpoint"), look.endpoint},
                             {QStringLiteral("inRange"), look.inRange},
                             {QStringLiteral("band"), look.band},
                             {QStringLiteral("roundLeft"), look.roundLeft},
                             {QStringLiteral("roundRight"), look.roundRight},
                             {QStringLiteral("tappable"), look.tappable}};
    }
    return cells;
}

// Malformed keys are dropped here; the store itself refuses days after today.
void ConnectionHistoryPresenter::selectDay(const QString &dayKeyText)
{
    const QDate day = dayOf(dayKeyText);
    if (store_ && day.isValid())
        store_->selectPeriodDay(day);
}

} // namespace orlix
