// What the pointer meets on the support pages, through the X server: a drag
// on a list pulls the list (and refreshes it) while a drag on the window's
// bare background still moves the window; a sent chat message is in sight.
#include "e2e/click_through/app_under_test.h"

#include "app/common_ui/app_enums.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

QPoint centreOf(const QQuickItem *item)
{
    return item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

class Pointer : public AppUnderTest {
protected:
    // Signs in from the splash and opens the ticket list from the settings
    // block; false (with the driver's error) when a step did not happen.
    bool openTickets(ScreenDriver &driver)
    {
        return driver.waitForPage(QStringLiteral("/auth"), 60s) && driver.waitForItem(QStringLiteral("signInButton")) &&
               driver.focusWindow() && driver.click(QStringLiteral("authEmail")) &&
               driver.type(QString::fromLatin1(kUser)) && driver.click(QStringLiteral("authPassword")) &&
               driver.type(QString::fromLatin1(kPassword)) && driver.click(QStringLiteral("signInButton")) &&
               driver.waitForPage(QStringLiteral("/home"), 60s) &&
               driver.click(QStringLiteral("sidebarItem:%1").arg(int(SidebarItems::Settings))) &&
               driver.waitForItem(QStringLiteral("menuRow:%1").arg(int(SettingsMenuItems::Support))) &&
               driver.click(QStringLiteral("menuRow:%1").arg(int(SettingsMenuItems::Support))) &&
               driver.waitForPage(QStringLiteral("/support")) && driver.waitForItem(QStringLiteral("ticketRow:0"), 60s);
    }
};

TEST_F(Pointer, AListDragPullsAndRefreshesAndTheBackgroundMovesTheWindow)
{
    writePreferences(kTermsAccepted);
    const int code = run([&](ScreenDriver &driver) {
        STEP(openTickets(driver));
        driver.shot(QStringLiteral("tickets"));

        // Down from the first row: the list follows and pulls past its top.
        const QPoint placed = window->position();
        QQuickItem *list = driver.find(QStringLiteral("ticketList"));
        STEP(list != nullptr);
        const QPoint from = centreOf(driver.find(QStringLiteral("ticketRow:0")));
        STEP(driver.drag(from, from + QPoint(0, 220), 12));
        EXPECT_EQ(window->position(), placed) << "a drag on the list moved the window";
        // The release started the refresh: the placeholders stand in for the
        // list until the new one came.
        STEP(driver.waitForItem(QStringLiteral("ticketPlaceholders"), 30s));
        driver.shot(QStringLiteral("refreshing"));
        STEP(driver.waitForItem(QStringLiteral("ticketRow:0"), 60s));
        EXPECT_EQ(driver.page(), QStringLiteral("/support")) << "the drag opened a ticket";

        // The bare background beside the panels is the window's handle.
        QQuickItem *panels = driver.find(QStringLiteral("mainFlowPanels"));
        STEP(panels != nullptr);
        const QPoint background = panels->mapToGlobal(QPointF(8, 8)).toPoint();
        const QPoint by(60, 40);
        STEP(driver.drag(background, background + by, 8));
        STEP(driver.waitFor([&] { return window->position() == placed + by; }, 30s));
        driver.shot(QStringLiteral("window-moved"));
        endRun();
    });
    EXPECT_EQ(code, 0);
}

TEST_F(Pointer, ASentChatMessageIsInSight)
{
    writePreferences(kTermsAccepted);
    const int code = run([&](ScreenDriver &driver) {
        STEP(openTickets(driver));
        // The first ticket that is still open.
        bool open = false;
        for (int row = 0; row < 4 && !open; ++row) {
            STEP(driver.click(QStringLiteral("ticketRow:%1").arg(row)));
            STEP(driver.waitForPage(QStringLiteral("/ticket_chat")));
            STEP(driver.waitFor([&] {
                return driver.find(QStringLiteral("chatMessage")) || driver.find(QStringLiteral("ticketClosed"));
            }));
            STEP(driver.waitFor([&] { return !driver.find(QStringLiteral("chatPlaceholders")); }, 60s));
            open = driver.find(QStringLiteral("chatMessage")) != nullptr;
            if (!open) {
                STEP(driver.click(QStringLiteral("appBarBack")));
                STEP(driver.waitForItem(QStringLiteral("ticketRow:0"), 60s));
            }
        }
        STEP(open);
        driver.shot(QStringLiteral("chat"));

        // Each message a few lines long, so that the chat soon runs past its
        // height and every new one comes in below the part in sight.
        const QQuickItem *messages = driver.find(QStringLiteral("chatMessages"));
        STEP(messages != nullptr);
        const QRectF inSight(messages->mapToScene(QPointF(0, 0)), messages->size());
        for (int sent = 1; sent <= 4; ++sent) {
            const QString text = QStringLiteral("Message %1: the tunnel drops after a few minutes on the office "
                                                "network, and the app says nothing about it.")
                                     .arg(sent);
            STEP(driver.click(QStringLiteral("chatMessage")));
            STEP(driver.type(text));
            STEP(driver.click(QStringLiteral("chatSend")));
            const bool seen = driver.waitFor(
                [&] {
                    for (const QQuickItem *message : driver.findAll(QStringLiteral("ownMessage"))) {
                        if (message->property("messageText").toString() != text)
                            continue;
                        const QRectF place(message->mapToScene(QPointF(0, 0)), message->size());
                        return inSight.contains(place);
                    }
                    return false;
                },
                60s);
            driver.shot(QStringLiteral("sent-%1").arg(sent));
            EXPECT_TRUE(seen) << "message " << sent << " is not in sight after sending";
        }
        endRun();
    });
    EXPECT_EQ(code, 0);
}

} // namespace
} // namespace orlix::test
