#include "app/home/server_list_model.h"

#include <algorithm>
#include <optional>

namespace orlix {

namespace {

bool sameLine(const ServerListEntry &x, const ServerListEntry &y)
{
    return x.kind == y.kind && x.section == y.section && x.serverId == y.serverId;
}

bool sameLines(const QList<ServerListEntry> &a, const QList<ServerListEntry> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameLine);
}

// Past this many separate runs a reset costs the view less than the moves.
constexpr qsizetype kMostRuns = 32;

struct Run {
    qsizetype first = 0;
    qsizetype last = 0;
};

// The runs of lines of `longer` that `shorter` lacks, in order, when
// `shorter` is `longer` with some lines left out; nothing otherwise. Lines are
// unique in a list, so the first match is the only one.
std::optional<QList<Run>> missingRuns(const QList<ServerListEntry> &longer, const QList<ServerListEntry> &shorter)
{
    QList<Run> runs;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < longer.size(); ++i) {
        if (kept < shorter.size() && sameLine(longer.at(i), shorter.at(kept))) {
            ++kept;
        } else if (!runs.isEmpty() && runs.last().last == i - 1) {
            runs.last().last = i;
        } else {
            if (runs.size() == kMostRuns)
                return std::nullopt;
            runs.append(Run{i, i});
        }
    }
    if (kept != shorter.size())
        return std::nullopt;
    return runs;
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
    case SpeedLevelRole:
        return int(entry.speed);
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
            {IsLastInSectionRole, "isLastInSection"},
            {SpeedLevelRole, "speedLevel"}};
}

void ServerListModel::setEntries(QList<ServerListEntry> entries)
{
    if (entries == entries_)
        return;
    // A search typed or deleted only drops or brings back lines: moving just
    // those keeps the view's delegates and its place, where a reset would
    // rebuild every visible line at each keystroke.
    if (entries.size() < entries_.size()) {
        if (const auto removed = missingRuns(entries_, entries)) {
            for (auto run = removed->crbegin(); run != removed->crend(); ++run) {
                beginRemoveRows({}, int(run->first), int(run->last));
                entries_.remove(run->first, run->last - run->first + 1);
                endRemoveRows();
            }
        }
    } else if (entries.size() > entries_.size()) {
        if (const auto added = missingRuns(entries, entries_)) {
            for (const Run &run : *added) {
                beginInsertRows({}, int(run.first), int(run.last));
                // Only the run's own lines come in here: the lines around it
                // keep their old values, so a role that changed on one of
                // them (the last of its section, a heart) is found below and
                // announced rather than slipped in unseen.
                entries_.insert(run.first, run.last - run.first + 1, ServerListEntry{});
                std::copy(entries.cbegin() + run.first, entries.cbegin() + run.last + 1, entries_.begin() + run.first);
                endInsertRows();
            }
        }
    }
    if (!sameLines(entries, entries_)) {
        beginResetModel();
        entries_ = std::move(entries);
        endResetModel();
        return;
    }
    const auto differs = [&](qsizetype row) { return !(entries.at(row) == entries_.at(row)); };
    qsizetype first = 0;
    while (first < entries.size() && !differs(first))
        ++first;
    qsizetype last = entries.size() - 1;
    while (last > first && !differs(last))
        --last;
    entries_ = std::move(entries);
    if (first < entries_.size())
        Q_EMIT dataChanged(index(int(first)), index(int(last)));
}

} // namespace orlix
