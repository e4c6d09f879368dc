#include "data/endpoints/limited_bytes_sink.h"

#include "shared/exceptions/error_categories.h"

namespace orlix {

void LimitedBytesSink::add(const char *data, qsizetype size)
{
    if (size <= 0)
        return;
    // Compared as "what is left" so that no sum can overflow.
    if (size > limit_ - bytes_.size())
        throw FormatError(QStringLiteral("Endpoint manifest exceeds size limit"));
    bytes_.append(data, size);
}

} // namespace orlix
