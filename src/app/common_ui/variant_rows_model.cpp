/*
 * Brings the rows of a list model up to a new list by small edits instead of a reset. setRows
 * first lines up the fronts of both lists, then compares them row by row, then cuts or appends the
 * tail. Each insertion or removal stands between its begin and end calls, which attached views
 * depend on.
 */
#include "app/common_ui/variant_rows_model.h"

namespace orlix {

namespace {

const QString kKey = QStringLiteral("key");

qsizetype indexOfKey(const QList<QVariantMap> &rows, const QVariant &key)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i).value(kKey) == key)
            return i;
    return -1;
}

} // namespace

VariantRowsModel::VariantRowsModel(const QList<QByteArray> &roles, QObject *parent) : QAbstractListModel(parent)
{
    int role = Qt::UserRole + 1;
    // "key" takes the first role number and the given roles follow in order.
    roles_.insert(role++, kKey.toLatin1());
    for (const QByteArray &name : roles)
        roles_.insert(role++, name);
}

int VariantRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant VariantRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size() || !roles_.contains(role))
        return {};
    return rows_.at(index.row()).value(QString::fromLatin1(roles_.value(role)));
}

QHash<int, QByteArray> VariantRowsModel::roleNames() const
{
    return roles_;
}

QVariantMap VariantRowsModel::row(int index) const
{
    return index >= 0 && index < rows_.size() ? rows_.at(index) : QVariantMap();
}

void VariantRowsModel::setRows(const QList<QVariantMap> &rows)
{
    const int before = count();
    if (!rows.isEmpty() && !rows_.isEmpty()) {
        // Rows gone from the front (the oldest dropped) ...
        const qsizetype dropped = indexOfKey(rows_, rows.first().value(kKey));
        // Old keys 1 2 3 and new keys 2 3 4 find 2 at index 1, so one row leaves the front and 4
        // is appended further down.
        if (dropped > 0) {
            beginRemoveRows({}, 0, int(dropped) - 1);
            rows_.remove(0, dropped);
            endRemoveRows();
        } else if (dropped < 0) {
            // ... or new rows before the first (the newest added there).
            const qsizetype added = indexOfKey(rows, rows_.first().value(kKey));
            if (added > 0) {
                beginInsertRows({}, 0, int(added) - 1);
                rows_ = rows.first(added) + rows_;
                endInsertRows();
            }
        }
    }
    qsizetype same = 0;
    // Stops at the first differing key, and what follows is replaced: from 1 2 3 to 1 3, rows 2
    // and 3 go and 3 is inserted anew.
    while (same < rows.size() && same < rows_.size() && rows.at(same).value(kKey) == rows_.at(same).value(kKey)) {
        if (rows.at(same) != rows_.at(same)) {
            rows_[same] = rows.at(same);
            Q_EMIT dataChanged(index(int(same)), index(int(same)));
        }
        ++same;
    }
    if (same < rows_.size()) {
        beginRemoveRows({}, int(same), int(rows_.size()) - 1);
        rows_.resize(same);
        endRemoveRows();
    }
    if (same < rows.size()) {
        beginInsertRows({}, int(same), int(rows.size()) - 1);
        rows_ += rows.sliced(same);
        endInsertRows();
    }
    // Dropping one row and appending one leaves the count as it was, so no signal is sent.
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace orlix
