/*
 * Answers with the text table of the LocalizedTexts set last, or null before one is set and after
 * it is destroyed.
 */
#include "app/navigation/view_text_lookup.h"

#include "app/l10n/localized_texts.h"

namespace orlix {

void ViewTextLookup::setTexts(LocalizedTexts *texts)
{
    texts_ = texts;
}

const AppLocalizations *ViewTextLookup::table() const
{
    return texts_ ? &texts_->table() : nullptr;
}

} // namespace orlix
