/*
 * Finds the first unfilled field of a ticket form and translates between option kinds and their
 * names on the route.
 */
#include "app/services/support/ticket_form.h"

namespace orlix::support {

TicketFormProblem ticketFormProblem(const QString &subject, const QString &text, SupportDepartmentType department,
                                    PriorityFeedback priority)
{
    if (subject.isEmpty())
        return TicketFormProblem::subject;
    if (text.isEmpty())
        return TicketFormProblem::text;
    if (department == SupportDepartmentType::empty)
        return TicketFormProblem::department;
    if (priority == PriorityFeedback::empty)
        return TicketFormProblem::priority;
    return TicketFormProblem::none;
}

OptionKind optionKindOf(const QString &typeOption)
{
    // The comparison is exact and case-sensitive, so "priorityfeedback" gives none.
    if (typeOption == u"PriorityFeedback")
        return OptionKind::priority;
    if (typeOption == u"SupportDepartmentType")
        return OptionKind::department;
    return OptionKind::none;
}

// The inverse of optionKindOf() for the two real kinds, so both must change together. For none it
// returns a null string, which optionKindOf() maps back to none.
QString optionTypeName(OptionKind kind)
{
    switch (kind) {
    case OptionKind::priority:
        return QStringLiteral("PriorityFeedback");
    case OptionKind::department:
        return QStringLiteral("SupportDepartmentType");
    case OptionKind::none:
        break;
    }
    return {};
}

} // namespace orlix::support
