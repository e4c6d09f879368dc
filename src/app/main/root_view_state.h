#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace orlix::app {

// What the root view's QML follows besides the router: nothing is shown while
// the interface language loads, and the quitting overlay covers the pages
// while the application quits from the tray.
class RootViewState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool isLoadingLocale READ isLoadingLocale NOTIFY isLoadingLocaleChanged FINAL)
    Q_PROPERTY(bool isQuitting READ isQuitting NOTIFY isQuittingChanged FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QStringList supportedLocales READ supportedLocales CONSTANT FINAL)

public:
    using QObject::QObject;

    // Follows the root's language store once the language Part builds it.
    bool isLoadingLocale() const { return isLoadingLocale_; }
    void setLoadingLocale(bool loading);
    // Follows the tray store's isQuitting once the tray Part builds it.
    bool isQuitting() const { return isQuitting_; }
    void setQuitting(bool quitting);

    static QString title() { return QStringLiteral("OrlixVPN"); }
    static QStringList supportedLocales();

Q_SIGNALS:
    void isLoadingLocaleChanged();
    void isQuittingChanged();

private:
    bool isLoadingLocale_ = false;
    bool isQuitting_ = false;
};

} // namespace orlix::app
