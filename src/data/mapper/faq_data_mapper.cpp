#include "data/mapper/faq_data_mapper.h"

#include "data/mapper/translations.h"

namespace orlix {

FaqModel FaqDataMapper::toModel(const FaqData &data)
{
    // Shown as plain text; an answer is capped so that laying it out
    // stays quick.
    constexpr TextLines multi = TextLines::multi;
    return FaqModel{
        data.id,
        data.created,
        data.updated,
        data.priority,
        shownTranslations(translationsOf(data.questionEN, data.questionRU, data.question), kMaxShownTitle, multi),
        shownTranslations(translationsOf(data.answerEN, data.answerRU, data.answer), kMaxShownParagraph, multi),
        displayText(data.question, kMaxShownTitle, multi),
        displayText(data.answer, kMaxShownParagraph, multi)};
}

} // namespace orlix
