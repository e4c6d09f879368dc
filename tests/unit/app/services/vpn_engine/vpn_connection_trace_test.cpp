#include "app/services/vpn_trace/vpn_connection_trace.h"
#include "app/services/vpn_trace/vpn_error_type.h"
#include "app/services/vpn_trace/vpn_permission_error_classifier.h"
#include "app/services/vpn_trace/vpn_permission_result.h"
#include "engine_test_support.h"
#include "platform/api/platform_error.h"
#include "shared/exceptions/argument_error.h"
#include "shared/exceptions/error_categories.h"
#include "shared/exceptions/remote_exception.h"
#include "shared/exceptions/state_error.h"
#include "shared/exceptions/timeout_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orlix {
namespace {

using test::BusRecorder;
using test::ManualTime;
using test::runSync;

const QString kOwnStack = QStringLiteral("src/app/services/vpn/vpn_connection_service.cpp:120:9");

QCoro::Task<QString> after(ManualTime &time, std::chrono::milliseconds delay, QString value)
{
    co_await time.delay(delay);
    co_return value;
}

class VpnConnectionTraceTest : public ::testing::Test {
protected:
    ManualTime time;
    AppEventBus bus;
    BusRecorder recorder{bus};
    VpnConnectionTrace trace{7, bus, time};
};

TEST_F(VpnConnectionTraceTest, AStageIsReportedAsAPairAndItsResultHandedBack)
{
    test::Pending<QString> stage(trace.run<QString>(
        VpnConnectionStage::configDownload, [this] { return after(time, std::chrono::milliseconds(340), "body"); }));
    time.advance(std::chrono::milliseconds(340));
    ASSERT_TRUE(stage.done());
    EXPECT_EQ(stage.value(), QStringLiteral("body"));

    const auto events = recorder.vpnEvents();
    ASSERT_EQ(events.size(), 2);
    VpnAppEvent started;
    started.type = VpnEventType::stageStarted;
    started.attemptId = 7;
    started.stage = QStringLiteral("config_download");
    EXPECT_EQ(events.at(0), started);
    VpnAppEvent finished;
    finished.type = VpnEventType::stageFinished;
    finished.attemptId = 7;
    finished.stage = QStringLiteral("config_download");
    finished.durationMs = 340;
    finished.result = QStringLiteral("success");
    EXPECT_EQ(events.at(1), finished);
}

TEST_F(VpnConnectionTraceTest, AFailedResultCarriesTheRecordedBackendError)
{
    const RemoteException unavailable(RemoteExceptionKind::serverDefined, 503, std::nullopt, std::nullopt, kOwnStack);
    VpnStageOptions<bool> options;
    options.isSuccess = [](const bool &ok) { return std::optional<bool>(ok); };
    const bool ok = runSync(trace.run<bool>(
        VpnConnectionStage::healthcheck,
        [&]() -> QCoro::Task<bool> {
            trace.setRemoteError(unavailable);
            co_return false;
        },
        options));
    EXPECT_FALSE(ok);

    const auto finished = recorder.finished(QStringLiteral("healthcheck"));
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->result, QStringLiteral("failed"));
    EXPECT_EQ(finished->errorKind, QStringLiteral("serverDefined"));
    EXPECT_EQ(finished->stack, kOwnStack);
    EXPECT_EQ(finished->httpStatus, 503);
    EXPECT_FALSE(finished->errorType);
    EXPECT_TRUE(finished->failed);
}

TEST_F(VpnConnectionTraceTest, ASuccessfulStageStillCarriesTheStatusOfARecordedError)
{
    runSync(trace.run<int>(VpnConnectionStage::networkStart, [&]() -> QCoro::Task<int> {
        trace.setRemoteError(RemoteException(RemoteExceptionKind::serverDefined, 400));
        co_return 1;
    }));
    const auto finished = recorder.finished(QStringLiteral("network_start"));
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->result, QStringLiteral("success"));
    EXPECT_EQ(finished->httpStatus, 400);
    EXPECT_FALSE(finished->errorKind);
    EXPECT_FALSE(finished->stack);
}

TEST_F(VpnConnectionTraceTest, APermissionRefusalNamesTheCaughtErrorAndTheStagesOwnKind)
{
    VpnStageOptions<VpnPermissionResult> options;
    options.isSuccess = [](const VpnPermissionResult &r) {
        return std::optional<bool>(r == VpnPermissionResult::granted);
    };
    options.failureKind = [](const VpnPermissionResult &r) { return failureKindOf(r); };
    runSync(trace.run<VpnPermissionResult>(
        VpnConnectionStage::vpnPermission,
        [&]() -> QCoro::Task<VpnPermissionResult> {
            const auto refusal = std::make_exception_ptr(
                platform::PlatformError(QStringLiteral("VPN_PERMISSION_FAILED"), QStringLiteral("User cancelled")));
            trace.setCaughtError(refusal, StackTrace::fromText(QStringLiteral("#0 ") + kOwnStack + " in f()"));
            co_return VpnPermissionResult::denied;
        },
        options));
    const auto finished = recorder.finished(QStringLiteral("vpn_permission"));
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->result, QStringLiteral("failed"));
    EXPECT_EQ(finished->errorType, QStringLiteral("PlatformException"));
    EXPECT_EQ(finished->errorKind, QStringLiteral("permission_denied"));
    EXPECT_EQ(finished->stack, kOwnStack);
}

TEST_F(VpnConnectionTraceTest, AThrownErrorIsReportedAndThrownOnUnchanged)
{
    trace.setRemoteError(RemoteException(RemoteExceptionKind::network, 502)); // an earlier stage's
    const StateError original(QStringLiteral("engine not ready"));
    try {
        runSync(trace.run<void>(VpnConnectionStage::configCheck, [&]() -> QCoro::Task<> {
            throw original;
            co_return;
        }));
        FAIL() << "the stage swallowed its error";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), original.message());
    }
    const auto finished = recorder.finished(QStringLiteral("config_check"));
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->result, QStringLiteral("error"));
    EXPECT_EQ(finished->errorType, QStringLiteral("StateError"));
    EXPECT_FALSE(finished->errorKind);
    EXPECT_FALSE(finished->httpStatus);
    EXPECT_TRUE(finished->failed);
}

TEST_F(VpnConnectionTraceTest, EachStageStartsWithACleanRecord)
{
    runSync(trace.run<int>(VpnConnectionStage::healthcheck, [&]() -> QCoro::Task<int> {
        trace.setRemoteError(RemoteException(RemoteExceptionKind::serverDefined, 503));
        trace.setCaughtError(std::make_exception_ptr(std::runtime_error("x")), std::nullopt);
        co_return 0;
    }));
    VpnStageOptions<int> failing;
    failing.isSuccess = [](const int &) { return std::optional<bool>(false); };
    runSync(trace.run<int>(
        VpnConnectionStage::networkStart, []() -> QCoro::Task<int> { co_return 0; }, failing));
    const auto finished = recorder.finished(QStringLiteral("network_start"));
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->result, QStringLiteral("failed"));
    EXPECT_FALSE(finished->httpStatus);
    EXPECT_FALSE(finished->errorType);
    EXPECT_FALSE(finished->errorKind);
}

TEST(VpnErrorTypeName, FirstMatchingKindWins)
{
    const struct {
        std::exception_ptr error;
        const char *expected;
    } cases[] = {
        {std::make_exception_ptr(TimeoutException("late")), "TimeoutException"},
        {std::make_exception_ptr(TlsError("bad certificate")), "HandshakeException"},
        {std::make_exception_ptr(NetworkIoError("refused")), "SocketException"},
        {std::make_exception_ptr(platform::PlatformError("X")), "PlatformException"},
        {std::make_exception_ptr(FormatError("bad address")), "FormatException"},
        {std::make_exception_ptr(ArgumentError("empty")), "ArgumentError"},
        {std::make_exception_ptr(std::out_of_range("index")), "ArgumentError"},
        {std::make_exception_ptr(std::invalid_argument("value")), "ArgumentError"},
        {std::make_exception_ptr(StateError("not started")), "StateError"},
        {std::make_exception_ptr(std::runtime_error("other")), "other"},
        {std::make_exception_ptr(42), "other"},
        {std::exception_ptr(), "other"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vpnErrorTypeName(c.error), QString::fromLatin1(c.expected));
}

TEST(VpnPermissionErrorClassifier, OnlyKnownRefusalsUnderTheirOwnCodeAreExpected)
{
    using platform::PlatformError;
    const QString code = QStringLiteral("VPN_PERMISSION_FAILED");
    const struct {
        const char *name;
        std::exception_ptr error;
        bool expected;
    } cases[] = {
        {"user cancelled", std::make_exception_ptr(PlatformError(code, QStringLiteral("User Cancelled"))), true},
        {"code in lower case",
         std::make_exception_ptr(PlatformError("vpn_permission_failed", QStringLiteral("Permission denied"))), true},
        {"refusal in the details",
         std::make_exception_ptr(PlatformError(code, std::nullopt, QStringLiteral("OSSystemExtensionErrorDomain 10"))),
         true},
        {"approval timed out",
         std::make_exception_ptr(
             PlatformError(code, QStringLiteral("Timed out waiting for system extension approval"))),
         true},
        {"another code", std::make_exception_ptr(PlatformError("START_FAILED", QStringLiteral("User Cancelled"))),
         false},
        {"no message, no details", std::make_exception_ptr(PlatformError(code)), false},
        {"an unknown text", std::make_exception_ptr(PlatformError(code, QStringLiteral("tun device busy"))), false},
        {"not a platform error", std::make_exception_ptr(StateError(QStringLiteral("permission denied"))), false},
        {"nothing", std::exception_ptr(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VpnPermissionErrorClassifier::isExpectedDeviceError(c.error), c.expected) << c.name;
}

TEST(VpnPermissionResult, EachOutcomeHasItsFailureKind)
{
    EXPECT_FALSE(failureKindOf(VpnPermissionResult::granted));
    EXPECT_EQ(failureKindOf(VpnPermissionResult::denied), QStringLiteral("permission_denied"));
    EXPECT_EQ(failureKindOf(VpnPermissionResult::failed), QStringLiteral("permission_request_failed"));
}

} // namespace
} // namespace orlix
