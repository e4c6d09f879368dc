/*
 * Keeps the open dialogs in a list whose last entry is the top one. Closing from the view, from
 * the top or along with a page ends in remove, which takes the entry off the list, tells the view,
 * completes the future that open returned and deletes the entry later.
 */
#include "app/navigation/dialog_host.h"

#include "shared/async/shared_future.h"

namespace orlix {

DialogEntry::DialogEntry(QObject *model, bool barrierDismissible, quint64 pageId, QObject *parent)
    : QObject(parent), model_(model), barrierDismissible_(barrierDismissible), pageId_(pageId)
{
    // The entry owns the model from here on, so deleting the entry deletes both.
    if (model)
        model->setParent(this);
}

QString DialogEntry::kind() const
{
    if (!model_)
        return {};
    const QString name = QString::fromLatin1(model_->metaObject()->className());
    // orlix::ErrorDialogModel gives ErrorDialogModel; without a colon lastIndexOf returns -1 and
    // the whole name stays.
    return name.mid(name.lastIndexOf(u':') + 1);
}

void DialogEntry::finish()
{
    // Emptied before the call, so a second or nested finish does nothing.
    if (auto onFinish = std::exchange(onFinish_, {}))
        onFinish();
}

DialogHost::~DialogHost()
{
    // Nobody waits for ever on a dialog that can no longer close.
    for (DialogEntry *entry : std::as_const(entries_))
        entry->finish();
}

SharedFuture<void> DialogHost::open(QObject *model, bool barrierDismissible, quint64 pageId)
{
    auto *entry = new DialogEntry(model, barrierDismissible, pageId, this);
    SharedPromise<void> closed;
    entry->setOnFinish([closed]() mutable { closed.setValue(); });
    entries_.append(entry);
    Q_EMIT dialogsChanged();
    return closed.future();
}

void DialogHost::close(QObject *entry)
{
    if (auto *dialog = qobject_cast<DialogEntry *>(entry); dialog && entries_.contains(dialog))
        remove(dialog);
}

bool DialogHost::closeTop()
{
    if (entries_.isEmpty())
        return false;
    remove(entries_.last());
    return true;
}

void DialogHost::keepPages(const QList<quint64> &pageIds)
{
    // Loops over a copy, since remove changes entries_; the contains check skips entries that code
    // run by an earlier remove has already closed.
    const QList<DialogEntry *> open = entries_;
    for (DialogEntry *entry : open)
        if (!pageIds.contains(entry->pageId()) && entries_.contains(entry))
            remove(entry);
}

QList<QObject *> DialogHost::dialogs() const
{
    return {entries_.cbegin(), entries_.cend()};
}

QVariantList DialogHost::dialogList() const
{
    QVariantList list;
    list.reserve(entries_.size());
    for (DialogEntry *entry : entries_)
        list.append(QVariant::fromValue(static_cast<QObject *>(entry)));
    return list;
}

void DialogHost::remove(DialogEntry *entry)
{
    entries_.removeOne(entry);
    Q_EMIT dialogsChanged();
    // The view drops its item first; the waiter resumes after that.
    entry->finish();
    entry->deleteLater();
}

} // namespace orlix
