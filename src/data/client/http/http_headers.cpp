#include "data/client/http/http_headers.h"

namespace orlix {

void HttpHeaders::set(const QString &name, const QString &value)
{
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

} // namespace orlix
