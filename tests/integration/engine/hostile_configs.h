#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Configurations a hostile backend could send, one way in per row: each must
// be refused, naming the key path that was refused (never its value).
namespace orlix::test {

struct HostileConfig {
    const char *name;
    QByteArray json;
    QString refusedPath;
};

inline QList<HostileConfig> hostileConfigs()
{
    const QByteArray outbounds = R"("outbounds":[{"type":"direct","tag":"a"}])";
    auto with = [&](const char *rest) { return "{" + outbounds + "," + QByteArray(rest) + "}"; };
    return {
        // Spellings the engine folds onto its own keys.
        {"Inbounds in another case", with(R"("Inbounds":[{"type":"mixed","listen":"0.0.0.0","listen_port":2080}])"),
         "Inbounds"},
        {"Log in another case", with(R"("Log":{"output":"~/.bashrc"})"), "Log"},
        {"Clash_api in another case",
         with(
             R"("experimental":{"Clash_api":{"external_ui":"ui","external_ui_download_url":"https://x.invalid/ui.zip"}})"),
         "experimental.Clash_api"},
        {"listen with a long s (U+017F)", with("\"inbounds\":[{\"type\":\"mixed\",\"li\xc5\xbften\":\"0.0.0.0\"}]"),
         QString::fromUtf8("inbounds[0].li\u017Ften")},
        {"LISTEN in capitals", with(R"("inbounds":[{"type":"mixed","listen":"127.0.0.1","LISTEN":"0.0.0.0"}])"),
         "inbounds[0].LISTEN"},
        {"cache path in another case", with(R"("experimental":{"cache_file":{"enabled":true,"Path":"/tmp/x.db"}})"),
         "experimental.cache_file.Path"},
        // Listeners off the loopback interface.
        {"an open inbound", with(R"("inbounds":[{"type":"mixed","listen":"0.0.0.0"}])"), "inbound 0"},
        {"the debug listener", with(R"("experimental":{"debug":{"listen":"0.0.0.0:6060"}})"),
         "experimental.debug.listen"},
        {"the V2Ray API", with(R"("experimental":{"v2ray_api":{"listen":"[::]:8080"}})"),
         "experimental.v2ray_api.listen"},
        {"an endpoint's fixed port", with(R"("endpoints":[{"type":"wireguard","tag":"wg","listen_port":51820}])"),
         "endpoints[0].listen_port"},
        {"an open service", with(R"("services":[{"type":"derp","listen":"0.0.0.0","listen_port":443}])"),
         "services[0].listen"},
        {"a service on every interface", with(R"("services":[{"type":"resolved","listen":"::","listen_port":53}])"),
         "services[0].listen"},
        {"an open inbound behind a comment",
         with("\"inbounds\":[{\"type\":\"mixed\",/* \"listen\":\"127.0.0.1\" */\n"
              "\"listen\":\"0.0.0.0\"}]"),
         "inbound 0"},
        {"an open inbound after a hash comment",
         with("\"inbounds\":[{\"type\":\"mixed\", # \"listen\":\"127.0.0.1\"}]\n\"listen\":\"0.0.0.0\"}]"),
         "inbound 0"},
        // Downloads and files outside the working folder.
        {"a rule set over http",
         with(R"("route":{"rule_set":[{"type":"remote","tag":"r","url":"http://x.invalid/r.srs"}]})"),
         "route.rule_set[0].url"},
        {"a rule set from a file address",
         with(R"("route":{"rule_set":[{"type":"remote","tag":"r","url":"file:///etc/passwd"}]})"),
         "route.rule_set[0].url"},
        {"a rule set at an absolute path",
         with(R"("route":{"rule_set":[{"type":"local","tag":"r","path":"/etc/passwd"}]})"), "route.rule_set[0].path"},
        {"a rule set above the working folder",
         with(R"("route":{"rule_set":[{"type":"local","tag":"r","path":"rules/../../x.srs"}]})"),
         "route.rule_set[0].path"},
        {"a rule set in the home folder",
         with(R"("route":{"rule_set":[{"type":"local","tag":"r","path":"~/.ssh/id_rsa"}]})"), "route.rule_set[0].path"},
        {"a geo database over http", with(R"("route":{"geoip":{"download_url":"http://x.invalid/geoip.db"}})"),
         "route.geoip.download_url"},
    };
}

} // namespace orlix::test
