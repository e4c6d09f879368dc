#include "runner/app_library.h"

#include "runner/elf_check.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace orlix::runner {

QString AppLibrary::defaultPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libOrlixApp.so");
}

// Symbols are bound lazily, on first call (the loader's default): binding all
// of them up front cost as much as the rest of loading.
AppLibrary::AppLibrary(QString path) : library_(std::move(path)) {}

QString AppLibrary::load()
{
    const QString path = library_.fileName();
    if (!QFileInfo(path).isAbsolute())
        return QStringLiteral("the application library must be named by an absolute path: ") + path;
    // A cut-off copy counts as missing: loading it would end in SIGBUS.
    if (!QFileInfo::exists(path) || !elfFileIsComplete(path))
        return QStringLiteral("the application library is missing: ") + path;
    if (!library_.load())
        return QStringLiteral("cannot load the application library %1: %2").arg(path, library_.errorString());
    entry_ = reinterpret_cast<Entry>(library_.resolve("orlix_app_main"));
    if (!entry_)
        return QStringLiteral("the application library %1 has no entry point orlix_app_main").arg(path);
    return {};
}

} // namespace orlix::runner
