#include "app/services/locale/interface_language.h"

#include "app/l10n/localized_texts.h"
#include "app/services/locale/locale_service.h"

namespace orlix {

InterfaceLanguage::InterfaceLanguage(const LocaleService &service, LocalizedTexts &texts) : texts_(texts)
{
    const LocaleService *source = &service;
    language_.setBinding([source] { return source->selectedLanguage().value(); });
    notifier_ = language_.addNotifier([this] { apply(); });
    apply();
}

void InterfaceLanguage::apply()
{
    // Every language of the list has a table, so this cannot be refused.
    texts_.setLanguage(QString::fromLatin1(info(language_.value()).code));
}

} // namespace orlix
