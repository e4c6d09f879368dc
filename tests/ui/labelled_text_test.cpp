#include "app/common_ui/labelled_text.h"
#include "app/l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace orlix::kit {
namespace {

// The given texts of every language, joined with a value the way a reader of
// that language expects: one space or the text's own line break between
// them, and in Turkish the value in front of a sentence that is not a label.
TEST(LabelledText, EveryLanguageJoinsItsGivenTextsWithAValue)
{
    const QString email = QStringLiteral("new.user@example.com");
    const struct {
        const char *language;
        const char *signedIn; // youAuthorizedLike + address
        const char *status;   // statusTitle + state
        const char *address;  // yourIpLabel + address
    } cases[] = {
        {"en", "You are signed in as \nnew.user@example.com", "Status: Connected", "Your IP: 203.0.113.7"},
        {"de", "Sie sind angemeldet als new.user@example.com", "Status: Verbunden", "Ihre IP: 203.0.113.7"},
        {"es", "Has iniciado sesión como new.user@example.com", "Estado: Conectado", "Tu IP: 203.0.113.7"},
        {"fr", "Vous êtes connecté en tant que new.user@example.com", "Statut: Connecté",
         "Votre IP\u00a0: 203.0.113.7"},
        {"ru", "Вы авторизованы как \nnew.user@example.com", "Статус: Подключено", "Ваш IP: 203.0.113.7"},
        {"tr", "new.user@example.com olarak oturum açtınız", "Durum: Bağlı", "IP'niz: 203.0.113.7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        const QString language = QString::fromLatin1(c.language);
        const AppLocalizations &texts = *AppLocalizations::forLanguage(language);
        EXPECT_EQ(labelled(texts.youAuthorizedLike(), email, language), QString::fromUtf8(c.signedIn));
        EXPECT_EQ(labelled(texts.statusTitle(), texts.activeStateTitle(), language), QString::fromUtf8(c.status));
        EXPECT_EQ(labelled(texts.yourIpLabel(), u"203.0.113.7", language), QString::fromUtf8(c.address));
        // The parts put around a value the view draws itself make the same text.
        const LabelledParts parts = labelledParts(texts.youAuthorizedLike(), language);
        EXPECT_EQ(parts.before + email + parts.after, QString::fromUtf8(c.signedIn));
    }
}

TEST(LabelledText, EmptyAndBlankTextsLeaveTheValueAlone)
{
    const struct {
        const char *label;
        const char *language;
        const char *joined;
    } cases[] = {
        {"", "en", "v"},        {"   ", "de", "v"},
        {"\n", "tr", "v"},      {"a", "", "a v"}, // no language: the plain rule
        {"a", "TR", "v a"},                       // the language code in any case
        {"  a  ", "tr", "v a"},                   // a sentence after the value loses its padding
        {"a:", "tr", "a: v"},   {"a:\t", "de", "a:\tv"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.label) + " / " + c.language);
        EXPECT_EQ(labelled(QString::fromUtf8(c.label), u"v", QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.joined));
    }
}

} // namespace
} // namespace orlix::kit
