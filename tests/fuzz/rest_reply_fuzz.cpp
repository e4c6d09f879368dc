// A backend reply under libFuzzer: the body is parsed as the transport parses
// a JSON reply, then read through every envelope the REST client knows, into
// the records the busiest calls decode, and through the error-body mappers.
// Invariants: nothing but the reader's own refusals (TypeError, the JSON
// library's type errors) leaves the readers, and a record read from a reply
// is written back into JSON that reads as the same record.

#include "data/client/envelopes/success_response_mappers.h"
#include "data/client/errors/error_response_mapper.h"
#include "data/model/server_data.h"
#include "data/model/support_data.h"
#include "data/model/user_detail_data.h"
#include "shared/exceptions/error_categories.h"
#include "shared/json/json.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace orlix;

template <typename R>
void roundTrips(const R &record)
{
    if (R::fromJson(record.toJson()) == record)
        return;
    std::fprintf(stderr, "%s does not read back as itself after writing\n", R::typeName());
    std::abort();
}

// One reader over the body; its refusals are the reply's fault, not the reader's.
template <typename F>
void refusalsOnly(F &&read)
{
    try {
        read();
    } catch (const TypeError &) {
    } catch (const Json::type_error &) {
    }
}

template <typename R>
void readAs(const ResponseBody &body)
{
    const Decoder<R> decoder = [](const Json &json) { return R::fromJson(json); };
    refusalsOnly([&] { roundTrips(JsonObjectResponseMapper::map<R>(body, decoder)); });
    refusalsOnly([&] {
        for (const R &record : JsonArrayResponseMapper::map<R>(body, decoder))
            roundTrips(record);
    });
    refusalsOnly([&] {
        for (const R &record : ItemJsonArrayResponseMapper::map<R>(body, decoder).items)
            roundTrips(record);
    });
    refusalsOnly([&] {
        if (const auto response = DataJsonObjectResponseMapper::map<R>(body, decoder); response.data)
            roundTrips(*response.data);
    });
    refusalsOnly([&] { (void)DataJsonArrayResponseMapper::map<R>(body, decoder); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // A reply that is not JSON reaches the error mappers as text.
    (void)BaseErrorResponseMapper::messagesOf(ResponseBody{QString::fromUtf8(bytes)});
    auto parsed = parseJson(bytes);
    if (!parsed)
        return 0;
    const ResponseBody body{std::move(*parsed)};
    readAs<ServerData>(body);
    readAs<UserDetailData>(body);
    readAs<TicketData>(body);
    refusalsOnly([&] { (void)JsonObjectResponseMapper::map<Json>(body, nullptr); });
    refusalsOnly([&] { (void)DataJsonObjectWithoutDataResponseMapper::map(body); });
    (void)BaseErrorResponseMapper::messagesOf(body);
    return 0;
}
