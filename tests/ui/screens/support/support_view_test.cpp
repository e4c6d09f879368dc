// The support pages drawn over a store that talks to the devbackend, whose
// demo account has four tickets (priorities 2, 1, 4 and 3; the second is
// closed) with messages. Waits of the store run on virtual time.
#include "ui/screens/account_screens_fixture.h"

#include "support/local_zone.h"
#include "ui/layout_check.h"
#include "ui/screens/app_screen_view.h"

#include "app/l10n/app_localizations.h"
#include "app/services/support/support_service.h"
#include "app/support/support_format.h"
#include "app/support/support_store.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QTcpServer>
#include <QTest>

#include <functional>

namespace orlix::test {
namespace {

using namespace std::chrono_literals;

// Holds one SupportService and one SupportStore that the pages of a test share. A test brings the
// store to some state, builds a page over it with show(), works the page with keys and clicks,
// then reads the store, the router, the snack bars and the requests seen. Pages built one after
// another see the same state, which is how an open form can follow a choice made on another page.
class SupportScreens : public AccountScreensFixture {
protected:
    void SetUp() override
    {
        AccountScreensFixture::SetUp();
        // A failed ASSERT in the base's SetUp() returns only from that function, so without this
        // check the lines below would go on with a half-made fixture.
        if (HasFatalFailure())
            return;
        service = std::make_shared<SupportService>(SupportService::Dependencies{useCases, requests, &time});
        store = std::make_unique<SupportStore>(SupportStore::Dependencies{service, navigation, texts, &time});
        // The tickets are loaded before a test body starts, since rowIndexOf() reads the loaded
        // list and the waits after creating a ticket count to five: the four here and the new one.
        runSync(service->fetchTickets(), 10s);
        ASSERT_EQ(store->ticketsList().value().size(), 4);
    }

    // The extra text lands after the height and before the closing brace, so it must bring its own
    // leading semicolon, as "; typeOption: ..." does.
    std::unique_ptr<KitView> show(const QString &screen, const QString &extra = {})
    {
        auto view = makeView(
            QStringLiteral("import QtQuick\nimport Orlix.App\n%1 { width: 380; height: 575 %2}").arg(screen, extra));
        // If the QML does not load there is no root. The view is returned all the same, for the
        // caller's ASSERT_TRUE(view->root()) to report.
        if (view->root()) {
            // The page only borrows the store. The fixture owns it, and a view held in a test's
            // local variable goes away before the fixture does.
            view->root()->setProperty("store", QVariant::fromValue<QObject *>(store.get()));
            view->settle();
        }
        return view;
    }

    // Searches the QObject tree below the item at any depth. A null item gives null, so one lookup
    // can be nested in another without a check between them.
    static QQuickItem *child(QQuickItem *item, const QString &name)
    {
        return item ? item->findChild<QQuickItem *>(name) : nullptr;
    }

    // A missing item reads as the word "no" and its name in angle brackets, so a comparison fails
    // with that name in its message instead of following a null pointer.
    static QString text(QQuickItem *item, const QString &name)
    {
        QQuickItem *found = child(item, name);
        return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    // The keys go to the window, which hands them to the item with the active focus, so the caller
    // must focus the field first. toLatin1() turns a character outside Latin-1 into 0, so the text
    // must keep to Latin-1.
    static void typeKeys(KitView &view, const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(&view.window(), c.toLatin1());
        view.settle();
    }

    // Focuses the inner inputText item, which takes the keys, and does not empty the field first.
    // The ASSERT returns only from here: a missing field marks the test as failed, but the test's
    // next lines still run.
    void type(KitView &view, const QString &field, const QString &text)
    {
        QQuickItem *input = child(view.find(field), QStringLiteral("inputText"));
        ASSERT_NE(input, nullptr) << field.toStdString();
        input->forceActiveFocus();
        typeKeys(view, text);
    }

    // Moves virtual time on in small steps, letting replies in, until `done`
    // holds: a wait of the store may start only when a reply has come. The
    // limit is real time, for a loaded machine whose replies come late.
    bool advanceUntil(const std::function<bool()> &done)
    {
        QElapsedTimer clock;
        clock.start();
        // The condition is tried before time moves, so one that already holds costs no virtual
        // time.
        while (!done()) {
            if (clock.elapsed() > 30000)
                return false;
            // A one-second wait of the store takes ten of these steps, about a quarter of a second
            // of real time, as each step gives the event loop 25 ms to bring in replies.
            time.advance(100ms);
            QTest::qWait(25);
        }
        return true;
    }

    int requestsTo(const QString &line) { return int(seenRequests().count(line)); }

    // Sends the ticket form with this subject and message; the new ticket's
    // row (the first whose name holds `marker`), or -1.
    int createTicket(const QString &subject, const QString &message, const QString &marker)
    {
        router->go(QStringLiteral("/support"));
        store->openCreateTicket();
        store->setTicketSubjectText(subject);
        store->setTicketText(message);
        bool created = false;
        QObject::connect(store.get(), &SupportStore::ticketCreated, [&created] { created = true; });
        store->submitTicketForm();
        // Exactly five means the four demo tickets and the new one, so this works once per test: a
        // second call would bring the list to six and return -1.
        if (!waitFor([&] { return created && store->ticketsList().value().size() == 5; }))
            return -1;
        const QList<TicketModel> tickets = store->ticketsList().value();
        // The name is searched for a part, not compared whole, because it can come back changed:
        // the hostile subject below loses its control characters on the way. The marker must
        // therefore not occur in a demo ticket's name.
        for (int i = 0; i < tickets.size(); ++i)
            if (tickets.at(i).name.contains(marker))
                return i;
        return -1;
    }

    // Turns a ticket id into its place in the list, which is both the number in the name
    // ticketRow:N and the argument of requestOpenDetailsTicket(). The place holds only until the
    // list changes, so tests look it up when they need it. An unknown id gives -1.
    int rowIndexOf(qint64 ticketId)
    {
        const QList<TicketModel> tickets = store->ticketsList().value();
        for (int i = 0; i < tickets.size(); ++i)
            if (tickets.at(i).id == ticketId)
                return i;
        return -1;
    }

    // Declared before the store that uses it: members are destroyed in reverse order, so the store
    // goes first.
    std::shared_ptr<SupportService> service;
    std::unique_ptr<SupportStore> store;
};

TEST_F(SupportScreens, TicketRowsRingTheirPriorityBells)
{
    auto view = show(QStringLiteral("TicketsView"));
    ASSERT_TRUE(view->root());
    view->grab(); // lays the list out
    // Each pair is a ticket id and its bell's colour as 0xAARRGGBB. Going by id keeps the test
    // free of the order of the rows, and comparing rgba() takes in the alpha too.
    const std::pair<qint64, QRgb> bells[] = {{31, 0xFF60C37F}, {32, 0xFF434363}, {33, 0xFFF44336}, {34, 0xFFD7AA35}};
    for (const auto &[id, colour] : bells) {
        QQuickItem *row = view->find(QStringLiteral("ticketRow:%1").arg(rowIndexOf(id)));
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(child(row, QStringLiteral("ticketBell"))->property("color").value<QColor>().rgba(), colour) << id;
    }
    EXPECT_EQ(text(view->find(QStringLiteral("ticketRow:0")), QStringLiteral("ticketName")),
              QStringLiteral("Cannot connect from the office"));
    // A name longer than its row is cut on one line (one of the demo ones is):
    // the row allows that ellipsis, the layout check takes it.
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("support_tickets"));

    // The colour is not all: a screen reader hears the priority with the
    // ticket's name, in the interface language (the low one too, whose bell
    // is as grey as that of no priority).
    const std::pair<qint64, qint64> priorities[] = {{31, 2}, {32, 1}, {33, 4}, {34, 3}};
    for (const QString &language : interfaceLanguages()) {
        view->texts().setLanguage(language);
        view->settle();
        // The expected label is taken from the app's own translations, so the test checks that the
        // page follows the language, not how the label is worded.
        const AppLocalizations &texts = *AppLocalizations::forLanguage(language);
        for (const auto &[id, priority] : priorities) {
            // The same checks run for each language and ticket, so the trace tells which pair
            // failed.
            SCOPED_TRACE(QStringLiteral("%1 ticket %2").arg(language).arg(id).toStdString());
            QQuickItem *row = view->find(QStringLiteral("ticketRow:%1").arg(rowIndexOf(id)));
            ASSERT_NE(row, nullptr);
            const QString label = support::priorityLabel(priority, texts, language);
            // An empty label would make the endsWith() below hold for any name, so it is ruled out
            // first.
            ASSERT_FALSE(label.isEmpty());
            const QString name = row->property("accessibleName").toString();
            EXPECT_TRUE(name.startsWith(text(row, QStringLiteral("ticketName")))) << name.toStdString();
            EXPECT_TRUE(name.endsWith(label)) << name.toStdString();
            QAccessibleInterface *bell =
                QAccessible::queryAccessibleInterface(child(row, QStringLiteral("ticketBell")));
            // Qt gives null for an object that has no accessible interface, so a bell hidden from
            // screen readers stops here.
            ASSERT_NE(bell, nullptr);
            EXPECT_EQ(bell->text(QAccessible::Name), label);
        }
    }
    view->texts().setLanguage(QStringLiteral("en"));
}

// A name longer than the row keeps to one line, cut with an ellipsis; the row
// keeps the height of the others.
TEST_F(SupportScreens, ALongTicketNameIsCutOnOneLine)
{
    const QString longName =
        QStringLiteral("The connection drops every few minutes on the office network and comes back on its own "
                       "only after a long while, sometimes never");
    router->go(QStringLiteral("/support"));
    store->openCreateTicket();
    store->setTicketSubjectText(longName);
    store->setTicketText(QStringLiteral("It happens every day."));
    bool created = false;
    QObject::connect(store.get(), &SupportStore::ticketCreated, [&created] { created = true; });
    store->submitTicketForm();
    ASSERT_TRUE(waitFor([&] { return created && store->ticketsList().value().size() == 5; }));

    auto view = show(QStringLiteral("TicketsView"));
    ASSERT_TRUE(view->root());
    view->grab();
    int row = -1;
    const QList<TicketModel> tickets = store->ticketsList().value();
    // Unlike createTicket(), this compares the whole name: the store must hold it uncut, as only
    // the drawn row shortens it.
    for (int i = 0; i < tickets.size(); ++i)
        if (tickets.at(i).name == longName)
            row = i;
    ASSERT_GE(row, 0);
    QQuickItem *longRow = view->find(QStringLiteral("ticketRow:%1").arg(row));
    // Finds another row wherever the new ticket landed: row 1 when it is at 0, otherwise row 0.
    QQuickItem *shortRow = view->find(QStringLiteral("ticketRow:%1").arg(row == 0 ? 1 : 0));
    ASSERT_TRUE(longRow && shortRow);
    QQuickItem *name = child(longRow, QStringLiteral("ticketName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), longName);
    // One line alone would also be true of a name that is clipped or runs over the edge, so
    // truncated is checked with it. The text property keeps the full name either way.
    EXPECT_EQ(name->property("lineCount").toInt(), 1);
    EXPECT_TRUE(name->property("truncated").toBool()) << "cut with an ellipsis";
    EXPECT_EQ(longRow->height(), shortRow->height());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("support_tickets_long_name"));
}

TEST_F(SupportScreens, TheSearchWaitsASecondAfterTheLastLetterThenShowsItsTickets)
{
    auto view = show(QStringLiteral("TicketsView"));
    ASSERT_TRUE(view->root());
    // Virtual time stands still while the keys go in and the page is checked, so the search cannot
    // start before advanceUntil(), however slow the machine is.
    type(*view, QStringLiteral("searchTicket"), QStringLiteral("crash"));
    EXPECT_EQ(store->searchTicketText(), QStringLiteral("crash"));
    // While the search waits the list shows its placeholders.
    EXPECT_TRUE(view->find(QStringLiteral("ticketPlaceholders"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("support_tickets_loading"));
    ASSERT_TRUE(advanceUntil([&] { return !store->isLoadingTickets(); }));
    view->settle();
    ASSERT_EQ(store->ticketsList().value().size(), 1);
    EXPECT_EQ(text(view->find(QStringLiteral("ticketRow:0")), QStringLiteral("ticketName")),
              QStringLiteral("The app crashes after the update"));

    // The field is not cleared first; what counts is only that no ticket matches the search any
    // more.
    type(*view, QStringLiteral("searchTicket"), QStringLiteral("zzz"));
    // Both parts are needed: the list may still hold the one ticket of the last search, and an
    // empty list means nothing while the search is loading.
    ASSERT_TRUE(advanceUntil([&] { return !store->isLoadingTickets() && store->ticketsList().value().isEmpty(); }));
    view->settle();
    EXPECT_TRUE(view->find(QStringLiteral("ticketsEmpty"))->isVisible());
    EXPECT_TRUE(view->find(QStringLiteral("openTicket"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("support_tickets_empty"));
}

TEST_F(SupportScreens, TheFormSendsNothingUntilEveryFieldIsFilled)
{
    router->go(QStringLiteral("/support"));
    auto list = show(QStringLiteral("TicketsView"));
    // The click moves only the router. No page follows it by itself here, so the test builds the
    // form with show() over the same store.
    list->click(list->find(QStringLiteral("openTicket")));
    EXPECT_EQ(router->location(), QStringLiteral("/create_ticket"));
    auto view = show(QStringLiteral("CreateTicketView"));
    ASSERT_TRUE(view->root());
    // The form opens with a priority and a department already chosen, which leaves only the
    // subject and the message to fill.
    EXPECT_EQ(text(view->find(QStringLiteral("priorityBox")), QStringLiteral("selectionText")), QStringLiteral("Low"));
    EXPECT_EQ(text(view->find(QStringLiteral("departmentBox")), QStringLiteral("selectionText")),
              QStringLiteral("Support"));
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("support_new_ticket"));

    const QString sent = QStringLiteral("POST /api/support");
    view->click(view->find(QStringLiteral("sendTicket")));
    // Each refused click adds one snack bar: one here, two after the second try, and still two
    // once the ticket has gone out.
    EXPECT_EQ(snackBars, QStringList{QStringLiteral("Check that all fields are correct")});
    type(*view, QStringLiteral("ticketSubject"), QStringLiteral("Evening speed"));
    view->click(view->find(QStringLiteral("sendTicket")));
    EXPECT_EQ(snackBars.size(), 2) << "the message is still empty";
    EXPECT_EQ(requestsTo(sent), 0);
    EXPECT_EQ(router->location(), QStringLiteral("/create_ticket"));

    QQuickItem *message = view->find(QStringLiteral("ticketMessage"));
    ASSERT_NE(message, nullptr);
    // The focus goes to this item itself, not to an inner inputText as in type(), so the keys are
    // sent with typeKeys().
    message->forceActiveFocus();
    typeKeys(*view, QStringLiteral("Slow after 8 pm."));
    EXPECT_EQ(store->ticketText(), QStringLiteral("Slow after 8 pm."));
    bool created = false;
    QObject::connect(store.get(), &SupportStore::ticketCreated, [&created] { created = true; });
    view->click(view->find(QStringLiteral("sendTicket")));
    ASSERT_TRUE(waitFor([&] { return created; }));
    EXPECT_EQ(requestsTo(sent), 1);
    EXPECT_EQ(snackBars.size(), 2);
    EXPECT_EQ(router->location(), QStringLiteral("/support")) << "the form closes";
    EXPECT_EQ(store->ticketsList().value().size(), 5);
}

TEST_F(SupportScreens, ChoosingAnOptionMovesTheCheckAndTheFormShowsIt)
{
    store->openCreateTicket();
    auto form = show(QStringLiteral("CreateTicketView"));
    form->click(form->find(QStringLiteral("priorityBox")));
    EXPECT_EQ(router->location(), QStringLiteral("/selecte_option_create_ticket"));
    // The extra of the page on top tells which kind of option to list. It is checked in the router
    // here, and show() below then passes the same value by hand as typeOption.
    ASSERT_EQ(router->pages().last().toMap().value(QStringLiteral("extra")).toString(),
              QStringLiteral("PriorityFeedback"));

    auto view = show(QStringLiteral("SelectOptionScreen"), QStringLiteral("; typeOption: \"PriorityFeedback\" "));
    ASSERT_TRUE(view->root());
    EXPECT_EQ(view->find(QStringLiteral("optionList"))->property("count").toInt(), 4);
    // A row carries the check when its trailing icon has a path. The row is looked up on every
    // call, so a row made anew after a choice is read as it is now.
    auto checked = [&view](int id) {
        return view->find(QStringLiteral("optionRow:%1").arg(id))->property("trailingIconPath").toString();
    };
    // Option 1 is checked from the start; it is the Low that an untouched form shows.
    EXPECT_FALSE(checked(1).isEmpty());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("support_select_priority"));
    view->click(view->find(QStringLiteral("optionRow:3")));
    view->settle();
    EXPECT_EQ(store->selectedPriority(), PriorityFeedback::high);
    // Only one option holds at a time, so picking 3 must also take the check off 1.
    EXPECT_TRUE(checked(1).isEmpty());
    EXPECT_FALSE(checked(3).isEmpty());
    EXPECT_EQ(router->location(), QStringLiteral("/selecte_option_create_ticket")) << "the page stays";
    view->click(view->find(QStringLiteral("appBarBack")));
    EXPECT_EQ(router->location(), QStringLiteral("/create_ticket"));
    // The form has been open all along and is not rebuilt, so its box must follow the store.
    // Settling lets the change reach it.
    form->settle();
    EXPECT_EQ(text(form->find(QStringLiteral("priorityBox")), QStringLiteral("selectionText")), QStringLiteral("High"));

    auto departments =
        show(QStringLiteral("SelectOptionScreen"), QStringLiteral("; typeOption: \"SupportDepartmentType\" "));
    expectCleanInAllLanguages(*departments, QStringLiteral("screens"), QStringLiteral("support_select_department"));
    // The same page serves both kinds of option, and typeOption decides what a click sets: row 4
    // here changes the department and not the priority.
    departments->click(departments->find(QStringLiteral("optionRow:4")));
    EXPECT_EQ(store->selectedDepartment(), SupportDepartmentType::administration);
}

TEST_F(SupportScreens, TheChatLoadsAfterItsWaitSendsAndDoesNotPoll)
{
    // The time expected below, 10:05, is wall-clock time in this zone. Without a fixed zone it
    // would depend on the machine that runs the test.
    LocalZone moscow("Europe/Moscow");
    store->requestOpenDetailsTicket(rowIndexOf(33));
    ASSERT_TRUE(waitFor([&] { return router->location() == u"/ticket_chat"; }));
    // The page is built before virtual time moves, so the messages are still waiting and the
    // placeholders can be seen.
    auto view = show(QStringLiteral("ChatScreen"));
    ASSERT_TRUE(view->root());
    EXPECT_TRUE(view->find(QStringLiteral("chatPlaceholders"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("support_chat_loading"));

    const QString messagesLoad = QStringLiteral("GET /api/support_message");
    // Still no load after all the drawing above, since only virtual time can end that wait.
    EXPECT_EQ(requestsTo(messagesLoad), 0) << "the messages wait a second";
    ASSERT_TRUE(advanceUntil([&] { return store->messageTicketList().value().size() == 3; }));
    view->settle();
    EXPECT_FALSE(view->find(QStringLiteral("chatPlaceholders"))->isVisible());
    // The list makes its rows as it lays out the loaded messages, which under
    // load can take more than one pass of the event loop.
    QQuickItem *support = nullptr;
    QQuickItem *own = nullptr;
    ASSERT_TRUE(waitFor([&] {
        view->settle();
        support = view->find(QStringLiteral("supportMessage"));
        own = view->find(QStringLiteral("ownMessage"));
        return support && own;
    }));
    // The bubble of a support message touches the row's left edge. The user's own touches the
    // right one, so its x plus its width is the width of the row.
    EXPECT_EQ(child(support, QStringLiteral("messageBubble"))->x(), 0);
    QQuickItem *ownBubble = child(own, QStringLiteral("messageBubble"));
    EXPECT_EQ(ownBubble->x() + ownBubble->width(), own->width());
    // The square corner begins ten before the bubble's right edge: in a bubble 200 wide it stands
    // at x 190.
    EXPECT_EQ(child(ownBubble, QStringLiteral("squareCorner"))->x() + 10, ownBubble->width()) << "bottom right";
    EXPECT_EQ(text(support, QStringLiteral("messageTime")), QStringLiteral("10:05  19.03.2024"));
    EXPECT_FALSE(view->find(QStringLiteral("ticketClosed"))->isVisible());
    EXPECT_EQ(text(view->find(QStringLiteral("chatMessage")), QStringLiteral("inputHint")),
              QStringLiteral("Message..."));
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("support_chat"));

    type(*view, QStringLiteral("chatMessage"), QStringLiteral("Version 2.1"));
    view->click(view->find(QStringLiteral("chatSend")));
    view->settle();
    EXPECT_TRUE(view->find(QStringLiteral("chatSending"))->isVisible()) << "a spinner while it sends";
    ASSERT_TRUE(advanceUntil([&] { return !store->isSendingMessage(); }));
    EXPECT_EQ(requestsTo(QStringLiteral("POST /api/support_message")), 1);
    view->settle();
    EXPECT_EQ(store->messageTicketList().value().size(), 4);
    // The store keeps the chat's input in ticketText, the same text that the new-ticket form
    // writes, and a message that was sent empties it.
    EXPECT_TRUE(store->ticketText().isEmpty());
    EXPECT_FALSE(view->find(QStringLiteral("chatSending"))->isVisible());

    // Nothing polls while the chat stays open.
    const int loads = requestsTo(messagesLoad);
    // Ten minutes in one step would set off a poll that waits on virtual time, and the real 50 ms
    // after it let its request arrive.
    time.advance(10min);
    QTest::qWait(50);
    EXPECT_EQ(requestsTo(messagesLoad), loads);
}

// A chat that runs past its height opens on its newest message, and every
// sent message comes into sight once its row is there, instead of arriving
// below the part shown.
TEST_F(SupportScreens, TheChatOpensOnItsNewestMessageAndShowsEachSentOne)
{
    store->requestOpenDetailsTicket(rowIndexOf(33));
    ASSERT_TRUE(waitFor([&] { return router->location() == u"/ticket_chat"; }));
    auto view = show(QStringLiteral("ChatScreen"));
    ASSERT_TRUE(view->root());
    ASSERT_TRUE(advanceUntil([&] { return store->messageTicketList().value().size() == 3; }));
    view->settle(300);
    QQuickItem *messages = view->find(QStringLiteral("chatMessages"));
    ASSERT_NE(messages, nullptr);
    // A list's lines are items of its content, not its QObject children.
    const std::function<QQuickItem *(QQuickItem *, const QString &)> lineOf = [&](QQuickItem *under,
                                                                                  const QString &text) -> QQuickItem * {
        // Goes depth first and passes over hidden lines. It is held in a std::function because it
        // calls itself by its own name, which a lambda stored in an auto variable cannot do.
        for (QQuickItem *child : under->childItems()) {
            if (child->isVisible() && child->objectName() == u"ownMessage" &&
                child->property("messageText").toString() == text)
                return child;
            if (QQuickItem *found = lineOf(child, text))
                return found;
        }
        return nullptr;
    };
    // Wants the whole line inside the list's box: in a list 400 high, a line at y 380 that is 60
    // high ends at 440 and is not in sight.
    const auto inSight = [&](const QString &text) {
        const QQuickItem *item = lineOf(messages, text);
        // The list may not have made an item for the line at all, which counts as out of sight.
        if (!item)
            return false;
        const QRectF place(item->mapToItem(messages, QPointF(0, 0)), item->size());
        return QRectF(QPointF(0, 0), messages->size()).contains(place);
    };
    for (int sent = 1; sent <= 5; ++sent) {
        SCOPED_TRACE(sent);
        // The number makes each text differ from the others; with equal texts lineOf() could stop
        // at an earlier message.
        const QString text = QStringLiteral("Message %1: the tunnel drops after a few minutes on the office network, "
                                            "and the app says nothing about it at all.")
                                 .arg(sent);
        type(*view, QStringLiteral("chatMessage"), text);
        view->click(view->find(QStringLiteral("chatSend")));
        ASSERT_TRUE(advanceUntil([&] { return !store->isSendingMessage(); }));
        view->settle(400);
        EXPECT_TRUE(inSight(text));
    }
    // Without this check the loop could pass on a chat so short that everything fits and nothing
    // had to scroll.
    EXPECT_TRUE(messages->property("contentHeight").toDouble() > messages->height()) << "the chat ran past its height";

    // Opened again, the long chat shows its newest message.
    const QString newest = store->messageTicketList().value().first().text;
    auto again = show(QStringLiteral("ChatScreen"));
    ASSERT_TRUE(again->root());
    again->settle(300);
    // The lambda inSight() holds this pointer by reference, so pointing it at the new page's list
    // makes the check below look there.
    messages = again->find(QStringLiteral("chatMessages"));
    EXPECT_TRUE(inSight(newest));
}

TEST_F(SupportScreens, AClosedTicketHasNoInput)
{
    store->requestOpenDetailsTicket(rowIndexOf(32));
    ASSERT_TRUE(waitFor([&] { return router->location() == u"/ticket_chat"; }));
    // The message is loaded before the page is built, so the page opens on the finished chat.
    ASSERT_TRUE(advanceUntil([&] { return store->messageTicketList().value().size() == 1; }));
    auto view = show(QStringLiteral("ChatScreen"));
    ASSERT_TRUE(view->root());
    EXPECT_TRUE(view->find(QStringLiteral("ticketClosed"))->isVisible());
    EXPECT_FALSE(view->find(QStringLiteral("chatMessage"))->isVisible());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("support_chat_closed"));
    view->click(view->find(QStringLiteral("appBarBack")));
    // An id of 0 is how the store says that no ticket is selected.
    EXPECT_EQ(store->selectedTicket().value().id, 0) << "leaving the chat clears it";
}

// Enter in the chat's input sends the message, as the arrow does, and the
// input keeps the focus for the next one.
TEST_F(SupportScreens, EnterInTheChatInputSends)
{
    store->requestOpenDetailsTicket(rowIndexOf(31));
    ASSERT_TRUE(waitFor([&] { return router->location() == u"/ticket_chat"; }));
    ASSERT_TRUE(advanceUntil([&] { return store->messageTicketList().value().size() == 2; }));
    auto view = show(QStringLiteral("ChatScreen"));
    type(*view, QStringLiteral("chatMessage"), QStringLiteral("Sent by Enter"));
    // The key goes to the window and from there to the input that type() has just focused; the
    // send button is not touched.
    AppScreenView::pressKeys(view->window(), {QStringLiteral("Return")});
    ASSERT_TRUE(advanceUntil([&] { return store->messageTicketList().value().size() == 3; }));
    // Exactly one request: a key handled twice, by the input and again by the page, would send the
    // message twice.
    EXPECT_EQ(requestsTo(QStringLiteral("POST /api/support_message")), 1);
    EXPECT_TRUE(store->ticketText().isEmpty());
    view->settle();
    const QQuickItem *input =
        view->find(QStringLiteral("chatMessage"))->findChild<QQuickItem *>(QStringLiteral("inputText"));
    // The letters were typed into this inner item, so it is the one that must still have the
    // focus. The null check turns a missing item into a plain failure.
    EXPECT_TRUE(input && input->hasActiveFocus());
}

TEST_F(SupportScreens, AFailedSendKeepsTheInput)
{
    store->requestOpenDetailsTicket(rowIndexOf(31));
    ASSERT_TRUE(waitFor([&] { return router->location() == u"/ticket_chat"; }));
    ASSERT_TRUE(advanceUntil([&] { return store->messageTicketList().value().size() == 2; }));
    auto view = show(QStringLiteral("ChatScreen"));
    type(*view, QStringLiteral("chatMessage"), QStringLiteral("Still stuck"));
    // Set only after the messages have loaded and just before the click, so that the send is the
    // POST that gets the 500.
    failNext(QStringLiteral("POST"), QStringLiteral("/support_message"), 500);
    view->click(view->find(QStringLiteral("chatSend")));
    // Not sending is also true before a send begins, so the wait asks as well for the snack bar
    // that the failure brings.
    ASSERT_TRUE(waitFor([&] { return !store->isSendingMessage() && !snackBars.isEmpty(); }));
    EXPECT_EQ(store->ticketText(), QStringLiteral("Still stuck"));
    // These are the two messages from before; the failed one is not added to the list.
    EXPECT_EQ(store->messageTicketList().value().size(), 2);
}

// A ticket named with one word longer than the panel: the chat's title takes
// its two lines, broken within the word, and ends with an ellipsis.
TEST_F(SupportScreens, ALongChatTitleTakesTwoLinesAndEndsWithAnEllipsis)
{
    // This makes 138 characters without a space: 40, then the 18 of the marker, then 80. A title
    // that broke only between words would stay on one line and run off the panel.
    const QString name = QString(40, u'x') + QStringLiteral("Verbindungsabbruch") + QString(80, u'y');
    const int row = createTicket(name, QStringLiteral("It drops."), QStringLiteral("Verbindungsabbruch"));
    ASSERT_GE(row, 0);
    store->requestOpenDetailsTicket(row);
    ASSERT_TRUE(waitFor([&] { return router->location() == u"/ticket_chat"; }));
    ASSERT_TRUE(advanceUntil([&] { return !store->isLoadingMessagesTicket(); }));
    auto chat = show(QStringLiteral("ChatScreen"));
    ASSERT_TRUE(chat->root());
    chat->grab();
    QQuickItem *title = chat->find(QStringLiteral("appBarTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), name);
    EXPECT_EQ(title->property("lineCount").toInt(), 2);
    EXPECT_TRUE(title->property("truncated").toBool());
    // Measures the text as it is laid out, since letters can run past the width of their item. In
    // scene coordinates its right edge compares directly with the panel's width of 380.
    const QRectF drawn = title->mapRectToScene(title->boundingRect());
    EXPECT_LE(drawn.right(), chat->root()->width());
    expectCleanInAllLanguages(*chat, QStringLiteral("screens"), QStringLiteral("support_chat_long_title"));
}

// A ticket whose subject and message carry what a hostile backend sends: a
// picture on a loopback server, markup, a right-to-left override and a bell.
// Through the backend, the stores and the views, the row, the chat's title
// and the message show the markup as written, without the controls, and the
// loopback server is never asked for the picture.
TEST_F(SupportScreens, ServerTextIsShownAsPlainTextAndFetchesNothing)
{
    QTcpServer picture;
    // No port is given, so the system picks a free one, and serverPort() puts it into the
    // picture's address below.
    ASSERT_TRUE(picture.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&picture, &QTcpServer::newConnection, [&] {
        // The loop empties the queue, so connections that came in together are all counted. The
        // socket is released later, not in the middle of its server's signal.
        while (QTcpSocket *socket = picture.nextPendingConnection()) {
            ++connections;
            socket->deleteLater();
        }
    });
    const QString hostile = QStringLiteral("<img src=\"http://127.0.0.1:%1/p.png\"><b>Slow</b> \u202Eevening\u0007")
                                .arg(picture.serverPort());
    // The same text without U+202E and U+0007: only the controls go, and the markup stays letter
    // for letter. Both controls stand outside the word "evening", which is why that word can serve
    // as the marker.
    const QString shown =
        QStringLiteral("<img src=\"http://127.0.0.1:%1/p.png\"><b>Slow</b> evening").arg(picture.serverPort());

    const int row = createTicket(hostile, hostile, QStringLiteral("evening"));
    ASSERT_GE(row, 0);
    auto list = show(QStringLiteral("TicketsView"));
    list->grab();
    QQuickItem *ticketName = child(list->find(QStringLiteral("ticketRow:%1").arg(row)), QStringLiteral("ticketName"));
    ASSERT_NE(ticketName, nullptr);
    EXPECT_EQ(ticketName->property("text").toString(), shown);
    // The text property holds the markup as written even in an item that draws it as rich text, so
    // the format has to be checked too. Zero rules out Text.AutoText, the default, which switches
    // to rich text when it sees tags.
    EXPECT_EQ(ticketName->property("textFormat").toInt(), 0) << "Text.PlainText";

    store->requestOpenDetailsTicket(row);
    ASSERT_TRUE(waitFor([&] { return router->location() == u"/ticket_chat"; }));
    ASSERT_TRUE(advanceUntil([&] { return store->messageTicketList().value().size() == 1; }));
    auto chat = show(QStringLiteral("ChatScreen"));
    ASSERT_TRUE(chat->root());
    chat->grab();
    // The text a ticket is created with becomes its first message, and it shows as the user's own.
    QQuickItem *message = child(chat->find(QStringLiteral("ownMessage")), QStringLiteral("messageText"));
    QQuickItem *title = chat->find(QStringLiteral("appBarTitle"));
    ASSERT_TRUE(message && title);
    for (QQuickItem *text : {message, title}) {
        SCOPED_TRACE(text->objectName().toStdString());
        EXPECT_EQ(text->property("text").toString(), shown);
        EXPECT_EQ(text->property("textFormat").toInt(), 0) << "Text.PlainText";
    }
    // A picture would have been asked for by now.
    QTest::qWait(300);
    // The wait above also ran the event loop, without which newConnection could not be delivered
    // and the count would stay 0 in any case.
    EXPECT_EQ(connections, 0);
}

} // namespace
} // namespace orlix::test
