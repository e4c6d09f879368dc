#pragma once

#include "shared/record/record.h"

#include <ostream>

namespace orlix {

// Test failures show records in their text form rather than as bytes.
template <record::Record R>
void PrintTo(const R &value, std::ostream *out)
{
    *out << value.toString().toStdString();
}

} // namespace orlix
