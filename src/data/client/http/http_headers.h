#pragma once

#include <QList>
#include <QString>
#include <QStringView>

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

// Whether a text can go into a header as it is: no control character (C0, DEL
// or C1). CR and LF would end the header line and start one of the sender's
// choosing.
bool isSafeHeaderText(QStringView text);

} // namespace orlix
