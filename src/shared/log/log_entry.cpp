/*
 * Builds the printable form of one entry, leaving out the parts it does not have.
 */
#include "shared/log/log_entry.h"

#include <QStringList>

namespace orlix {

QString LogEntry::formatted() const
{
    QString out = time.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    out += QLatin1Char(' ') + logLevelTitle(level) + QLatin1Char(' ');
    if (name && !name->isEmpty())
        out += QLatin1Char('[') + *name + QStringLiteral("] ");
    out += message;
    if (errorObject)
        out += QStringLiteral("\n  error: ") + errorObject->text;
    if (stackTrace) {
        // The first text() call on a captured trace resolves its frames; mid() accepts traces
        // shorter than five lines.
        const QStringList lines = stackTrace->text().split(QLatin1Char('\n'));
        out += QStringLiteral("\n  stack: ") + lines.mid(0, 5).join(QStringLiteral("\n  "));
    }
    return out;
}

} // namespace orlix
