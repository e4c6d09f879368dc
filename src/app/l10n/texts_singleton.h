#pragma once

#include "app/l10n/localized_texts.h"

#include <QtQml/qqml.h>

class QJSEngine;

namespace orlix {

// Registers LocalizedTexts as the QML singleton `Texts`. Qt 6.4 makes a
// singleton with its default constructor when it has one; going through this
// wrapper's create() lets each engine use the texts its owner gave it.
struct TextsSingleton {
    Q_GADGET
    QML_FOREIGN(orlix::LocalizedTexts)
    QML_NAMED_ELEMENT(Texts)
    QML_SINGLETON

public:
    static LocalizedTexts *create(QQmlEngine *engine, QJSEngine *) { return LocalizedTexts::forEngine(*engine); }
};

} // namespace orlix
