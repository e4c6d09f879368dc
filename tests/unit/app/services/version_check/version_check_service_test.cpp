// The update decision, its snooze and the update address, on virtual time.
#include "unit/app/network_errors/recording_navigation.h"

#include "app/di/preference_snooze_storage.h"
#include "app/services/version_check/version_check_service.h"
#include "data/preference/key_value_store.h"
#include "shared/async/shared_future.h"
#include "shared/log/log.h"
#include "shared/log/log_buffer.h"
#include "support/manual_time.h"
#include "support/run_sync.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using test::ManualTime;

// The remote configuration as the version check sees it; its first load ends
// when the test says so.
class FakeUpdateSource final : public UpdateConfigSource {
public:
    QCoro::Task<> initialize() override
    {
        ++initializeCalls;
        // All callers wait on the same promise, so settling it once ends a pending load and lets
        // later checks go straight on.
        co_await loaded.future();
    }
    // Answers whatever the test has put in the field, whether or not the load has ended. That is
    // how a test gets a cached copy while the fetch still hangs.
    std::optional<UpdateSection> updateSection() const override { return section; }

    SharedPromise<void> loaded;
    // May be replaced between two checks of one test; nullopt stands for no configuration at all.
    std::optional<UpdateSection> section;
    int initializeCalls = 0;
};

// Takes the version before the build, the reverse of the order in UpdateSection, so that a case
// without a build can leave the argument out.
UpdateSection update(UpdateStatus status, std::optional<QString> version, std::optional<qint64> build = std::nullopt,
                     std::optional<QString> storeUrl = std::nullopt)
{
    return UpdateSection{status, build, std::move(version), std::move(storeUrl)};
}

class VersionCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Log::resetForTesting();
        Log::setEnabled(true);
        LogBuffer::instance().clear();
        // The fixture keeps its own handle on the store, so tests can read what the service wrote
        // and plant entries of their own.
        preferences = KeyValueStore::load(dir.filePath(QStringLiteral("prefs.json")));
        VersionCheckService::Dependencies deps;
        deps.config = source;
        deps.preferences = std::make_shared<PreferenceSnoozeStorage>(preferences);
        // One virtual time is both clock and scheduler, so a single advance moves the age of a
        // snooze and the time limit on the load together.
        deps.clock = &time;
        deps.scheduler = &time;
        // The address is noted before the outcome is decided, so attempts that throw or are
        // declined show up in the list too.
        deps.openUrl = [this](const QUrl &url) {
            opened << url.toString();
            if (openThrows)
                throw std::runtime_error("no desktop session");
            return openAnswers;
        };
        deps.productSite = QUrl(QStringLiteral("https://product.invalid"));
        deps.navigation = navigation;
        service = std::make_unique<VersionCheckService>(std::move(deps));
    }
    // Some tests have settled the promise by now, one of them with an exception, so the fixture
    // relies on a second settling being accepted.
    void TearDown() override
    {
        // A check that stopped waiting left the first load running; it ends
        // here, as the real one does, instead of waiting for ever in a frame
        // nothing frees.
        source->loaded.setValue();
        Log::resetForTesting();
    }

    // A check whose configuration has loaded.
    VersionCheckData checkLoaded()
    {
        // The load stays ended afterwards, so a test needs this helper for its first check and can
        // then call check() directly.
        source->loaded.setValue();
        return test::runSync(service->check());
    }

    QStringList logLines() const
    {
        QStringList lines;
        for (const LogEntry &entry : LogBuffer::instance().snapshot(QStringLiteral("VersionCheckService")))
            lines << entry.message;
        return lines;
    }

    // Declared first and so destroyed last, after the store whose file lies in it.
    QTemporaryDir dir;
    // The service holds plain pointers to this, so it has to be declared before the service and
    // outlive it.
    ManualTime time;
    std::shared_ptr<FakeUpdateSource> source = std::make_shared<FakeUpdateSource>();
    std::shared_ptr<KeyValueStore> preferences;
    std::shared_ptr<test::RecordingNavigation> navigation = std::make_shared<test::RecordingNavigation>();
    std::unique_ptr<VersionCheckService> service;
    QStringList opened;
    // False plays a desktop that declines the address, which is a different failure from
    // openThrows, where the call itself fails.
    bool openAnswers = true;
    bool openThrows = false;
};

// The third expected value is the label: the version, then a plus sign and the build if there is
// one. 2.1.0 with build 45 gives "2.1.0+45", a build alone gives "+3", and neither gives an empty
// label. An up-to-date result keeps the version but has no label.
TEST_F(VersionCheckTest, TheDecisionFollowsTheBackendsStatus)
{
    struct Case {
        const char *name;
        std::optional<UpdateSection> section;
        VersionCheckData expected;
    };
    const QString v = QStringLiteral("2.1.0");
    const Case cases[] = {
        {"required with a build",
         update(UpdateStatus::requiredUpdate, v, 45),
         {VersionCheckResult::forceUpdate, v, QStringLiteral("2.1.0+45")}},
        {"optional without a build", update(UpdateStatus::optional, v), {VersionCheckResult::softUpdate, v, v}},
        {"optional with a build",
         update(UpdateStatus::optional, v, 7),
         {VersionCheckResult::softUpdate, v, QStringLiteral("2.1.0+7")}},
        {"none", update(UpdateStatus::none, v, 45), {VersionCheckResult::upToDate, v, std::nullopt}},
        {"optional without version or build",
         update(UpdateStatus::optional, std::nullopt),
         {VersionCheckResult::softUpdate, QString(), QString()}},
        {"required, build only",
         update(UpdateStatus::requiredUpdate, std::nullopt, 3),
         {VersionCheckResult::forceUpdate, QString(), QStringLiteral("+3")}},
        {"no configuration", std::nullopt, {VersionCheckResult::upToDate, QString(), std::nullopt}},
    };
    // All cases share one service and one store; nothing is snoozed between them, so the order of
    // the rows does not matter.
    source->loaded.setValue();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        source->section = c.section;
        EXPECT_EQ(test::runSync(service->check()), c.expected);
    }
    EXPECT_EQ(toString(VersionCheckResult::softUpdate), QStringLiteral("VersionCheckResult.softUpdate"));
}

TEST_F(VersionCheckTest, NoConfigurationWithinFiveSecondsIsUpToDate)
{
    // The load does not end in this test, so only the time limit can finish the check. It is still
    // waiting at 4999 ms and ready at 5000 ms, which also shows that the limit runs from the call
    // and not from the later wait.
    auto checking = service->check();
    time.advance(4999ms);
    EXPECT_FALSE(checking.isReady());
    time.advance(1ms);
    ASSERT_TRUE(checking.isReady());
    EXPECT_EQ(test::runSync(std::move(checking)), (VersionCheckData{VersionCheckResult::upToDate, QString(), {}}));
}

TEST_F(VersionCheckTest, ASlowFetchLeavesTheDecisionToTheCachedCopy)
{
    // The section is there from the start while the load hangs. After five seconds the check stops
    // waiting and decides from it, instead of reporting up to date.
    source->section = update(UpdateStatus::optional, QStringLiteral("3.0.0"));
    auto checking = service->check();
    time.advance(5s);
    EXPECT_EQ(test::runSync(std::move(checking)).result, VersionCheckResult::softUpdate);
}

TEST_F(VersionCheckTest, AnOptionalUpdateIsSnoozedForTwentyFourHoursPerLabel)
{
    source->section = update(UpdateStatus::optional, QStringLiteral("2.1.0"), 45);
    service->ignoreSoftUpdate(QStringLiteral("2.1.0+45"));
    // The keys are spelled out because they are the stored form: renaming one in the service would
    // lose the snoozes people already have.
    EXPECT_EQ(preferences->getString(QStringLiteral("soft_update_dismissed_version")), QStringLiteral("2.1.0+45"));
    EXPECT_EQ(preferences->getInt(QStringLiteral("soft_update_dismissed_at_ms")), time.nowMs());

    // One minute short of the limit. The optional update is reported as up to date, with its
    // version but without a label.
    time.advance(23h + 59min);
    EXPECT_EQ(checkLoaded(), (VersionCheckData{VersionCheckResult::upToDate, QStringLiteral("2.1.0"), {}}));

    // A new build is offered at once.
    source->section = update(UpdateStatus::optional, QStringLiteral("2.1.0"), 46);
    // The label is now "2.1.0+46" and no longer matches the stored "2.1.0+45", so the snooze does
    // not cover it although the version is the same.
    EXPECT_EQ(test::runSync(service->check()).result, VersionCheckResult::softUpdate);

    source->section = update(UpdateStatus::optional, QStringLiteral("2.1.0"), 45);
    // 23 h 59 min and this minute make exactly 24 h. The snooze holds only while its age is below
    // that, so the update is offered again.
    time.advance(1min);
    EXPECT_EQ(test::runSync(service->check()).result, VersionCheckResult::softUpdate) << "exactly 24 h later";
}

TEST_F(VersionCheckTest, TheSnoozeHoldsWhileTheClockIsSetBackAndNeverForAnEmptyLabel)
{
    source->section = update(UpdateStatus::optional, QStringLiteral("2.1.0"));
    preferences->setString(QStringLiteral("soft_update_dismissed_version"), QStringLiteral("2.1.0"));
    // The dismissal lies one hour (3,600,000 ms) ahead of the clock. Its age is negative, which
    // counts as less than 24 h, so the snooze still holds.
    preferences->setInt(QStringLiteral("soft_update_dismissed_at_ms"), time.nowMs() + 3'600'000);
    EXPECT_EQ(checkLoaded().result, VersionCheckResult::upToDate);

    // A required update is never snoozed.
    source->section = update(UpdateStatus::requiredUpdate, QStringLiteral("2.1.0"));
    // The planted label matches this version too, so it is the required status alone that lifts
    // the snooze.
    EXPECT_EQ(test::runSync(service->check()).result, VersionCheckResult::forceUpdate);

    // The planted entry has to go first, or the checks below could not tell that ignoring an empty
    // label writes nothing.
    preferences->remove(QStringLiteral("soft_update_dismissed_version"));
    preferences->remove(QStringLiteral("soft_update_dismissed_at_ms"));
    source->section = update(UpdateStatus::optional, std::nullopt);
    service->ignoreSoftUpdate(QString());
    EXPECT_FALSE(preferences->contains(QStringLiteral("soft_update_dismissed_version")));
    EXPECT_FALSE(preferences->contains(QStringLiteral("soft_update_dismissed_at_ms")));
    EXPECT_EQ(test::runSync(service->check()).result, VersionCheckResult::softUpdate);
}

TEST_F(VersionCheckTest, OnlyAnHttpsStoreAddressWithAHostOpensElseTheProductSite)
{
    struct Case {
        std::optional<QString> storeUrl;
        QString opened;
    };
    const QString site = QStringLiteral("https://product.invalid");
    const Case cases[] = {
        {QStringLiteral("https://store.invalid/app"), QStringLiteral("https://store.invalid/app")},
        {QStringLiteral("http://store.invalid/app"), site},
        {QStringLiteral("https:///app"), site},
        {QStringLiteral("https:app"), site},
        {QStringLiteral("HTTPS://store.invalid"), QStringLiteral("https://store.invalid")},
        {QStringLiteral("javascript:alert(1)"), site},
        {QStringLiteral("file:///etc/passwd"), site},
        {QStringLiteral(""), site},
        {QStringLiteral("https://store.invalid/a b"), site},
        // User information reads as one host and goes to another.
        {QStringLiteral("https://user:pw@store.invalid/app"), site},
        {QStringLiteral("https://store.invalid@evil.invalid/app"), site},
        {QStringLiteral("https://:pw@store.invalid/app"), site},
        {QStringLiteral("https://@store.invalid/app"), site},
        {std::nullopt, site},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storeUrl.value_or(QStringLiteral("<none>")).toStdString());
        opened.clear();
        source->section = update(UpdateStatus::requiredUpdate, QStringLiteral("2.0.0"), std::nullopt, c.storeUrl);
        service->launchStore();
        // Comparing the whole list also shows that a refused address is not tried before the
        // product site.
        EXPECT_EQ(opened, QStringList{c.opened});
    }
    source->section.reset();
    opened.clear();
    service->launchStore();
    EXPECT_EQ(opened, QStringList{site});
}

// The update button is the way on from a page that cannot be left: when
// nothing opens, the failures are logged and the person is told, once per
// press; an address that opened says nothing.
TEST_F(VersionCheckTest, OpeningFailuresAreLoggedAndSaidOnce)
{
    source->section = update(UpdateStatus::requiredUpdate, QStringLiteral("2.0.0"), std::nullopt,
                             QStringLiteral("https://store.invalid"));
    // The opener declines both addresses: the store is tried first, then the product site.
    openAnswers = false;
    service->launchStore();
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("https://store.invalid"), QStringLiteral("https://product.invalid")}));

    openThrows = true;
    service->launchStore();
    const QStringList lines = logLines();
    // Two presses with two failed addresses each make four lines. The first press was declined
    // without an exception, so just the start of its lines is compared; the second carries the
    // exception's text.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("VersionCheck: failed to open update URL: ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("VersionCheck: failed to open store: ")));
    EXPECT_EQ(lines[2], QStringLiteral("VersionCheck: failed to open update URL: no desktop session"));
    EXPECT_EQ(lines[3], QStringLiteral("VersionCheck: failed to open store: no desktop session"));
    EXPECT_TRUE(navigation->errorDialogs.isEmpty());
    const QString unopened = QStringLiteral("Unable to open the link. Please try again.");
    // Two failures in one press still give one message, hence two messages for two presses.
    EXPECT_EQ(navigation->snackBars, (QStringList{unopened, unopened}));

    // The store opens: nothing to say.
    openThrows = false;
    openAnswers = true;
    navigation->snackBars.clear();
    opened.clear();
    service->launchStore();
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://store.invalid")});
    EXPECT_TRUE(navigation->snackBars.isEmpty());
}

TEST_F(VersionCheckTest, AFailingConfigurationIsLoggedAndUpToDate)
{
    source->section = update(UpdateStatus::requiredUpdate, QStringLiteral("2.0.0"));
    auto checking = service->check();
    // The exception ends the wait at once, without any virtual time passing. The required update
    // set above is not used, so a failed load cannot lock the person out.
    source->loaded.setException(std::make_exception_ptr(std::runtime_error("cache unreadable")));
    EXPECT_EQ(test::runSync(std::move(checking)), VersionCheckData{});
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    // The message goes on after the line break, and the test leaves that part open.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("VersionCheck failed, skipping: cache unreadable\n")));
}

TEST_F(VersionCheckTest, TheSoftUpdateDialogGoesThroughTheNavigation)
{
    test::runSync(service->showSoftUpdateDialog({VersionCheckResult::softUpdate, QStringLiteral("2.1.0"), {}}));
    EXPECT_EQ(navigation->alertDialogs, 1);
}

} // namespace
} // namespace orlix
