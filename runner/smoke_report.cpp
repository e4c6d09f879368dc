#include "runner/smoke_report.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace orlix::runner {

namespace {

constexpr int kTimeoutMs = 20000;

// The page start-up settled on: any page but the splash, or the splash once
// it says that there is no internet (it waits there for a retry).
QString settledPage(QQuickWindow &window)
{
    const QString page = shownPage(window);
    if (page != u"/splash")
        return page;
    const auto *errorScreen = window.findChild<QQuickItem *>(QStringLiteral("splashErrorScreen"));
    return errorScreen && errorScreen->property("showError").toBool() ? page : QString();
}

void report(QQuickWindow &window, const QString &page)
{
    QJsonObject line{{QStringLiteral("library"), QStringLiteral("loaded")},
                     {QStringLiteral("width"), window.width()},
                     {QStringLiteral("height"), window.height()},
                     {QStringLiteral("resizable"), window.minimumSize() != window.maximumSize()},
                     {QStringLiteral("platform"), QGuiApplication::platformName()},
                     {QStringLiteral("page"), page.isEmpty() ? QJsonValue() : QJsonValue(page)}};
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

} // namespace

QString shownPage(QQuickWindow &window)
{
    // The root view hangs below the window as a QObject, not below its content item.
    auto *stack = window.findChild<QQuickItem *>(QStringLiteral("pageStack"));
    if (!stack)
        return {};
    auto *page = stack->property("currentItem").value<QQuickItem *>();
    if (!page)
        return {};
    const QString name = page->objectName();
    return name.startsWith(u"page:") ? name.mid(5) : QString();
}

void reportWindowAndQuit(QQuickWindow &window)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window, done] {
        const QString page = settledPage(window);
        if (*done || page.isEmpty())
            return;
        *done = true;
        report(window, page);
    });
    QTimer::singleShot(kTimeoutMs, &window, [&window, done] {
        if (*done)
            return;
        *done = true;
        report(window, {});
    });
}

} // namespace orlix::runner
