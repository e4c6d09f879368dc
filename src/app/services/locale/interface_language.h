#pragma once

#include "app/common_ui/app_enums.h"

#include <QProperty>

namespace orlix {

class LocaleService;
class LocalizedTexts;

// Keeps the view's texts in the selected language: they change at once, all
// together, whenever the language does, without a restart. Lives as long as
// the texts it serves, and no longer than the service.
class InterfaceLanguage {
public:
    InterfaceLanguage(const LocaleService &service, LocalizedTexts &texts);

    InterfaceLanguage(const InterfaceLanguage &) = delete;
    InterfaceLanguage &operator=(const InterfaceLanguage &) = delete;

private:
    void apply();

    LocalizedTexts &texts_;
    QProperty<LanguageFlags> language_;
    QPropertyNotifier notifier_;
};

} // namespace orlix
