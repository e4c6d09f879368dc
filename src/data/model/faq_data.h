/*
 * Describes a FAQ entry by tying each member to its JSON key in fields(), with the language
 * variants as separate members.
 */
#pragma once

#include "shared/record/record_json.h"

#include <QString>

namespace orlix {

// The backend's FAQ entry, with a plain and two language variants of each text.
struct FaqData {
    qint64 id = 0;
    QString created;
    QString updated;
    qint64 priority = 0;
    // Nothing here picks a language or falls back from one variant to another; that choice is left
    // to the user of the struct.
    QString answer;
    QString answerEN;
    QString answerRU;
    QString question;
    QString questionEN;
    QString questionRU;

    static constexpr auto fields()
    {
        using D = FaqData;
        using record::field;
        // The six texts share one type, so a key paired with the wrong member would still compile
        // and show the wrong language.
        return std::tuple{field("id", "_id", &D::id),
                          field("created", "_created", &D::created),
                          field("updated", "_updated", &D::updated),
                          field("priority", "priority", &D::priority),
                          field("answer", "answer", &D::answer),
                          field("answerEN", "answer_en", &D::answerEN),
                          field("answerRU", "answer_ru", &D::answerRU),
                          field("question", "question", &D::question),
                          field("questionEN", "question_en", &D::questionEN),
                          field("questionRU", "question_ru", &D::questionRU)};
    }
    ORLIX_JSON_RECORD(FaqData)
};

} // namespace orlix
