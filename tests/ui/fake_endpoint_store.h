/*
 * Scripts an endpoint store for UI tests: public fields choose the outcome, and `calls` records
 * reset, clearError and importCode in order. State changes go through setFlags(), which emits
 * changed(). An import raises the busy flag, optionally parks on a timer, then ends as platform
 * failure, bad code, failed connection or success. Set the fields before importCode() starts;
 * holdImport is read once, right after the busy flag goes up.
 */
#pragma once

#include "app/common_ui/endpoint_recovery.h"

#include <QCoroTimer>
#include <QTimer>

#include <chrono>
#include <optional>

namespace orlix::test {

// An endpoint store that behaves as the real one does for the recovery: it
// accepts `validCode`, fails the connection check when told, and can hold the
// import open until release() so tests see the busy state.
class FakeEndpointStore final : public kit::EndpointRecoveryPort {
public:
    QString validCode = QStringLiteral("GOOD-CODE");
    bool connectionWorks = true;
    bool throwPlatformFailure = false;
    bool holdImport = false;
    std::optional<QUrl> telegram;
    QStringList calls;
    QStringList importedCodes;

    bool isImporting() const override { return importing_; }
    bool importFailed() const override { return importFailed_; }
    bool connectionFailed() const override { return connectionFailed_; }

    void reset() override
    {
        calls << QStringLiteral("reset");
        // Keeps the busy flag, so a reset during a held import does not look like its end.
        setFlags(importing_, false, false);
    }

    void clearError() override
    {
        calls << QStringLiteral("clearError");
        setFlags(importing_, false, false);
    }

    QCoro::Task<bool> importCode(QString code) override
    {
        calls << QStringLiteral("importCode");
        importedCodes << code;
        setFlags(true, false, false);
        if (holdImport) {
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(std::chrono::hours(1));
            // The timer lives in the coroutine frame, so this pointer is meaningful only while the
            // import waits here.
            release_ = &wait;
            co_await wait;
            release_ = nullptr;
        }
        if (throwPlatformFailure) {
            setFlags(false, false, false);
            throw kit::PlatformFailure("key store unavailable");
        }
        // Only the comparison trims: " GOOD-CODE " is accepted, while importedCodes keeps the raw
        // text.
        if (code.trimmed() != validCode) {
            setFlags(false, true, false);
            co_return false;
        }
        setFlags(false, false, !connectionWorks);
        co_return connectionWorks;
    }

    std::optional<QUrl> telegramUrl() const override { return telegram; }

    // Lets a held import go on.
    void release()
    {
        // Restarting at zero fires from the event loop, so the import resumes after release() has
        // returned.
        if (release_)
            release_->start(0);
    }

    void setFailedFlags(bool importFailed, bool connectionFailed)
    {
        setFlags(importing_, importFailed, connectionFailed);
    }

private:
    void setFlags(bool importing, bool importFailed, bool connectionFailed)
    {
        importing_ = importing;
        importFailed_ = importFailed;
        connectionFailed_ = connectionFailed;
        Q_EMIT changed();
    }

    bool importing_ = false;
    bool importFailed_ = false;
    bool connectionFailed_ = false;
    QTimer *release_ = nullptr;
};

} // namespace orlix::test
