#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace orlix {

template <typename T>
class SharedFuture;

// One open dialog: its model (what it shows and its actions), the kind the
// view picks its component by, and the page it was opened over.
class DialogEntry : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *model READ model CONSTANT FINAL)
    Q_PROPERTY(QString kind READ kind CONSTANT FINAL)
    Q_PROPERTY(bool barrierDismissible READ barrierDismissible CONSTANT FINAL)

public:
    DialogEntry(QObject *model, bool barrierDismissible, quint64 pageId, QObject *parent);

    QObject *model() const { return model_; }
    QString kind() const;
    bool barrierDismissible() const { return barrierDismissible_; }
    quint64 pageId() const { return pageId_; }
    // Runs once, when the dialog is closed (or its host goes).
    void setOnFinish(std::function<void()> onFinish) { onFinish_ = std::move(onFinish); }
    void finish();

private:
    QPointer<QObject> model_;
    const bool barrierDismissible_;
    const quint64 pageId_;
    std::function<void()> onFinish_;
};

// The dialogs over the window, in the order they opened; the view draws them
// over the pages and closes them through `close`.
class DialogHost : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // A list of variants: QML's tools know no QList<QObject *>.
    Q_PROPERTY(QVariantList dialogs READ dialogList NOTIFY dialogsChanged FINAL)

public:
    using QObject::QObject;
    ~DialogHost() override;

    // Takes the model; completes when the dialog is closed.
    SharedFuture<void> open(QObject *model, bool barrierDismissible, quint64 pageId);
    Q_INVOKABLE void close(QObject *entry);
    // Closes the top dialog; false when none is open.
    bool closeTop();
    // A dialog goes with the page it was opened over.
    void keepPages(const QList<quint64> &pageIds);

    QList<QObject *> dialogs() const;
    QVariantList dialogList() const;
    int count() const { return entries_.size(); }

Q_SIGNALS:
    void dialogsChanged();

private:
    void remove(DialogEntry *entry);

    QList<DialogEntry *> entries_;
};

} // namespace orlix
