/*
 * Turns ticket priorities, departments and message times into the colours, words and option lists
 * of the support screens. The optionName overloads supply the words, and priorityLabel and
 * optionConfig build on them. The functions keep no state, and an unknown value gives an empty
 * text or the default colour instead of an error.
 */
#include "app/support/support_format.h"

#include "app/common_ui/labelled_text.h"
#include "app/l10n/app_localizations.h"
#include "shared/utils/date_utils.h"

namespace orlix::support {

QColor priorityColor(qint64 priority)
{
    // The colours are written as 0xAARRGGBB with full alpha. Priority 1 has no case of its own and
    // shares the default colour with unknown values.
    switch (priority) {
    case 2:
        return QColor::fromRgba(0xFF60C37F);
    case 3:
        return QColor::fromRgba(0xFFD7AA35);
    case 4:
        return QColor::fromRgba(0xFFF44336);
    default:
        return QColor::fromRgba(0xFF434363);
    }
}

QString priorityLabel(qint64 priority, const AppLocalizations &texts, const QString &language)
{
    // Tested before the cast below, so a number outside low to critical is not turned into a
    // PriorityFeedback.
    if (priority < supportOptionId(PriorityFeedback::low) || priority > supportOptionId(PriorityFeedback::critical))
        return {};
    return kit::labelled(texts.priority(), optionName(PriorityFeedback(priority), texts), language);
}

QString optionName(SupportDepartmentType department, const AppLocalizations &texts)
{
    // There is no default case, so a compiler can warn when an enumerator is added; empty leaves
    // the switch and gives an empty string.
    switch (department) {
    case SupportDepartmentType::support:
        return texts.support();
    case SupportDepartmentType::refund:
        return texts.refund();
    case SupportDepartmentType::recommendation:
        return texts.recommendations();
    case SupportDepartmentType::administration:
        return texts.projectAdministration();
    case SupportDepartmentType::empty:
        break;
    }
    return {};
}

QString optionName(PriorityFeedback priority, const AppLocalizations &texts)
{
    switch (priority) {
    case PriorityFeedback::low:
        return texts.low();
    case PriorityFeedback::medium:
        return texts.medium();
    case PriorityFeedback::high:
        return texts.high();
    case PriorityFeedback::critical:
        return texts.critical();
    case PriorityFeedback::empty:
        break;
    }
    return {};
}

OptionConfig optionConfig(OptionKind kind, SupportDepartmentType department, PriorityFeedback priority,
                          const AppLocalizations &texts)
{
    // For a kind that is neither priority nor department the defaults are returned: no title, no
    // rows and selectedId 0.
    OptionConfig config;
    if (kind == OptionKind::priority) {
        config.title = texts.priority();
        for (PriorityFeedback value :
             {PriorityFeedback::low, PriorityFeedback::medium, PriorityFeedback::high, PriorityFeedback::critical})
            config.options.append({int(supportOptionId(value)), optionName(value, texts)});
        config.selectedId = priority == PriorityFeedback::empty ? 1 : int(supportOptionId(priority));
    } else if (kind == OptionKind::department) {
        config.title = texts.department();
        for (SupportDepartmentType value :
             {SupportDepartmentType::support, SupportDepartmentType::refund, SupportDepartmentType::recommendation,
              SupportDepartmentType::administration})
            config.options.append({int(supportOptionId(value)), optionName(value, texts)});
        config.selectedId = department == SupportDepartmentType::empty ? 1 : int(supportOptionId(department));
    }
    return config;
}

QString messageTime(const QString &created)
{
    if (created.isEmpty())
        return {};
    const std::optional<QDateTime> time = tryParseISODateToLocal(created);
    if (!time)
        return {};
    // Letter case matters, as mm is minutes and MM is months: 14:07 on 5 March 2024 gives "14:07
    // 05.03.2024".
    return time->toString(QStringLiteral("HH:mm  dd.MM.yyyy"));
}

} // namespace orlix::support
