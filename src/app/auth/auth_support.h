#pragma once

#include "app/navigation/store_messages.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orlix {

// The support footer of the sign-in pages: shown only while the site link is
// one the application may open; a tap asks before leaving for the site,
// where unregistered users find the support chat.
class AuthSupport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in shell")
    Q_PROPERTY(bool hasSiteLink READ hasSiteLink NOTIFY hasSiteLinkChanged FINAL)

public:
    struct Dependencies {
        // Whether the site link (the configuration's, else the build's) is
        // one to open: https, with a host, without user information.
        std::function<bool()> siteLinkAvailable;
        // Opens the site in the browser; a failure is the opener's to report.
        std::function<void()> openSite;
        std::shared_ptr<NavigationService> navigation;
        std::shared_ptr<TextLookup> texts;
    };

    explicit AuthSupport(Dependencies dependencies, QObject *parent = nullptr);

    bool hasSiteLink() const { return hasSiteLink_; }
    // Reads the link again (the configuration changed).
    void refresh();

    // The footer's link: the redirect question; its confirmation opens the site.
    Q_INVOKABLE void openSupport();

Q_SIGNALS:
    void hasSiteLinkChanged();

private:
    Dependencies dependencies_;
    StoreMessages messages_;
    bool hasSiteLink_ = false;
};

} // namespace orlix
