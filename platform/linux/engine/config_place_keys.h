#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orlix::platform {

// The engine gains a new option that reads, writes or runs a file in almost
// every release. Rather than list those we know, a key that by its name
// points at the file system or at a program is refused wherever it stands:
// "path", "directory", "*_path", "*_paths", "*_directory", "*_file",
// "*_files", "executable_path", "extra_args", "torrc", "masquerade" and
// "netns", in any case spelling (the engine folds case).
//
// What passes by name is what cannot leave the engine's own folder or is no
// place at all:
// - the cache file and the geo databases, which the rewrite points into the
//   working folder itself (the clash API is replaced whole and not looked at);
// - "path" where it is a URL path the peer speaks: in a V2Ray transport of
//   type ws, http or httpupgrade, in an http outbound, in a DNS server of type
//   https or h3;
// - "process_path" and "process_path_regex" in a routing rule, which only
//   match a connection's program and open nothing;
// - "tcp_multi_path" as the switch it is (true or false).
//
// Answers the path of the first key refused ("outbounds[2].tls.certificate_path"), or none.
std::optional<QString> findPlaceKey(const QJsonObject &config);

// The keys whose exact spelling decides whether they pass.
const QStringList &placeKeysReadExactly();

} // namespace orlix::platform
