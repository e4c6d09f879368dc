/*
 * Presents a SupportStore as two row models, some texts and a set of change signals. Signals from
 * the store either refill a model or are passed on so that readers ask again. The chat, form and
 * option texts are not cached but worked out on each call from the store, the language and the
 * option type. Without a store the models are empty, while the option title and rows can still be
 * read. A choice travels the other way, through chooseOption into the store, and comes back as a
 * signal.
 */
#include "app/support/support_presenter.h"

#include "app/l10n/app_localizations.h"
#include "app/support/support_format.h"
#include "app/support/support_store.h"

namespace orlix {

// The role names have to match the keys that rebuildTickets and rebuildMessages put into their
// rows.
SupportPresenter::SupportPresenter(QObject *parent)
    : QObject(parent),
      tickets_({QByteArrayLiteral("name"), QByteArrayLiteral("bellColor"), QByteArrayLiteral("priorityLabel")}),
      messages_({QByteArrayLiteral("text"), QByteArrayLiteral("isSupport"), QByteArrayLiteral("time")})
{
}

SupportPresenter::~SupportPresenter() = default;

SupportStore *SupportPresenter::store() const
{
    return store_;
}

void SupportPresenter::setStore(SupportStore *support)
{
    if (support == store_)
        return;
    // Without this the previous store would go on triggering rebuilds and signals after it has
    // been replaced.
    for (const QMetaObject::Connection &connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    store_ = support;
    if (support) {
        // The priority and department signals are each connected twice, since a choice alters both
        // the form's text and the marked row of the option list.
        connections_
            << connect(support, &SupportStore::ticketsListChanged, this, &SupportPresenter::rebuildTickets)
            << connect(support, &SupportStore::messageTicketListChanged, this, &SupportPresenter::rebuildMessages)
            << connect(support, &SupportStore::isLoadingTicketsChanged, this, &SupportPresenter::ticketsLoadingChanged)
            << connect(support, &SupportStore::selectedTicketChanged, this, &SupportPresenter::chatChanged)
            << connect(support, &SupportStore::selectedPriorityChanged, this, &SupportPresenter::formChanged)
            << connect(support, &SupportStore::selectedDepartmentChanged, this, &SupportPresenter::formChanged)
            << connect(support, &SupportStore::selectedPriorityChanged, this, &SupportPresenter::optionsChanged)
            << connect(support, &SupportStore::selectedDepartmentChanged, this, &SupportPresenter::optionsChanged);
    }
    // Runs for a null store too, which empties both models. The signals come last, so a reader
    // that answers them finds the new store and the new rows.
    rebuildTickets();
    rebuildMessages();
    Q_EMIT storeChanged();
    Q_EMIT chatChanged();
    Q_EMIT formChanged();
    Q_EMIT optionsChanged();
    Q_EMIT ticketsLoadingChanged();
}

void SupportPresenter::setAccountLoading(bool loading)
{
    if (loading == accountLoading_)
        return;
    accountLoading_ = loading;
    // Sent even when the combined value stays the same: if the account finishes while the store
    // still loads, ticketsLoading() remains true.
    Q_EMIT ticketsLoadingChanged();
}

bool SupportPresenter::ticketsLoading() const
{
    return accountLoading_ || (store_ && store_->isLoadingTickets());
}

void SupportPresenter::setLanguage(const QString &language)
{
    if (language == language_)
        return;
    language_ = language;
    // Ticket rows hold a translated priority label, so they are built again. Message rows hold
    // nothing that depends on the language and are left alone.
    rebuildTickets();
    Q_EMIT languageChanged();
    Q_EMIT formChanged();
    Q_EMIT optionsChanged();
}

void SupportPresenter::setTypeOption(const QString &typeOption)
{
    if (typeOption == typeOption_)
        return;
    typeOption_ = typeOption;
    // Only the option list depends on the type, so neither the models nor the form are refreshed.
    Q_EMIT optionsChanged();
}

const AppLocalizations &SupportPresenter::texts() const
{
    const AppLocalizations *table = AppLocalizations::forLanguage(language_);
    // A language without a table falls back to English, whose table has to exist because the
    // result is used directly.
    return table ? *table : *AppLocalizations::forLanguage(u"en");
}

void SupportPresenter::rebuildTickets()
{
    QList<QVariantMap> rows;
    if (store_) {
        for (const TicketModel &ticket : store_->ticketsList().value())
            rows << QVariantMap{
                {QStringLiteral("key"), ticket.id},
                {QStringLiteral("name"), ticket.name},
                {QStringLiteral("bellColor"), support::priorityColor(ticket.priority)},
                {QStringLiteral("priorityLabel"), support::priorityLabel(ticket.priority, texts(), language_)}};
    }
    tickets_.setRows(rows);
}

void SupportPresenter::rebuildMessages()
{
    QList<QVariantMap> rows;
    if (store_) {
        for (const MessageModel &message : store_->messageTicketList().value())
            rows << QVariantMap{{QStringLiteral("key"), message.id},
                                {QStringLiteral("text"), message.text},
                                {QStringLiteral("isSupport"), support::isSupportMessage(message)},
                                {QStringLiteral("time"), support::messageTime(message.created)}};
    }
    messages_.setRows(rows);
}

QString SupportPresenter::chatTitle() const
{
    return store_ ? store_->selectedTicket().value().name : QString();
}

bool SupportPresenter::isTicketClosed() const
{
    return store_ && store_->selectedTicket().value().state == support::kClosedTicketState;
}

QString SupportPresenter::priorityText() const
{
    const PriorityFeedback chosen = store_ ? store_->selectedPriority() : PriorityFeedback::empty;
    // An unset priority reads as low, and priorityChosen() tells the two apart: with nothing
    // chosen this gives low's name while priorityChosen() is false.
    return support::optionName(chosen == PriorityFeedback::empty ? PriorityFeedback::low : chosen, texts());
}

bool SupportPresenter::priorityChosen() const
{
    return store_ && store_->selectedPriority() != PriorityFeedback::empty;
}

QString SupportPresenter::departmentText() const
{
    const SupportDepartmentType chosen = store_ ? store_->selectedDepartment() : SupportDepartmentType::empty;
    // An unset department reads as support in the same way, with departmentChosen() returning
    // false.
    return support::optionName(chosen == SupportDepartmentType::empty ? SupportDepartmentType::support : chosen,
                               texts());
}

bool SupportPresenter::departmentChosen() const
{
    return store_ && store_->selectedDepartment() != SupportDepartmentType::empty;
}

QString SupportPresenter::optionTitle() const
{
    // Empty choices are enough, because they affect only selectedId, which is not read here; the
    // title therefore needs no store.
    return support::optionConfig(support::optionKindOf(typeOption_), SupportDepartmentType::empty,
                                 PriorityFeedback::empty, texts())
        .title;
}

QVariantList SupportPresenter::options() const
{
    QVariantList rows;
    const support::OptionConfig config = support::optionConfig(
        support::optionKindOf(typeOption_), SupportDepartmentType::empty, PriorityFeedback::empty, texts());
    for (const support::OptionRow &option : config.options)
        rows << QVariantMap{{QStringLiteral("id"), option.id}, {QStringLiteral("title"), option.title}};
    return rows;
}

int SupportPresenter::selectedOptionId() const
{
    // 0 is also what optionConfig gives when there is no list, so a missing store marks no choice.
    if (!store_)
        return 0;
    return support::optionConfig(support::optionKindOf(typeOption_), store_->selectedDepartment(),
                                 store_->selectedPriority(), texts())
        .selectedId;
}

void SupportPresenter::chooseOption(int id)
{
    if (!store_)
        return;
    // Nothing is emitted here. When the store reports the new choice, the connections made in
    // setStore raise formChanged and optionsChanged. With no option type set, the id is ignored.
    switch (support::optionKindOf(typeOption_)) {
    case support::OptionKind::priority:
        store_->changeSelectedPriorityId(id);
        break;
    case support::OptionKind::department:
        store_->changeSelectedDepartmentId(id);
        break;
    case support::OptionKind::none:
        break;
    }
}

} // namespace orlix
