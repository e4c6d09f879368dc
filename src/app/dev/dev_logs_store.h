#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orlix {

class NavigationService;

// The developer log screens' actions on the in-memory log: copying a
// screen's lines and clearing the whole log (after a confirmation). Texts are
// the developer screens' fixed Russian ones.
class DevLogsStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main shell")

public:
    struct Dependencies {
        std::shared_ptr<NavigationService> navigation;
        // Puts a text on the clipboard.
        std::function<void(const QString &)> setClipboard;
    };

    explicit DevLogsStore(Dependencies dependencies, QObject *parent = nullptr);

    // The shown lines (the engine's, or the application's) on the clipboard,
    // with a snack bar saying how many.
    Q_INVOKABLE void copyLines(bool engine);
    // Asks first; only a confirmed dialog empties the log, both screens' lines.
    Q_INVOKABLE void requestClear();

private:
    Dependencies dependencies_;
};

} // namespace orlix
