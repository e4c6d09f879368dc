#pragma once

#include "app/services/main/outside_links.h"

#include <QObject>
#include <QProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orlix {

// The outside pages as the screens show them: the web site of the contacts
// screen and the sign-up page of the partner link, each empty when there is
// no acceptable address. They follow the remote configuration: whoever sees it
// change calls refresh(). One per main shell.
class OutsideLinksStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main shell")
    Q_PROPERTY(QString siteLink READ siteLink NOTIFY siteLinkChanged BINDABLE bindableSiteLink FINAL)
    Q_PROPERTY(QString signUpLink READ signUpLink NOTIFY signUpLinkChanged BINDABLE bindableSignUpLink FINAL)

public:
    OutsideLinksStore(std::shared_ptr<const ExternalLinkSource> links, OutsideAddresses fallbacks,
                      QObject *parent = nullptr);

    QString siteLink() const { return siteLink_; }
    QString signUpLink() const { return signUpLink_; }
    QBindable<QString> bindableSiteLink() { return &siteLink_; }
    QBindable<QString> bindableSignUpLink() { return &signUpLink_; }

    void refresh();

Q_SIGNALS:
    void siteLinkChanged();
    void signUpLinkChanged();

private:
    QString linkText(OutsideLink link, const QString &fallback) const;

    std::shared_ptr<const ExternalLinkSource> links_;
    OutsideAddresses fallbacks_;

    Q_OBJECT_BINDABLE_PROPERTY(OutsideLinksStore, QString, siteLink_, &OutsideLinksStore::siteLinkChanged)
    Q_OBJECT_BINDABLE_PROPERTY(OutsideLinksStore, QString, signUpLink_, &OutsideLinksStore::signUpLinkChanged)
};

} // namespace orlix
