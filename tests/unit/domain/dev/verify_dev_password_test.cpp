/*
 * Pins how the developer password check compares: the entered text is hashed as it stands, and its
 * hex digest must equal the configured one character for character.
 */
#include "domain/use_cases/dev/verify_dev_password_use_case.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

// SHA-256 of "secret".
constexpr auto kDigest = "2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b";

TEST(VerifyDevPasswordUseCase, DigestOfTheTextExactlyAsEntered)
{
    const VerifyDevPasswordUseCase useCase{QString::fromLatin1(kDigest)};
    struct Case {
        QString password;
        bool expected;
    };
    // Trimming or case folding before the hash would let one of these variants pass.
    const Case cases[] = {
        {QStringLiteral("secret"), true},  {QStringLiteral("secret "), false}, {QStringLiteral(" secret"), false},
        {QStringLiteral("Secret"), false}, {QStringLiteral("SECRET"), false},  {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(useCase.execute(c.password), c.expected) << c.password.toStdString();
}

TEST(VerifyDevPasswordUseCase, DigestIsComparedAsExactText)
{
    // Upper-case hex names the same hash bytes yet is refused, so the configured digest has to be
    // lower case.
    EXPECT_FALSE(VerifyDevPasswordUseCase(QString::fromLatin1(kDigest).toUpper()).execute(QStringLiteral("secret")));
}

TEST(VerifyDevPasswordUseCase, WithoutADigestNothingPasses)
{
    const VerifyDevPasswordUseCase useCase{QString()};
    // Two empty strings must not count as a match.
    EXPECT_FALSE(useCase.execute(QString()));
    EXPECT_FALSE(useCase.execute(QStringLiteral("secret")));
}

} // namespace
} // namespace orlix
