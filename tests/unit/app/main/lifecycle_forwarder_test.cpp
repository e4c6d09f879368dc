/*
 * Feeds a LifecycleForwarder scripted visibility and focus changes, then checks which state names
 * its listener heard and how often its resume action ran. Each table row gets a fresh forwarder:
 * the test body registers both callbacks before the first event, replays the row's events in order
 * and compares the two results at the end. Together the rows pin that a resume belongs to a return
 * from minimised or hidden, and that regaining focus alone does not count as one.
 */
#include "app/main/lifecycle_forwarder.h"

#include <gtest/gtest.h>

namespace orlix::app {
namespace {

using platform::WindowVisibility;

// What the desktop reports, in order: a visibility, or a focus change.
struct Event {
    // The helpers below fill exactly one of the two fields; the replay loop skips the empty one.
    std::optional<WindowVisibility> visibility;
    std::optional<bool> focus;
};
Event shown()
{
    return {WindowVisibility::shown, {}};
}
Event minimised()
{
    return {WindowVisibility::minimised, {}};
}
Event hidden()
{
    return {WindowVisibility::hidden, {}};
}
Event focus(bool active)
{
    return {{}, active};
}

struct LifecycleCase {
    const char *name;
    QList<Event> events;
    QStringList states;
    int refreshes;
};

class LifecycleForwarding : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleForwarding, ResumesOnlyOnAReturnFromAway)
{
    LifecycleForwarder forwarder;
    QStringList states;
    int refreshes = 0;
    forwarder.addListener([&](AppLifecycleState state) { states << lifecycleStateName(state); });
    forwarder.addResumeAction([&] {
        // The listeners (client-log hooks) heard it first.
        EXPECT_EQ(states.last(), "resumed");
        ++refreshes;
    });
    for (const Event &event : GetParam().events) {
        if (event.visibility)
            forwarder.onWindowVisibility(*event.visibility);
        if (event.focus)
            forwarder.onFocus(*event.focus);
    }
    EXPECT_EQ(states, GetParam().states);
    EXPECT_EQ(refreshes, GetParam().refreshes);
}

// Leaving passes through "inactive" before "hidden", so minimised() alone yields two states. In
// HiddenAndBack the earlier focus(false) has already given "inactive", so hidden() adds just
// "hidden", and focus(true) while away adds nothing. A second way of being away, as in minimised()
// then hidden(), is still one absence with one refresh.
INSTANTIATE_TEST_SUITE_P(
    Table, LifecycleForwarding,
    ::testing::Values(LifecycleCase{"FocusChangesNeverResume",
                                    {focus(false), focus(true), focus(false), focus(true)},
                                    {"inactive", "inactive"},
                                    0},
                      LifecycleCase{"ShownWhileShownIsNothing", {shown(), shown()}, {}, 0},
                      LifecycleCase{"MinimisedAndBack", {minimised(), shown()}, {"inactive", "hidden", "resumed"}, 1},
                      LifecycleCase{"HiddenAndBack",
                                    {focus(false), hidden(), focus(true), shown()},
                                    {"inactive", "hidden", "resumed"},
                                    1},
                      LifecycleCase{"MinimisedThenHiddenIsOneAbsence",
                                    {minimised(), hidden(), shown(), shown()},
                                    {"inactive", "hidden", "resumed"},
                                    1},
                      LifecycleCase{"TwoAbsences",
                                    {hidden(), shown(), minimised(), shown()},
                                    {"inactive", "hidden", "resumed", "inactive", "hidden", "resumed"},
                                    2}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orlix::app
