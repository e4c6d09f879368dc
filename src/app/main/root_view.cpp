#include "app/main/root_view.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace orlix::app {

QString loadRootView(QQuickWindow &window)
{
    auto *engine = new QQmlEngine(&window);
    // Qt 6.4 does not search the resource tree of compiled-in modules by default.
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Orlix/App/main/qml/Main.qml")));
    QObject *object = component.create();
    auto *root = qobject_cast<QQuickItem *>(object);
    if (!root) {
        delete object;
        return component.errorString().isEmpty() ? QStringLiteral("the root view is not an item")
                                                 : component.errorString();
    }
    root->setParent(&window);
    root->setParentItem(window.contentItem());
    root->setSize(window.size());
    QObject::connect(&window, &QQuickWindow::widthChanged, root, [root, &window] { root->setWidth(window.width()); });
    QObject::connect(&window, &QQuickWindow::heightChanged, root,
                     [root, &window] { root->setHeight(window.height()); });
    return {};
}

} // namespace orlix::app
