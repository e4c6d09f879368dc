#pragma once

#include <QQmlNetworkAccessManagerFactory>

namespace orlix::kit {

// The views load nothing from the network, ever: every request a view makes
// (a picture in a text, an image source, an XMLHttpRequest) gets a manager
// that refuses it at once with an error, without a connection or a name
// look-up. What the views show comes from the stores, and what the program
// fetches goes through the REST chain, not through the QML engine. The
// bundled files are read from the resources and never come this way.
class OfflineViewsNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override;

    // The one instance engines are given (a factory is not owned by them).
    static OfflineViewsNetworkFactory &instance();
};

} // namespace orlix::kit
