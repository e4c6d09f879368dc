#include "data/client/errors/credential_mask.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

TEST(CredentialMask, NamesThatCarryCredentials)
{
    for (const char *name : {"password", "newPassword", "NEW_PASSWORD", "passwd", "token", "access_token",
                             "refreshToken", "X-Refresh-Token", "client_secret", "Authorization", "Set-Cookie"})
        EXPECT_TRUE(isCredentialName(QString::fromUtf8(name))) << name;
    for (const char *name : {"email", "username", "page", "Content-Type", "Accept-Language", "pass"})
        EXPECT_FALSE(isCredentialName(QString::fromUtf8(name))) << name;
}

TEST(CredentialMask, MasksCredentialValuesAtAnyDepthAndKeepsTheRest)
{
    const Json body = Json::parse(R"({
        "email": "user@orlix.test",
        "user": {"password": "hunter22pass", "Token": "abcdefgh1234", "name": "Ann"},
        "devices": [{"push_token": "pushpushpush9999", "id": 3}],
        "tokens": ["aaaaaaaa1111", 123456789, {"inner": "bbbbbbbb2222"}],
        "token_valid": true,
        "password": null
    })");
    const Json masked = maskCredentials(body);
    EXPECT_EQ(masked.dump(), Json::parse(R"({
        "email": "user@orlix.test",
        "user": {"password": "********", "Token": "********1234", "name": "Ann"},
        "devices": [{"push_token": "************9999", "id": 3}],
        "tokens": ["********1111", "*****6789", {"inner": "********2222"}],
        "token_valid": true,
        "password": null
    })")
                                 .dump());
}

TEST(CredentialMask, LeavesValuesWithoutCredentialsAlone)
{
    for (const char *text : {R"("token")", "42", "null", R"(["password", "x"])", R"({"a":{"b":[1,"c"]}})"}) {
        const Json value = Json::parse(text);
        EXPECT_EQ(maskCredentials(value), value) << text;
    }
}

TEST(CredentialMask, HeaderValues)
{
    struct Case {
        const char *name;
        const char *value;
        const char *shown;
    };
    const Case cases[] = {
        {"Authorization", "Bearer eyJhbGciOiJIUzI1NiJ9.payload.sig0", "Bearer *****************************sig0"},
        {"authorization", "rawtokenvalue", "*********alue"},
        {"Proxy-Authorization", "Basic dXNlcjpwYXNz", "Basic ********YXNz"},
        {"X-Refresh-Token", "refreshrefresh", "**********resh"},
        {"X-Password", "hunter22", "********"},
        {"Cookie", "session=abcdef", "**********cdef"},
        {"Content-Type", "application/json", "application/json"},
        {"Accept-Language", "ru", "ru"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(maskHeaderValue(QString::fromUtf8(c.name), QString::fromUtf8(c.value)), QString::fromUtf8(c.shown))
            << c.name;
}

TEST(CredentialMask, Addresses)
{
    EXPECT_EQ(
        maskUrl(QUrl(QStringLiteral("https://ann:hunter22@api.orlix.test/api/x?page=2&access_token=abcd12345678&q"))),
        QStringLiteral("https://api.orlix.test/api/x?page=2&access_token=********5678&q"));
    EXPECT_EQ(maskUrl(QUrl(QStringLiteral("https://api.orlix.test/api/login?password=hunter%2022"))),
              QStringLiteral("https://api.orlix.test/api/login?password=********"));
    EXPECT_EQ(maskUrl(QUrl(QStringLiteral("https://api.orlix.test/api/status"))),
              QStringLiteral("https://api.orlix.test/api/status"));
}

TEST(CredentialMask, FreeText)
{
    EXPECT_EQ(maskCredentialsInText(QStringLiteral(
                  "Error transferring https://h.test/x?access_token=abcd12345678&page=2 - server replied: Forbidden")),
              QStringLiteral("Error transferring https://h.test/x?access_token=********5678&page=2 - server replied: "
                             "Forbidden"));
    EXPECT_EQ(maskCredentialsInText(QStringLiteral("header Authorization: Bearer abcdefgh1234, then")),
              QStringLiteral("header Authorization: Bearer ********1234, then"));
    EXPECT_EQ(maskCredentialsInText(QStringLiteral(R"(body {"password": "hunter22", "token":"abcdefgh1234"})")),
              QStringLiteral(R"(body {"password": "********", "token":"********1234"})"));
    EXPECT_EQ(maskCredentialsInText(QStringLiteral("Connection refused")), QStringLiteral("Connection refused"));
}

} // namespace
} // namespace orlix
