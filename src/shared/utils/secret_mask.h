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

} // namespace orlix
