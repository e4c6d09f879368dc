#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariantMap>

namespace orlix {

// A list of rows for a QML list view, each a map whose members are the roles.
// A new list replaces the old one row by row, by each row's "key": rows that
// stay keep their delegates, so a list that grows at either end or drops its
// oldest rows keeps its scroll position.
class VariantRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    // The role names, besides "key", which every row has.
    explicit VariantRowsModel(const QList<QByteArray> &roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    const QList<QVariantMap> &rows() const { return rows_; }
    Q_INVOKABLE QVariantMap row(int index) const;
    void setRows(const QList<QVariantMap> &rows);

Q_SIGNALS:
    void countChanged();

private:
    QHash<int, QByteArray> roles_;
    QList<QVariantMap> rows_;
};

} // namespace orlix
