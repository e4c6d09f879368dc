#include "app/main/app_root.h"

#include "app/navigation/error_dialog_model.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace orlix::app {
namespace {

constexpr const char *kEngineProperty = "orlixAppRoot";

} // namespace

AppRoot::AppRoot(Router *router, RootViewState *state, DialogHost *dialogs, SnackBarHost *snackBars, QObject *parent)
    : QObject(parent), router_(router), state_(state), dialogs_(dialogs), snackBars_(snackBars)
{
}

AppRoot *AppRoot::create(QQmlEngine *engine, QJSEngine *)
{
    auto *given = qobject_cast<AppRoot *>(engine->property(kEngineProperty).value<QObject *>());
    if (!given) {
        given = new AppRoot(nullptr, nullptr, nullptr, nullptr, engine);
        given->exposeTo(*engine);
    }
    // Owned by whoever made it (the root view, or the engine as parent): the
    // engine must not delete it as a singleton.
    QJSEngine::setObjectOwnership(given, QJSEngine::CppOwnership);
    return given;
}

void AppRoot::exposeTo(QQmlEngine &engine)
{
    engine.setProperty(kEngineProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    QPointer<QQmlEngine> guarded(&engine);
    connect(this, &QObject::destroyed, &engine, [guarded] {
        if (guarded)
            guarded->setProperty(kEngineProperty, QVariant());
    });
}

kit::EndpointRecoveryController *AppRoot::endpointRecovery(QObject *dialogModel)
{
    auto *model = qobject_cast<ErrorDialogModel *>(dialogModel);
    if (!endpointRecovery_ || !model || !model->offersRecovery())
        return nullptr;
    // The view may be made again over the same dialog (another one opening
    // above it): it finds the recovery that runs.
    if (auto *running = model->findChild<kit::EndpointRecoveryController *>(QString(), Qt::FindDirectChildrenOnly))
        return running;
    auto *made =
        new kit::EndpointRecoveryController(*endpointRecovery_, kit::EndpointRecoveryController::systemClipboard(),
                                            kit::EndpointRecoveryController::systemUrlOpener(), model);
    connect(made, &kit::EndpointRecoveryController::restored, model, &ErrorDialogModel::restored);
    // Its model, not QML's collector, decides when it goes.
    QJSEngine::setObjectOwnership(made, QJSEngine::CppOwnership);
    return made;
}

void AppRoot::launchStore()
{
    if (launchStore_)
        launchStore_();
}

} // namespace orlix::app
