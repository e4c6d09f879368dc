/*
 * Runs the application's main shell in a test, against a devbackend process and a simulated VPN
 * engine. The set-up order matters: the backend starts, its address is stored as the override URL,
 * start-up runs, the test account signs in, and the router goes to the home route, which creates
 * the shell scope. Screens are then loaded from generated QML bound to that scope. The backend's
 * address also serves the control requests that make calls fail or list those seen. Tearing down
 * drops the view, the services and the backend in turn, then fails the test on unexpected
 * warnings.
 */
#include "ui/screens/main_shell_over_backend.h"

#include "app/bootstrap/start_up.h"
#include "app/navigation/view_text_lookup.h"
#include "app/router/router.h"
#include "domain/repositories/auth_repository.h"
#include "domain/use_cases/auth/auth_use_cases.h"
#include "shared/json/json.h"
#include "support/http/devbackend_process.h"
#include "support/http/http_fetch.h"
#include "support/run_sync.h"
#include "unit/app/services/vpn_engine/engine_test_support.h"

#include <QCoreApplication>

namespace orlix::test {

namespace {

using namespace std::chrono_literals;

const QString kProgram = QStringLiteral(ORLIX_BIN_DIR "/orlix-devbackend");
const QString kUser = QStringLiteral("screens@orlix.test");
const QString kPassword = QStringLiteral("secret-1");

} // namespace

void MainShellOverBackend::addPlugins(platform::PluginRegistry &registry)
{
    // The registry and the test share ownership of the engine, so a test can change its scenario
    // while the application is using it.
    engine = std::make_shared<platform::SimulatedEngineHost>();
    registry.add<platform::EngineChannel>(engine);
}

void MainShellOverBackend::SetUp()
{
    ProcessLocatorTest::SetUp();
    address = startDevBackend(backend, kProgram,
                              QStringList{QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword} +
                                  backendArguments);
    ASSERT_FALSE(address.isEmpty());
    ASSERT_TRUE(
        KeyValueStore::load(KeyValueStore::defaultFilePath())
            ->setString(QString::fromLatin1(PrefKeys::devOverrideUrl), applicationAddress() + QStringLiteral("/api")));
    views = app::registerViewServices(locator());
    views.texts->setTexts(&rootTexts);
    runSync(app::startUp(), stepLimit);
    beforeSignIn();
    const RemoteResult<bool> signedIn =
        runSync(RequestLoginUseCase(locator().get<AuthRepository>()).execute(kUser, kPassword), stepLimit);
    // The result has two layers: the call itself may fail, or it may succeed and answer false.
    // Both have to be ruled out.
    ASSERT_TRUE(signedIn && *signedIn) << "the devbackend account did not sign in";
    beforeShell();
    locator().get<app::Router>()->go(QStringLiteral("/home"));
    ASSERT_NE(locator().get<app::Router>()->mainScope(), nullptr);
    // The shell's frame asks for its main store first, and that loads the
    // account, the VPN data and the catalogue.
    ASSERT_NE(shellStore(QStringLiteral("mainStore")), nullptr);
}

void MainShellOverBackend::TearDown()
{
    // The view goes first, because its items are bound to the shell scope that goes with the
    // services.
    view.reset();
    // The services and their network clients go while the application object
    // still exists, not among the static objects at exit.
    ServiceLocator::instance().reset();
    // Objects released with deleteLater wait for an event loop; this flushes them now, while the
    // backend is still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    backend.kill();
    backend.waitForFinished(5000);
    ProcessLocatorTest::TearDown();
    // The simulated engine says once that it is in use, on purpose.
    QStringList warnings = recorder.warnings();
    warnings.removeIf([](const QString &line) { return line.contains(u"The simulated engine host is in use"); });
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

void MainShellOverBackend::showScreens(const QStringList &screens)
{
    // The body and the secondary panel of the fixed window are both 380 × 575.
    QString items;
    for (const QString &screen : screens)
        items += QStringLiteral("%1 { width: 380; height: 575; scope: row.shell }\n").arg(screen);
    const auto count = int(screens.size());
    // Room for the screens plus a gap of 16 between neighbours: two screens need 380 * 2 + 16 =
    // 776.
    view = std::make_unique<KitView>(380 * count + 16 * (count - 1), 575);
    QQuickItem *root = view->load(
        QStringLiteral("import QtQuick\nimport Orlix.App\nRow { id: row; spacing: 16; property var shell: null\n%1}")
            .arg(items));
    ASSERT_NE(root, nullptr) << view->errors().toStdString();
    // The row loads with a null shell, and the binding on row.shell passes the scope to the
    // screens once it is set here.
    root->setProperty("shell", QVariant::fromValue<QObject *>(locator().get<app::Router>()->mainScope()));
    view->settle();
}

QObject *MainShellOverBackend::shellStore(const QString &name)
{
    app::ShellScope *scope = locator().get<app::Router>()->mainScope();
    return scope ? scope->store(name) : nullptr;
}

void MainShellOverBackend::failNext(const QString &method, const QString &apiPath, int status, int count)
{
    // The control address sits outside /api, whereas apiPath names the application's route with
    // /api included.
    QNetworkRequest request(QUrl(address + QStringLiteral("/__control/fail")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const Json body{
        {"method", method.toStdString()}, {"path", apiPath.toStdString()}, {"status", status}, {"count", count}};
    const Fetched reply = runSync(fetch(network, request, "POST", QByteArray::fromStdString(body.dump())));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
}

QStringList MainShellOverBackend::seenRequests()
{
    const Fetched reply =
        runSync(fetch(network, QNetworkRequest(QUrl(address + QStringLiteral("/__control/requests")))));
    // Parsing without exceptions turns a malformed reply into a discarded value, which is not an
    // object, so the result is an empty list.
    const Json body = Json::parse(reply.body.toStdString(), nullptr, false);
    QStringList seen;
    if (body.is_object() && body.contains("requests"))
        for (const Json &line : body["requests"])
            seen << QString::fromStdString(line.get<std::string>());
    return seen;
}

bool MainShellOverBackend::waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    return waitUntil(done, limit);
}

QQuickItem *MainShellOverBackend::item(const QString &objectName)
{
    QQuickItem *found = view ? view->find(objectName) : nullptr;
    // This failure does not stop the test, and the caller still receives null.
    EXPECT_NE(found, nullptr) << objectName.toStdString();
    return found;
}

} // namespace orlix::test
