/*
 * Checks that an ActionGuard holds back property notifications until its scope ends, so that
 * listeners see one change with the final values. A small store computes width from low and high,
 * and the fixture records what a notifier and the NOTIFY signal deliver. The tests set both inputs
 * with no guard, with one guard, with nested guards and with an exception. A last test repeats the
 * idea with plain QProperty values.
 */
#include "shared/state/action_guard.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QProperty>

#include <stdexcept>
#include <vector>

namespace orlix {
namespace {

// A store in the shape the application's stores have: bindable properties
// with NOTIFY signals and one property computed from the others.
class RangeStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(int low READ low WRITE setLow NOTIFY lowChanged BINDABLE bindableLow)
    Q_PROPERTY(int high READ high WRITE setHigh NOTIFY highChanged BINDABLE bindableHigh)
    Q_PROPERTY(int width READ width NOTIFY widthChanged BINDABLE bindableWidth)

public:
    RangeStore()
    {
        // Reading through value() registers low_ and high_ as dependencies, so setting either one
        // recomputes the width.
        width_.setBinding([this] { return high_.value() - low_.value(); });
    }

    int low() const { return low_; }
    void setLow(int value) { low_ = value; }
    QBindable<int> bindableLow() { return &low_; }
    int high() const { return high_; }
    void setHigh(int value) { high_ = value; }
    QBindable<int> bindableHigh() { return &high_; }
    int width() const { return width_; }
    QBindable<int> bindableWidth() { return &width_; }

Q_SIGNALS:
    void lowChanged();
    void highChanged();
    void widthChanged();

private:
    Q_OBJECT_BINDABLE_PROPERTY(RangeStore, int, low_, &RangeStore::lowChanged)
    Q_OBJECT_BINDABLE_PROPERTY(RangeStore, int, high_, &RangeStore::highChanged)
    Q_OBJECT_BINDABLE_PROPERTY(RangeStore, int, width_, &RangeStore::widthChanged)
};

class ActionGuardTest : public ::testing::Test {
protected:
    RangeStore store;
    std::vector<int> widthsSeen; // what a listener saw on each notification
    // The notifier object has to be kept, since destroying it ends the subscription. It comes
    // after store and widthsSeen because it uses both.
    QPropertyNotifier listener = store.bindableWidth().addNotifier([this] { widthsSeen.push_back(store.width()); });
    int widthSignals = 0;

    void SetUp() override
    {
        QObject::connect(&store, &RangeStore::widthChanged, &store, [this] { ++widthSignals; });
    }
};

TEST_F(ActionGuardTest, WithoutAGuardEachChangeNotifiesOnItsOwn)
{
    store.setLow(1);
    store.setHigh(5);
    // Low 1 with high still 0 gives -1, a state nobody asked for; high 5 then gives 4.
    EXPECT_EQ(widthsSeen, (std::vector<int>{-1, 4}));
    EXPECT_EQ(widthSignals, 2);
}

TEST_F(ActionGuardTest, ChangesInOneActionNotifyOnceWithTheFinalState)
{
    {
        ActionGuard action;
        store.setLow(1);
        store.setHigh(5);
        EXPECT_TRUE(widthsSeen.empty());
    }
    EXPECT_EQ(widthsSeen, std::vector<int>{4});
    EXPECT_EQ(widthSignals, 1);
    EXPECT_EQ(store.width(), 4);
}

TEST_F(ActionGuardTest, NestedActionsNotifyWhenTheOutermostEnds)
{
    {
        ActionGuard outer;
        store.setLow(2);
        {
            ActionGuard inner;
            store.setHigh(10);
        }
        // The end of the inner guard must not release anything while the outer one is open.
        // Afterwards 10 - 2 gives the single value 8.
        EXPECT_TRUE(widthsSeen.empty());
    }
    EXPECT_EQ(widthsSeen, std::vector<int>{8});
}

TEST_F(ActionGuardTest, AnActionLeftByAnExceptionStillDeliversItsChanges)
{
    try {
        ActionGuard action;
        store.setLow(3);
        store.setHigh(4);
        throw std::runtime_error("failed half-way");
    } catch (const std::runtime_error &) {
    }
    // Unwinding destroys the guard, which delivers the values set before the throw: 4 - 3 = 1.
    EXPECT_EQ(widthsSeen, std::vector<int>{1});

    // And the group is closed: later changes notify at once again.
    store.setHigh(6);
    // Low is still 3, so high 6 adds a width of 3.
    EXPECT_EQ(widthsSeen, (std::vector<int>{1, 3}));
}

TEST(ActionGuardPlain, PlainPropertiesWithAComputedOneNotifyOnce)
{
    QProperty<int> a(1);
    QProperty<int> b(1);
    QProperty<int> sum([&] { return a.value() + b.value(); });
    int notifications = 0;
    auto notifier = sum.addNotifier([&] { ++notifications; });
    {
        ActionGuard action;
        a = 10;
        b = 20;
    }
    // Without the guard the sum would go from 2 to 11 and then to 30, which is two notifications.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(sum.value(), 30);
}

} // namespace
} // namespace orlix

#include "action_guard_test.moc"
