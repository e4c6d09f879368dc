#pragma once

#include "domain/entity/server_model.h"

#include <QList>
#include <QString>

namespace orlix {

// The country of no connection: id 0, nothing named.
ServerCountryModel emptyConnectedCountry();

// The country a connection through the automatic server went to: that of the
// first server, free before premium before private, with the connection's
// country id (when above 0) or its country code (when given, in any case);
// else one made of the connection's own values.
ServerCountryModel autoConnectedCountryOf(const QList<const QList<ServerModel> *> &lists, qint64 connectCountryId,
                                          const QString &connectCountryCode);

} // namespace orlix
