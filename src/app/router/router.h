#pragma once

#include "app/router/routes.h"
#include "app/router/shell_scope.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orlix::app {

inline constexpr auto kRouteErrorView = "RouteErrorPage";

// One page on the stack.
struct PageEntry {
    quint64 id = 0;
    Route route;
    QVariant extra;
    // Called once when this page is popped.
    std::function<void()> onPopped;
};

// The window's router: the page stack behind every location, one per process.
// `go` replaces the stack, `push` adds a page, `pop` removes the top one.
// The views mirror `pages`; each shell's scope exists while one of its routes
// is on the stack. An unknown path puts a routing-error page up.
class Router : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString location READ location NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList pages READ pages NOTIFY changed FINAL)
    Q_PROPERTY(QString routingError READ routingError NOTIFY changed FINAL)
    Q_PROPERTY(orlix::app::ShellScope *authScope READ authScope NOTIFY scopesChanged FINAL)
    Q_PROPERTY(orlix::app::ShellScope *mainScope READ mainScope NOTIFY scopesChanged FINAL)

public:
    // Starts at the initial location.
    explicit Router(std::shared_ptr<const ShellStores> stores, QObject *parent = nullptr);
    ~Router() override;

    Q_INVOKABLE void go(const QString &location, const QVariant &extra = {});
    void push(const QString &location, const QVariant &extra = {}, std::function<void()> then = {});
    Q_INVOKABLE void pushLocation(const QString &location, const QVariant &extra = {}) { push(location, extra); }
    Q_INVOKABLE bool canPop() const { return stack_.size() > 1; }
    Q_INVOKABLE void pop();

    QString location() const;
    QVariantList pages() const;
    // Set while the top page is the routing-error page of an unknown path.
    QString routingError() const;
    const QList<PageEntry> &stack() const { return stack_; }
    QList<quint64> pageIds() const;
    // The paths of the pages on the stack, bottom first.
    QStringList matchedLocations() const;

    ShellScope *authScope() const { return authScope_; }
    ShellScope *mainScope() const { return mainScope_; }
    Q_INVOKABLE orlix::app::ShellScope *scopeFor(const QString &path) const;
    // Text, not a URL: QML compares and loads it without converting.
    Q_INVOKABLE QString viewUrl(const QString &view) const { return app::viewUrl(view).toString(); }
    Q_INVOKABLE QString pageTitle(const QString &path, const QString &language) const
    {
        return app::pageTitle(path, language);
    }

Q_SIGNALS:
    // After every navigation, once the stack holds its new pages.
    void changed();
    void scopesChanged();

private:
    PageEntry makeEntry(const QString &location, const QVariant &extra, std::function<void()> then);
    void settle();
    void openScope(QPointer<ShellScope> &scope, Shell shell, bool needed, QList<ShellScope *> &closing);

    std::shared_ptr<const ShellStores> stores_;
    QList<PageEntry> stack_;
    quint64 nextId_ = 1;
    QPointer<ShellScope> authScope_;
    QPointer<ShellScope> mainScope_;
};

} // namespace orlix::app
