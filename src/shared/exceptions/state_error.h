#pragma once

#include "shared/exceptions/traced_error.h"

namespace orlix {

// An operation was asked of something that is not in a state to do it.
class StateError : public TracedError {
public:
    explicit StateError(QString message, std::source_location where = std::source_location::current())
        : TracedError(std::move(message), where)
    {
    }
    QString typeName() const override { return QStringLiteral("StateError"); }
};

} // namespace orlix
