#include "app/home/server_list_model.h"

#include <algorithm>

namespace orlix {

namespace {

bool sameLines(const QList<ServerListEntry> &a, const QList<ServerListEntry> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ServerListEntry &x, const ServerListEntry &y) {
        return x.kind == y.kind && x.section == y.section && x.serverId == y.serverId;
    });
}

} // namespace

int ServerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant ServerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= entries_.size())
        return {};
    const ServerListEntry &entry = entries_.at(index.row());
    switch (role) {
    case IsTitleRole:
        return entry.kind == ServerListEntry::Kind::title;
    case SectionRole:
        return int(entry.section);
    case ServerIdRole:
        return entry.serverId;
    case FlagCodeRole:
        return entry.flagCode;
    case CountryNameRole:
        return entry.countryName;
    case IsVipRole:
        return entry.section == ServerType::vip;
    case IsFavouriteRole:
        return entry.isFavourite;
    case SpeedIconRole:
        return iconPath(entry.speed);
    case SpeedEmptyRole:
        return entry.speed == LevelConnectedVpn::empty;
    case IsSelectedRole:
        return entry.isSelected;
    case IsLastInSectionRole:
        return entry.isLastInSection;
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerListModel::roleNames() const
{
    return {{IsTitleRole, "isTitle"},
            {SectionRole, "section"},
            {ServerIdRole, "serverId"},
            {FlagCodeRole, "flagCode"},
            {CountryNameRole, "countryName"},
            {IsVipRole, "isVip"},
            {IsFavouriteRole, "isFavourite"},
            {SpeedIconRole, "speedIcon"},
            {SpeedEmptyRole, "speedEmpty"},
            {IsSelectedRole, "isSelected"},
            {IsLastInSectionRole, "isLastInSection"}};
}

void ServerListModel::setEntries(QList<ServerListEntry> entries)
{
    if (entries == entries_)
        return;
    if (sameLines(entries, entries_)) {
        entries_ = std::move(entries);
        Q_EMIT dataChanged(index(0), index(int(entries_.size()) - 1));
        return;
    }
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

} // namespace orlix
