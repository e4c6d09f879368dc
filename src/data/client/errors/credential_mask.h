#pragma once

#include "data/client/http/http_headers.h"
#include "shared/json/json.h"
#include "shared/utils/secret_mask.h"

#include <QString>
#include <QUrl>

namespace orlix {

// Masks for the printed forms of requests and replies (developer console,
// request log). Whatever prints a header, a body or an address passes it
// through these first, so a password or a token never appears in the clear.
// Names and free text are masked by the helpers of shared/utils/secret_mask.h.

// A copy of `value` in which every value under a credential key is masked, at
// any depth. Strings and numbers are masked; null and booleans stay, since
// they hold nothing secret and show whether a credential was sent at all.
Json maskCredentials(const Json &value);

// The printable value of one header: the Authorization header keeps its
// scheme word and masks the credentials; other credential headers are masked
// whole; all else is returned unchanged.
QString maskHeaderValue(const QString &name, const QString &value);

// All headers as "{name: value, ...}", each value through maskHeaderValue.
QString maskedHeadersText(const HttpHeaders &headers);

// An address with the values of credential query parameters masked, and any
// user information (user name and password) dropped.
QString maskUrl(const QUrl &url);

} // namespace orlix
