#pragma once

#include "shared/record/record_json.h"

#include <QList>
#include <QString>

#include <optional>

namespace orlix {

// One language version of a content page as the backend sends it.
struct AgreementTranslationData {
    qint64 languageId = 0;
    QString title;
    QString desc;
    QString text;
    std::optional<QString> logo;

    static constexpr auto fields()
    {
        using D = AgreementTranslationData;
        using record::field;
        return std::tuple{field("languageId", "language_id", &D::languageId), field("title", "title", &D::title),
                          field("desc", "desc", &D::desc), field("text", "text", &D::text),
                          field("logo", "logo", &D::logo)};
    }
    ORLIX_JSON_RECORD(AgreementTranslationData)
};

// A content page as the backend sends it under "data". Its id is under "id",
// not "_id" as elsewhere.
struct AgreementData {
    qint64 id = 0;
    QString date;
    QString slug;
    QList<AgreementTranslationData> translations;

    static constexpr auto fields()
    {
        using D = AgreementData;
        using record::field;
        return std::tuple{field("id", "id", &D::id), field("date", "date", &D::date), field("slug", "slug", &D::slug),
                          field("translations", "translations", &D::translations)};
    }
    ORLIX_JSON_RECORD(AgreementData)
};

} // namespace orlix
