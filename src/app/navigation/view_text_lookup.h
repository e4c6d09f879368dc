#pragma once

#include "app/navigation/text_lookup.h"

#include <QPointer>

namespace orlix {

class LocalizedTexts;

// The texts of the root view's language, once the root view is up.
class ViewTextLookup final : public TextLookup {
public:
    void setTexts(LocalizedTexts *texts);
    const AppLocalizations *table() const override;

private:
    QPointer<LocalizedTexts> texts_;
};

} // namespace orlix
