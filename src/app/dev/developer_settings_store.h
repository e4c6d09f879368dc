#pragma once

#include "app/dev/developer_environment.h"

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <memory>

namespace orlix {

// The developer page's state: the two override fields, filled with the stored
// values when the page is made, and the local log switch. Saving stores the
// trimmed fields as they are (the requests themselves take only https, or
// http to this machine); the switch is stored at once.
class DeveloperSettingsStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY urlTextChanged FINAL)
    Q_PROPERTY(QString portText READ portText WRITE setPortText NOTIFY portTextChanged FINAL)
    Q_PROPERTY(bool logsEnabled READ logsEnabled NOTIFY logsEnabledChanged FINAL)

public:
    // With the environment the wiring registered (none: empty, saves nothing).
    explicit DeveloperSettingsStore(QObject *parent = nullptr);
    DeveloperSettingsStore(std::shared_ptr<DeveloperEnvironment> environment, QObject *parent = nullptr);

    QString urlText() const { return urlText_; }
    QString portText() const { return portText_; }
    bool logsEnabled() const { return logsEnabled_; }
    void setUrlText(const QString &text);
    void setPortText(const QString &text);

    // The switch: shown at once, stored, then the settings menu re-reads it.
    Q_INVOKABLE void toggleLogs(bool value);
    // The save button; `saved` follows once both overrides are stored.
    Q_INVOKABLE void save();
    Q_INVOKABLE void back();

    QCoro::Task<> toggleLogsTask(bool value);
    QCoro::Task<> saveTask();

Q_SIGNALS:
    void urlTextChanged();
    void portTextChanged();
    void logsEnabledChanged();
    void saved();

private:
    std::shared_ptr<DeveloperEnvironment> environment_;
    QString urlText_;
    QString portText_;
    bool logsEnabled_ = false;
};

} // namespace orlix
