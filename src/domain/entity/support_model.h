#pragma once

#include "shared/record/record.h"

#include <QString>

namespace orlix {

// A support ticket: the subject is `name`; state, priority and department
// are the backend's numeric codes, which the screens turn into texts.
struct TicketModel {
    qint64 id = 0;
    QString created;
    QString updated;
    QString name;
    QString changeStateDate;
    QString lastMessageDate;
    qint64 state = 0;
    qint64 priority = 0;
    qint64 department = 0;

    static constexpr auto fields()
    {
        using M = TicketModel;
        using record::field;
        return std::tuple{field("id", &M::id),
                          field("created", &M::created),
                          field("updated", &M::updated),
                          field("name", &M::name),
                          field("changeStateDate", &M::changeStateDate),
                          field("lastMessageDate", &M::lastMessageDate),
                          field("state", &M::state),
                          field("priority", &M::priority),
                          field("department", &M::department)};
    }
    ORLIX_RECORD(TicketModel)
};

// One message of a ticket's chat; userId 0 is the support side.
struct MessageModel {
    qint64 id = 0;
    QString created;
    QString updated;
    QString text;
    QString attachment;
    QString viewDate;
    bool unread = false;
    qint64 userId = 0;
    qint64 adminId = 0;

    static constexpr auto fields()
    {
        using M = MessageModel;
        using record::field;
        return std::tuple{
            field("id", &M::id),         field("created", &M::created),       field("updated", &M::updated),
            field("text", &M::text),     field("attachment", &M::attachment), field("viewDate", &M::viewDate),
            field("unread", &M::unread), field("userId", &M::userId),         field("adminId", &M::adminId)};
    }
    ORLIX_RECORD(MessageModel)
};

} // namespace orlix
