#pragma once

#include <QString>

namespace orlix {

// A secret as it may appear in a log or printed line: every character but the
// last four replaced by '*'. A secret of four characters or fewer is all
// asterisks, since showing its last four would show it whole.
QString maskSecret(const QString &secret);

// An Authorization header value for the request log: the scheme word stays
// readable ("Bearer ", "Basic "), the credentials are masked as by maskSecret.
// A value without a scheme is masked whole.
QString maskAuthorizationHeader(const QString &value);

// Whether a header, JSON key or query parameter name carries a credential:
// it names a password, a token, a secret, an authorization or a cookie, in
// any case ("access_token", "newPassword", "X-Refresh-Token", "Set-Cookie").
bool isCredentialName(const QString &name);

// The printed form of the value of the credential `name`: a password is
// replaced whole, since even its length would tell too much; anything else as
// by maskSecret.
QString maskCredentialValue(const QString &name, const QString &value);

// Free text that may quote an address or a header (an error message of the
// network layer, a message of Qt's): "name=value" pairs whose name is a
// credential and the credentials after "Bearer" or "Basic" are masked.
QString maskCredentialsInText(const QString &text);

} // namespace orlix
