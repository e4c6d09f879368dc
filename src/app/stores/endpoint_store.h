#pragma once

#include <QCoroTask>
#include <QObject>
#include <QProperty>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace orlix {

class EndpointService;

// The state behind the recovery dialog: a user pastes a recovery code when no
// backend address works, and the dialog shows whether the import is running,
// was refused, or worked but still no base answers. One per process; its
// flags and the last accepted code outlast each dialog.
class EndpointStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY isImportingChanged BINDABLE bindableIsImporting)
    Q_PROPERTY(bool importFailed READ importFailed NOTIFY importFailedChanged BINDABLE bindableImportFailed)
    Q_PROPERTY(
        bool connectionFailed READ connectionFailed NOTIFY connectionFailedChanged BINDABLE bindableConnectionFailed)

public:
    explicit EndpointStore(std::shared_ptr<EndpointService> service, QObject *parent = nullptr);

    bool isImporting() const { return isImporting_; }
    bool importFailed() const { return importFailed_; }
    bool connectionFailed() const { return connectionFailed_; }
    QBindable<bool> bindableIsImporting() { return &isImporting_; }
    QBindable<bool> bindableImportFailed() { return &importFailed_; }
    QBindable<bool> bindableConnectionFailed() { return &connectionFailed_; }

    QCoro::Task<> initialize();
    Q_INVOKABLE bool canImport() const;
    Q_INVOKABLE QUrl telegramUrl() const;

    // Imports the (trimmed) code unless it is the one last imported, then
    // checks that some base answers. Answers whether one did; false, with
    // importFailed, when the code was refused. An exception resets
    // isImporting and reaches the caller.
    QCoro::Task<bool> importCode(QString code);

    // Both failure flags off, in one change.
    Q_INVOKABLE void clearError();
    // The same; the dialog calls it when it opens.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void isImportingChanged();
    void importFailedChanged();
    void connectionFailedChanged();

private:
    std::shared_ptr<EndpointService> service_;
    std::optional<QString> lastImportedCode_;

    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(EndpointStore, bool, isImporting_, false, &EndpointStore::isImportingChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(EndpointStore, bool, importFailed_, false, &EndpointStore::importFailedChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(EndpointStore, bool, connectionFailed_, false,
                                         &EndpointStore::connectionFailedChanged)
};

} // namespace orlix
