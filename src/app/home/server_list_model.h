#pragma once

#include "app/home/server_list_rules.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace orlix {

// The server list's lines for its ListView. A change that keeps the same
// lines in the same order (a speed test, a heart, the selection) updates
// them in place, so the list keeps its scroll position; one that only drops
// or only brings back lines (a search) removes or inserts just those.
class ServerListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the server list's state")

public:
    enum Role {
        IsTitleRole = Qt::UserRole + 1,
        SectionRole,
        ServerIdRole,
        FlagCodeRole,
        CountryNameRole,
        IsVipRole,
        IsFavouriteRole,
        SpeedIconRole,
        SpeedEmptyRole,
        IsSelectedRole,
        IsLastInSectionRole,
        // LevelConnectedVpn as a number, for the row's spoken name.
        SpeedLevelRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ServerListEntry> &entries() const { return entries_; }
    void setEntries(QList<ServerListEntry> entries);

private:
    QList<ServerListEntry> entries_;
};

} // namespace orlix
