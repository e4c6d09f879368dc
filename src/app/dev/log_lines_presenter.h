#pragma once

#include "app/common_ui/variant_rows_model.h"

#include <QAbstractListModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orlix {

// The lines of one developer log screen, following the in-memory log: the
// application's lines or the engine's. Rows {key, text, color, icon}.
class LogLinesPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool engine READ engine WRITE setEngine NOTIFY engineChanged FINAL)
    Q_PROPERTY(QAbstractListModel *lines READ lines CONSTANT FINAL)
    Q_PROPERTY(int count READ count NOTIFY linesChanged FINAL)

public:
    explicit LogLinesPresenter(QObject *parent = nullptr);

    bool engine() const { return engine_; }
    void setEngine(bool engine);
    QAbstractListModel *lines() { return &lines_; }
    int count() const { return lines_.count(); }

Q_SIGNALS:
    void engineChanged();
    // After every change of the shown lines: the view follows to the end.
    void linesChanged();

private:
    void reload();

    bool engine_ = false;
    VariantRowsModel lines_;
};

} // namespace orlix
