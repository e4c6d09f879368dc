#include "app/main/root_view.h"

#include "app/common_ui/kit_setup.h"
#include "app/l10n/localized_texts.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace orlix::app {

QString loadRootView(QQuickWindow &window)
{
    auto *engine = new QQmlEngine(&window);
    // The import path of the compiled-in modules (Qt 6.4 has none by default),
    // the kit's fonts and its image provider.
    kit::installKit(*engine);
    // Views read their texts as `texts.someKey`; the language service switches
    // the table once it exists, until then the views speak English.
    auto *texts = new LocalizedTexts(engine);
    texts->exposeTo(*engine->rootContext());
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
