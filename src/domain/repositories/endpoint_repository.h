#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace orlix {

// The signed endpoint catalogue as the domain sees it.
class EndpointRepository {
public:
    virtual ~EndpointRepository() = default;

    // A recovery code can be imported: trusted keys are configured, the build
    // is the production flavour and no developer base address is stored.
    virtual bool canImport() const = 0;
    // Adopts the manifest of a recovery code; false when the code is refused
    // (not decodable, not verified, or not newer than the current manifest).
    virtual QCoro::Task<bool> importCode(QString code) = 0;
    // Loads the stored manifest and, when it is missing, expired or not
    // confirmed lately, starts a refresh without waiting for it.
    virtual QCoro::Task<> initialize() = 0;
    // The support bot's address; empty when the build has none.
    virtual QUrl recoveryLink() const = 0;
};

} // namespace orlix
