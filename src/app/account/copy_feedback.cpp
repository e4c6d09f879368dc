#include "copy_feedback.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace orlix {

CopyFeedback::CopyFeedback(QObject *parent) : QObject(parent) {}

void CopyFeedback::copy(const QString &text)
{
    if (copied_)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setText(text);
    const int count = ++copyCount_;
    copied_ = true;
    Q_EMIT copiedChanged();
    // The timer goes with this object, so a field no longer shown is left alone.
    QTimer::singleShot(kShownFor, this, [this, count] {
        if (count != copyCount_ || !copied_)
            return;
        copied_ = false;
        Q_EMIT copiedChanged();
    });
}

} // namespace orlix
