/*
 * Declares the adapter that lets the recovery controller use an EndpointStore through the
 * EndpointRecoveryPort interface, without depending on the store's own type.
 */
#pragma once

#include "app/common_ui/endpoint_recovery.h"

#include <QPointer>

namespace orlix {
class EndpointStore;
}

namespace orlix::kit {

// The process's EndpointStore as the error dialog's recovery sees it.
class EndpointStoreRecovery final : public EndpointRecoveryPort {
public:
    explicit EndpointStoreRecovery(EndpointStore &store, QObject *parent = nullptr);

    bool isImporting() const override;
    bool importFailed() const override;
    bool connectionFailed() const override;
    void reset() override;
    void clearError() override;
    QCoro::Task<bool> importCode(QString code) override;
    std::optional<QUrl> telegramUrl() const override;

private:
    // Not owned; becomes null when the store is destroyed, so the methods test it before use.
    QPointer<EndpointStore> store_;
};

} // namespace orlix::kit
