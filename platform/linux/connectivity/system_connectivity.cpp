/*
 * Answers at once with a ready future holding one link, judged from Qt's reachability first and
 * from the transport medium only when that is neither disconnected nor unknown.
 */
#include "platform/linux/connectivity/system_connectivity.h"

#include <QFuture>
#include <QNetworkInformation>

namespace orlix::platform {

namespace {

ConnectivityResult fromMedium(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectivityResult::ethernet;
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectivityResult::wifi;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectivityResult::mobile;
    // Bluetooth and an unknown medium end here.
    default:
        return ConnectivityResult::other;
    }
}

} // namespace

QFuture<QList<ConnectivityResult>> SystemConnectivity::checkConnectivity()
{
    // Static, so loading is tried once per process; after a failed load each later call answers
    // other too.
    static const bool loaded = QNetworkInformation::loadDefaultBackend();
    const QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return QtFuture::makeReadyFuture(QList<ConnectivityResult>{ConnectivityResult::other});
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return QtFuture::makeReadyFuture(QList<ConnectivityResult>{ConnectivityResult::none});
    case QNetworkInformation::Reachability::Unknown:
        return QtFuture::makeReadyFuture(QList<ConnectivityResult>{ConnectivityResult::other});
    // Local, Site and Online all count as connected: Wi-Fi without internet access still answers
    // wifi.
    default:
        return QtFuture::makeReadyFuture(QList<ConnectivityResult>{fromMedium(info->transportMedium())});
    }
}

} // namespace orlix::platform
