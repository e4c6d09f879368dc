// The stored form of servers and countries: the settings keep it across
// launches, so its keys and its round trip matter.
#include "domain/entity/server_model.h"
#include "shared/json/json.h"
#include "unit/data/model/record_printer.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

ServerModel storedServer()
{
    ServerModel server;
    server.id = 17;
    server.isPrivate = true;
    server.countryId = 3;
    server.country.id = 3;
    server.country.names = {{QStringLiteral("EN"), QStringLiteral("Finland")},
                            {QStringLiteral("RU"), QStringLiteral("Финляндия")}};
    server.country.isoName = QStringLiteral("FI");
    return server;
}

TEST(ServerModelTest, JsonKeysAreTheFieldNamesWithTheKeywordSpelledOut)
{
    const Json json = storedServer().toJson();
    // Counts the stored keys: a field added to or dropped from toJson() changes the saved form and
    // has to show up here.
    EXPECT_EQ(json.size(), 29u);
    EXPECT_EQ(json.at("private"), Json(true));
    EXPECT_EQ(json.at("country").at("names").dump(), R"({"EN":"Finland","RU":"Финляндия"})");
    // A field left unset is stored as an empty string, not left out.
    EXPECT_EQ(json.at("country").at("isoName3"), Json(""));
    EXPECT_TRUE(storedServer().toString().startsWith(QStringLiteral("ServerModel(id: 17, created: , ")));
    EXPECT_TRUE(storedServer().toString().contains(QStringLiteral(", private: true, privateInUsage: false, ")));
}

TEST(ServerModelTest, EncodedTextReadsBackEqual)
{
    for (ServerModel server : {storedServer(), ServerModel{}}) {
        // Works on a copy: 17 stays, while an id of 0 becomes -1, so the round trip does not cover
        // id 0.
        server.id = server.id == 0 ? -1 : server.id;
        // Goes through text rather than comparing Json objects, so the encoding of the Cyrillic
        // name is covered too.
        const Json decoded = Json::parse(jsonText(server.toJson()).toStdString());
        EXPECT_EQ(ServerModel::fromJson(decoded), server);
    }
}

TEST(ServerModelTest, ServersThatDifferOnlyInCountryNamesAreUnequal)
{
    ServerModel renamed = storedServer();
    renamed.country.names.insert(QStringLiteral("RU"), QStringLiteral("Суоми"));
    EXPECT_FALSE(renamed == storedServer());
    // Different values may share a hash in general; for this fixed pair the check shows that the
    // names feed into it.
    EXPECT_NE(qHash(renamed), qHash(storedServer()));
}

TEST(ServerModelTest, CountryWithNamesOfAnotherTypeIsUnreadable)
{
    // One bad value spoils the whole country: the number 7 is neither skipped nor turned into
    // text, even though EN is fine.
    EXPECT_THROW(ServerModel::fromJson(Json::parse(R"({"country":{"names":{"EN":"x","RU":7}}})")), TypeError);
    EXPECT_THROW(ServerModel::fromJson(Json::parse(R"({"country":{"names":["x"]}})")), TypeError);
    EXPECT_THROW(ServerModel::fromJson(Json::parse(R"({"country":"FI"})")), TypeError);
}

} // namespace
} // namespace orlix
