#pragma once

#include <QLibrary>
#include <QString>

class QObject;

namespace orlix::platform {
class PluginRegistry;
}

namespace orlix::runner {

// libOrlixApp.so, loaded from a fixed place: the folder of the running
// program, never the working folder or a search path from the environment.
class AppLibrary {
public:
    using Entry = int (*)(platform::PluginRegistry *, QObject *);

    static QString defaultPath();

    explicit AppLibrary(QString path);

    // Loads the library and resolves its entry; answers an empty text on
    // success, else a message that says what is wrong.
    QString load();
    Entry entry() const { return entry_; }

private:
    QLibrary library_;
    Entry entry_ = nullptr;
};

} // namespace orlix::runner
