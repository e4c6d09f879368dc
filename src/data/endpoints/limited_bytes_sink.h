#pragma once

#include <QByteArray>

namespace orlix {

// Largest manifest the catalogue accepts, downloaded or inflated.
inline constexpr qsizetype kEndpointManifestMaxBytes = 65'536;

// Collects bytes up to a limit. A chunk that would take the total past the
// limit is refused before anything of it is kept, with FormatError
// "Endpoint manifest exceeds size limit"; exactly the limit is accepted.
class LimitedBytesSink {
public:
    explicit LimitedBytesSink(qsizetype limit = kEndpointManifestMaxBytes) : limit_(limit) {}

    void add(const char *data, qsizetype size);
    void add(const QByteArray &chunk) { add(chunk.constData(), chunk.size()); }

    const QByteArray &bytes() const { return bytes_; }
    QByteArray take() { return std::move(bytes_); }

private:
    qsizetype limit_;
    QByteArray bytes_;
};

} // namespace orlix
