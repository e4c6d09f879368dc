#include "data/client/errors/error_response_mapper.h"

#include "failures.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace orlix {
namespace {

using test::json;

struct BodyCase {
    const char *name;
    ResponseBody body;
    const std::type_info *mapper;
    Json messages;
};

class ErrorResponseMapperByShape : public testing::TestWithParam<BodyCase> {};

TEST_P(ErrorResponseMapperByShape, PicksTheMapperAndItsMessages)
{
    const BodyCase &c = GetParam();
    const BaseErrorResponseMapper &mapper = BaseErrorResponseMapper::fromType(c.body);
    EXPECT_EQ(typeid(mapper), *c.mapper);
    const Json messages = BaseErrorResponseMapper::messagesOf(c.body);
    EXPECT_EQ(messages.dump(), c.messages.dump()); // dump compares key order too
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ErrorResponseMapperByShape,
    testing::Values(
        BodyCase{"Text", QStringLiteral("Bad Gateway"), &typeid(LineErrorMapper), json(R"({"error":"Bad Gateway"})")},
        BodyCase{"EmptyText", QString(), &typeid(LineErrorMapper), json(R"({"error":""})")},
        BodyCase{"JsonText", json(R"("plain")"), &typeid(LineErrorMapper), json(R"({"error":"plain"})")},
        BodyCase{"Number", json("42"), &typeid(LineErrorMapper), json(R"({"error":42})")},
        BodyCase{"Boolean", json("false"), &typeid(LineErrorMapper), json(R"({"error":false})")},
        BodyCase{"Bytes", QByteArray("raw"), &typeid(LineErrorMapper), json(R"({"error":"raw"})")},
        BodyCase{"ObjectFirstValueText", json(R"({"_status":"ERR","_issues":{"z":"1","a":"2"}})"),
                 &typeid(JsonObjectErrorMapper), json(R"({"_status":"ERR","_issues":{"z":"1","a":"2"}})")},
        // Only the first value in document order counts, not the sorted one.
        BodyCase{"ObjectFirstValueObject", json(R"({"detail":{"a":"x"},"message":"text"})"),
                 &typeid(JsonArrayErrorMapper), Json::object()},
        BodyCase{"ObjectFirstValueNull", json(R"({"b":null,"a":"text"})"), &typeid(JsonArrayErrorMapper),
                 Json::object()},
        BodyCase{"EmptyObject", Json::object(), &typeid(EmptyErrorMapper), Json::object()},
        BodyCase{"Array", json(R"(["one",2])"), &typeid(ArrayJsonErrorMapper), json(R"({"error":["one",2]})")},
        BodyCase{"NoBody", ResponseBody{}, &typeid(EmptyErrorMapper), Json::object()},
        BodyCase{"JsonNull", Json(nullptr), &typeid(EmptyErrorMapper), Json::object()}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orlix
