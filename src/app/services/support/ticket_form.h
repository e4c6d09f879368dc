#pragma once

#include "app/services/support/support_options.h"

#include <QString>

namespace orlix::support {

// The first field of the ticket form that is not filled, in the order the
// form checks them. Texts count as filled when not empty, blanks included.
enum class TicketFormProblem { none, subject, text, department, priority };
TicketFormProblem ticketFormProblem(const QString &subject, const QString &text, SupportDepartmentType department,
                                    PriorityFeedback priority);

// The two choices of the ticket form, as the option page offers them.
enum class OptionKind { none, priority, department };
// "PriorityFeedback" and "SupportDepartmentType" name them on the route;
// anything else offers nothing.
OptionKind optionKindOf(const QString &typeOption);
QString optionTypeName(OptionKind kind);

} // namespace orlix::support
