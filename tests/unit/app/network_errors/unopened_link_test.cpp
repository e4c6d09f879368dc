// An outside link that nothing opened says so: whatever way the opening
// failed, one error snack bar; an opened link says nothing.
#include "app/navigation/unopened_link.h"

#include "recording_navigation.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orlix::test {
namespace {

// Compared letter for letter with what StoreMessages puts on the snack bar, so a change to the
// English wording has to be made here as well.
const QString kUnopened = QStringLiteral("Unable to open the link. Please try again.");

// What the wrapped opener does: noOpener leaves the UrlOpener empty, while the other three build
// one that returns true, returns false or throws.
enum class Answer { opened, nothing, throws, noOpener };

TEST(UnopenedLink, EveryWayOfNotOpeningShowsOneSnackBar)
{
    const struct {
        const char *name;
        Answer answer;
        bool result;
        QStringList snackBars;
    } cases[] = {
        {"opened", Answer::opened, true, {}},
        {"no handler for the address", Answer::nothing, false, {kUnopened}},
        {"the desktop threw", Answer::throws, false, {kUnopened}},
        {"no opener at all", Answer::noOpener, false, {kUnopened}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto navigation = std::make_shared<RecordingNavigation>();
        QStringList asked;
        UrlOpener open;
        if (c.answer != Answer::noOpener) {
            // The answer is copied but asked is taken by reference, so asked has to stay declared
            // ahead of the wrapper that ends up holding this lambda.
            open = [&asked, answer = c.answer](const QUrl &url) {
                asked << url.toString();
                if (answer == Answer::throws)
                    throw std::runtime_error("no desktop session");
                return answer == Answer::opened;
            };
        }
        const UrlOpener reporting = reportingUrlOpener(std::move(open), navigation, std::make_shared<EnglishTexts>());
        EXPECT_EQ(reporting(QUrl(QStringLiteral("mailto:help@orlixvpn.invalid"))), c.result);
        // A present opener is asked exactly once with the address unchanged, even when it throws;
        // an empty one is never called.
        EXPECT_EQ(asked, c.answer == Answer::noOpener ? QStringList{}
                                                      : QStringList{QStringLiteral("mailto:help@orlixvpn.invalid")});
        EXPECT_EQ(navigation->snackBars, c.snackBars);

        // The same through an opening that is awaited.
        navigation->snackBars.clear();
        // An awaited opening only ends in true or false here, so the three failing rows all run it
        // with false.
        const auto opening = [](bool opened) -> QCoro::Task<bool> { co_return opened; };
        EXPECT_EQ(
            runSync(reportIfUnopened(opening(c.result), StoreMessages(navigation, std::make_shared<EnglishTexts>()))),
            c.result);
        EXPECT_EQ(navigation->snackBars, c.snackBars);
    }
}

TEST(UnopenedLink, WithoutANavigationServiceNothingBreaks)
{
    // The opener returns false on purpose: that takes the reporting path, where both the
    // navigation and the texts are null.
    const UrlOpener reporting = reportingUrlOpener([](const QUrl &) { return false; }, nullptr, nullptr);
    EXPECT_FALSE(reporting(QUrl(QStringLiteral("https://orlixvpn.invalid"))));
}

} // namespace
} // namespace orlix::test
