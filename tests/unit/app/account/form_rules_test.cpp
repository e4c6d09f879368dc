// The form rules shared by the sign-in screens and the password change.
#include "app/stores/form_rules.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

// Pins down the form validators with tables: each test feeds named inputs to one function and
// compares the returned text with the expected message, an empty string meaning that the input is
// accepted. All of them take their texts from the English localization returned here, so the
// literals in the tables must match its wording exactly. The pointer is dereferenced unchecked,
// which makes "en" a required language.
const AppLocalizations &english()
{
    return *AppLocalizations::forLanguage(u"en");
}

struct TextCase {
    const char *name;
    QString text;
    QString expected;
};

TEST(FormRules, PasswordLengthTable)
{
    const AppLocalizations &texts = english();
    // Both limits are inclusive: 8 and 30 pass, 7 and 31 don't. Empty input gets its own message
    // instead of the length one, and the content plays no part, so eight spaces pass.
    const QList<TextCase> cases{
        {"empty", QString(), QStringLiteral("Field is empty")},
        {"one", QStringLiteral("a"), QStringLiteral("Check your password")},
        {"seven", QString(7, u'x'), QStringLiteral("Check your password")},
        {"eight", QString(8, u'x'), QString()},
        {"thirty", QString(30, u'x'), QString()},
        {"thirty-one", QString(31, u'x'), QStringLiteral("Check your password")},
        {"spaces only count", QString(8, u' '), QString()},
        // UTF-16 units: four letters outside the BMP are eight units.
        {"surrogate pairs", QString::fromUtf8("\U0001F600\U0001F600\U0001F600\U0001F600"), QString()},
        {"long hostile", QString(100'000, u'x'), QStringLiteral("Check your password")},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(validatePassword(c.text, texts), c.expected) << c.name;
}

TEST(FormRules, EmailTable)
{
    const AppLocalizations &texts = english();
    const QString bad = QStringLiteral("Check your email");
    // The whole text has to be an address, with nothing trimmed. The newline row matters because
    // in Perl-style patterns a plain $ also matches before a final newline. The last row has 66
    // characters before the at sign, one more than the limit.
    const QList<TextCase> cases{
        {"empty", QString(), QStringLiteral("Field is empty")},
        {"plain", QStringLiteral("user@example.org"), QString()},
        {"sub-domain and plus", QStringLiteral("a.b+c@mail.example.org"), QString()},
        {"no at", QStringLiteral("user.example.org"), bad},
        {"no domain dot", QStringLiteral("user@example"), bad},
        {"double dot", QStringLiteral("a..b@example.org"), bad},
        {"hyphen ends the label", QStringLiteral("user@example-.org"), bad},
        {"hyphen starts the label", QStringLiteral("user@-example.org"), bad},
        {"trailing newline", QStringLiteral("user@example.org\n"), bad},
        {"leading space", QStringLiteral(" user@example.org"), bad},
        {"two ats", QStringLiteral("a@b@example.org"), bad},
        {"markup", QStringLiteral("<b>@example.org"), bad},
        {"local part over 65", QString(66, u'a') + QStringLiteral("@example.org"), bad},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(validateEmail(c.text, texts), c.expected) << c.name;
}

TEST(FormRules, NewPasswordPairPutsTheMismatchFirst)
{
    const AppLocalizations &texts = english();
    const QString mismatch = QStringLiteral("Passwords don't match");
    struct PairCase {
        const char *name;
        QString password;
        QString repeated;
        QString expected;
    };
    // Equality is checked before length: "abc" and "abd" are both too short, yet the mismatch is
    // reported. Only an equal pair goes on to the password rule, so two times 31 characters gives
    // "Check your password".
    const QList<PairCase> cases{
        {"equal and good", QString(8, u'a'), QString(8, u'a'), QString()},
        {"equal but 31", QString(31, u'a'), QString(31, u'a'), QStringLiteral("Check your password")},
        {"equal and empty", QString(), QString(), QStringLiteral("Field is empty")},
        {"different, both too short", QStringLiteral("abc"), QStringLiteral("abd"), mismatch},
        {"different, both good", QString(8, u'a'), QString(8, u'b'), mismatch},
    };
    for (const PairCase &c : cases)
        EXPECT_EQ(validateNewPasswordPair(c.password, c.repeated, texts), c.expected) << c.name;
}

} // namespace
} // namespace orlix
