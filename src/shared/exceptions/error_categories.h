#pragma once

#include <QString>

#include <stdexcept>

namespace orlix {

// The kinds of low-level failure that decide how a failed call is classified.
// Each carries a short description of what happened.

// A socket, HTTP-protocol or operating-system failure under a request.
class NetworkIoError : public std::runtime_error {
public:
    explicit NetworkIoError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// Data that could not be parsed (JSON, numbers, addresses in replies).
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// A TLS, certificate or handshake failure.
class TlsError : public std::runtime_error {
public:
    explicit TlsError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// A value of the wrong type where a record or an envelope was read. The text
// names the field and the types, never the value, which may be personal data.
class TypeError : public std::runtime_error {
public:
    explicit TypeError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

} // namespace orlix
