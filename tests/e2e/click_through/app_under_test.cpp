/*
 * Runs the real application library inside the test process, against a devbackend started for the
 * one test. SetUp prepares the private folders, the backend and the window; a test may then write
 * preferences or script the backend, and run() fills the registry, enters the library and blocks
 * in the event loop while the steps act on the screen. The backend's address ties these together:
 * control() posts to it directly, and the application gets it with "/api" appended.
 */
#include "e2e/click_through/app_under_test.h"

#include "runner/platform_plugins.h"
#include "support/http/devbackend_process.h"

#include "platform/api/launch_options.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTimer>

namespace orlix::test {

namespace {

const QString kDevBackend = QStringLiteral(ORLIX_BIN_DIR "/orlix-devbackend");
const QString kLibrary = QStringLiteral(ORLIX_BIN_DIR "/libOrlixApp.so");

} // namespace

QFuture<QList<platform::ConnectivityResult>> SwitchableConnectivity::checkConnectivity()
{
    // Counted whether online or not, so a test can tell that a retry asked again even when the
    // answer stays the same.
    ++checks;
    return QtFuture::makeReadyFuture(QList<platform::ConnectivityResult>{online ? platform::ConnectivityResult::ethernet
                                                                                : platform::ConnectivityResult::none});
}

void AppUnderTest::SetUp()
{
    // The test script starts the X server and the tray host; without them
    // there is nothing to click.
    if (QGuiApplication::platformName() != u"xcb" ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs the X server of tests/e2e/click_through/under_xvfb.sh (xcb and xdotool)";
    ASSERT_TRUE(home_.isValid());
    // The runner's names: they place the preference file.
    QCoreApplication::setApplicationName(QStringLiteral("OrlixVPN"));
    QCoreApplication::setOrganizationName(QStringLiteral("OrlixVPN"));
    // Only this run's folders: the developer's preferences and a running
    // instance stay out of it. Read by QStandardPaths at each lookup.
    for (const char *folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(folder, home_.filePath(QString::fromLatin1(folder)).toLocal8Bit());
    address = startDevBackend(backend, kDevBackend,
                              {QStringLiteral("--user"), QString::fromLatin1(kUser), QStringLiteral("--password"),
                               QString::fromLatin1(kPassword)});
    ASSERT_FALSE(address.isEmpty());
    window = std::make_unique<runner::MainWindow>();
}

void AppUnderTest::TearDown()
{
    // Also reached when SetUp skipped or failed, so the window may be null and the backend never
    // started; both cases pass through here harmlessly.
    window.reset();
    if (backend.state() != QProcess::NotRunning) {
        backend.kill();
        backend.waitForFinished(5000);
    }
}

void AppUnderTest::writePreferences(const QJsonObject &values)
{
    // The folder is named after the variable because SetUp points XDG_CONFIG_HOME there; the
    // organization and application names, which are equal, give the doubled OrlixVPN.
    const QString folder = home_.filePath(QStringLiteral("XDG_CONFIG_HOME/OrlixVPN/OrlixVPN"));
    QFile file(folder + QStringLiteral("/preferences.json"));
    // The path comes first, as opening a QFile does not create missing folders.
    ASSERT_TRUE(QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) &&
                file.write(QJsonDocument(values).toJson()) > 0);
}

void AppUnderTest::control(const QString &route, const QByteArray &script)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(address + route));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network.post(request, script);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Bounds the wait at 10 s. With no answer by then the status attribute is unset and reads as
    // 0, so the check for 200 fails.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    ASSERT_EQ(status, 200) << route.toStdString() << ": " << body.toStdString();
}

int AppUnderTest::run(const std::function<void(ScreenDriver &)> &steps, std::chrono::seconds limit)
{
    runner::registerPlatformPlugins(registry, runner::EngineHostKind::simulated, *window);
    // The stand-in replaces the system's links; the backend is this run's,
    // as `--api-base` gives it.
    registry.add<platform::Connectivity>(connectivity);
    registry.add(std::make_shared<platform::LaunchOptions>(platform::LaunchOptions{address + QStringLiteral("/api")}));

    // Loaded once per process and never unloaded, as in the runner.
    static runner::AppLibrary library(kLibrary);
    if (const QString error = library.load(); !error.isEmpty()) {
        ADD_FAILURE() << error.toStdString();
        return -1;
    }
    // The library gets raw pointers to the fixture's registry and window, which both outlive the
    // event loop below.
    if (const int status = library.entry()(&registry, window.get()); status != 0) {
        ADD_FAILURE() << "the application library did not start: " << status;
        return -1;
    }
    ScreenDriver driver(*window,
                        QStringLiteral(ORLIX_E2E_SHOTS "/") +
                            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Queued, so the steps begin only once exec() turns the loop, after the window is shown.
    // Capturing by reference holds because exec() returns before the driver goes out of scope.
    QTimer::singleShot(0, window.get(), [&driver, &steps] { steps(driver); });
    // The window is the timer's context, so destroying it in TearDown cancels a limit that has not
    // yet fired.
    QTimer::singleShot(limit, window.get(), [] {
        ADD_FAILURE() << "the run did not end in time";
        QCoreApplication::exit(3);
    });
    window->show();
    return QCoreApplication::exec();
}

void AppUnderTest::endRun(int code)
{
    // Queued rather than called directly, so the exit happens on a later turn of the event loop
    // and the calling step can return first.
    QTimer::singleShot(0, QCoreApplication::instance(), [code] { QCoreApplication::exit(code); });
}

} // namespace orlix::test
