/*
 * Shows a save dialog and hands the answer over through a future, which the dialog's finished
 * signal completes after the call has returned.
 */
#include "platform/linux/save_file/dialog_save_file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QPromise>
#include <QStandardPaths>

#include <memory>

namespace orlix::platform {

QFuture<QString> DialogSaveFileChooser::chooseSaveFile(const QString &title, const QString &suggestedName)
{
    // Shared with the lambda below, because the promise must outlive this call until the dialog
    // ends.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto *dialog = new QFileDialog(nullptr, title, QDir(folder).filePath(suggestedName));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, promise](int result) {
        const QStringList chosen = dialog->selectedFiles();
        // Cancelling also gives a result, the empty string, so a waiting caller can read one
        // either way.
        promise->addResult(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString());
        promise->finish();
    });
    dialog->open();
    return future;
}

} // namespace orlix::platform
