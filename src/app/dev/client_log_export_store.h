#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orlix {

class ClientLogExportService;
class Clock;
class NavigationService;

// The application log screen's export: asks where to save, writes the
// client-log buffer there and says in a snack bar how it went. Made for each
// screen.
class ClientLogExportStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main shell")

public:
    static constexpr auto kSaved = "Сохранено записей: ";
    static constexpr auto kNothing = "Нет клиентских логов";
    static constexpr auto kFailed = "Не удалось сохранить клиентские логи";

    struct Dependencies {
        std::shared_ptr<ClientLogExportService> service;
        std::shared_ptr<NavigationService> navigation;
        // The file the user names in the save dialog (the suggested name
        // proposed); empty when cancelled.
        std::function<QCoro::Task<QString>(QString suggestedName)> chooseFile;
        const Clock *clock = nullptr;
    };

    explicit ClientLogExportStore(Dependencies dependencies, QObject *parent = nullptr);

    // Writes the buffer to `filePath` and shows the outcome.
    QCoro::Task<> exportTo(QString filePath);
    // The save dialog first; a cancelled one does nothing.
    QCoro::Task<> exportChosen();
    Q_INVOKABLE void requestExport();

    // "orlixvpn-client-logs-20250403-090500.json" for the local time of `now`.
    static QString suggestedName(const QDateTime &now);

private:
    Dependencies dependencies_;
};

} // namespace orlix
