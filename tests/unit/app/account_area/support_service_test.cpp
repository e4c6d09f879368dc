// Tickets, their search and its escaping, ticket creation, the chat's loads
// and the sent-message rules, over a repository the tests answer and virtual
// time.
#include "shared/json/json.h"
#include "unit/app/account_area/account_area_fixture.h"

#include "app/services/support/support_service.h"
#include "app/support/support_store.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::runSync;

// Makes a page with one ticket per id, in the given order. The total equals the number of items,
// so the page claims no further ones.
PaginationModel<TicketModel> ticketPage(QList<qint64> ids)
{
    PaginationModel<TicketModel> page;
    for (qint64 id : ids) {
        TicketModel ticket;
        ticket.id = id;
        ticket.name = QStringLiteral("ticket %1").arg(id);
        page.items.append(ticket);
    }
    page.total = page.items.size();
    return page;
}

// Keeps the order of the texts. The tests pass the newest message first, as the query's
// "-_updated" sort asks for.
PaginationModel<MessageModel> messagePage(QStringList texts)
{
    PaginationModel<MessageModel> page;
    for (const QString &text : texts) {
        MessageModel message;
        message.text = text;
        page.items.append(message);
    }
    page.total = page.items.size();
    return page;
}

TicketModel ticketOf(qint64 id)
{
    TicketModel ticket;
    ticket.id = id;
    ticket.name = QStringLiteral("ticket %1").arg(id);
    return ticket;
}

// Puts a real SupportService and SupportStore over the scripted repository. Both get the fixture's
// clock, so the waits in them pass only when a test calls time.advance. Ticket loads are answered
// at once with tickets 1 and 2 unless a test replaces the answer; message loads stay open until a
// test replies.
class SupportServiceTest : public test::AccountAreaFixture {
protected:
    SupportServiceTest()
    {
        service = std::make_shared<SupportService>(SupportService::Dependencies{useCases, requests, &time});
        store = std::make_unique<SupportStore>(SupportStore::Dependencies{service, navigation, texts, &time});
        repository->tickets.answer = [](int) -> RemoteResult<PaginationModel<TicketModel>> {
            return ticketPage({1, 2});
        };
    }

    // Reads the service's list and not the store's, in the order it is held, so a test also sees a
    // wrong order.
    QStringList messageTexts() const
    {
        QStringList out;
        for (const MessageModel &message : service->messageTicketList().value())
            out << message.text;
        return out;
    }

    // Opens ticket 5's chat with its first messages loaded.
    void openChat(QStringList firstMessages)
    {
        // The detail is answered at once, so the opening runs on to its wait before the messages.
        // The order below matters: the message request exists only after the delay has passed, and
        // only then is there something to reply to.
        repository->ticketDetail.answer = [](int) -> RemoteResult<TicketModel> { return ticketOf(5); };
        auto opening = store->openDetailsTicket(ticketOf(5));
        time.advance(SupportService::kMessagesDelay);
        repository->messages.reply(messagePage(std::move(firstMessages)));
        runSync(std::move(opening));
    }

    // Derived members are destroyed before the fixture's own, so the clock that both objects point
    // to outlives them.
    std::shared_ptr<SupportService> service;
    std::unique_ptr<SupportStore> store;
};

TEST(SupportQueries, TheSearchTextCannotLeaveItsQuotedPattern)
{
    struct Case {
        QString text;
        const char *where; // the JSON text the backend gets as "where"
    };
    // The backslash at the end of "abc\" must be doubled, or it would join the % that follows it.
    // The % and _ in "50%_off" pass through unchanged. The line break is escaped by the JSON step
    // alone, so it shows as a single \n.
    const QList<Case> cases{
        {QStringLiteral("a\"b\\c"), R"x({"name":"ilike(\"%a\\\"b\\\\c%\")"})x"},
        {QStringLiteral("abc\\"), R"x({"name":"ilike(\"%abc\\\\%\")"})x"},
        {QStringLiteral("\")),(\""), R"x({"name":"ilike(\"%\\\")),(\\\"%\")"})x"},
        {QStringLiteral("50%_off"), R"x({"name":"ilike(\"%50%_off%\")"})x"},
        {QStringLiteral("line\nbreak"), R"x({"name":"ilike(\"%line\nbreak%\")"})x"},
        {QStringLiteral("Überweisung"), R"x({"name":"ilike(\"%Überweisung%\")"})x"},
        // A lone surrogate is no UTF-8: Qt writes it as "?", and nothing throws.
        {QString(QChar(0xD800)), R"x({"name":"ilike(\"%?%\")"})x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Json query = SupportService::ticketsQuery(c.text);
        // "where" is a string that itself holds JSON, not a nested object, which is why it is
        // parsed a second time below.
        ASSERT_TRUE(query["where"].is_string());
        const QString where = QString::fromStdString(query["where"].get<std::string>());
        EXPECT_EQ(where, QString::fromUtf8(c.where));
        // The filter reads back as one object whose pattern holds the text.
        const Json filter = Json::parse(where.toStdString());
        // Exactly one key: text such as "),(" has not added a second condition.
        ASSERT_EQ(filter.size(), 1u);
        EXPECT_TRUE(filter["name"].is_string());
    }
    // An empty search gives a null filter, not a pattern that matches everything. The dump is
    // compared as text, so the order of the keys is checked as well.
    EXPECT_EQ(QString::fromStdString(SupportService::ticketsQuery(QString()).dump()),
              QStringLiteral(R"({"sort":"-last_message_date","where":null,"page":1,"max_results":500})"));
    // The ticket id stays a number inside the filter string.
    EXPECT_EQ(QString::fromStdString(SupportService::messagesQuery(31).dump()),
              QStringLiteral(R"({"sort":"-_updated","where":"{\"ticket_id\":31}","page":1,"max_results":500})"));
}

// Each call waits one second from its own start. The first begins at 0 ms and the second at 300
// ms, so they wake at 1000 ms and 1300 ms; only the second one still has the current text and
// sends a request.
TEST_F(SupportServiceTest, TypingSearchesOnceForTheLastTextAboutASecondAfterIt)
{
    store->setSearchTicketText(QStringLiteral("a"));
    auto first = store->handleTaskSearch(QStringLiteral("a"));
    EXPECT_TRUE(store->isLoadingTickets());
    time.advance(300ms);
    store->setSearchTicketText(QStringLiteral("ab"));
    auto second = store->handleTaskSearch(QStringLiteral("ab"));
    // Now at 1000 ms: the first call ends here, without a request. It must not switch off the
    // spinner, because the second is still waiting.
    time.advance(700ms);
    runSync(std::move(first));
    EXPECT_TRUE(repository->tickets.arguments.isEmpty()) << "the older text searches nothing";
    EXPECT_TRUE(store->isLoadingTickets());
    // 1299 ms, one short of the second call's end; the next step reaches 1300 ms and lets the
    // search go out.
    time.advance(299ms);
    EXPECT_TRUE(repository->tickets.arguments.isEmpty());
    time.advance(1ms);
    runSync(std::move(second));
    ASSERT_EQ(repository->tickets.arguments.size(), 1);
    EXPECT_EQ(Json::parse(repository->tickets.arguments.first().toStdString())["where"],
              R"x({"name":"ilike(\"%ab%\")"})x");
    EXPECT_FALSE(store->isLoadingTickets());
    EXPECT_EQ(store->ticketsList().value().size(), 2);
}

// A refresh shows the spinner before its wait of one second, and uses the search text the store
// holds.
TEST_F(SupportServiceTest, RefreshWaitsThenLoadsForTheCurrentSearchAndAFailureEndsTheSpinner)
{
    store->setSearchTicketText(QStringLiteral("vpn"));
    auto refreshing = store->refreshTickets();
    EXPECT_TRUE(store->isLoadingTickets());
    time.advance(1s);
    runSync(std::move(refreshing));
    EXPECT_EQ(Json::parse(repository->tickets.arguments.last().toStdString())["where"],
              R"x({"name":"ilike(\"%vpn%\")"})x");
    EXPECT_FALSE(store->isLoadingTickets());

    repository->tickets.answer = [](int) -> RemoteResult<PaginationModel<TicketModel>> {
        throw std::runtime_error("broken reply");
    };
    auto failing = store->refreshTickets();
    time.advance(1s);
    // The exception must reach the caller and the spinner must still end, so the flag has to be
    // cleared on the way out of a throw as well.
    EXPECT_THROW(runSync(std::move(failing)), std::runtime_error);
    EXPECT_FALSE(store->isLoadingTickets());
    EXPECT_EQ(store->ticketsList().value().size(), 2) << "the list keeps its contents";
}

// The pull band holds until the refresh it started is done: the screen's
// request answers what says so, done exactly when the spinner ends, also
// when the load failed.
TEST_F(SupportServiceTest, TheScreensRefreshTellsWhenItIsDone)
{
    // Success goes first, because the throwing answer set for the second round is not taken back.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the load fails" : "the load succeeds");
        if (fails)
            repository->tickets.answer = [](int) -> RemoteResult<PaginationModel<TicketModel>> {
                throw std::runtime_error("broken reply");
            };
        // The work object deletes itself when done, so the test holds it in a QPointer, which
        // turns null then instead of dangling.
        QPointer<PendingWork> work = store->requestRefreshTickets();
        ASSERT_TRUE(work);
        // Attached before the clock moves, so that the signal cannot come unseen.
        QSignalSpy finished(work.data(), &PendingWork::finished);
        EXPECT_FALSE(work->done());
        EXPECT_TRUE(store->isLoadingTickets());
        time.advance(999ms);
        // Runs whatever is queued, so that "not done" at 999 ms is a real result and not an event
        // that was still waiting.
        QCoreApplication::processEvents();
        EXPECT_FALSE(work->done());
        time.advance(1ms);
        // The virtual clock has reached the end of the wait, but the finish may arrive through the
        // event loop. This waits for it in real time, up to five seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 5000));
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(store->isLoadingTickets());
        // Nobody has to free it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return work.isNull(); }, 5000));
    }
}

// Walks from the empty form to the filed ticket: defaults, input, the request's exact body, the
// reload of the list, and the way back.
TEST_F(SupportServiceTest, ANewTicketIsFiledInTheBodysOrderAndTheListReloadsWithoutTheSearch)
{
    store->setSearchTicketText(QStringLiteral("old"));
    store->openCreateTicket();
    EXPECT_EQ(location(), QStringLiteral("/create_ticket"));
    // The form opens with these choices already made, so a ticket can be sent without touching
    // them.
    EXPECT_EQ(store->selectedDepartment(), SupportDepartmentType::support);
    EXPECT_EQ(store->selectedPriority(), PriorityFeedback::low);
    store->setTicketSubjectText(QStringLiteral("No traffic"));
    store->setTicketText(QStringLiteral("Since \"today\""));
    store->changeSelectedDepartmentId(2);
    store->changeSelectedPriorityId(4);
    store->changeSelectedPriorityId(9); // not an option: ignored
    repository->newTicket.answer = [](int) -> RemoteResult<bool> { return true; };
    bool succeeded = false;
    runSync(store->createTicket([&succeeded] { succeeded = true; }));
    // Compared as text, so the order name, text, priority, department counts, as does the escaped
    // quote. Priority 4 also shows that the unknown id 9 did not replace the valid choice.
    EXPECT_EQ(
        repository->newTicket.arguments,
        QStringList{QStringLiteral(R"({"name":"No traffic","text":"Since \"today\"","priority":4,"department":2})")});
    // The search was "old" before the form opened. The reload goes out with no filter, so the new
    // ticket is not hidden by a search it does not match.
    EXPECT_EQ(Json::parse(repository->tickets.arguments.last().toStdString())["where"], nullptr);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(location(), QStringLiteral("/home"));
    EXPECT_EQ(store->ticketSubjectText(), QString()) << "the popped form is cleared";
}

// On a refusal nothing moves on: the callback is not run, the form stays open with its text, and
// the list is not loaded again.
TEST_F(SupportServiceTest, ARefusedTicketKeepsTheFormAndShowsItsSnackBar)
{
    store->openCreateTicket();
    store->setTicketSubjectText(QStringLiteral("Subject"));
    repository->newTicket.answer = [](int) -> RemoteResult<bool> {
        return std::unexpected(backendError("error.validation", 422));
    };
    bool succeeded = false;
    runSync(store->createTicket([&succeeded] { succeeded = true; }));
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(location(), QStringLiteral("/create_ticket"));
    EXPECT_EQ(store->ticketSubjectText(), QStringLiteral("Subject"));
    EXPECT_EQ(snackBars, QStringList{AppLocalizations::forLanguage(u"en")->errorTicketWasCreated()});
    EXPECT_TRUE(repository->tickets.arguments.isEmpty());
}

// Follows a chat from opening to closing. The screen opens as soon as the detail is in, while the
// messages wait one second and show their spinner from the start.
TEST_F(SupportServiceTest, AChatOpensOnItsDetailsAndLoadsItsMessagesOnceAfterTheWait)
{
    repository->ticketDetail.answer = [](int) -> RemoteResult<TicketModel> { return ticketOf(5); };
    auto opening = store->openDetailsTicket(ticketOf(5));
    EXPECT_EQ(location(), QStringLiteral("/ticket_chat"));
    EXPECT_EQ(store->selectedTicket().value().id, 5);
    EXPECT_TRUE(store->isLoadingMessagesTicket());
    time.advance(999ms);
    EXPECT_TRUE(repository->messages.arguments.isEmpty());
    time.advance(1ms);
    // One request, sent at 1000 ms and not before; the count is checked again after ten more
    // minutes.
    ASSERT_EQ(repository->messages.arguments.size(), 1);
    EXPECT_EQ(repository->messages.arguments.first(),
              QStringLiteral(R"({"sort":"-_updated","where":"{\"ticket_id\":5}","page":1,"max_results":500})"));
    repository->messages.reply(messagePage({QStringLiteral("newest"), QStringLiteral("older")}));
    runSync(std::move(opening));
    EXPECT_FALSE(store->isLoadingMessagesTicket());
    EXPECT_EQ(messageTexts(), (QStringList{QStringLiteral("newest"), QStringLiteral("older")}));

    // Nothing polls while the chat stays open.
    time.advance(10min);
    EXPECT_EQ(repository->messages.arguments.size(), 1);

    store->setTicketText(QStringLiteral("draft"));
    // Leaving the screen puts the selected ticket back to an empty one, with id 0, and drops the
    // draft, so neither shows up in the next chat.
    router->pop();
    EXPECT_EQ(store->selectedTicket().value().id, 0);
    EXPECT_EQ(store->ticketText(), QString());
}

// The detail comes before everything else, so its failure ends the opening with no screen change
// and no message load. runSync returns without any step of the clock: the wait is not reached.
TEST_F(SupportServiceTest, AFailedDetailShowsItsSnackBarAndOpensNoChat)
{
    repository->ticketDetail.answer = [](int) -> RemoteResult<TicketModel> {
        return std::unexpected(RemoteException(RemoteExceptionKind::serverUndefined, 500));
    };
    runSync(store->openDetailsTicket(ticketOf(5)));
    EXPECT_EQ(location(), QStringLiteral("/home"));
    EXPECT_EQ(snackBars, QStringList{AppLocalizations::forLanguage(u"en")->ticketDetailsLoadFailed()});
    EXPECT_TRUE(repository->messages.arguments.isEmpty());
}

// Sending has three steps: the message goes out at once, the chat is reloaded after the usual
// delay, and only then are the input cleared and the scroll asked for.
TEST_F(SupportServiceTest, ASentMessagesInputEmptiesOnlyAfterTheReloadThenTheChatScrollsToTheNewest)
{
    openChat({QStringLiteral("hello")});
    // Made after openChat, so it counts only the scrolls that come from sending.
    QSignalSpy scrolls(store.get(), &SupportStore::chatScrollRequested);
    store->setTicketText(QStringLiteral("it works now"));
    repository->newMessage.answer = [](int) -> RemoteResult<bool> { return true; };
    auto sending = store->sendMessage();
    EXPECT_TRUE(store->isSendingMessage());
    EXPECT_EQ(repository->newMessage.arguments,
              QStringList{QStringLiteral(R"({"text":"it works now","ticket_id":5})")});
    time.advance(SupportService::kMessagesDelay);
    EXPECT_EQ(store->ticketText(), QStringLiteral("it works now")) << "kept until the reload is in";
    EXPECT_FALSE(store->isLoadingMessagesTicket()) << "an update shows no progress";
    // The reload is on its way but not answered. Scrolling now would move the old list, without
    // the new message in it.
    EXPECT_EQ(scrolls.count(), 0);
    repository->messages.reply(messagePage({QStringLiteral("it works now"), QStringLiteral("hello")}));
    runSync(std::move(sending));
    EXPECT_EQ(store->ticketText(), QString());
    EXPECT_FALSE(store->isSendingMessage());
    ASSERT_EQ(scrolls.count(), 1);
    // The newest message is first in the list, so the scroll goes to offset 0.
    EXPECT_EQ(scrolls.first().at(0).toReal(), 0.0);
    EXPECT_EQ(scrolls.first().at(1).toInt(), 200);
    EXPECT_EQ(messageTexts().size(), 2);
}

// A refused message leaves the text in the input so it can be sent again, and the sending flag
// still goes down.
TEST_F(SupportServiceTest, AMessageThatIsNotSentKeepsTheInputAndDoesNotScroll)
{
    openChat({QStringLiteral("hello")});
    QSignalSpy scrolls(store.get(), &SupportStore::chatScrollRequested);
    store->setTicketText(QStringLiteral("again"));
    repository->newMessage.answer = [](int) -> RemoteResult<bool> {
        return std::unexpected(backendError("error.ticket_closed"));
    };
    runSync(store->sendMessage());
    EXPECT_EQ(store->ticketText(), QStringLiteral("again"));
    EXPECT_FALSE(store->isSendingMessage());
    EXPECT_EQ(scrolls.count(), 0);
    EXPECT_EQ(snackBars, QStringList{AppLocalizations::forLanguage(u"en")->errorSendMessage()});
    // This one request is the load from opening the chat; a failed send starts no reload.
    EXPECT_EQ(repository->messages.arguments.size(), 1);
}

// Calls the service directly. The flag goes up before the wait, and the throw comes only after it,
// so the flag has to be cleared although the load never reaches its normal end.
TEST_F(SupportServiceTest, AMessageLoadThatThrowsLeavesNoSpinner)
{
    repository->messages.answer = [](int) -> RemoteResult<PaginationModel<MessageModel>> {
        throw std::runtime_error("broken reply");
    };
    auto loading = service->fetchMessagesSelectedTicket(5);
    EXPECT_TRUE(service->isLoadingMessagesTicket().value());
    time.advance(SupportService::kMessagesDelay);
    EXPECT_THROW(runSync(std::move(loading)), std::runtime_error);
    EXPECT_FALSE(service->isLoadingMessagesTicket().value());
}

// A reply counts only if it belongs to the newest chat load and to the same account. Two cases are
// played: a second chat opened while the first one's load is open, and a reset in the middle of
// loads.
TEST_F(SupportServiceTest, LateMessagesOfAnotherChatOrAnotherAccountAreDropped)
{
    auto chatA = service->fetchMessagesSelectedTicket(1);
    time.advance(SupportService::kMessagesDelay);
    auto chatB = service->fetchMessagesSelectedTicket(2);
    time.advance(SupportService::kMessagesDelay);
    // Both loads are open here, and the first reply goes to the older one, chat 1. Its message
    // must not appear in chat 2, nor may its end clear the flag that now belongs to chat 2.
    repository->messages.reply(messagePage({QStringLiteral("A")}));
    runSync(std::move(chatA));
    EXPECT_TRUE(messageTexts().isEmpty());
    EXPECT_TRUE(service->isLoadingMessagesTicket().value()) << "B's load still shows";
    repository->messages.reply(messagePage({QStringLiteral("B")}));
    runSync(std::move(chatB));
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("B")});
    EXPECT_FALSE(service->isLoadingMessagesTicket().value());

    // Removes the fixture's instant answer, so that the ticket load is still open when the reset
    // comes.
    repository->tickets.answer = nullptr;
    auto tickets = service->fetchTickets();
    // The same ticket as before, so the reset alone, and not a change of chat, must make this load
    // outdated.
    auto messages = service->fetchMessagesSelectedTicket(2);
    time.advance(SupportService::kMessagesDelay);
    // Clears the messages and the spinner at once, without waiting for the open calls to end.
    service->reset();
    EXPECT_TRUE(messageTexts().isEmpty());
    EXPECT_FALSE(service->isLoadingMessagesTicket().value());
    // The replies arrive after the reset. Both tasks must still run to their end, but must not
    // write their results into the lists that now belong to the next account.
    repository->tickets.reply(ticketPage({9}));
    repository->messages.reply(messagePage({QStringLiteral("old account")}));
    runSync(std::move(tickets));
    runSync(std::move(messages));
    EXPECT_TRUE(service->ticketsList().value().isEmpty());
    EXPECT_TRUE(messageTexts().isEmpty());
}

} // namespace
} // namespace orlix
