/*
 * Holds a content page as plain values: an AgreementModel owns the list of its translations, one
 * entry per language version. In both structs fields() pairs each member with its name, so a new
 * member has to be added there too, or it is missing from the field list.
 */
#pragma once

#include "shared/record/record.h"

#include <QList>
#include <QString>

#include <optional>

namespace orlix {

// One language version of a content page.
struct AgreementTranslationModel {
    qint64 languageId = 0;
    QString title;
    QString desc;
    QString text;
    // An empty optional means no logo at all, which differs from an empty text.
    std::optional<QString> logo;

    static constexpr auto fields()
    {
        using M = AgreementTranslationModel;
        using record::field;
        return std::tuple{field("languageId", &M::languageId), field("title", &M::title), field("desc", &M::desc),
                          field("text", &M::text), field("logo", &M::logo)};
    }
    ORLIX_RECORD(AgreementTranslationModel)
};

// A content page (terms of use, privacy policy) with its language versions.
struct AgreementModel {
    qint64 id = 0;
    QString date;
    QString slug;
    QList<AgreementTranslationModel> translations;

    static constexpr auto fields()
    {
        using M = AgreementModel;
        using record::field;
        return std::tuple{field("id", &M::id), field("date", &M::date), field("slug", &M::slug),
                          field("translations", &M::translations)};
    }
    ORLIX_RECORD(AgreementModel)
};

} // namespace orlix
