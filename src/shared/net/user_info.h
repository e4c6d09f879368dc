#pragma once

// Whether an address names a user or a password before its host. An address
// from outside that does is refused wherever it would be opened or requested:
// "https://trusted.example@other.example/" reads as the first host and goes to
// the second, and credentials in an address end up in logs, history and the
// desktop's handlers. Header only, like the reply helper beside it.

#include <QString>
#include <QUrl>

namespace orlix {

inline bool carriesUserInfo(const QUrl &url)
{
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        return true;
    // "https://@host/" and "https://:@host/" have empty parts but still say
    // that there is something before the host.
    const QString text = url.toString(QUrl::FullyEncoded);
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return false;
    const qsizetype start = schemeEnd + 3;
    qsizetype end = text.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = text.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    return text.mid(start, end - start).contains(QLatin1Char('@'));
}

} // namespace orlix
