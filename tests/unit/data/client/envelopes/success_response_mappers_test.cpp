/*
 * Checks the mappers that turn a reply body, which may be JSON, text, bytes or nothing, into typed
 * results. Each call takes a body and a decoder: objects of the expected shape go through the
 * decoder, while without one, or for bodies such as a bare list or a text, the body itself is the
 * result if the caller's type can hold it. Anything else ends in a TypeError that names the place,
 * the kind found and the kind expected. Many bodies carry the word "secret", so comparing the
 * whole message also shows that no content is quoted.
 */
#include "data/client/envelopes/success_response_mappers.h"

#include "data/client/errors/dio_exception_mapper.h"
#include "shared/exceptions/error_categories.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using envelope_detail::presentMember;
using envelope_detail::throwTypeMismatch;

// A record as the data layer's readers make them: strict about types.
struct Server {
    int id = 0;
    QString name;

    // Compares both fields, which the checks on whole QList<Server> values rely on.
    bool operator==(const Server &) const = default;
};

// A missing key leaves its field at the default, so {"id":9} reads as Server{9, {}} and {} as an
// empty record.
Server readServer(const Json &json)
{
    Server server;
    if (const Json *id = presentMember(json, "id")) {
        // Checked before get<int>(), which would turn 1.5 into 1 without complaint and answer a
        // text with the JSON library's own exception instead of a TypeError.
        if (!id->is_number_integer())
            throwTypeMismatch(QStringLiteral("\"id\""), *id, QStringLiteral("a number"));
        server.id = id->get<int>();
    }
    if (const Json *name = presentMember(json, "name"))
        server.name = jsonString(*name);
    return server;
}

const Decoder<Server> kServer = readServer;
// A default-made decoder is empty, and that is how a caller says it has none. Each result type
// needs its own, since Decoder is a template over that type.
const Decoder<Json> kNoJsonDecoder;
const Decoder<QString> kNoTextDecoder;

Json json(const char *text)
{
    return Json::parse(text);
}

// The text of the TypeError `f` throws; fails the test when it throws none.
template <typename F>
std::string typeErrorOf(F &&f)
{
    // Only TypeError is caught. Any other exception passes through to the test framework, which
    // reports it as a failure of the test.
    try {
        f();
    } catch (const TypeError &e) {
        return e.what();
    }
    // Reached only when f returned normally. The failure is noted without ending the test, and the
    // empty text returned then differs from the message the caller expects.
    ADD_FAILURE() << "no TypeError";
    return {};
}

TEST(ItemArrayMapper, DecodesItemsAndMeta)
{
    const auto page = ItemJsonArrayResponseMapper::map<Server>(
        json(R"({"_items":[{"id":1,"name":"Amsterdam"},{"id":2,"name":"Berlin"}],
                 "_meta":{"max_results":25,"page":1.0,"total":7}})"),
        kServer);
    EXPECT_EQ(page.items, (QList<Server>{{1, QStringLiteral("Amsterdam")}, {2, QStringLiteral("Berlin")}}));
    // The page arrives as 1.0 and still counts as the whole number 1.
    EXPECT_EQ(page.meta, (Meta{25, 1, 7}));
}

TEST(ItemArrayMapper, MissingOrNullPartsAreEmpty)
{
    // A missing, null or empty "_items" gives the same empty list, so a caller cannot tell the
    // three apart.
    for (const char *text : {"{}", R"({"_items":null})", R"({"_items":null,"_meta":null})", R"({"_items":[]})"}) {
        const auto page = ItemJsonArrayResponseMapper::map<Server>(json(text), kServer);
        EXPECT_TRUE(page.items.isEmpty()) << text;
        EXPECT_FALSE(page.meta) << text;
    }
}

TEST(ItemArrayMapper, ABareListIsTheUndecodedItems)
{
    const Json body = json(R"([{"id":1},"two",3])");
    // This decoder reports a failure if it is called at all. A bare list has to skip it, and its
    // elements, here of three different kinds, come back as they are.
    const auto page = ItemJsonArrayResponseMapper::map<Json>(body, [](const Json &) -> Json {
        ADD_FAILURE() << "decoded";
        return {};
    });
    EXPECT_EQ(page.items, (QList<Json>{json(R"({"id":1})"), json(R"("two")"), json("3")}));
    EXPECT_FALSE(page.meta);
    // Undecoded items fit no record type.
    EXPECT_EQ(typeErrorOf([&] { ItemJsonArrayResponseMapper::map<Server>(body, kServer); }),
              "the reply body is a list, expected a list of objects to decode");
}

TEST(ItemArrayMapper, WrongShapesAreTypeErrors)
{
    struct Case {
        ResponseBody body;
        const char *error;
    };
    // Places are counted from zero: the text is the second item, so the message says "_items"[1].
    // The row with a text as "id" gets its message from readServer, and the mapper passes that on
    // unchanged.
    const Case cases[] = {
        {json(R"({"_items":{"id":1}})"), R"("_items" is an object, expected a list)"},
        {json(R"({"_items":[{"id":1},"secret"]})"), R"("_items"[1] is a text, expected an object)"},
        {json(R"({"_items":[],"_meta":"secret"})"), R"("_meta" is a text, expected an object)"},
        {json(R"({"_items":[],"_meta":{"max_results":"secret"}})"),
         R"("_meta"."max_results" is a text, expected a number)"},
        {json(R"({"_items":[{"id":"secret"}]})"), R"("id" is a text, expected a number)"},
        {QStringLiteral("secret"), "the reply body is a text, expected a list"},
        {ResponseBody{}, "the reply body is empty, expected a list"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(typeErrorOf([&] { ItemJsonArrayResponseMapper::map<Server>(c.body, kServer); }), c.error);
}

TEST(ItemArrayMapper, ATextCountFailsTheCallAsInvalidResponse)
{
    std::exception_ptr failure;
    // The exception is kept as a pointer because that is what DioExceptionMapper::map takes. "25"
    // could be read as a number, yet a count sent as text has to make the whole reply invalid.
    try {
        ItemJsonArrayResponseMapper::map<Server>(json(R"({"_items":[],"_meta":{"max_results":"25"}})"), kServer);
    } catch (...) {
        failure = std::current_exception();
    }
    EXPECT_EQ(DioExceptionMapper::map(failure).kind(), RemoteExceptionKind::invalidResponse);
}

TEST(JsonObjectMapper, DecodesAnObjectBody)
{
    EXPECT_EQ(JsonObjectResponseMapper::map<Server>(json(R"({"id":5,"name":"Oslo"})"), kServer),
              (Server{5, QStringLiteral("Oslo")}));
}

TEST(JsonObjectMapper, OtherwiseGivesTheBodyItselfToCallersThatCanTakeIt)
{
    // Without a decoder: the JSON as it came, document order kept.
    const Json body = json(R"({"z":1,"a":{"y":2,"b":3}})");
    // The dumped texts are compared, so the order of keys counts: "z" must still stand before "a".
    EXPECT_EQ(JsonObjectResponseMapper::map<Json>(body, kNoJsonDecoder).dump(), body.dump());
    EXPECT_EQ(JsonObjectResponseMapper::map<Json>(json("[1,2]"), kNoJsonDecoder), json("[1,2]"));
    // An empty body is no error for a caller that takes JSON: it becomes null. The next line shows
    // that nullptr serves as well as an empty decoder.
    EXPECT_EQ(JsonObjectResponseMapper::map<Json>(ResponseBody{}, kNoJsonDecoder), Json(nullptr));
    EXPECT_EQ(JsonObjectResponseMapper::map<Json>(ResponseBody{}, nullptr), Json(nullptr));

    // A text reply with a decoder: the text, when the caller expects text.
    const auto toText = [](const Json &) { return QStringLiteral("decoded"); };
    // The decoder would have given "decoded". Getting "pong" shows that it was not called, since
    // it works on JSON and the body is plain text.
    EXPECT_EQ(JsonObjectResponseMapper::map<QString>(QStringLiteral("pong"), Decoder<QString>(toText)),
              QStringLiteral("pong"));
    // A JSON string gives its content, without the quotes it has in the document.
    EXPECT_EQ(JsonObjectResponseMapper::map<QString>(json(R"("ok")"), kNoTextDecoder), QStringLiteral("ok"));
    EXPECT_EQ(JsonObjectResponseMapper::map<QByteArray>(QByteArray("raw"), nullptr), QByteArray("raw"));
}

TEST(JsonObjectMapper, TheBodyItselfFitsNoRecord)
{
    struct Case {
        ResponseBody body;
        const char *error;
    };
    const Case cases[] = {
        {QStringLiteral("<html>secret</html>"), "the reply body is a text, expected an object to decode"},
        {json(R"([{"id":1}])"), "the reply body is a list, expected an object to decode"},
        {ResponseBody{}, "the reply body is empty, expected an object to decode"},
        {json("7"), "the reply body is a number, expected an object to decode"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(typeErrorOf([&] { JsonObjectResponseMapper::map<Server>(c.body, kServer); }), c.error);
    // The exchange runs one way only: a JSON string can become a QString, as the test above shows,
    // but plain text is not wrapped into JSON, nor is a JSON object written out as text.
    EXPECT_EQ(typeErrorOf([] { JsonObjectResponseMapper::map<Json>(QStringLiteral("secret"), kNoJsonDecoder); }),
              "the reply body is a text, expected JSON");
    EXPECT_EQ(typeErrorOf([] { JsonObjectResponseMapper::map<QString>(json("{}"), kNoTextDecoder); }),
              "the reply body is an object, expected a text");
}

TEST(JsonArrayMapper, DecodesEachElementInOrder)
{
    EXPECT_EQ(JsonArrayResponseMapper::map<Server>(json(R"([{"id":2},{"id":1}])"), kServer),
              (QList<Server>{{2, {}}, {1, {}}}));
    EXPECT_EQ(JsonArrayResponseMapper::map<Json>(json(R"([1,"a"])"), kNoJsonDecoder),
              (QList<Json>{json("1"), json(R"("a")")}));
    // One element of the wrong kind fails the whole call, even though the element before it
    // decodes; no partial list is returned.
    EXPECT_EQ(typeErrorOf([] { JsonArrayResponseMapper::map<Server>(json(R"([{"id":1},[]])"), kServer); }),
              "the reply body[1] is a list, expected an object");
    EXPECT_EQ(typeErrorOf([] { JsonArrayResponseMapper::map<Server>(json(R"({"id":1})"), kServer); }),
              "the reply body is an object, expected a list");
}

TEST(DataObjectMapper, ChecksTheEnvelopeAndDecodesData)
{
    const auto response = DataJsonObjectResponseMapper::map<Server>(
        json(R"({"status":200,"success":true,"errors":null,"message":"ok","data":{"id":9}})"), kServer);
    EXPECT_EQ(response.data, (Server{9, {}}));
    // "data" is optional: missing or null, it is left unset and the decoder's record is not made
    // up from defaults.
    EXPECT_FALSE(DataJsonObjectResponseMapper::map<Server>(json(R"({"success":true})"), kServer).data);
    EXPECT_FALSE(DataJsonObjectResponseMapper::map<Server>(json(R"({"data":null})"), kServer).data);
    // Without a decoder the body itself is the data.
    EXPECT_EQ(DataJsonObjectResponseMapper::map<Json>(json(R"({"data":{"id":9}})"), kNoJsonDecoder).data,
              json(R"({"data":{"id":9}})"));
    // Unlike JsonObjectResponseMapper, which gives JSON null for an empty body, this mapper leaves
    // the data unset.
    EXPECT_FALSE(DataJsonObjectResponseMapper::map<Json>(ResponseBody{}, kNoJsonDecoder).data);
    EXPECT_EQ(DataJsonObjectResponseMapper::map<QString>(QStringLiteral("done"), kNoTextDecoder).data,
              QStringLiteral("done"));
}

TEST(DataEnvelopes, KeysOfTheWrongTypeAreTypeErrors)
{
    struct Case {
        const char *body;
        const char *error;
    };
    const Case cases[] = {
        {R"({"status":"secret"})", R"("status" is a text, expected a number)"},
        {R"({"success":1})", R"("success" is a number, expected a boolean)"},
        {R"({"errors":["secret"]})", R"("errors" is a list, expected a text)"},
        {R"({"message":false})", R"("message" is a boolean, expected a text)"},
    };
    // Each row goes through both envelope mappers, which have to refuse the same keys with the
    // same words. A flag must be a real boolean, so "success":1 fails.
    for (const Case &c : cases) {
        EXPECT_EQ(typeErrorOf([&] { DataJsonObjectResponseMapper::map<Server>(json(c.body), kServer); }), c.error);
        EXPECT_EQ(typeErrorOf([&] { DataJsonObjectWithoutDataResponseMapper::map(json(c.body)); }), c.error);
    }
    EXPECT_EQ(typeErrorOf([] { DataJsonObjectResponseMapper::map<Server>(json(R"({"data":[{"id":1}]})"), kServer); }),
              R"("data" is a list, expected an object)");
}

TEST(DataWithoutDataMapper, NeedsAnObjectBody)
{
    // "data" is a list here, which the mapper with data would refuse. This one lets it pass, and
    // the result equals a default-made response.
    EXPECT_EQ(DataJsonObjectWithoutDataResponseMapper::map(json(R"({"status":204,"data":[1]})")),
              DataWithoutDataResponse{});
    EXPECT_EQ(typeErrorOf([] { DataJsonObjectWithoutDataResponseMapper::map(QStringLiteral("secret")); }),
              "the reply body is a text, expected an object");
    EXPECT_EQ(typeErrorOf([] { DataJsonObjectWithoutDataResponseMapper::map(ResponseBody{}); }),
              "the reply body is empty, expected an object");
}

TEST(DataListMapper, DecodesDataAndChecksMeta)
{
    EXPECT_EQ(
        DataJsonArrayResponseMapper::map<Server>(json(R"({"data":[{"id":1},{"id":2}],"meta":{"page":1}})"), kServer)
            .data,
        (QList<Server>{{1, {}}, {2, {}}}));
    // A null "meta" is accepted, and a missing "data" is left unset, not turned into an empty
    // list.
    EXPECT_FALSE(DataJsonArrayResponseMapper::map<Server>(json(R"({"meta":null})"), kServer).data);
    // "meta" is read even though these checks look only at the data: a page sent as text fails the
    // call while "data" itself is in order.
    EXPECT_EQ(typeErrorOf([] {
                  DataJsonArrayResponseMapper::map<Server>(json(R"({"data":[],"meta":{"page":"secret"}})"), kServer);
              }),
              R"("meta"."page" is a text, expected a number)");
    EXPECT_EQ(typeErrorOf([] { DataJsonArrayResponseMapper::map<Server>(json(R"({"data":{"id":1}})"), kServer); }),
              R"("data" is an object, expected a list)");
    // Without a decoder: the body itself, a list or nothing.
    EXPECT_EQ(DataJsonArrayResponseMapper::map<Json>(json("[1]"), kNoJsonDecoder).data, (QList<Json>{json("1")}));
    // JSON null and no body at all both count as nothing and leave the data unset. An object is
    // neither a list nor nothing, so the last check expects an error.
    EXPECT_FALSE(DataJsonArrayResponseMapper::map<Json>(Json(nullptr), kNoJsonDecoder).data);
    EXPECT_FALSE(DataJsonArrayResponseMapper::map<Json>(ResponseBody{}, kNoJsonDecoder).data);
    EXPECT_EQ(typeErrorOf([] { DataJsonArrayResponseMapper::map<Json>(json("{}"), kNoJsonDecoder); }),
              "the reply body is an object, expected a list");
}

} // namespace
} // namespace orlix
