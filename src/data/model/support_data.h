/*
 * Models a support conversation as three independent values: the ticket, a message in its chat,
 * and the reply to sending one. Each carries its own table of member names and JSON keys, and no
 * struct holds another. A message has no ticket id among its members, so the caller has to
 * remember which ticket a list of messages belongs to.
 */
#pragma once

#include "shared/record/record_json.h"

#include <QString>

namespace orlix {

// A support ticket; state, priority and department are the backend's codes.
struct TicketData {
    qint64 id = 0;
    QString created;
    QString updated;
    QString name;
    QString changeStateDate;
    QString lastMessageDate;
    // The three codes are kept as raw numbers without a check of their range, so code that shows
    // them must cope with values it does not know.
    qint64 state = 0;
    qint64 priority = 0;
    qint64 department = 0;

    // The backend's own bookkeeping keys start with an underscore ("_id", "_created", "_updated")
    // while the ticket's content keys do not. The underscore is part of the key and must be kept.
    static constexpr auto fields()
    {
        using D = TicketData;
        using record::field;
        return std::tuple{field("id", "_id", &D::id),
                          field("created", "_created", &D::created),
                          field("updated", "_updated", &D::updated),
                          field("name", "name", &D::name),
                          field("changeStateDate", "change_state_date", &D::changeStateDate),
                          field("lastMessageDate", "last_message_date", &D::lastMessageDate),
                          field("state", "state", &D::state),
                          field("priority", "priority", &D::priority),
                          field("department", "department", &D::department)};
    }
    ORLIX_JSON_RECORD(TicketData)
};

// One message of a ticket's chat; a userId of 0 marks the support side.
struct MessageData {
    qint64 id = 0;
    QString created;
    QString updated;
    QString text;
    QString attachment;
    QString viewDate;
    // Stored apart from viewDate, and nothing here keeps the two in step.
    bool unread = false;
    // Zero is also the default, so a message whose sender was never filled in looks like one from
    // the support side.
    qint64 userId = 0;
    qint64 adminId = 0;

    static constexpr auto fields()
    {
        using D = MessageData;
        using record::field;
        return std::tuple{field("id", "_id", &D::id),
                          field("created", "_created", &D::created),
                          field("updated", "_updated", &D::updated),
                          field("text", "text", &D::text),
                          field("attachment", "attachment", &D::attachment),
                          field("viewDate", "view_date", &D::viewDate),
                          field("unread", "unread", &D::unread),
                          field("userId", "user_id", &D::userId),
                          field("adminId", "admin_id", &D::adminId)};
    }
    ORLIX_JSON_RECORD(MessageData)
};

// The backend's answer to a sent message.
struct MessageSubmitData {
    qint64 id = 0;
    QString created;
    QString updated;
    // Read from "_status" with the underscore, unlike the ticket's "state". It is text here, not a
    // numeric code.
    QString status;

    static constexpr auto fields()
    {
        using D = MessageSubmitData;
        using record::field;
        return std::tuple{field("id", "_id", &D::id), field("created", "_created", &D::created),
                          field("updated", "_updated", &D::updated), field("status", "_status", &D::status)};
    }
    ORLIX_JSON_RECORD(MessageSubmitData)
};

} // namespace orlix
