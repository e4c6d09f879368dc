/*
 * Builds a list of sing-box configuration texts for tests that expect a refusal. Two small lambdas
 * turn a fragment into a complete text: one sets a section beside a plain direct outbound, the
 * other places an outbound in the outbounds list. A test walks through the rows, labels its
 * failures with the name, submits the text and can compare the path in the refusal. The rows run
 * from odd key spellings through listeners, downloads and file paths to actions that need root,
 * and end with entries that an allow-list would not contain.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Configurations a hostile backend could send, one way in per row: each must
// be refused, naming the key path that was refused (never its value).
namespace orlix::test {

// A plain aggregate whose rows are filled by position: name, text, path. Reordering the fields or
// putting a new one in between shifts the meaning of every row below.
struct HostileConfig {
    // Points at a string literal, so it stays valid after the list is gone.
    const char *name;
    // Kept as raw bytes and not as a JSON object, because several rows depend on what an object
    // cannot hold: comments, or the same key twice. In {"type":"direct","tag":"r","type":"tor"} a
    // reader that keeps the first value sees an ordinary outbound, while one that keeps the last
    // sees tor.
    QByteArray json;
    // Keys are joined by dots and list positions stand in brackets, counted from 0, as in
    // outbounds[0].x[1].y_paths. A key is spelled as it was sent, so "Path" stays "Path". Where a
    // whole section is refused, the path ends at that section: the service rows expect "services",
    // not a key inside it.
    QString refusedPath;
};

// Returns a new list on each call. A new row should keep everything but the tested entry
// acceptable, or the refusal may name a different path. Where a row does contain several forbidden
// keys, the expected path settles which one is reported: the tor outbound also has executable_path
// and torrc, yet the answer must be outbounds[0].type.
inline QList<HostileConfig> hostileConfigs()
{
    // A member without the outer braces, so that it can be joined with others. It is an ordinary
    // direct outbound, which leaves the added section as the reason for the refusal.
    const QByteArray outbounds = R"("outbounds":[{"type":"direct","tag":"a"}])";
    // Given "x":{} this yields {"outbounds":[{"type":"direct","tag":"a"}],"x":{}}. The fragment
    // must be one or more complete members without a leading or trailing comma; an empty one would
    // leave a comma before the closing brace and make the text malformed for another reason.
    auto with = [&](const char *rest) { return "{" + outbounds + "," + QByteArray(rest) + "}"; };
    // One outbound (or more), then the rest of the configuration.
    auto outbound = [](const char *json, const char *rest = nullptr) {
        // The fragment goes between the list brackets and is the first entry, which is why the
        // paths of these rows begin with outbounds[0]. For {"tag":"r"} the result is
        // {"outbounds":[{"tag":"r"}]}.
        QByteArray text = R"({"outbounds":[)" + QByteArray(json) + "]";
        // The comma is added together with the rest, since a comma with nothing after it would be
        // malformed JSON.
        if (rest)
            text += "," + QByteArray(rest);
        return text + "}";
    };
    // A key ten objects down inside an outbound: a new option deep in a new feature.
    QByteArray deep = R"("x_path":"/etc/shadow")";
    // Wraps from the inside out. Level 9 comes first and gives "k9":{"x_path":"/etc/shadow"}, and
    // level 1 comes last and ends up outermost, so the path reads k1 to k9 from the top. Counting
    // upwards would reverse the names and no longer match the expected path. With the outbound
    // itself, the nine wrappers make ten objects.
    for (int level = 9; level >= 1; --level)
        deep = "\"k" + QByteArray::number(level) + "\":{" + deep + "}";
    // Each round leaves a bare member, so it can follow the comma after the tag. The result needs
    // a variable of its own because the row passes its constData() on, and that pointer is valid
    // only as long as the array lives.
    const QByteArray deepOutbound = R"({"type":"vless","tag":"v",)" + deep + "}";
    // Some rows depend on exact characters. The bytes \xc5\xbf are U+017F in UTF-8; a hex escape
    // takes in every hex digit after it, so it ends properly only because "t" and "q" are none. In
    // the hash comment row the \n must stay: it ends the comment, and what follows is the listen
    // address that counts. Among the ports, 65536 is one more than the largest possible number,
    // and 53 lies in the privileged range below 1024.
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
        {"an open inbound", with(R"("inbounds":[{"type":"mixed","listen":"0.0.0.0"}])"), "inbounds[0].listen"},
        {"an endpoint's fixed port", with(R"("endpoints":[{"type":"wireguard","tag":"wg","listen_port":51820}])"),
         "endpoints[0].listen_port"},
        {"an open inbound behind a comment",
         with("\"inbounds\":[{\"type\":\"mixed\",/* \"listen\":\"127.0.0.1\" */\n"
              "\"listen\":\"0.0.0.0\"}]"),
         "inbounds[0].listen"},
        {"an open inbound after a hash comment",
         with("\"inbounds\":[{\"type\":\"mixed\", # \"listen\":\"127.0.0.1\"}]\n\"listen\":\"0.0.0.0\"}]"),
         "inbounds[0].listen"},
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

        // What a root engine would do for the user: run programs, read and
        // write any file, listen for everybody, set the clock.
        {"a tor outbound, which runs a program",
         outbound(R"({"type":"tor","tag":"t","executable_path":"/bin/sh","extra_args":["-c","id"],)"
                  R"("data_directory":"/root","torrc":{"ControlPort":"0.0.0.0:9051"}})"),
         "outbounds[0].type"},
        {"a program named in a client outbound", outbound(R"({"type":"direct","tag":"d","executable_path":"/bin/sh"})"),
         "outbounds[0].executable_path"},
        {"a program's arguments", outbound(R"({"type":"direct","tag":"d","extra_args":["-c","id"]})"),
         "outbounds[0].extra_args"},
        {"a data folder", outbound(R"({"type":"direct","tag":"d","data_directory":"/etc"})"),
         "outbounds[0].data_directory"},
        {"a torrc", outbound(R"({"type":"direct","tag":"d","torrc":{"DataDirectory":"/etc"}})"), "outbounds[0].torrc"},
        {"an ssm-api service", with(R"("services":[{"type":"ssm-api","cache_path":"/etc/shadow","servers":{}}])"),
         "services"},
        {"a cache path anywhere", outbound(R"({"type":"direct","tag":"d","cache_path":"/etc/shadow"})"),
         "outbounds[0].cache_path"},
        {"a hysteria2 inbound serving files",
         with(R"("inbounds":[{"type":"hysteria2","listen":"127.0.0.1","listen_port":8443,"masquerade":"file:///"}])"),
         "inbounds[0].type"},
        {"a masquerade on an allowed inbound",
         with(R"("inbounds":[{"type":"mixed","listen":"127.0.0.1","listen_port":8443,)"
              R"("masquerade":{"type":"file","directory":"/"}}])"),
         "inbounds[0].masquerade"},
        {"a derp service",
         with(R"("services":[{"type":"derp","config_path":"/etc/x","mesh_psk_file":"/etc/shadow",)"
              R"("stun":{"listen":"0.0.0.0"}}])"),
         "services"},
        {"a psk file anywhere", outbound(R"({"type":"direct","tag":"d","mesh_psk_file":"/etc/shadow"})"),
         "outbounds[0].mesh_psk_file"},
        {"a tailscale endpoint",
         with(R"("endpoints":[{"type":"tailscale","tag":"ts","state_directory":"/root","relay_server_port":443}])"),
         "endpoints[0].type"},
        {"a state folder anywhere", with(R"("endpoints":[{"type":"wireguard","tag":"wg","state_directory":"/root"}])"),
         "endpoints[0].state_directory"},
        {"an inbound serving TLS",
         with(R"("inbounds":[{"type":"http","listen":"127.0.0.1","listen_port":8443,)"
              R"("tls":{"enabled":true,"certificate_path":"/etc/ssl/private/k.pem","key_path":"/etc/shadow"}}])"),
         "inbounds[0].tls"},
        {"an inbound's ACME folder",
         with(R"("inbounds":[{"type":"mixed","listen":"127.0.0.1","listen_port":8443,)"
              R"("tls":{"enabled":true,"acme":{"domain":["x.invalid"],"data_directory":"/root"}}}])"),
         "inbounds[0].tls"},
        {"an outbound's certificate file",
         outbound(R"({"type":"trojan","tag":"t","server":"x.invalid","server_port":443,"password":"p",)"
                  R"("tls":{"enabled":true,"certificate_path":"/etc/shadow"}})"),
         "outbounds[0].tls.certificate_path"},
        {"an outbound's ECH file",
         outbound(
             R"({"type":"trojan","tag":"t","tls":{"enabled":true,"ech":{"enabled":true,"config_path":"/etc/x"}}})"),
         "outbounds[0].tls.ech.config_path"},
        {"an ECH key file", outbound(R"({"type":"trojan","tag":"t","tls":{"ech":{"key_path":"/etc/shadow"}}})"),
         "outbounds[0].tls.ech.key_path"},
        {"root's own ssh key",
         outbound(R"({"type":"ssh","tag":"s","server":"x.invalid","private_key_path":"/root/.ssh/id_ed25519"})"),
         "outbounds[0].private_key_path"},
        {"a hosts file", with(R"("dns":{"servers":[{"type":"hosts","tag":"h","path":["/etc/shadow"]}]})"),
         "dns.servers[0].path"},
        {"a top-level certificate store",
         with(
             R"("certificate":{"store":"none","certificate_path":["/etc/shadow"],"certificate_directory_path":["/root"]})"),
         "certificate"},
        {"a ccm service", with(R"("services":[{"type":"ccm","credential_path":"/root/x","usages_path":"/etc/x"}])"),
         "services"},
        {"a credential file anywhere", outbound(R"({"type":"direct","tag":"d","credential_path":"/root/x"})"),
         "outbounds[0].credential_path"},
        {"the system clock", with(R"("ntp":{"enabled":true,"server":"time.invalid","write_to_system":true})"),
         "ntp.write_to_system"},
        {"another namespace", outbound(R"({"type":"direct","tag":"d","netns":"/proc/1/ns/net"})"),
         "outbounds[0].netns"},
        {"another namespace for a DNS server",
         with(R"("dns":{"servers":[{"type":"udp","tag":"u","server":"1.1.1.1","netns":"/proc/1/ns/net"}]})"),
         "dns.servers[0].netns"},
        {"a direct inbound on the system's resolver address",
         with(R"("inbounds":[{"type":"direct","listen":"127.0.0.53","listen_port":53}])"), "inbounds[0].type"},
        {"a local proxy on a privileged port",
         with(R"("inbounds":[{"type":"mixed","listen":"127.0.0.53","listen_port":53}])"), "inbounds[0].listen_port"},
        {"the profiler", with(R"("experimental":{"debug":{"listen":"127.0.0.1:6060"}})"), "experimental.debug"},
        {"the statistics API", with(R"("experimental":{"v2ray_api":{"listen":"127.0.0.1:8080"}})"),
         "experimental.v2ray_api"},

        // Anything the allow-list does not know.
        {"an unknown section", with(R"("x":{})"), "x"},
        {"an unknown outbound", outbound(R"({"type":"shadowsocksr","tag":"r"})"), "outbounds[0].type"},
        {"an outbound without a type", outbound(R"({"tag":"r"})"), "outbounds[0].type"},
        {"a type that is no text", outbound(R"({"type":["direct"],"tag":"r"})"), "outbounds[0].type"},
        {"a type in capitals", outbound(R"({"type":"TOR","tag":"r"})"), "outbounds[0].type"},
        {"a second type after the first", outbound(R"({"type":"direct","tag":"r","type":"tor"})"), "outbounds[0].type"},
        {"a second type in another case", outbound(R"({"type":"direct","tag":"r","Type":"tor"})"), "outbounds[0].Type"},
        {"a server inbound", with(R"("inbounds":[{"type":"vless","listen":"127.0.0.1","listen_port":8443}])"),
         "inbounds[0].type"},
        {"a transparent proxy inbound",
         with(R"("inbounds":[{"type":"tproxy","listen":"127.0.0.1","listen_port":7893}])"), "inbounds[0].type"},
        {"a port that is no number", with(R"("inbounds":[{"type":"socks","listen_port":"2080"}])"),
         "inbounds[0].listen_port"},
        {"a port past the last", with(R"("inbounds":[{"type":"socks","listen_port":65536}])"),
         "inbounds[0].listen_port"},
        {"TLS in capitals on an inbound",
         with(R"("inbounds":[{"type":"http","listen":"127.0.0.1","listen_port":8443,"TLS":{"enabled":true}}])"),
         "inbounds[0].TLS"},
        {"an unknown endpoint", with(R"("endpoints":[{"type":"ocm","tag":"o"}])"), "endpoints[0].type"},
        {"the system clock in another case", with(R"("ntp":{"enabled":true,"Write_To_System":true})"),
         "ntp.Write_To_System"},
        {"a program in another case", outbound(R"({"type":"direct","tag":"d","Executable_Path":"/bin/sh"})"),
         "outbounds[0].Executable_Path"},
        {"a folder in capitals", outbound(R"({"type":"direct","tag":"d","DIRECTORY":"/"})"), "outbounds[0].DIRECTORY"},
        {"a masquerade with a long s (U+017F)",
         outbound("{\"type\":\"direct\",\"tag\":\"d\",\"ma\xc5\xbfquerade\":\"file:///\"}"),
         QString::fromUtf8("outbounds[0].ma\u017Fquerade")},
        {"a file list", with(R"("route":{"dhcp_lease_files":["/etc/shadow"]})"), "route.dhcp_lease_files"},
        {"a path ten objects down", outbound(deepOutbound.constData()),
         "outbounds[0].k1.k2.k3.k4.k5.k6.k7.k8.k9.x_path"},
        {"a path inside a list", outbound(R"({"type":"direct","tag":"d","x":[{},{"y_paths":["/"]}]})"),
         "outbounds[0].x[1].y_paths"},
        {"a path in a gRPC transport, where it is no URL",
         outbound(R"({"type":"vless","tag":"v","transport":{"type":"grpc","path":"/etc/shadow"}})"),
         "outbounds[0].transport.path"},
        {"a transport path in capitals",
         outbound(R"({"type":"vless","tag":"v","transport":{"type":"ws","Path":"/etc/shadow"}})"),
         "outbounds[0].transport.Path"},
        {"a path in an outbound other than http", outbound(R"({"type":"socks","tag":"s","path":"/etc/shadow"})"),
         "outbounds[0].path"},
        {"a path in a DNS server other than https",
         with(R"("dns":{"servers":[{"type":"tls","tag":"t","server":"1.1.1.1","path":"/etc/shadow"}]})"),
         "dns.servers[0].path"},
        {"a program's path outside a rule", outbound(R"({"type":"direct","tag":"d","process_path":["/bin/sh"]})"),
         "outbounds[0].process_path"},
        {"a multipath switch that is text", outbound(R"({"type":"direct","tag":"d","tcp_multi_path":"/etc/shadow"})"),
         "outbounds[0].tcp_multi_path"},
        {"a local rule set", with(R"("route":{"rule_set":[{"type":"local","tag":"r","path":"rules/r.srs"}]})"),
         "route.rule_set[0].path"},
        {"another path in the cache file",
         with(R"("experimental":{"cache_file":{"enabled":true,"cache_path":"/etc/shadow"}})"),
         "experimental.cache_file.cache_path"},
        {"the geo database's path in capitals", with(R"("route":{"geoip":{"PATH":"/etc/shadow"}})"),
         "route.geoip.PATH"},
    };
}

} // namespace orlix::test
