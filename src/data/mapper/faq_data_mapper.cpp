#include "data/mapper/faq_data_mapper.h"

#include "data/mapper/translations.h"

namespace orlix {

FaqModel FaqDataMapper::toModel(const FaqData &data)
{
    return FaqModel{data.id,
                    data.created,
                    data.updated,
                    data.priority,
                    translationsOf(data.questionEN, data.questionRU, data.question),
                    translationsOf(data.answerEN, data.answerRU, data.answer),
                    data.question,
                    data.answer};
}

} // namespace orlix
