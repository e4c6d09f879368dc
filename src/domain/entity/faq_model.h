#pragma once

#include "shared/record/record.h"

#include <QMap>
#include <QString>

namespace orlix {

// One FAQ entry; the translations map "EN" and "RU" to the text in that
// language, the plain text standing in for an empty translation.
struct FaqModel {
    qint64 id = 0;
    QString created;
    QString updated;
    qint64 priority = 0;
    QMap<QString, QString> questionTranslations;
    QMap<QString, QString> answerTranslations;
    QString question;
    QString answer;

    static constexpr auto fields()
    {
        using M = FaqModel;
        using record::field;
        return std::tuple{field("id", &M::id),
                          field("created", &M::created),
                          field("updated", &M::updated),
                          field("priority", &M::priority),
                          field("questionTranslations", &M::questionTranslations),
                          field("answerTranslations", &M::answerTranslations),
                          field("question", &M::question),
                          field("answer", &M::answer)};
    }
    ORLIX_RECORD(FaqModel)
};

} // namespace orlix
