#pragma once

#include <QString>

namespace orlix {

// A subscription address as errors, log lines and reports may show it: its
// path, query and user part can carry a credential, so only the scheme, host
// and port stay readable ("https://sub.example.com/***"). Text that is no
// address at all shows nothing but its scheme, if it has one.
QString maskSubscriptionAddress(const QString &address);

} // namespace orlix
