#pragma once

#include <QFuture>
#include <QString>

namespace orlix::platform {

// The desktop's dialog in which a user names a file to save.
class SaveFileChooser {
public:
    static constexpr const char *kPluginId = "orlix.save_file_chooser";

    virtual ~SaveFileChooser() = default;
    // The chosen file's local path, or an empty text when the user cancels.
    // `suggestedName` is proposed in the user's documents folder.
    virtual QFuture<QString> chooseSaveFile(const QString &title, const QString &suggestedName) = 0;
};

} // namespace orlix::platform
