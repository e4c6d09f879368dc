// The support pages' rules: the bell colour by priority, the form's order of
// checks, the option page's lists and the chat's time text.
#include "app/l10n/app_localizations.h"
#include "app/services/support/ticket_form.h"
#include "app/support/support_format.h"
#include "support/local_zone.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using namespace Qt::StringLiterals;

// Calls the support functions directly with fixed inputs and compares their answers, with no page,
// store or service involved. Most cases sit in tables whose loops stream the input into the
// failure message, so a failing row can be told from its neighbours. The tests hand nothing on to
// one another; the only surroundings one of them sets up is the time zone for the message times.
// The option page checks take their titles from english(), which dereferences the lookup at once
// and so relies on "en" having texts.
const AppLocalizations &english()
{
    return *AppLocalizations::forLanguage(u"en");
}

TEST(SupportRules, TheBellTakesThePriorityColourAndGreyForAnythingElse)
{
    // Only 2, 3 and 4 have a colour of their own; 1 is a real priority yet shares the grey of
    // unknown values. The leading FF is the alpha, so the comparison also requires an opaque
    // colour.
    const std::pair<qint64, QRgb> cases[] = {
        {0, 0xFF434363}, {1, 0xFF434363}, {2, 0xFF60C37F}, {3, 0xFFD7AA35},
        {4, 0xFFF44336}, {5, 0xFF434363}, {7, 0xFF434363}, {-1, 0xFF434363},
    };
    for (const auto &[priority, colour] : cases)
        EXPECT_EQ(support::priorityColor(priority).rgba(), colour) << priority;
}

// The bell's words for a screen reader: the priority's name after
// "Priority" (before it in Turkish, where it reads "high priority"), and
// nothing for a priority without a name.
TEST(SupportRules, TheBellNamesItsPriorityInEachLanguage)
{
    // A QString() here matches any empty label, since Qt compares null and empty strings as equal.
    const struct {
        qint64 priority;
        const char *language;
        QString label;
    } cases[] = {
        {1, "en", u"Priority Low"_s},  {2, "en", u"Priority Medium"_s},
        {3, "en", u"Priority High"_s}, {4, "en", u"Priority Critical"_s},
        {0, "en", QString()},          {5, "en", QString()},
        {-1, "en", QString()},         {7, "ru", QString()},
    };
    for (const auto &c : cases) {
        const QString language = QString::fromLatin1(c.language);
        EXPECT_EQ(support::priorityLabel(c.priority, *AppLocalizations::forLanguage(language), language), c.label)
            << c.priority;
    }
    // Only the presence of both words is checked, so either word order passes, as Turkish needs.
    // The priority word is trimmed because blanks around it in the catalogue need not survive in
    // the label.
    for (const QString &language : {u"ru"_s, u"fr"_s, u"de"_s, u"es"_s, u"tr"_s}) {
        const AppLocalizations &texts = *AppLocalizations::forLanguage(language);
        const QString label = support::priorityLabel(3, texts, language);
        EXPECT_TRUE(label.contains(texts.priority().trimmed()) && label.contains(texts.high()))
            << language.toStdString() << ": " << label.toStdString();
    }
}

TEST(SupportRules, TheFormIsCheckedSubjectTextDepartmentPriorityInThatOrder)
{
    using support::TicketFormProblem;
    const auto D = SupportDepartmentType::support;
    const auto P = PriorityFeedback::low;
    const auto noD = SupportDepartmentType::empty;
    const auto noP = PriorityFeedback::empty;
    struct Case {
        const char *subject;
        const char *text;
        SupportDepartmentType department;
        PriorityFeedback priority;
        TicketFormProblem problem;
    };
    // Rows with several gaps pin the order: {"s", "", noD, noP} lacks three things and must answer
    // text, the earliest of them. Rows with a single gap show that each check also works alone.
    const Case cases[] = {
        {"", "", noD, noP, TicketFormProblem::subject},
        {"", "text", D, P, TicketFormProblem::subject},
        {"s", "", noD, noP, TicketFormProblem::text},
        {"s", "", D, P, TicketFormProblem::text},
        {"s", "t", noD, noP, TicketFormProblem::department},
        {"s", "t", noD, P, TicketFormProblem::department},
        {"s", "t", D, noP, TicketFormProblem::priority},
        {"s", "t", D, P, TicketFormProblem::none},
        // Texts are not trimmed: blanks count as filled.
        {"   ", "\n", D, P, TicketFormProblem::none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(support::ticketFormProblem(QString::fromUtf8(c.subject), QString::fromUtf8(c.text), c.department,
                                             c.priority),
                  c.problem)
            << c.subject << "|" << c.text << "|" << int(c.department) << "|" << int(c.priority);
}

TEST(SupportRules, TheOptionPageOffersTheEnumerationOfItsRoute)
{
    using support::OptionKind;
    EXPECT_EQ(support::optionKindOf(QStringLiteral("PriorityFeedback")), OptionKind::priority);
    EXPECT_EQ(support::optionKindOf(QStringLiteral("SupportDepartmentType")), OptionKind::department);
    // The match is exact: another case or one trailing blank already gives none.
    for (const char *other : {"", "priorityfeedback", "PriorityFeedback ", "Other"})
        EXPECT_EQ(support::optionKindOf(QString::fromLatin1(other)), OptionKind::none) << other;

    const support::OptionConfig priorities =
        support::optionConfig(OptionKind::priority, SupportDepartmentType::empty, PriorityFeedback::empty, english());
    EXPECT_EQ(priorities.title, QStringLiteral("Priority"));
    // A fatal check, because at(2) below must not run on a shorter list.
    ASSERT_EQ(priorities.options.size(), 4);
    // Ids run one ahead of list positions here: position 2 holds id 3, the value that selectedId
    // is compared with.
    EXPECT_EQ(priorities.options.at(2).id, 3);
    EXPECT_EQ(priorities.options.at(2).title, QStringLiteral("High"));
    EXPECT_EQ(priorities.selectedId, 1) << "nothing chosen checks the first";
    EXPECT_EQ(
        support::optionConfig(OptionKind::priority, SupportDepartmentType::empty, PriorityFeedback::critical, english())
            .selectedId,
        4);

    // Both choices are passed, but only the one of the requested kind may count: refund gives 2,
    // while high would give 3.
    const support::OptionConfig departments =
        support::optionConfig(OptionKind::department, SupportDepartmentType::refund, PriorityFeedback::high, english());
    EXPECT_EQ(departments.title, QStringLiteral("Department"));
    ASSERT_EQ(departments.options.size(), 4);
    EXPECT_EQ(departments.options.at(3).title, QStringLiteral("Project administration"));
    EXPECT_EQ(departments.selectedId, 2);

    // With no kind, the choices passed in are ignored, and selectedId is 0 rather than the
    // fallback 1 seen for priorities.
    const support::OptionConfig none =
        support::optionConfig(OptionKind::none, SupportDepartmentType::refund, PriorityFeedback::high, english());
    EXPECT_TRUE(none.title.isEmpty());
    EXPECT_TRUE(none.options.isEmpty());
    EXPECT_EQ(none.selectedId, 0);
}

TEST(SupportRules, MessageTimesAreLocalWithLeadingZerosAndTheFullYear)
{
    // Set before any conversion, so the expected texts don't depend on the zone of the machine
    // running the test.
    test::LocalZone moscow("Europe/Moscow"); // three hours ahead of UTC
    // Conversion may move the date too: 22:30 UTC plus three hours is 01:30 on the next day, here
    // in the next year. An explicit offset is taken off first: 06:05+02:00 is 04:05 UTC, shown as
    // 07:05. Unreadable input gives an empty text, not a placeholder.
    const std::pair<const char *, const char *> cases[] = {
        {"2025-04-03T06:05:00Z", "09:05  03.04.2025"},
        {"2025-04-03T06:05:00", "09:05  03.04.2025"}, // no zone: UTC
        {"2025-12-31T22:30:00Z", "01:30  01.01.2026"},
        {"2025-04-03T06:05:00+02:00", "07:05  03.04.2025"},
        {"", ""},
        {"not a time", ""},
        {"2025-13-40T99:00:00Z", ""},
    };
    for (const auto &[created, shown] : cases)
        EXPECT_EQ(support::messageTime(QString::fromLatin1(created)), QString::fromLatin1(shown)) << created;
}

TEST(SupportRules, SupportMessagesHaveNoUser)
{
    // The id is left as constructed, which must count as having no user; setting 1 alone turns the
    // answer.
    MessageModel message;
    EXPECT_TRUE(support::isSupportMessage(message));
    message.userId = 1;
    EXPECT_FALSE(support::isSupportMessage(message));
}

} // namespace
} // namespace orlix
