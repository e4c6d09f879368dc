#pragma once

#include <QMap>
#include <QString>

namespace orlix::bench {

// Every QObject alive in the process, counted through Qt's tool hooks (the
// entries debuggers and inspectors use: one call when a QObject is made, one
// when it goes), so objects without a parent count too. Installed before the
// application object is made; false when this Qt has no such hooks.
class LiveObjects {
public:
    static bool install();
    static qint64 count();
    // From now on the objects made are remembered until they go.
    static void remember();
    // Of the objects made since `remember`, those still alive by class.
    static QMap<QString, int> remembered();
};

} // namespace orlix::bench
