#pragma once

#include "app/services/support/support_options.h"
#include "app/services/support/ticket_form.h"
#include "domain/entity/support_model.h"

#include <QColor>
#include <QList>
#include <QString>

namespace orlix {

class AppLocalizations;

namespace support {

// A closed ticket takes no more messages.
inline constexpr qint64 kClosedTicketState = 3;

// The bell of a ticket row by the ticket's priority; unknown ones are grey.
QColor priorityColor(qint64 priority);

// What the bell of a ticket row says to a screen reader, which cannot see
// its colour: "Priority" with the priority's name in the interface language;
// empty for a priority the backend has no name for (the grey bell).
QString priorityLabel(qint64 priority, const AppLocalizations &texts, const QString &language);

QString optionName(SupportDepartmentType department, const AppLocalizations &texts);
QString optionName(PriorityFeedback priority, const AppLocalizations &texts);

struct OptionRow {
    int id = 0;
    QString title;
};
struct OptionConfig {
    QString title;
    QList<OptionRow> options;
    // The chosen value's id, 1 while nothing is chosen, 0 for no list.
    int selectedId = 0;
};
OptionConfig optionConfig(OptionKind kind, SupportDepartmentType department, PriorityFeedback priority,
                          const AppLocalizations &texts);

// A chat message's time in the local zone: "09:05  03.04.2025"; "" when the
// text is empty or not a time.
QString messageTime(const QString &created);
// Support's messages have no user.
inline bool isSupportMessage(const MessageModel &message)
{
    return message.userId == 0;
}

} // namespace support
} // namespace orlix
