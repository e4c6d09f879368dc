#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace orlix {

// The remote configuration's links that screens open.
enum class OutsideLink { site, plans, signUp };

// Where an outside link comes from: the remote configuration when there is
// one, the build's own address otherwise. Gives only an https address with a
// host and without user information.
class ExternalLinkSource {
public:
    virtual ~ExternalLinkSource() = default;
    virtual std::optional<QUrl> externalLink(OutsideLink link, const QString &fallback) const = 0;
};

// The build's addresses of the outside services, all settings of the build.
struct OutsideAddresses {
    QString site;
    QString plans;
    QString signUp;
    QString supportBot;
    QString supportEmail;
    QString webMailHost;

    static OutsideAddresses fromBuild();
};

// Whether the text is an https address with a host and without user
// information, the one form of outside page the application opens.
std::optional<QUrl> acceptableHttpsLink(const QString &text);

// What may go to the desktop's URL handler: such an https address, or the
// messenger scheme "tg".
bool isOpenableOutsideLink(const QUrl &url);

} // namespace orlix
