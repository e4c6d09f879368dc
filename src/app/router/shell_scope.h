#pragma once

#include "app/router/routes.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orlix::app {

class ShellScope;

// What each shell provides to the screens below it, by name. Every feature
// registers its stores here from the wiring; a scope makes each on its first
// read and drops it when the shell leaves the stack. A factory may hand out a
// store the locator keeps (the scope then only lets go of its reference).
class ShellStores {
public:
    using Factory = std::function<std::shared_ptr<QObject>(ShellScope &scope)>;

    void add(Shell shell, const QString &name, Factory factory);
    QHash<QString, Factory> of(Shell shell) const { return factories_.value(shell); }
    QStringList names(Shell shell) const { return order_.value(shell); }

private:
    QHash<Shell, QHash<QString, Factory>> factories_;
    QHash<Shell, QStringList> order_;
};

// One shell's stay on the stack: made when the first of its routes enters,
// destroyed when the last leaves, and with it the stores it made.
class ShellScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the router when a shell enters")
    Q_PROPERTY(bool isNotBackground READ isNotBackground NOTIFY extraChanged FINAL)
    Q_PROPERTY(QString emailAfterRegistration READ emailAfterRegistration NOTIFY extraChanged FINAL)

public:
    ShellScope(Shell shell, QHash<QString, ShellStores::Factory> factories, QObject *parent = nullptr);
    ~ShellScope() override;

    Shell shell() const { return shell_; }
    // The store of that name, made on the first read. A name this shell does
    // not provide is a fault of the caller: it is logged as critical at once
    // (and stops a debug build) and reads as null.
    Q_INVOKABLE QObject *store(const QString &name);
    bool provides(const QString &name) const { return factories_.contains(name); }
    bool hasMade(const QString &name) const { return made_.contains(name); }

    // The main shell reads "isNotBackground" and "emailAfterRegistration"
    // from the current route's extra when it is a map.
    void setCurrentExtra(const QVariant &extra);
    bool isNotBackground() const;
    QString emailAfterRegistration() const;

Q_SIGNALS:
    void extraChanged();

private:
    const Shell shell_;
    QHash<QString, ShellStores::Factory> factories_;
    QHash<QString, std::shared_ptr<QObject>> made_;
    QVariant extra_;
};

} // namespace orlix::app
