/*
 * Pins down the contract of ServiceLocator, a registry that finds shared objects by their type. An
 * entry is a ready singleton, a lazy singleton whose factory runs on first request, or a factory
 * that runs on each request. Factories receive the locator, so one get() can lead to further calls
 * on it while it is still running. Many tests deal with what follows from that: cycles,
 * registration or reset from inside a factory, and attempts that fail. The fixture gives each test
 * a fresh locator.
 */
#include "shared/di/service_locator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace orlix {
namespace {

// The id tells which run of a factory produced the object.
struct Counter {
    int id = 0;
};

// Abstract, so the type a service is registered under differs from the type of the object behind
// it.
struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string greet() const = 0;
};

struct EnglishGreeter final : Greeter {
    std::string greet() const override { return "hello"; }
};

struct NeedsCounter {
    std::shared_ptr<Counter> counter;
};

class ServiceLocatorTest : public ::testing::Test {
protected:
    ServiceLocator locator;
    int made = 0;

    // Numbers its objects from 1 through `made`, so a test can see both how often the factory ran
    // and which run made an object. The lambda captures the fixture, which is fine for a locator
    // that is a member of the same fixture.
    ServiceLocator::Factory<Counter> countingFactory()
    {
        return [this](ServiceLocator &) { return std::make_shared<Counter>(Counter{++made}); };
    }
};

TEST_F(ServiceLocatorTest, ASingletonIsTheObjectItWasGiven)
{
    auto greeter = std::make_shared<EnglishGreeter>();
    // The explicit type files the object under the interface. Left to deduction it would be filed
    // under EnglishGreeter, and get<Greeter>() would not find it.
    locator.registerSingleton<Greeter>(greeter);
    EXPECT_TRUE(locator.isRegistered<Greeter>());
    EXPECT_EQ(locator.get<Greeter>().get(), greeter.get());
    EXPECT_EQ(locator.get<Greeter>()->greet(), "hello");
}

TEST_F(ServiceLocatorTest, ALazySingletonIsMadeOnceOnFirstRequest)
{
    locator.registerLazySingleton<Counter>(countingFactory());
    // Registering must not run the factory; the first get() does.
    EXPECT_EQ(made, 0);

    auto first = locator.get<Counter>();
    auto second = locator.get<Counter>();

    EXPECT_EQ(made, 1);
    EXPECT_EQ(first.get(), second.get());
}

TEST_F(ServiceLocatorTest, AFactoryMakesANewObjectEveryTime)
{
    locator.registerFactory<Counter>(countingFactory());
    auto first = locator.get<Counter>();
    auto second = locator.get<Counter>();
    // Both objects are still held here, so differing addresses cannot come from reused memory.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(second->id, 2);
}

TEST_F(ServiceLocatorTest, FactoriesReceiveTheLocatorToFindTheirDependencies)
{
    // Registered before the Counter it depends on: the order is free because the factory looks its
    // dependency up when it runs, not when it is registered.
    locator.registerLazySingleton<NeedsCounter>(
        [](ServiceLocator &services) { return std::make_shared<NeedsCounter>(NeedsCounter{services.get<Counter>()}); });
    locator.registerLazySingleton<Counter>(countingFactory());
    // Whichever get() is evaluated first, both sides must end at the one lazily made Counter.
    EXPECT_EQ(locator.get<NeedsCounter>()->counter.get(), locator.get<Counter>().get());
}

TEST_F(ServiceLocatorTest, AnUnregisteredTypeIsAClearError)
{
    try {
        locator.get<Counter>();
        FAIL() << "expected ServiceLocatorError";
    } catch (const ServiceLocatorError &error) {
        // The message has to carry the readable, qualified type name, in the spelling that GCC and
        // Clang demanglers use for an unnamed namespace.
        EXPECT_NE(std::string(error.what()).find("orlix::(anonymous namespace)::Counter"), std::string::npos)
            << error.what();
    }
    // Asking for a missing type must not create an entry for it.
    EXPECT_FALSE(locator.isRegistered<Counter>());
}

TEST_F(ServiceLocatorTest, RegisteringATypeTwiceIsAnErrorWhateverTheKinds)
{
    using Register = std::function<void(ServiceLocator &)>;
    // Each kind is tried after each kind, itself included, which gives 3 x 3 = 9 ordered pairs.
    const Register kinds[] = {
        [](ServiceLocator &l) { l.registerSingleton(std::make_shared<Counter>()); },
        [](ServiceLocator &l) {
            l.registerLazySingleton<Counter>([](ServiceLocator &) { return std::make_shared<Counter>(); });
        },
        [](ServiceLocator &l) {
            l.registerFactory<Counter>([](ServiceLocator &) { return std::make_shared<Counter>(); });
        },
    };
    for (size_t first = 0; first < std::size(kinds); ++first) {
        for (size_t second = 0; second < std::size(kinds); ++second) {
            // A new locator for each pair, so the first registration succeeds and just the second
            // one can clash.
            ServiceLocator fresh;
            kinds[first](fresh);
            EXPECT_THROW(kinds[second](fresh), ServiceLocatorError) << first << " then " << second;
        }
    }
}

TEST_F(ServiceLocatorTest, NothingIsAnErrorAtRegistrationOrWhenMade)
{
    // A null object and an empty factory are refused at registration, whether the factory is given
    // as nullptr or as {}.
    EXPECT_THROW(locator.registerSingleton<Counter>(nullptr), ServiceLocatorError);
    EXPECT_THROW(locator.registerLazySingleton<Greeter>(nullptr), ServiceLocatorError);
    EXPECT_THROW(locator.registerFactory<Greeter>({}), ServiceLocatorError);

    // This factory is not empty, so its null result can come to light no earlier than the first
    // get().
    locator.registerLazySingleton<NeedsCounter>([](ServiceLocator &) { return nullptr; });
    EXPECT_THROW(locator.get<NeedsCounter>(), ServiceLocatorError);
}

TEST_F(ServiceLocatorTest, ACycleIsAnErrorNotEndlessRecursion)
{
    struct A {};
    struct B {};
    // Making A asks for B, and making B asks for A again while A is still being made. The results
    // of the inner calls are dropped because the recursion is all that matters here.
    locator.registerLazySingleton<A>([](ServiceLocator &l) {
        l.get<B>();
        return std::make_shared<A>();
    });
    locator.registerLazySingleton<B>([](ServiceLocator &l) {
        l.get<A>();
        return std::make_shared<B>();
    });
    // The shortest cycle, a type that asks for itself, registered as a plain factory to show that
    // the check is not limited to lazy singletons.
    locator.registerFactory<Counter>([](ServiceLocator &l) { return l.get<Counter>(); });

    EXPECT_THROW(locator.get<A>(), ServiceLocatorError);
    // The failed attempt leaves nothing half-made behind: the answer is the same.
    EXPECT_THROW(locator.get<B>(), ServiceLocatorError);
    EXPECT_THROW(locator.get<Counter>(), ServiceLocatorError);
}

TEST_F(ServiceLocatorTest, AFailedLazySingletonCanBeRetried)
{
    int attempts = 0;
    // Attempt 1 throws and stores nothing, attempt 2 makes the object with id 2, and the third
    // get() returns that stored object, so the count stays at 2.
    locator.registerLazySingleton<Counter>([&attempts](ServiceLocator &) {
        if (++attempts == 1)
            throw std::runtime_error("not yet");
        return std::make_shared<Counter>(Counter{attempts});
    });

    EXPECT_THROW(locator.get<Counter>(), std::runtime_error);
    EXPECT_EQ(locator.get<Counter>()->id, 2);
    EXPECT_EQ(locator.get<Counter>()->id, 2);
    EXPECT_EQ(attempts, 2);
}

TEST_F(ServiceLocatorTest, AFactoryMayRegisterMoreServicesWhileRunning)
{
    struct Many {
        int n;
    };
    locator.registerLazySingleton<NeedsCounter>([](ServiceLocator &l) {
        // Enough new entries to make the table grow under the running get().
        l.registerLazySingleton<Counter>([](ServiceLocator &) { return std::make_shared<Counter>(Counter{7}); });
        l.registerSingleton(std::make_shared<Many>(Many{1}));
        l.registerSingleton(std::make_shared<std::string>("x"));
        l.registerSingleton(std::make_shared<int>(1));
        l.registerSingleton(std::make_shared<double>(1.0));
        l.registerSingleton(std::make_shared<long>(1));
        l.registerSingleton(std::make_shared<char>('c'));
        l.registerSingleton(std::make_shared<short>(1));
        l.registerSingleton(std::make_shared<float>(1));
        l.registerSingleton(std::make_shared<unsigned>(1));
        l.registerSingleton(std::make_shared<std::u16string>());
        l.registerSingleton(std::make_shared<std::wstring>());
        l.registerSingleton(std::make_shared<long long>(1));
        l.registerSingleton(std::make_shared<unsigned long>(1));
        l.registerSingleton(std::make_shared<unsigned short>(1));
        return std::make_shared<NeedsCounter>(NeedsCounter{l.get<Counter>()});
    });
    // The outer get() must not rely on a reference into the table that the insertions may have
    // moved, yet its result has to be stored in the right entry: the second get() returns the same
    // pointer. This local `made` hides the fixture's counter.
    auto made = locator.get<NeedsCounter>();
    EXPECT_EQ(made->counter->id, 7);
    EXPECT_EQ(locator.get<NeedsCounter>().get(), made.get());
}

TEST_F(ServiceLocatorTest, AFactoryThatResetsTheLocatorLeavesNoHalfEntry)
{
    // The reset removes the very entry whose factory is running.
    locator.registerLazySingleton<Counter>([](ServiceLocator &l) {
        l.reset();
        return std::make_shared<Counter>();
    });
    // The running get() has to finish without its entry and must not bring it back when it stores
    // the result.
    EXPECT_NO_THROW(locator.get<Counter>());
    EXPECT_FALSE(locator.isRegistered<Counter>());
}

TEST_F(ServiceLocatorTest, ResetForgetsEverything)
{
    locator.registerLazySingleton<Counter>(countingFactory());
    auto before = locator.get<Counter>();
    locator.reset();

    EXPECT_FALSE(locator.isRegistered<Counter>());
    EXPECT_THROW(locator.get<Counter>(), ServiceLocatorError);
    locator.registerLazySingleton<Counter>(countingFactory());
    // `before` keeps the old object alive, so a different address proves that a new one was made.
    EXPECT_NE(locator.get<Counter>().get(), before.get());
    EXPECT_EQ(before->id, 1); // objects already handed out live on
}

TEST(ServiceLocatorInstance, IsOneProcessWideObject)
{
    EXPECT_EQ(&ServiceLocator::instance(), &ServiceLocator::instance());
}

} // namespace
} // namespace orlix
