#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orlix {

// HTTP headers in the order they were set; names compare without regard to case.
class HttpHeaders {
public:
    void set(const QString &name, const QString &value);
    void remove(const QString &name);
    std::optional<QString> get(const QString &name) const;
    bool contains(const QString &name) const { return get(name).has_value(); }
    const QList<std::pair<QString, QString>> &entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }

    bool operator==(const HttpHeaders &) const = default;

private:
    QList<std::pair<QString, QString>> entries_;
};

} // namespace orlix
