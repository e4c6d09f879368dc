/*
 * Keeps the factories each shell registers and turns them into live objects for one stay of that
 * shell on the stack. ShellStores collects the factories by shell and name, and a ShellScope takes
 * its own copy of one shell's set. The scope runs a factory on the first read of a name and
 * answers later reads from what it made. It also holds the current route's extra and derives two
 * typed values from it for QML.
 */
#include "app/router/shell_scope.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace orlix::app {

namespace {

const char *shellName(Shell shell)
{
    switch (shell) {
    case Shell::none:
        break;
    case Shell::auth:
        return "sign-in";
    case Shell::main:
        return "main";
    case Shell::inner:
        return "inner";
    }
    return "unnamed";
}

} // namespace

void ShellStores::add(Shell shell, const QString &name, Factory factory)
{
    // Adding a name again replaces its factory but keeps its first place in the order, so names()
    // lists it once.
    if (!factories_[shell].contains(name))
        order_[shell].append(name);
    factories_[shell].insert(name, std::move(factory));
}

ShellScope::ShellScope(Shell shell, QHash<QString, ShellStores::Factory> factories, QObject *parent)
    : QObject(parent), shell_(shell), factories_(std::move(factories))
{
}

ShellScope::~ShellScope() = default;

QObject *ShellScope::store(const QString &name)
{
    if (auto it = made_.constFind(name); it != made_.cend())
        return it->get();
    const auto factory = factories_.value(name);
    if (!factory) {
        // A misspelt name in a view would otherwise leave the view quietly
        // empty.
        qCritical("The %s shell has no store named \"%s\"", shellName(shell_), qPrintable(name));
        Q_ASSERT_X(false, "ShellScope::store", "no store of that name in this shell");
        return nullptr;
    }
    std::shared_ptr<QObject> made = factory(*this);
    // A null result is not recorded, so the next read of that name runs the factory again.
    if (!made)
        return nullptr;
    // The scope, not QML's collector, decides when a store goes.
    QQmlEngine::setObjectOwnership(made.get(), QQmlEngine::CppOwnership);
    made_.insert(name, made);
    return made.get();
}

void ShellScope::setCurrentExtra(const QVariant &extra)
{
    // Both derived values are compared across the assignment, so a new extra that yields the same
    // two values emits nothing and bindings are not evaluated again.
    const bool before = isNotBackground();
    const QString email = emailAfterRegistration();
    extra_ = extra;
    if (before != isNotBackground() || email != emailAfterRegistration())
        Q_EMIT extraChanged();
}

bool ShellScope::isNotBackground() const
{
    if (extra_.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant value = extra_.toMap().value(QStringLiteral("isNotBackground"));
    // The type must match exactly: a string "true" or a number 1 reads as false, with no
    // conversion.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QString ShellScope::emailAfterRegistration() const
{
    if (extra_.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariant value = extra_.toMap().value(QStringLiteral("emailAfterRegistration"));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace orlix::app
