/*
 * Checks how configuration strings become endpoint settings: comma-separated text turns into a key
 * map or an ordered list, and two base addresses into a list of candidates without repeats. Parts
 * that are blank or malformed are left out without an error.
 */
#include "data/endpoints/endpoint_settings.h"

#include <gtest/gtest.h>

namespace {

using orlix::ApiFailoverSettings;
using orlix::EndpointSettings;

TEST(EndpointSettings, KeyListSplitsAtTheFirstEqualsSign)
{
    // Base64 keys end in padding; only the first '=' separates the id.
    const auto keys = EndpointSettings::parseKeyList(
        QStringLiteral(" main = 11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo= ,reserve=AAAA==,,broken, =nokey"));
    // Five entries go in and two come out: the empty one, `broken` without an equals sign and
    // `=nokey` without an id are dropped. Spaces around id and key are trimmed.
    EXPECT_EQ(keys.size(), 2);
    EXPECT_EQ(keys.value(QStringLiteral("main")), QStringLiteral("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="));
    EXPECT_EQ(keys.value(QStringLiteral("reserve")), QStringLiteral("AAAA=="));
    EXPECT_TRUE(EndpointSettings::parseKeyList(QString()).isEmpty());
}

TEST(EndpointSettings, ListsKeepOrderAndDropBlanks)
{
    // Four pieces between the commas, of which the blank one and the empty one after the last
    // comma vanish.
    EXPECT_EQ(EndpointSettings::parseList(QStringLiteral(" https://a/e.json, ,https://b/e.json,")),
              (QStringList{QStringLiteral("https://a/e.json"), QStringLiteral("https://b/e.json")}));
}

TEST(EndpointSettings, BuiltInCandidatesAreProductionThenCloudEachOnce)
{
    EXPECT_EQ(
        (ApiFailoverSettings{QStringLiteral("https://p/api"), QStringLiteral("https://c/api")}).builtInCandidates(),
        (QStringList{QStringLiteral("https://p/api"), QStringLiteral("https://c/api")}));
    EXPECT_EQ(
        (ApiFailoverSettings{QStringLiteral("https://p/api"), QStringLiteral("https://p/api")}).builtInCandidates(),
        QStringList{QStringLiteral("https://p/api")});
    // An empty cloud base is skipped, not listed as an empty candidate.
    EXPECT_EQ((ApiFailoverSettings{QStringLiteral("https://p/api"), {}}).builtInCandidates(),
              QStringList{QStringLiteral("https://p/api")});
    // The build's own values: the production base first.
    const ApiFailoverSettings build = ApiFailoverSettings::fromBuild();
    EXPECT_EQ(build.builtInCandidates().value(0), build.productionBase);
}

} // namespace
