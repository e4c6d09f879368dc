#pragma once

#include <QString>

#include <exception>

namespace orlix {

// The text a failed call shows from the backend's error body: the "_error"
// message ("field name", or a plain text), then the "_issues" values in
// document order, all joined with ", ". Empty unless the failure is a
// transport error whose reply body is a JSON object. Never throws for any
// body shape.
QString errorBodyMessageText(std::exception_ptr failure);

} // namespace orlix
