/*
 * Turns the in-memory log into rows for one screen's list. Each buffer revision or change of the
 * engine flag rebuilds all rows from a snapshot and hands them to the model, with keys that
 * identify a line across rebuilds.
 */
#include "app/dev/log_lines_presenter.h"

#include "app/dev/dev_log_lines.h"
#include "shared/log/log_buffer.h"
#include "shared/log/log_level.h"

#include <QHash>

namespace orlix {

LogLinesPresenter::LogLinesPresenter(QObject *parent)
    : QObject(parent), lines_({QByteArrayLiteral("text"), QByteArrayLiteral("color"), QByteArrayLiteral("icon")})
{
    connect(&LogBuffer::instance(), &LogBuffer::revisionChanged, this, &LogLinesPresenter::reload);
    // The connection reports only later changes, so the lines already in the buffer are loaded
    // here.
    reload();
}

void LogLinesPresenter::setEngine(bool engine)
{
    if (engine == engine_)
        return;
    engine_ = engine;
    // The rows are rebuilt first, so linesChanged comes before engineChanged and its handlers find
    // the new lines.
    reload();
    Q_EMIT engineChanged();
}

void LogLinesPresenter::reload()
{
    QList<QVariantMap> rows;
    // Equal lines are told apart by their occurrence, so that a line keeps
    // its row while the buffer drops its oldest.
    QHash<QString, int> seen;
    for (const LogEntry &entry : devlogs::linesOf(LogBuffer::instance().snapshot(), engine_)) {
        const QString identity = entry.time.toString(Qt::ISODateWithMs) + u'|' + entry.formatted();
        // A first lookup inserts 0 and the increment returns the old value: three equal lines get
        // the keys ending in #0, #1 and #2.
        const int occurrence = seen[identity]++;
        QVariantMap row{{QStringLiteral("key"), identity + u'#' + QString::number(occurrence)}};
        if (engine_) {
            // Engine lines show the bare message without a level title, and an empty icon.
            row.insert(QStringLiteral("text"), entry.message);
            row.insert(QStringLiteral("color"), devlogs::engineLineColor());
            row.insert(QStringLiteral("icon"), QString());
        } else {
            const devlogs::LineLook look = devlogs::lineLook(entry.level);
            row.insert(QStringLiteral("text"), logLevelTitle(entry.level) + u' ' + entry.message);
            row.insert(QStringLiteral("color"), look.color);
            row.insert(QStringLiteral("icon"), look.icon);
        }
        rows.append(std::move(row));
    }
    // The model is filled before the signal, so count is already right when the view reads it.
    lines_.setRows(rows);
    Q_EMIT linesChanged();
}

} // namespace orlix
