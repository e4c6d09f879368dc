#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace orlix::kit {

// A failure of the platform (clipboard, URL launcher, key store) as opposed to
// a fault of the program; the recovery treats it as a failed step.
class PlatformFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the error dialog's recovery uses of the endpoint store. The store's
// adapter forwards its observable flags and signals `changed` on any change.
class EndpointRecoveryPort : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isImporting() const = 0;
    virtual bool importFailed() const = 0;
    virtual bool connectionFailed() const = 0;
    virtual void reset() = 0;
    virtual void clearError() = 0;
    // True when the code was imported and the backend answered. May throw
    // PlatformFailure.
    virtual QCoro::Task<bool> importCode(QString code) = 0;
    // The messenger-bot address, when the configuration has one.
    virtual std::optional<QUrl> telegramUrl() const = 0;

Q_SIGNALS:
    void changed();
};

// The state and actions of an ErrorAlertDialog that offers the endpoint
// recovery: paste a recovery code from the clipboard, or open the messenger
// bot. Errors are named by their text keys; the view shows texts[errorKey].
class EndpointRecoveryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the code that shows the dialog")
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool hasTelegram READ hasTelegram NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool shown READ shown NOTIFY stateChanged FINAL)

public:
    // Answers the clipboard's plain text (empty when it holds none); throws
    // PlatformFailure when it cannot be read.
    using ClipboardReader = std::function<QString()>;
    // Answers whether an outside application took the address.
    using UrlOpener = std::function<bool(const QUrl &)>;

    // Resets the store's error flags, as the dialog does when it is first
    // built.
    EndpointRecoveryController(EndpointRecoveryPort &store, ClipboardReader readClipboard, UrlOpener openUrl,
                               QObject *parent = nullptr);

    bool busy() const;
    QString errorKey() const;
    bool hasTelegram() const;
    bool shown() const { return shown_; }

    Q_INVOKABLE void pasteCode();
    Q_INVOKABLE void openTelegram();
    // The dialog went away: results that arrive later are dropped.
    Q_INVOKABLE void dismiss();

    // The paste, for callers that await it.
    QCoro::Task<void> pasteCodeAsync();

    // Only https and tg links without user information are handed to the
    // launcher.
    static bool isOpenableMessengerLink(const QUrl &url);

    // The real clipboard and launcher of the desktop.
    static ClipboardReader systemClipboard();
    static UrlOpener systemUrlOpener();

Q_SIGNALS:
    void stateChanged();
    // Close the dialog; emitted before restored().
    void closeRequested();
    void restored();

private:
    void setBusy(bool busy);
    void setLocalError(QString key);

    QPointer<EndpointRecoveryPort> store_;
    ClipboardReader readClipboard_;
    UrlOpener openUrl_;
    bool busy_ = false;
    bool shown_ = true;
    QString localError_;
};

} // namespace orlix::kit
