#pragma once

#include "shared/exceptions/traced_error.h"

namespace orlix {

// A caller handed over a value that cannot be used (also out of range).
class ArgumentError : public TracedError {
public:
    explicit ArgumentError(QString message, std::source_location where = std::source_location::current())
        : TracedError(std::move(message), where)
    {
    }
    QString typeName() const override { return QStringLiteral("ArgumentError"); }
};

} // namespace orlix
