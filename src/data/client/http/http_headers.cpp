/*
 * Keeps headers as an ordered list searched from the front, which set holds to one entry per name.
 */
#include "data/client/http/http_headers.h"

#include <algorithm>

namespace orlix {

void HttpHeaders::set(const QString &name, const QString &value)
{
    // Setting "content-type" after "Content-Type" changes the value only; the entry keeps its
    // place and first spelling.
    for (auto &entry : entries_) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    entries_.append({name, value});
}

void HttpHeaders::remove(const QString &name)
{
    entries_.removeIf([&](const auto &entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<QString> HttpHeaders::get(const QString &name) const
{
    for (const auto &entry : entries_) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return std::nullopt;
}

// Tab (0x09) is refused too, while an empty text passes.
bool isSafeHeaderText(QStringView text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        const char16_t unit = c.unicode();
        return unit < 0x20 || (unit >= 0x7f && unit <= 0x9f);
    });
}

} // namespace orlix
