#include "app/router/shell_scope.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace orlix::app {

void ShellStores::add(Shell shell, const QString &name, Factory factory)
{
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
    if (!factory)
        return nullptr;
    std::shared_ptr<QObject> made = factory(*this);
    if (!made)
        return nullptr;
    // The scope, not QML's collector, decides when a store goes.
    QQmlEngine::setObjectOwnership(made.get(), QQmlEngine::CppOwnership);
    made_.insert(name, made);
    return made.get();
}

void ShellScope::setCurrentExtra(const QVariant &extra)
{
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
