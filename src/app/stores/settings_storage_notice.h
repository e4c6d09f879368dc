#pragma once

#include <QObject>
#include <QProperty>
#include <QString>
#include <QtQml/qqml.h>

#include <memory>
#include <optional>

namespace orlix {

class StoreMessages;

// Where this run's settings are kept, as the views and stores see it.
class SettingsStorage {
public:
    virtual ~SettingsStorage() = default;
    // True once the settings can be neither read nor saved (a full disk, a
    // folder of another user): they hold for this run only.
    virtual const QProperty<bool> &keptForThisRunOnly() const = 0;
    // The folder they belong in, as the user would type it.
    virtual QString folder() const = 0;
};

// The notice that this run's settings cannot be saved, for the views: on the
// first-run pages and above the settings, where the user makes choices that
// would otherwise seem remembered.
class SettingsStorageNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool keptForThisRunOnly READ keptForThisRunOnly NOTIFY keptForThisRunOnlyChanged BINDABLE
                   bindableKeptForThisRunOnly FINAL)
    Q_PROPERTY(QString folder READ folder CONSTANT FINAL)

public:
    // Over the registered storage (none: nothing to tell).
    explicit SettingsStorageNotice(QObject *parent = nullptr);
    explicit SettingsStorageNotice(std::shared_ptr<const SettingsStorage> storage, QObject *parent = nullptr);

    bool keptForThisRunOnly() const { return keptForThisRunOnly_; }
    QBindable<bool> bindableKeptForThisRunOnly() { return &keptForThisRunOnly_; }
    QString folder() const;

    // The folder to name when the settings are kept for this run only.
    static std::optional<QString> unsavedFolder(const SettingsStorage &storage);

Q_SIGNALS:
    void keptForThisRunOnlyChanged();

private:
    std::shared_ptr<const SettingsStorage> storage_;
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SettingsStorageNotice, bool, keptForThisRunOnly_, false,
                                         &SettingsStorageNotice::keptForThisRunOnlyChanged)
};

// After a choice the user expects to be remembered (a sign-in, a language):
// a snack bar, in the view's language, when it holds for this run only.
void showUnsavedSettingsNotice(const SettingsStorage &storage, const StoreMessages &messages);

} // namespace orlix
