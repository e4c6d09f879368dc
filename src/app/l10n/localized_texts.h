#pragma once

#include "app/l10n/app_text_properties.h"

class QQmlContext;

namespace orlix {

// The interface texts of the language in force, for the views: they read
// `texts.someKey`, and every such binding follows a language change. Calls are
// not tracked by bindings, so a binding over a message also reads
// `texts.localeName`:
//     text: texts.localeName, texts.firstConnectDialogMessage(server.title)
class LocalizedTexts final : public AppTextProperties {
    Q_OBJECT
    Q_PROPERTY(QString localeName READ localeName NOTIFY languageChanged FINAL)

public:
    // The name under which exposeTo() makes the object known to QML.
    static constexpr const char *contextPropertyName = "texts";

    // Starts in English, the language the application falls back to.
    explicit LocalizedTexts(QObject *parent = nullptr);

    const AppLocalizations &table() const override;
    QString localeName() const;

    // Puts the table of a language code or locale name in force ("de", "RU",
    // "de_AT"). An unsupported code changes nothing and answers false; only a
    // real change emits languageChanged.
    bool setLanguage(QStringView code);

    void exposeTo(QQmlContext &context);

private:
    const AppLocalizations *table_;
};

} // namespace orlix
