#pragma once

#include <QObject>
#include <QProperty>
#include <QString>
#include <QtQml/qqml.h>

#include <memory>
#include <optional>

namespace orlix {

class KeyValueStore;

// Whether this run's settings reach the disk. When the preferences file can
// be neither read nor saved (a full disk, a folder of another user), the
// store keeps them in memory for the run, and the user is told so, with the
// folder to look at: on the first-run pages, and after what the user would
// expect to be remembered (a sign-in, a language).
class SettingsStorageNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool keptForThisRunOnly READ keptForThisRunOnly NOTIFY keptForThisRunOnlyChanged BINDABLE
                   bindableKeptForThisRunOnly FINAL)
    Q_PROPERTY(QString folder READ folder CONSTANT FINAL)

public:
    // Over the registered preference store (none: nothing to tell).
    explicit SettingsStorageNotice(QObject *parent = nullptr);
    explicit SettingsStorageNotice(std::shared_ptr<const KeyValueStore> store, QObject *parent = nullptr);

    bool keptForThisRunOnly() const { return keptForThisRunOnly_; }
    QBindable<bool> bindableKeptForThisRunOnly() { return &keptForThisRunOnly_; }
    QString folder() const;

    // The folder to name when the settings are kept for this run only.
    static std::optional<QString> unsavedFolder(const KeyValueStore &store);

Q_SIGNALS:
    void keptForThisRunOnlyChanged();

private:
    std::shared_ptr<const KeyValueStore> store_;
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SettingsStorageNotice, bool, keptForThisRunOnly_, false,
                                         &SettingsStorageNotice::keptForThisRunOnlyChanged)
};

} // namespace orlix
