#pragma once

#include <QQuickItem>
#include <QtQml/qqml.h>

namespace orlix {

// Keeps Tab and Shift+Tab inside a dialog while it is open. Qt Quick lets a
// focused control that is in the Tab chain move the focus itself before any
// parent sees the key, so a dialog's own key handler never gets Tab; the trap
// watches the window instead and hands the key to the dialog as `tabbed`.
class FocusTrap : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged FINAL)

public:
    explicit FocusTrap(QQuickItem *parent = nullptr);

    bool active() const { return active_; }
    void setActive(bool active);

Q_SIGNALS:
    void activeChanged();
    void tabbed(bool forward);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void watch();

    QPointer<QQuickWindow> watched_;
    bool active_ = false;
};

} // namespace orlix
