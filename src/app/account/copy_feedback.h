#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace orlix {

// A copy icon's state: puts a text on the system clipboard and reports
// `copied` for two seconds after the most recent copy. Taps while it is set
// change nothing. Made by the view that shows the field, and gone with it.
class CopyFeedback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged FINAL)

public:
    static constexpr std::chrono::milliseconds kShownFor{2000};

    explicit CopyFeedback(QObject *parent = nullptr);

    bool copied() const { return copied_; }
    int copyCount() const { return copyCount_; }

    Q_INVOKABLE void copy(const QString &text);

Q_SIGNALS:
    void copiedChanged();

private:
    bool copied_ = false;
    int copyCount_ = 0;
};

} // namespace orlix
