#include "shared/log/qt_message_bridge.h"

#include "shared/log/log.h"
#include "shared/log/log_echo.h"
#include "shared/utils/secret_mask.h"

#include <QCoreApplication>
#include <QThread>

namespace orlix {

namespace {

QtMessageHandler previousHandler = nullptr;
bool installed = false;

// A message raised while one is written to Log (a binding of a log view
// warning, say) goes only to the previous handler, never round again.
thread_local bool forwarding = false;

QString nameOf(const QMessageLogContext &context)
{
    const QLatin1StringView category(context.category ? context.category : "");
    return category == QLatin1StringView("default") ? QString() : QString(category);
}

void writeToLog(QtMsgType type, const QString &message, const QString &name)
{
    forwarding = true;
    // Qt's own handler prints the message; the log does not print it twice.
    const LogEchoMuted muted;
    switch (type) {
    case QtDebugMsg:
        Log::d(message, name);
        break;
    case QtInfoMsg:
        Log::i(message, name);
        break;
    case QtWarningMsg:
        Log::w(message, name);
        break;
    case QtCriticalMsg:
        // Qt's complaints are diagnostics, not errors of ours to report.
        Log::e(message, name, std::nullopt, std::nullopt, false);
        break;
    case QtFatalMsg:
        Log::e(message, name);
        break;
    }
    forwarding = false;
}

// A fatal message from another thread reaches only the previous handler:
// the process ends before a queued call could run.
void bridge(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString masked = maskCredentialsInText(message);
    if (!forwarding) {
        const QString name = nameOf(context);
        QCoreApplication *app = QCoreApplication::instance();
        if (app == nullptr || QThread::currentThread() == app->thread()) {
            writeToLog(type, masked, name);
        } else {
            QMetaObject::invokeMethod(
                app, [type, masked, name] { writeToLog(type, masked, name); }, Qt::QueuedConnection);
        }
    }
    if (previousHandler)
        previousHandler(type, context, masked);
}

} // namespace

void installQtMessageBridge()
{
    if (installed)
        return;
    previousHandler = qInstallMessageHandler(bridge);
    installed = true;
}

void removeQtMessageBridge()
{
    if (!installed)
        return;
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    installed = false;
}

} // namespace orlix
