/*
 * Keeps the page stack and the two shell scopes that follow from it. Each navigation changes the
 * stack first and then runs settle, which opens or retires scopes, signals the views and only
 * afterwards schedules the retired scopes for deletion. Page ids are never reused, so one path
 * pushed twice gives two distinct pages.
 */
#include "app/router/router.h"

#include "shared/log/log.h"

#include <QVariantMap>

namespace orlix::app {

namespace {

const QString kLogName = QStringLiteral("Router");

bool stackHolds(const QList<PageEntry> &stack, bool (*inShell)(Shell))
{
    for (const PageEntry &entry : stack)
        if (inShell(entry.route.shell))
            return true;
    return false;
}

bool isAuth(Shell shell)
{
    return shell == Shell::auth;
}

} // namespace

Router::Router(std::shared_ptr<const ShellStores> stores, QObject *parent) : QObject(parent), stores_(std::move(stores))
{
    // openScope dereferences the stores, so a null pointer is replaced by an empty set.
    if (!stores_)
        stores_ = std::make_shared<ShellStores>();
    go(QString::fromLatin1(kInitialLocation));
}

Router::~Router() = default;

PageEntry Router::makeEntry(const QString &location, const QVariant &extra, std::function<void()> then)
{
    PageEntry entry;
    entry.id = nextId_++;
    entry.extra = extra;
    entry.onPopped = std::move(then);
    if (auto found = findRoute(location)) {
        entry.route = *found;
    } else {
        // The unknown path is kept in the route so that location and routingError can report it;
        // Shell::none means the error page opens no scope.
        entry.route = Route{location, Shell::none, QString::fromLatin1(kRouteErrorView), true};
        Log::w(QStringLiteral("no route for location: ") + location, kLogName);
    }
    return entry;
}

void Router::go(const QString &location, const QVariant &extra)
{
    // The pages it replaces are not popped: their completions never run.
    stack_ = {makeEntry(location, extra, {})};
    settle();
}

void Router::push(const QString &location, const QVariant &extra, std::function<void()> then)
{
    stack_.append(makeEntry(location, extra, std::move(then)));
    settle();
}

void Router::pop()
{
    if (!canPop())
        return;
    // The entry is taken off before settle and its completion runs last, so the completion sees
    // the stack without the page and may itself navigate.
    PageEntry popped = stack_.takeLast();
    settle();
    if (popped.onPopped)
        popped.onPopped();
}

QString Router::routingError() const
{
    if (stack_.isEmpty() || stack_.last().route.view != QLatin1String(kRouteErrorView))
        return {};
    return QStringLiteral("no route for location: ") + location();
}

void Router::settle()
{
    QList<ShellScope *> closing;
    // Going from /auth to /home moves the auth scope into closing and creates the main one, both
    // before any signal is sent.
    openScope(authScope_, Shell::auth, stackHolds(stack_, isAuth), closing);
    openScope(mainScope_, Shell::main, stackHolds(stack_, isInMainShell), closing);
    if (mainScope_) {
        // The search runs from the top, so a page without a shell, such as /agreement lying over
        // /home, leaves the extra of /home current.
        for (auto it = stack_.crbegin(); it != stack_.crend(); ++it)
            if (isInMainShell(it->route.shell)) {
                mainScope_->setCurrentExtra(it->extra);
                break;
            }
    }
    // Bindings to the scopes are refreshed before the new page list is announced.
    Q_EMIT scopesChanged();
    Q_EMIT changed();
    // Only now that the views have let go of the old pages.
    for (ShellScope *scope : closing)
        scope->deleteLater();
}

void Router::openScope(QPointer<ShellScope> &scope, Shell shell, bool needed, QList<ShellScope *> &closing)
{
    // A scope that is still needed is kept as it is. One that is not is cleared from the member at
    // once, while the object itself lives on in closing until settle has signalled; a later need
    // for the same shell makes a new scope.
    if (needed && !scope)
        scope = new ShellScope(shell, stores_->of(shell), this);
    else if (!needed && scope)
        closing.append(std::exchange(scope, nullptr).data());
}

QString Router::location() const
{
    return stack_.isEmpty() ? QString() : stack_.last().route.path;
}

QVariantList Router::pages() const
{
    QVariantList list;
    for (const PageEntry &entry : stack_)
        list.append(QVariantMap{{QStringLiteral("id"), entry.id},
                                {QStringLiteral("path"), entry.route.path},
                                {QStringLiteral("view"), entry.route.view},
                                {QStringLiteral("noTransition"), entry.route.noTransition},
                                {QStringLiteral("extra"), viewExtra(entry.route.path, entry.extra)}});
    return list;
}

QList<quint64> Router::pageIds() const
{
    QList<quint64> ids;
    for (const PageEntry &entry : stack_)
        ids.append(entry.id);
    return ids;
}

QStringList Router::matchedLocations() const
{
    QStringList paths;
    for (const PageEntry &entry : stack_)
        paths.append(entry.route.path);
    return paths;
}

ShellScope *Router::scopeFor(const QString &path) const
{
    // The shell comes from the route table, not from the stack, so the result is also null for a
    // known path whose shell has no page on the stack.
    const auto found = findRoute(path);
    if (!found)
        return nullptr;
    if (found->shell == Shell::auth)
        return authScope_;
    if (isInMainShell(found->shell))
        return mainScope_;
    return nullptr;
}

} // namespace orlix::app
