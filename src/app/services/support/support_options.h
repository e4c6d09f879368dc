#pragma once

#include <QtGlobal>

namespace orlix {

// The department and priority a new ticket is filed under; `empty` means
// nothing is chosen yet. The backend knows the others by their ids 1 to 4.
enum class SupportDepartmentType { empty, support, refund, recommendation, administration };
enum class PriorityFeedback { empty, low, medium, high, critical };

constexpr qint64 supportOptionId(SupportDepartmentType department)
{
    return qint64(department);
}

constexpr qint64 supportOptionId(PriorityFeedback priority)
{
    return qint64(priority);
}

} // namespace orlix
