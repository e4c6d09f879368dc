#pragma once

#include "app/home/server_list_model.h"
#include "shared/state/property_signals.h"

#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QPropertyNotifier>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orlix {

class LocaleStore;
class UserStore;
class VpnStore;

// Everything the server list shows, derived from the VPN, account and
// language stores, and its taps passed on to the VPN store. One per stay of
// the main shell.
class ServerListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main shell")
    Q_PROPERTY(int currentTab READ currentTab NOTIFY currentTabChanged BINDABLE bindableCurrentTab)
    Q_PROPERTY(bool showsAutoRow READ showsAutoRow NOTIFY currentTabChanged)
    Q_PROPERTY(bool isAutoSelected READ isAutoSelected NOTIFY isAutoSelectedChanged BINDABLE bindableIsAutoSelected)
    Q_PROPERTY(
        bool isAutoConnecting READ isAutoConnecting NOTIFY isAutoConnectingChanged BINDABLE bindableIsAutoConnecting)
    Q_PROPERTY(Area area READ area NOTIFY areaChanged BINDABLE bindableArea)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(orlix::ServerListModel *lines READ lines CONSTANT FINAL)

public:
    // What fills the list's place: the spinner, the empty note, the list, or
    // the failed load with its retry.
    enum class Area { Loading, Empty, List, Failed };
    Q_ENUM(Area)

    struct Stores {
        QPointer<VpnStore> vpn;
        QPointer<UserStore> user;
        // The process's; absent, the plain country names.
        QPointer<LocaleStore> locale;
    };

    explicit ServerListState(Stores stores, QObject *parent = nullptr);
    ~ServerListState() override;

    int currentTab() const { return currentTab_; }
    bool showsAutoRow() const;
    bool isAutoSelected() const { return isAutoSelected_; }
    bool isAutoConnecting() const { return isAutoConnecting_; }
    Area area() const { return area_; }
    QString searchText() const;
    ServerListModel *lines() { return &lines_; }
    QBindable<int> bindableCurrentTab() { return &currentTab_; }
    QBindable<bool> bindableIsAutoSelected() { return &isAutoSelected_; }
    QBindable<bool> bindableIsAutoConnecting() { return &isAutoConnecting_; }
    QBindable<Area> bindableArea() { return &area_; }

    // Texts in the views' language.
    Q_INVOKABLE QString tabTitle(int tab, const QString &language) const;
    Q_INVOKABLE QString tabIcon(int tab) const;
    Q_INVOKABLE QString sectionTitle(int section, const QString &language) const;
    // A row's name for screen readers; `speedLevel` is the line's speedLevel.
    Q_INVOKABLE QString rowName(const QString &countryName, bool isVip, int speedLevel, const QString &language) const;
    // The heart's name for screen readers (a check mark, checked for a
    // favourite): the row's name and "Favorites", so that the hearts of
    // rows that read differently read differently too.
    Q_INVOKABLE QString heartName(const QString &rowName, const QString &language) const;
    // What the failed load says: why it failed, when that is known.
    Q_INVOKABLE QString failureText(const QString &language) const;

    // The taps; a server or a heart does nothing while the automatic server
    // is being connected.
    Q_INVOKABLE void selectTab(int tab);
    Q_INVOKABLE void editSearch(const QString &text);
    Q_INVOKABLE void tapAutoRow();
    Q_INVOKABLE void tapServer(qint64 serverId);
    Q_INVOKABLE void tapHeart(qint64 serverId);
    Q_INVOKABLE void retryLoad();

Q_SIGNALS:
    void currentTabChanged();
    void isAutoSelectedChanged();
    void isAutoConnectingChanged();
    void areaChanged();
    void searchTextChanged();

private:
    std::optional<ServerModel> shownServer(qint64 serverId) const;

    Stores stores_;
    Q_OBJECT_BINDABLE_PROPERTY(ServerListState, int, currentTab_)
    Q_OBJECT_BINDABLE_PROPERTY(ServerListState, bool, isAutoSelected_)
    Q_OBJECT_BINDABLE_PROPERTY(ServerListState, bool, isAutoConnecting_)
    Q_OBJECT_BINDABLE_PROPERTY(ServerListState, Area, area_)
    QProperty<ServerListSections> sections_;
    QProperty<QList<ServerListEntry>> entries_;
    ServerListModel lines_;
    QPropertyNotifier entriesReaction_;
    PropertySignals signals_;
};

} // namespace orlix
