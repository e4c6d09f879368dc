#pragma once

#include "app/services/vpn_engine/vpn_outbound_option.h"
#include "shared/state/property_signals.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace orlix {

class CatalogStore;
class LocaleStore;
class Scheduler;
class UserStore;
class VpnStore;

// Everything the home screen shows, derived from the VPN, account, catalogue
// and language stores, and its three gestures passed on to the VPN store. One
// per stay of the main shell. Texts of the interface are asked for with the
// views' language code, so they follow the language the views are drawn in.
class HomeScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main shell")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged BINDABLE bindableIsLoading)
    Q_PROPERTY(bool hasServer READ hasServer NOTIFY hasServerChanged BINDABLE bindableHasServer)
    Q_PROPERTY(int status READ status NOTIFY statusChanged BINDABLE bindableStatus)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY statusChanged)
    Q_PROPERTY(QString connectIcon READ connectIcon NOTIFY statusChanged)
    Q_PROPERTY(bool addressVisible READ addressVisible NOTIFY addressChanged)
    Q_PROPERTY(bool showsOwnAddress READ showsOwnAddress NOTIFY addressChanged)
    Q_PROPERTY(QString addressCountryCode READ addressCountryCode NOTIFY addressChanged)
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(QString addressCountryName READ addressCountryName NOTIFY addressChanged)
    Q_PROPERTY(bool showsTraffic READ showsTraffic NOTIFY trafficChanged)
    Q_PROPERTY(double trafficUsedBytes READ trafficUsedBytes NOTIFY trafficChanged)
    Q_PROPERTY(double trafficTotalBytes READ trafficTotalBytes NOTIFY trafficChanged)
    Q_PROPERTY(double trafficFraction READ trafficFraction NOTIFY trafficChanged)
    Q_PROPERTY(bool cardIsAuto READ cardIsAuto NOTIFY cardChanged)
    Q_PROPERTY(QString cardCountryName READ cardCountryName NOTIFY cardChanged)
    Q_PROPERTY(QString cardFlagCode READ cardFlagCode NOTIFY cardChanged)
    Q_PROPERTY(bool cardShowsGlobe READ cardShowsGlobe NOTIFY cardChanged)
    Q_PROPERTY(bool showsOutbound READ showsOutbound NOTIFY outboundChanged)
    Q_PROPERTY(int selectedOutboundIndex READ selectedOutboundIndex NOTIFY outboundChanged)
    Q_PROPERTY(QVariantList outboundOptions READ outboundOptions NOTIFY outboundChanged)
    Q_PROPERTY(bool isRefreshingOutbound READ isRefreshingOutbound NOTIFY isRefreshingOutboundChanged)

public:
    struct Stores {
        QPointer<VpnStore> vpn;
        QPointer<UserStore> user;
        // Shared by the process; either may be absent (no catalogue or
        // language yet): no country names then, and the plain names.
        QPointer<CatalogStore> catalog;
        QPointer<LocaleStore> locale;
        // The least time the refresh icon turns.
        Scheduler *scheduler = nullptr;
    };

    explicit HomeScreenState(Stores stores, QObject *parent = nullptr);
    ~HomeScreenState() override;

    bool isLoading() const { return isLoading_; }
    bool hasServer() const { return hasServer_; }
    int status() const { return status_; }
    QColor statusColor() const;
    QString connectIcon() const;
    bool addressVisible() const;
    bool showsOwnAddress() const;
    QString addressCountryCode() const { return location_.value().countryCode; }
    QString address() const { return location_.value().address; }
    QString addressCountryName() const { return location_.value().countryName; }
    bool showsTraffic() const;
    double trafficUsedBytes() const;
    double trafficTotalBytes() const;
    double trafficFraction() const;
    bool cardIsAuto() const;
    QString cardCountryName() const;
    QString cardFlagCode() const;
    bool cardShowsGlobe() const;
    bool showsOutbound() const;
    int selectedOutboundIndex() const;
    // {"protocol", "delayMs", "isAuto"} per option while the picker shows.
    QVariantList outboundOptions() const;
    bool isRefreshingOutbound() const { return isRefreshingOutbound_; }

    QBindable<bool> bindableIsLoading() { return &isLoading_; }
    QBindable<bool> bindableHasServer() { return &hasServer_; }
    QBindable<int> bindableStatus() { return &status_; }

    // Texts in the views' language ("en", "de", …), of the values given, so
    // that a binding follows both.
    Q_INVOKABLE QString statusTitle(int status, const QString &language) const;
    Q_INVOKABLE QString connectButtonName(int status, const QString &language) const;
    Q_INVOKABLE QString cardTitle(bool isAuto, const QString &countryName, const QString &language) const;
    // {"used": "1.5 MB", "total": "10 MB"}.
    Q_INVOKABLE QVariantMap trafficAmounts(double usedBytes, double totalBytes, const QString &language) const;
    // One label per option of `outboundOptions`.
    Q_INVOKABLE QStringList outboundLabels(const QVariantList &options, const QString &language) const;
    // How the ring moves from `previous` (-1: it has just appeared) to `next`:
    // {"keep", "target", "duration", "easing", "creepTarget", "creepDuration"},
    // as a plain JavaScript object: QML reads its keys by name.
    Q_INVOKABLE QVariant ringStep(int previous, int next) const;
    Q_INVOKABLE double initialRingProgress() const;

    // The connect button: the VPN store decides what a tap means.
    Q_INVOKABLE void pressConnectButton();
    // The picker's item `index` was chosen; the selected one sends nothing.
    Q_INVOKABLE void chooseOutbound(int index);
    // Measures the outbounds again, one refresh at a time; the icon turns at
    // least 700 ms.
    Q_INVOKABLE void refreshOutboundPing();
    QCoro::Task<> refreshOutboundPingTask();

Q_SIGNALS:
    void isLoadingChanged();
    void hasServerChanged();
    void statusChanged();
    void addressChanged();
    void trafficChanged();
    void cardChanged();
    void outboundChanged();
    void isRefreshingOutboundChanged();

private:
    struct Location {
        QString countryCode;
        QString address;
        QString countryName;
        bool showsOwnAddress = false;
        bool operator==(const Location &) const = default;
    };
    struct Traffic {
        bool shown = false;
        qint64 used = 0;
        qint64 total = 0;
        bool operator==(const Traffic &) const = default;
    };
    struct Card {
        bool isAuto = false;
        QString countryName;
        QString flagCode;
        bool showsGlobe = false;
        bool operator==(const Card &) const = default;
    };
    struct Outbound {
        bool shown = false;
        QList<VpnOutboundOption> options;
        bool operator==(const Outbound &) const = default;
    };

    QString language() const;
    void bindValues();

    Stores stores_;
    Q_OBJECT_BINDABLE_PROPERTY(HomeScreenState, bool, isLoading_)
    Q_OBJECT_BINDABLE_PROPERTY(HomeScreenState, bool, hasServer_)
    Q_OBJECT_BINDABLE_PROPERTY(HomeScreenState, int, status_)
    QProperty<Location> location_;
    QProperty<Traffic> traffic_;
    QProperty<Card> card_;
    QProperty<Outbound> outbound_;
    bool isRefreshingOutbound_ = false;
    PropertySignals signals_;
};

} // namespace orlix
