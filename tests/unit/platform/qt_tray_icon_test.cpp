/*
 * Walks one tray icon through its life: a menu is built, its entries are clicked, the menu is
 * replaced, the icon is pressed and the listener is taken away. Clicks come from QAction::trigger
 * and hand-emitted activated signals, so no user input is needed. The steps share one tray and one
 * set of results, so their order matters.
 */
#include "platform/linux/tray/qt_tray_icon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

namespace orlix::platform {
namespace {

TEST(QtTrayIcon, TheMenuReportsKeysAndAnOlderMenuReportsNothing)
{
    QtTrayIcon tray;
    QStringList clicked;
    int pressed = 0;
    tray.setListener({[&] { ++pressed; }, [&](const QString &key) { clicked << key; }});
    tray.setToolTip(QStringLiteral("OrlixVPN"));
    tray.setContextMenu({TrayMenuItem::line({}, QStringLiteral("VPN: Connected"), false), TrayMenuItem::separatorLine(),
                         TrayMenuItem::line(QStringLiteral("show"), QStringLiteral("Open app")),
                         TrayMenuItem::separatorLine(),
                         TrayMenuItem::line(QStringLiteral("quit"), QStringLiteral("Quit"))});
    ASSERT_NE(tray.menu(), nullptr);
    EXPECT_EQ(tray.icon().contextMenu(), tray.menu());
    EXPECT_EQ(tray.icon().toolTip(), QStringLiteral("OrlixVPN"));
    const QList<QAction *> actions = tray.menu()->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Quit"));
    // QAction ignores trigger() while disabled, so the status line reports nothing and only the
    // two enabled entries reach clicked.
    actions[0]->trigger();
    actions[2]->trigger();
    actions[4]->trigger();
    EXPECT_EQ(clicked, (QStringList{"show", "quit"}));

    // QPointer turns null when its object is deleted, which shows whether the old menu still
    // exists without touching freed memory.
    QPointer<QAction> stale = actions[4];
    QPointer<QMenu> older = tray.menu();
    tray.setContextMenu({TrayMenuItem::line(QStringLiteral("show"), QStringLiteral("Open app"))});
    // Replacing the menu must leave the old action alive for now, yet its click no longer counts.
    ASSERT_FALSE(stale.isNull());
    stale->trigger();
    EXPECT_EQ(clicked, (QStringList{"show", "quit"}));
    // No event loop runs here, so the deferred deletion of the old menu is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(older.isNull());

    Q_EMIT tray.icon().activated(QSystemTrayIcon::Trigger);
    // Only Trigger counts as a press; Context leaves pressed at 1.
    Q_EMIT tray.icon().activated(QSystemTrayIcon::Context);
    EXPECT_EQ(pressed, 1);
    // Both callbacks are now empty, so a press and a click must pass without calling them.
    tray.setListener({});
    Q_EMIT tray.icon().activated(QSystemTrayIcon::Trigger);
    tray.menu()->actions().first()->trigger();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(clicked.size(), 2);
}

} // namespace
} // namespace orlix::platform
