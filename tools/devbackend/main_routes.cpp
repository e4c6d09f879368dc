/*
 * Serves two read-only lists for the development backend, countries and FAQ entries, from data
 * fixed in the code. A country request copies the built-in list, filters it by "where", orders it
 * by "sort" and hands the rest to pageOf, so the page numbers and the total refer to what the
 * filter left. An FAQ request picks its texts by the first language of the Accept-Language header
 * before paging. The same country records are open to other code by id through countryRecord. The
 * handlers keep no state between requests.
 */
#include "dev_backend_server.h"
#include "reply_shapes.h"
#include "routes.h"

#include <algorithm>

namespace orlix::devbackend {

namespace {

// Fixed times rather than the clock, so the same request gets the same reply on every run.
constexpr auto kCreated = "2024-01-15T10:00:00Z";
constexpr auto kUpdated = "2024-06-01T08:30:00Z";

Json country(int id, const char *iso, const char *iso3, const char *name, const char *nameEn, const char *nameRu,
             bool withVpn)
{
    return Json{{"_id", id},         {"_created", kCreated}, {"_updated", kUpdated},
                {"iso_name", iso},   {"name", name},         {"name_en", nameEn},
                {"name_ru", nameRu}, {"iso_name_3", iso3},   {"with_vpn", withVpn}};
}

// A handful of countries; one without an English name, one without servers.
const QList<Json> &countries()
{
    // countryRecord looks records up by "_id" and takes the first hit, so the ids must stay
    // unique. Estonia's "name_en" is present but empty, which differs from a missing key: sorting
    // by "name_en" puts it first, not last.
    static const QList<Json> list{country(1, "DE", "DEU", "Germany", "Germany", "Германия", true),
                                  country(2, "NL", "NLD", "Netherlands", "Netherlands", "Нидерланды", true),
                                  country(3, "FI", "FIN", "Finland", "Finland", "Финляндия", false),
                                  country(4, "JP", "JPN", "Japan", "Japan", "Япония", true),
                                  country(5, "EE", "EST", "Estonia", "", "Эстония", true),
                                  country(6, "US", "USA", "United States", "United States", "США", true),
                                  country(7, "FR", "FRA", "France", "France", "Франция", true)};
    return list;
}

Json faqEntry(int id, int priority, const char *question, const char *questionEn, const char *questionRu,
              const char *answer, const char *answerEn, const char *answerRu)
{
    return Json{{"_id", id},
                {"_created", kCreated},
                {"_updated", kUpdated},
                {"priority", priority},
                {"answer", answer},
                {"answer_en", answerEn},
                {"answer_ru", answerRu},
                {"question", question},
                {"question_en", questionEn},
                {"question_ru", questionRu}};
}

// The plain question and answer in a language of the request, where the
// entry has them; the rest keep their plain texts.
struct FaqLanguageText {
    // Compared as it stands with what requestLanguage returns, so it must be lower case and
    // without a region: "de" can match, "de-DE" cannot.
    const char *language;
    const char *question;
    const char *answer;
};

// Works on its own copy of the entry and replaces only "question" and "answer"; the "_en" and
// "_ru" members stay as faqEntry set them. A language with no row in the texts, or an empty one,
// changes nothing.
Json localizedFaqEntry(Json entry, const QString &language, std::initializer_list<FaqLanguageText> texts)
{
    for (const FaqLanguageText &text : texts) {
        if (language == QLatin1String(text.language)) {
            entry["question"] = text.question;
            entry["answer"] = text.answer;
        }
    }
    return entry;
}

// In priority order; the last entry has only its plain texts.
QList<Json> faq(const QString &language)
{
    // With "de" the first entry's "question" becomes "Was ist ein VPN?" while its "question_en"
    // stays English. There is no "en" row, so an English request gets the plain "A private
    // tunnel.", not the longer text in "answer_en".
    return {localizedFaqEntry(faqEntry(11, 1, "What is a VPN?", "What is a VPN?", "Что такое VPN?", "A private tunnel.",
                                       "A private tunnel for your traffic.", "Защищённый туннель для вашего трафика."),
                              language,
                              {{"ru", "Что такое VPN?", "Защищённый туннель для вашего трафика."},
                               {"de", "Was ist ein VPN?", "Ein privater Tunnel."},
                               {"es", "¿Qué es una VPN?", "Un túnel privado para su tráfico."},
                               {"fr", "Qu'est-ce qu'un VPN ?", "Un tunnel privé pour votre trafic."},
                               {"tr", "VPN nedir?", "Trafiğiniz için özel bir tünel."}}),
            localizedFaqEntry(faqEntry(12, 2, "How do I connect?", "How do I connect?", "", "Press the button.",
                                       "Press the big button.", "Нажмите большую кнопку."),
                              language,
                              {{"de", "Wie verbinde ich mich?", "Den Knopf drücken."},
                               {"ru", "Как подключиться?", "Нажмите большую кнопку."},
                               {"es", "¿Cómo me conecto?", "Pulse el botón grande."},
                               {"fr", "Comment me connecter ?", "Appuyez sur le grand bouton."},
                               {"tr", "Nasıl bağlanırım?", "Büyük düğmeye basın."}}),
            faqEntry(13, 3, "Which servers are free?", "", "", "Those marked free.", "", "")};
}

// The first language of an Accept-Language header, lower case, without its
// region ("de-DE;q=0.9, en" → "de").
QString requestLanguage(const ApiRequest &request)
{
    // Only the order in the header counts, not the q weights: "en;q=0.1, de" gives "en". An empty
    // header gives an empty language, which leaves the plain texts in place.
    const QString header = QString::fromLatin1(request.header("Accept-Language")).trimmed().toLower();
    return header.section(QLatin1Char(','), 0, 0)
        .section(QLatin1Char(';'), 0, 0)
        .section(QLatin1Char('-'), 0, 0)
        .trimmed();
}

// Every key of the "where" object must match the item's value exactly.
bool matches(const Json &item, const Json &where)
{
    // An empty object has nothing to compare and so matches every item. {"with_vpn": true} keeps
    // six of the seven countries and drops Finland. A nested object is compared as a plain value,
    // not run as an operator.
    for (auto it = where.begin(); it != where.end(); ++it) {
        const auto found = item.find(it.key());
        // A key the item lacks counts as a mismatch, even when the wanted value is null.
        if (found == item.end() || *found != it.value())
            return false;
    }
    return true;
}

// "name" sorts by that key ascending, "-name" descending; items without the
// key keep their place after those with it.
void sortBy(QList<Json> &items, QString key)
{
    const bool descending = key.startsWith(QLatin1Char('-'));
    if (descending)
        key.remove(0, 1);
    const std::string member = key.toStdString();
    // The stable sort keeps items with equal values in their earlier order, so the pages cut from
    // the result do not shift between requests.
    std::stable_sort(items.begin(), items.end(), [&](const Json &a, const Json &b) {
        const auto left = a.find(member);
        const auto right = b.find(member);
        // Handled before the direction is looked at, so items without the key come last for
        // "-name" as well as for "name". Two items that both lack it compare as equal.
        if (left == a.end() || right == b.end())
            return left != a.end() && right == b.end();
        // Descending swaps the operands instead of negating the result: a negated "less" would
        // call equal items less than each other, which std::stable_sort does not allow.
        return descending ? *right < *left : *left < *right;
    });
}

} // namespace

Json countryRecord(int id)
{
    for (const Json &record : countries()) {
        if (record["_id"] == id)
            return record;
    }
    return Json{{"_id", id}};
}

void addMainRoutes(DevBackendServer &server)
{
    server.route(QStringLiteral("GET"), kApiPrefix + QStringLiteral("/nation"), [](const ApiRequest &request) {
        // A copy of the list, so the filter and the sort below leave the shared static one as it
        // was for later requests.
        QList<Json> items = countries();
        if (const auto whereText = queryValue(request.query, QStringLiteral("where"))) {
            const std::string text = whereText->toStdString();
            // With exceptions off, bad JSON comes back as a discarded value, which the next check
            // turns into a 400. An empty "where=" ends there too, and so does valid JSON that is
            // not an object, such as [1].
            const Json where = Json::parse(text, nullptr, /*allow_exceptions=*/false);
            if (where.is_discarded() || !where.is_object())
                return ApiReply::error(400, QStringLiteral("error.bad_where"));
            items.removeIf([&](const Json &item) { return !matches(item, where); });
        }
        // Sorting comes before paging, so a page is a slice of the whole ordered list and not a
        // slice that was ordered by itself.
        if (const auto sort = queryValue(request.query, QStringLiteral("sort")))
            sortBy(items, *sort);
        return pageOf(items, request.query);
    });

    server.route(QStringLiteral("GET"), kApiPrefix + QStringLiteral("/faq"),
                 [](const ApiRequest &request) { return pageOf(faq(requestLanguage(request)), request.query); });
}

} // namespace orlix::devbackend
