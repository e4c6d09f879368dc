/*
 * Checks how server answers become records and how a failed connection becomes a text for the
 * user. The record tests parse literal JSON, pass it through the mappers and compare fields,
 * fallbacks and type errors. The classifier tests hand VpnFaultClassifier either the text of an
 * alert or an error wrapped in an exception_ptr, and compare the text key that comes back. Its
 * cases mostly stand in tables walked by a loop, with SCOPED_TRACE naming the row that fails, so a
 * new wording or code is a new row. The disconnect test alone needs a repository, a fake whose
 * answer is replaced between calls.
 */
#include "connection_harness.h"

#include "app/l10n/app_localizations_lookup.h"
#include "app/services/vpn_connection/vpn_fault_classifier.h"
#include "data/mapper/server_data_mapper.h"
#include "data/mapper/vpn_config_data_mapper.h"
#include "data/source/remote/vpn/vpn_api_service.h"
#include "platform/api/engine_error.h"
#include "platform/api/platform_error.h"
#include "shared/exceptions/argument_error.h"
#include "shared/exceptions/state_error.h"
#include "shared/exceptions/timeout_exception.h"

namespace orlix {
namespace {

using test::runSync;

// Parses and maps in one step. The literals are raw strings, so a backslash in them reaches the
// JSON parser as an escape and is not handled by the compiler.
VpnConfigModel mapped(const char *answer)
{
    return VpnConfigDataMapper::toModel(Json::parse(answer));
}

TEST(VpnConfigDataMapperTest, ReadsTheAnswerLeniently)
{
    EXPECT_EQ(mapped(R"({"subUrl":"  https://sub.invalid/a  "})").subUrl, "https://sub.invalid/a");
    // A null counts as absent, so the reading moves on from sub_url to the next spelling,
    // sub_link.
    EXPECT_EQ(mapped(R"({"sub_url":null,"sub_link":"https://link.invalid"})").subUrl, "https://link.invalid");
    EXPECT_EQ(mapped(R"({"sub_url":"","subUrl":"https://later.invalid"})").subUrl, "");
    // Ids may arrive as text or as a floating-point number; the text "17" must end as the integer
    // 17.
    EXPECT_EQ(mapped(R"({"vpn_server_id":"17","country_id":4.0})").vpnServerId, 17);
    // A fraction is cut off, not rounded: 4.9 gives 4.
    EXPECT_EQ(mapped(R"({"country_id":4.9})").countryId, 4);
    // Text that is no number gives 0 and does not throw.
    EXPECT_EQ(mapped(R"({"vpn_server_id":"seventeen","country_id":1e300})").vpnServerId, 0);
    // 1e300 fits no integer type, and converting such a double is undefined behaviour in C++, so
    // the range has to be settled before the cast. The outcome is 0.
    EXPECT_EQ(mapped(R"({"country_id":1e300})").countryId, 0);
    // Protocol names are trimmed and matched without regard to case.
    EXPECT_EQ(mapped(R"({"protocol":" VLESS "})").protocol, VpnProtocol::vless);
    EXPECT_EQ(mapped(R"({"protocol":"Sing-Box"})").protocol, VpnProtocol::singbox);
    // An unknown name and a missing one fall back differently: trojan reads as shadowsocks, while
    // an answer without the key gives singbox on the next line.
    EXPECT_EQ(mapped(R"({"protocol":"trojan"})").protocol, VpnProtocol::shadowsocks);
    EXPECT_EQ(mapped(R"({})").protocol, VpnProtocol::singbox);
    EXPECT_EQ(mapped(R"({"connection_string":"","connectionString":" vless://a\n b\tc "})").connectionString,
              "vless://abc");
    // The config travels as Base64 and is stored decoded.
    EXPECT_EQ(mapped(R"({"config":"aGVsbG8="})").config, "hello");
    EXPECT_EQ(mapped(R"({"config":"not base64!"})").config, "");
    EXPECT_EQ(mapped(R"({"config":"/w=="})").config, ""); // not UTF-8
    // A number where text is expected is kept in its text form and not rejected.
    EXPECT_EQ(mapped(R"({"ip":12,"country_code":"DE","user_ip":true})").ip, "12");
    // The leniency ends at the outer shape: an array in place of the object is an error, since
    // there are no keys to fall back from.
    EXPECT_THROW(VpnConfigDataMapper::toModel(Json::array()), TypeError);
    // Compares just the beginning, so the test holds whatever the config and the fields after it
    // print.
    EXPECT_TRUE(mapped(R"({})").toString().startsWith("VpnConfigModel(protocol: VpnProtocol.singbox, config: "));
}

// The bodies are compared as dumped text, so a key that should have been left out fails the test
// just as a wrong value does.
TEST(VpnApiServiceTest, SessionStartBodies)
{
    // Automatic choice wins over both ids: 3 and 9 are passed in, yet neither is sent.
    EXPECT_EQ(VPNApiService::sessionStartBody(true, 3, 9).dump(), R"({"auto":true})");
    // A server id of 0 or below means that no particular server was asked for, so the body carries
    // the country alone. With 9 both keys are sent.
    EXPECT_EQ(VPNApiService::sessionStartBody(false, 3, 0).dump(), R"({"country_id":3})");
    EXPECT_EQ(VPNApiService::sessionStartBody(false, 3, -1).dump(), R"({"country_id":3})");
    EXPECT_EQ(VPNApiService::sessionStartBody(false, 3, 9).dump(), R"({"country_id":3,"vpn_server_id":9})");
}

TEST(ServerDataTest, ReadsAServerAndMapsItToTheModel)
{
    // The id is truncated, 7.9 to 7. Everything this literal leaves out must come from defaults,
    // which is why the model below still has a country, with id 0.
    const ServerData bare = ServerData::fromJson(Json::parse(R"({"_id":7.9,"is_favorite":true,"private":true})"));
    EXPECT_EQ(bare.id, 7);
    const ServerModel model = ServerDataMapper::toModel(bare);
    EXPECT_TRUE(model.isFavourite);
    EXPECT_TRUE(model.isPrivate);
    EXPECT_EQ(model.flagPathIcon, "");
    EXPECT_EQ(model.country.id, 0);
    EXPECT_TRUE(bare.toString().startsWith("ServerData(id: 7, created: , updated: , active: false, countryId: 0"));

    const ServerData full = ServerData::fromJson(
        Json::parse(R"({"_id":1,"bandwidth_limit":5,"_country":{"_id":2,"iso_name":"NL"},"desc":"d"})"));
    // The icon is taken from iso_name of the nested _country object, and desc becomes the
    // description.
    EXPECT_EQ(ServerDataMapper::toModel(full).flagPathIcon, "NL");
    EXPECT_EQ(ServerDataMapper::toModel(full).description, "d");
    // Writing and reading back must give an equal record, so a value that toJson drops or renames
    // shows up here, provided the literal above sets it.
    EXPECT_EQ(ServerData::fromJson(full.toJson()), full);
    // Ids are stricter here than in the config mapper: fractions pass, but an _id given as text
    // throws.
    EXPECT_THROW(ServerData::fromJson(Json::parse(R"({"_id":"1"})")), TypeError);
}

// A server that says there is no connection has confirmed what a disconnect wants, so the use case
// turns this one failure into true. Code and message must both match: 400 with another message
// stays a failure, and so does 409 with the right message.
TEST(SetVpnDisconnectUseCaseTest, OnlyTheNotConnectedAnswerCountsAsSuccess)
{
    auto repository = std::make_shared<test::FakeVpnRepository>();
    SetVpnDisconnectUseCase useCase(repository);
    repository->stop = std::unexpected(
        test::remoteFailure(RemoteExceptionKind::serverDefined, 400, {{"message", "error.vpn.not_connected"}}));
    const RemoteResult<bool> told = runSync(useCase.execute());
    // Fatal on failure, because the next line dereferences the result, which is only allowed while
    // it holds a value.
    ASSERT_TRUE(told);
    EXPECT_TRUE(*told);
    repository->stop =
        std::unexpected(test::remoteFailure(RemoteExceptionKind::serverDefined, 400, {{"message", "error.other"}}));
    // This asks whether the result holds a value, not what the bool in it is: false means that the
    // failure was passed on to the caller.
    EXPECT_FALSE(runSync(useCase.execute()));
    repository->stop = std::unexpected(
        test::remoteFailure(RemoteExceptionKind::serverDefined, 409, {{"message", "error.vpn.not_connected"}}));
    EXPECT_FALSE(runSync(useCase.execute()));
}

// Each alert is put to the classifier twice: whether it can be ignored, and which text fits if it
// is shown. The second answer also depends on whether the tunnel was already up.
TEST(VpnFaultClassifierTest, AlertsByKeyword)
{
    struct Case {
        const char *alert;
        bool connected;
        bool harmless;
        TextKey message;
    };
    // The connected flag decides where no more specific keyword fits: "something odd" is an
    // interruption while connected and a failed connection otherwise. Permission Denied keeps its
    // own text even while connected. The rpc prefix alone does not make an alert harmless: with
    // Unavailable or Invalid Argument it is, with "something" it is not. Matching ignores case, as
    // RPC ERROR and i/o Timeout show.
    const QList<Case> cases{
        {"rpc error: code = Unavailable desc = x", true, true, TextKey::vpnConnectionInterrupted},
        {"RPC ERROR: Invalid Argument", false, true, TextKey::vpnConnectionFailed},
        {"command server unavailable", true, true, TextKey::vpnConnectionInterrupted},
        {"context canceled", true, true, TextKey::vpnConnectionInterrupted},
        {"rpc error: something", true, false, TextKey::vpnConnectionInterrupted},
        {"Permission Denied by system", true, false, TextKey::vpnPermissionDenied},
        {"parse profile failed", false, false, TextKey::vpnConfigInvalid},
        {"dial: i/o Timeout", false, false, TextKey::vpnConnectionTimeout},
        {"something odd", true, false, TextKey::vpnConnectionInterrupted},
        {"something odd", false, false, TextKey::vpnConnectionFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alert);
        EXPECT_EQ(VpnFaultClassifier::isHarmless(QString::fromLatin1(c.alert)), c.harmless);
        EXPECT_EQ(VpnFaultClassifier::faultErrorMessage(QString::fromLatin1(c.alert), c.connected), c.message);
    }
}

// What the process host itself raises, as alerts and as failed calls.
TEST(VpnFaultClassifierTest, TheProcessHostsOwnTexts)
{
    // One cause can arrive from different steps: "not permitted" appears under start and under
    // initialize, with a small or a capital letter, and reads as a permission problem in both. An
    // occupied address is a failed connection, while a field that cannot be decoded is blamed on
    // the configuration.
    const struct {
        const char *alert;
        TextKey message;
    } alerts[] = {
        {"start service: start inbound/tun[tun-in]: configure tun interface: operation not permitted",
         TextKey::vpnPermissionDenied},
        {"start service: initialize inbound/tun[tun-in]: configure tun interface: Operation not permitted",
         TextKey::vpnPermissionDenied},
        {"start service: start inbound/tun[tun-in]: open /dev/net/tun: permission denied",
         TextKey::vpnPermissionDenied},
        {"the engine stopped while starting", TextKey::vpnConnectionFailed},
        {"start service: start clash-server: external controller listen error: listen tcp 127.0.0.1:9090: bind: "
         "address already in use",
         TextKey::vpnConnectionFailed},
        {"decode config at /w/config.json: inbounds[0].listen: unknown field", TextKey::vpnConfigInvalid},
    };
    for (const auto &c : alerts) {
        SCOPED_TRACE(c.alert);
        EXPECT_FALSE(VpnFaultClassifier::isHarmless(QString::fromLatin1(c.alert)));
        // The flag is false because these alerts come up while starting, so an alert without a
        // known cause reads as failed and not as interrupted.
        EXPECT_EQ(VpnFaultClassifier::faultErrorMessage(QString::fromLatin1(c.alert), false), c.message);
    }
    // A failed call brings a code beside its message. Both configuration codes lead to the same
    // text, and START_FAILED gives the general failure for either of its messages.
    const struct {
        const char *code;
        const char *message;
        TextKey shown;
    } failures[] = {
        {"CONFIG_REFUSED", "config refused: inbound 0 listens off the loopback interface", TextKey::vpnConfigInvalid},
        {"CHECK_CONFIG_FAILED", "invalid config: outbounds[1]: unknown outbound type", TextKey::vpnConfigInvalid},
        {"START_FAILED", "the engine's files could not be written in its working folder", TextKey::vpnConnectionFailed},
        {"START_FAILED", "the engine could not be started", TextKey::vpnConnectionFailed},
        {"ENGINE_NOT_FOUND", "no sing-box binary was found", TextKey::vpnEngineNotFound},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.message);
        // make_exception_ptr wraps the error without a throw and catch in the test; the classifier
        // takes the pointer and has to find the type inside.
        const auto error = std::make_exception_ptr(
            platform::PlatformError(QString::fromLatin1(c.code), QString::fromLatin1(c.message)));
        EXPECT_EQ(VpnFaultClassifier::connectionErrorMessage(error), c.shown);
    }
}

// A TUN failure by its own words: the "config" in "configure tun interface"
// never makes it an invalid configuration.
TEST(VpnFaultClassifierTest, TunFailuresByTheirOwnWords)
{
    // All rows but the last contain "configure tun interface", so the words after it must decide:
    // not permitted, busy, or one of three wordings for a system without a usable device. What
    // matches none of these falls back to the general failure.
    const struct {
        const char *alert;
        TextKey message;
    } cases[] = {
        {"start service: start inbound/tun[tun-in]: configure tun interface: operation not permitted",
         TextKey::vpnPermissionDenied},
        {"start service: start inbound/tun[tun-in]: configure tun interface: device or resource busy",
         TextKey::vpnTunDeviceBusy},
        {"start service: initialize inbound/tun[tun-in]: configure tun interface: open /dev/net/tun: no such file or "
         "directory",
         TextKey::vpnTunUnsupported},
        {"start service: start inbound/tun[tun-in]: configure tun interface: no such device",
         TextKey::vpnTunUnsupported},
        {"start service: start inbound/tun[tun-in]: configure tun interface: operation not supported",
         TextKey::vpnTunUnsupported},
        // Any other failure of the device is no fault of the configuration.
        {"start service: start inbound/tun[tun-in]: configure tun interface: invalid argument",
         TextKey::vpnConnectionFailed},
        {"start service: start inbound/mixed[in]: listen tcp 127.0.0.1:2080: bind: address already in use",
         TextKey::vpnConnectionFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.alert);
        EXPECT_EQ(VpnFaultClassifier::faultErrorMessage(QString::fromLatin1(c.alert), false), c.message);
    }
}

// The engine is the user's own install: a refusal names what was found and,
// for a refused configuration, the engine's own words.
TEST(VpnFaultClassifierTest, EngineHostRefusalsCarryWhatWasFound)
{
    // The details are a QVariant because they may be text, nothing or another type. Text is passed
    // on for the codes that show it and dropped for ENGINE_VERSION_UNKNOWN. For
    // CHECK_CONFIG_FAILED it also changes the key: vpnConfigInvalidDetails with text,
    // vpnConfigInvalid without. Long text is cut, 1000 characters to 300. The number 42 is not
    // turned into text, so ENGINE_TOO_OLD appears without details.
    const struct {
        const char *code;
        QVariant details;
        VpnFaultText shown;
    } cases[] = {
        {"ENGINE_TOO_OLD", QStringLiteral("1.9.7"), {TextKey::vpnEngineTooOld, QStringLiteral("1.9.7")}},
        {"ENGINE_WITHOUT_CLASH_API",
         QStringLiteral("1.12.4"),
         {TextKey::vpnEngineWithoutClashApi, QStringLiteral("1.12.4")}},
        {"ENGINE_VERSION_UNKNOWN", QStringLiteral("usage: sing-box"), {TextKey::vpnEngineVersionUnknown, {}}},
        {"CHECK_CONFIG_FAILED",
         QStringLiteral("legacy special outbounds is deprecated in sing-box 1.11.0 and will be removed in sing-box "
                        "1.13.0"),
         {TextKey::vpnConfigInvalidDetails,
          QStringLiteral("legacy special outbounds is deprecated in sing-box 1.11.0 and will be removed in sing-box "
                         "1.13.0")}},
        {"CHECK_CONFIG_FAILED",
         QStringLiteral("x").repeated(1000),
         {TextKey::vpnConfigInvalidDetails, QStringLiteral("x").repeated(300)}},
        {"CHECK_CONFIG_FAILED", QVariant(), {TextKey::vpnConfigInvalid, {}}},
        {"ENGINE_TOO_OLD", QVariant(42), {TextKey::vpnEngineTooOld, {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The message speaks of an invalid config in each row, so a row about the engine's version
        // passes only if the code outranks the message.
        const auto error = std::make_exception_ptr(
            platform::PlatformError(QString::fromLatin1(c.code), QStringLiteral("invalid config: x"), c.details));
        EXPECT_EQ(VpnFaultClassifier::connectionErrorText(error), c.shown);
    }
}

// Each cause an engine host names reaches the user as a text that names it,
// whatever words the host's message happens to contain, in every language,
// and none of them sends the user to settings this desktop does not have.
TEST(VpnFaultClassifierTest, EngineHostFailuresByTheirCode)
{
    using platform::EngineErrorCode;
    const struct {
        EngineErrorCode code;
        TextKey shown;
    } cases[] = {
        {EngineErrorCode::engineNotFound, TextKey::vpnEngineNotFound},
        {EngineErrorCode::engineNotRunnable, TextKey::vpnEngineNotRunnable},
        {EngineErrorCode::unsafeBinaryWritable, TextKey::vpnEngineUnsafeWritable},
        {EngineErrorCode::unsafeBinaryLink, TextKey::vpnEngineUnsafeLink},
        {EngineErrorCode::unsafeBinary, TextKey::vpnEngineUnsafe},
        {EngineErrorCode::authorizationToolMissing, TextKey::vpnPkexecMissing},
        {EngineErrorCode::authenticationAgentMissing, TextKey::vpnPolkitAgentMissing},
        {EngineErrorCode::permissionRefused, TextKey::vpnPermissionRefused},
        {EngineErrorCode::permissionRequestFailed, TextKey::vpnPermissionRequestFailed},
        {EngineErrorCode::serviceMissing, TextKey::vpnServiceMissing},
        {EngineErrorCode::serviceUnreachable, TextKey::vpnServiceUnreachable},
        {EngineErrorCode::serviceOwnedByOtherUser, TextKey::vpnServiceOwnedByOtherUser},
        {EngineErrorCode::configurationRefused, TextKey::vpnConfigInvalid},
        {EngineErrorCode::startFailed, TextKey::vpnConnectionFailed},
        {EngineErrorCode::notInitialized, TextKey::vpnConnectionFailed},
    };
    // Ties the table to the list of code names by their number, so a new code fails here until it
    // gets a row. Keep one row to a code, since the count is what is compared.
    EXPECT_EQ(std::size(cases), platform::kEngineErrorCodeNames.size()) << "a code without a row";
    // The words of the settings of other systems, in the six languages.
    const QStringList settingsWords{
        "system settings",      "systemeinstellungen", "ajustes del sistema", "paramètres système",
        "системных настройках", "sistem ayarlar",      "system preferences",  "macos"};
    const QStringList languages{"en", "de", "es", "fr", "ru", "tr"};
    for (const auto &c : cases) {
        const QString name = platform::engineErrorCodeName(c.code);
        SCOPED_TRACE(name.toStdString());
        // Fatal on failure, as both the way back from the name and the error built below need a
        // name.
        ASSERT_FALSE(name.isEmpty());
        // The name must lead back to the same code, so two codes sharing one name would fail here.
        EXPECT_EQ(platform::engineErrorCodeFromName(name), c.code);
        // A message full of other causes' words does not steer the choice.
        const auto error = std::make_exception_ptr(
            platform::PlatformError(name, QStringLiteral("permission denied: config timed out")));
        // Codes that end in the general failure have no text of their own, so engineErrorMessage
        // returns nothing for them. The loop goes on to the next row, because the checks below are
        // about texts that name a cause.
        if (c.shown == TextKey::vpnConnectionFailed) {
            EXPECT_FALSE(VpnFaultClassifier::engineErrorMessage(c.code).has_value());
            continue;
        }
        EXPECT_EQ(VpnFaultClassifier::connectionErrorMessage(error), c.shown);
        const QString english = lookupAppLocalizations(QLocale(QStringLiteral("en"))).text(c.shown);
        for (const QString &language : languages) {
            SCOPED_TRACE(language.toStdString());
            const QString text = lookupAppLocalizations(QLocale(language)).text(c.shown);
            EXPECT_FALSE(text.trimmed().isEmpty());
            // English is left out because it would be compared with itself; in the other languages
            // a text equal to the English one counts as untranslated.
            if (language != u"en") {
                EXPECT_NE(text, english) << "not translated";
            }
            for (const QString &word : settingsWords)
                EXPECT_FALSE(text.toLower().contains(word)) << text.toStdString();
        }
    }
    // Codes are names: another spelling is no code at all.
    for (const char *spelling : {"engine_not_found", "ENGINE_NOT_FOUND ", "ENGINE", "", "PERMISSION_UNSAFE_BINARY_"})
        EXPECT_FALSE(platform::engineErrorCodeFromName(QString::fromLatin1(spelling)).has_value()) << spelling;
}

// Without an engine code the type of the exception makes the choice.
TEST(VpnFaultClassifierTest, FailedStartsByErrorKind)
{
    // A generic lambda keeps the static type of each error. make_exception_ptr copies by that
    // type, so a parameter of a common base class would slice off the very type the classifier
    // looks for.
    auto messageFor = [](auto error) {
        return VpnFaultClassifier::connectionErrorMessage(std::make_exception_ptr(error));
    };
    EXPECT_EQ(messageFor(TimeoutException("slow")), TextKey::vpnConnectionTimeout);
    EXPECT_EQ(messageFor(NetworkIoError("refused")), TextKey::errorNoInternetMessage);
    // Malformed text, an unsupported argument and an index out of range share one outcome, since
    // each can come from reading a bad configuration.
    EXPECT_EQ(messageFor(FormatError("bad address")), TextKey::vpnConfigInvalid);
    EXPECT_EQ(messageFor(ArgumentError("unsupported")), TextKey::vpnConfigInvalid);
    EXPECT_EQ(messageFor(std::out_of_range("index")), TextKey::vpnConfigInvalid);
    // A state error ends in the general failure, even with an HTTP status in its message.
    EXPECT_EQ(messageFor(StateError("HTTP 503")), TextKey::vpnConnectionFailed);
    EXPECT_EQ(messageFor(platform::PlatformError("CHECK_CONFIG_FAILED", QStringLiteral("decode config: json: x"))),
              TextKey::vpnConfigInvalid);
}

} // namespace
} // namespace orlix
