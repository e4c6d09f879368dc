#pragma once

#include "platform/api/save_file_chooser.h"

namespace orlix::platform {

// Qt's save dialog, which is the desktop's own where the platform theme
// provides one. It opens without blocking the event loop.
class DialogSaveFileChooser final : public SaveFileChooser {
public:
    QFuture<QString> chooseSaveFile(const QString &title, const QString &suggestedName) override;
};

} // namespace orlix::platform
