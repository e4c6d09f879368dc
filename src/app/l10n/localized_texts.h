#pragma once

#include "app/l10n/app_text_properties.h"

class QQmlEngine;

namespace orlix {

// The interface texts of the language in force, for the views: the QML
// singleton `Texts` (`Texts.someKey`, see texts_singleton.h), and every such
// binding follows a language change. Calls are not tracked by bindings, so a binding over a
// message also reads `Texts.localeName`:
//     text: Texts.localeName, Texts.firstConnectDialogMessage(server.title)
class LocalizedTexts final : public orlix::AppTextProperties {
    Q_OBJECT
    Q_PROPERTY(QString localeName READ localeName NOTIFY languageChanged FINAL)

public:
    // Starts in English, the language the application falls back to.
    explicit LocalizedTexts(QObject *parent = nullptr);

    // What `Texts` is in an engine: the object exposeTo() gave it, else a new
    // English one that the engine owns.
    static LocalizedTexts *forEngine(QQmlEngine &engine);
    // The texts the views of an engine read; null before any.
    static LocalizedTexts *of(const QQmlEngine *engine);

    const AppLocalizations &table() const override;
    QString localeName() const;

    // Puts the table of a language code or locale name in force ("de", "RU",
    // "de_AT"). An unsupported code changes nothing and answers false; only a
    // real change emits languageChanged.
    bool setLanguage(QStringView code);

    // Makes this object the engine's `Texts`. Call it before the engine makes
    // its first view; the engine does not own the object.
    void exposeTo(QQmlEngine &engine);

private:
    const AppLocalizations *table_;
};

} // namespace orlix
