/*
 * Serves two fixed pages, each in two languages, as constant JSON. The pages are built once at
 * registration and each handler keeps its own copy, so requests share no changing data and a reset
 * has nothing to restore here.
 */
#include "dev_backend_server.h"
#include "routes.h"

namespace orlix::devbackend {

namespace {

Json translation(int languageId, const char *title, const char *text)
{
    // The title is used for "desc" as well, so the two members are equal.
    return Json{{"language_id", languageId}, {"title", title}, {"desc", title}, {"text", text}};
}

Json page(int id, const char *slug, Json translations)
{
    // The JSON library turns a braced list of pairs that each start with a text into an object.
    Json data{{"id", id}, {"date", "2024-03-01"}, {"slug", slug}, {"translations", std::move(translations)}};
    return Json{{"data", std::move(data)}};
}

} // namespace

// The two content pages the client reads; any other slug is a 404.
void addCatalogRoutes(DevBackendServer &server)
{
    Json termsEnglish = translation(1, "Terms of use", "These are the terms of use of the demo backend.");
    // Only this translation has a "logo", so it is added before the value is copied into the
    // array.
    termsEnglish["logo"] = "https://example.invalid/terms.png";
    const Json terms =
        page(7, "terms", Json::array({termsEnglish, translation(2, "Условия использования", "Условия демо-сервера.")}));
    const Json privacy =
        page(8, "private-policy",
             Json::array({translation(1, "Privacy policy", "The demo backend keeps nothing."),
                          translation(2, "Политика конфиденциальности", "Демо-сервер ничего не хранит.")}));

    server.route(QStringLiteral("GET"), kApiPrefix + QStringLiteral("/blog/terms"),
                 [terms](const ApiRequest &) { return ApiReply::ok(terms); });
    server.route(QStringLiteral("GET"), kApiPrefix + QStringLiteral("/blog/private-policy"),
                 [privacy](const ApiRequest &) { return ApiReply::ok(privacy); });
}

} // namespace orlix::devbackend
