#pragma once

#include "data/client/envelopes/json_shape.h"
#include "data/client/envelopes/response_envelopes.h"
#include "data/client/envelopes/success_response_mapper_type.h"
#include "data/client/http/http_response.h"
#include "shared/json/json.h"

#include <QList>
#include <QString>

#include <functional>
#include <type_traits>

namespace orlix {

// Turns one JSON object of a reply into the caller's record; throws
// TypeError (or the JSON library's type_error) when a field has the wrong type.
template <typename R>
using Decoder = std::function<R(const Json &)>;

// The success mappers: each turns the body of a 2xx reply into the caller's
// value. A body of the wrong shape, an element that is not an object, an
// envelope key of the wrong type and a body that cannot be the caller's type
// all throw TypeError, which the REST client reports as invalidResponse.
// Without a decoder (an empty Decoder) the body is handed over as it came,
// which only a caller of Json (or, for text replies, QString) can take.

namespace envelope_detail {

// "the body itself" as the caller's type R.
template <typename R>
R bodyItself(const ResponseBody &body)
{
    if constexpr (std::is_same_v<R, Json>) {
        if (const auto *json = std::get_if<Json>(&body))
            return *json;
        if (std::holds_alternative<std::monostate>(body))
            return Json(nullptr);
        throwBodyMismatch(body, QStringLiteral("JSON"));
    } else if constexpr (std::is_same_v<R, QString>) {
        if (const auto *text = std::get_if<QString>(&body))
            return *text;
        if (const auto *json = std::get_if<Json>(&body); json && json->is_string())
            return jsonString(*json);
        throwBodyMismatch(body, QStringLiteral("a text"));
    } else if constexpr (std::is_same_v<R, QByteArray>) {
        if (const auto *bytes = std::get_if<QByteArray>(&body))
            return *bytes;
        throwBodyMismatch(body, QStringLiteral("raw bytes"));
    } else {
        throwBodyMismatch(body, QStringLiteral("an object to decode"));
    }
}

// The elements of a JSON list, each an object run through `decoder`.
template <typename R>
QList<R> decodeList(const Json &list, const Decoder<R> &decoder, const QString &where)
{
    if (!list.is_array())
        envelope_detail::throwTypeMismatch(where, list, QStringLiteral("a list"));
    QList<R> result;
    result.reserve(qsizetype(list.size()));
    qsizetype index = 0;
    for (const Json &element : list) {
        if (!element.is_object())
            envelope_detail::throwTypeMismatch(where + QStringLiteral("[%1]").arg(index), element,
                                               QStringLiteral("an object"));
        result.append(decoder(element));
        ++index;
    }
    return result;
}

// The elements of a list body handed over undecoded: only a caller of Json
// can take them.
template <typename R>
QList<R> undecodedElements(const ResponseBody &body)
{
    const auto *json = std::get_if<Json>(&body);
    if (!json || !json->is_array())
        throwBodyMismatch(body, QStringLiteral("a list"));
    if constexpr (std::is_same_v<R, Json>) {
        return QList<Json>(json->begin(), json->end());
    } else {
        throwBodyMismatch(body, QStringLiteral("a list of objects to decode"));
    }
}

// "status" a number, "success" a boolean, "errors" and "message" texts; each
// may be missing or null.
void checkDataEnvelope(const Json &object);

} // namespace envelope_detail

// jsonObject: the decoder over an object body; else the body itself.
struct JsonObjectResponseMapper {
    template <typename R>
    static R map(const ResponseBody &body, const Decoder<R> &decoder)
    {
        if (const Json *object = envelope_detail::objectBody(body); object && decoder)
            return decoder(*object);
        return envelope_detail::bodyItself<R>(body);
    }
};

// jsonArray: the decoder over each element (an object) of a list body; else
// the body's elements as they are.
struct JsonArrayResponseMapper {
    template <typename R>
    static QList<R> map(const ResponseBody &body, const Decoder<R> &decoder)
    {
        const auto *json = std::get_if<Json>(&body);
        if (json && json->is_array() && decoder)
            return envelope_detail::decodeList(*json, decoder, QStringLiteral("the reply body"));
        return envelope_detail::undecodedElements<R>(body);
    }
};

// itemArray: {"_items": [...], "_meta": {...}}, both optional; a bare list
// body becomes the items, undecoded and without meta.
struct ItemJsonArrayResponseMapper {
    template <typename R>
    static ItemArrayResponse<R> map(const ResponseBody &body, const Decoder<R> &decoder)
    {
        const Json *object = envelope_detail::objectBody(body);
        if (!object || !decoder)
            return ItemArrayResponse<R>{std::nullopt, envelope_detail::undecodedElements<R>(body)};
        ItemArrayResponse<R> response;
        if (const Json *meta = envelope_detail::presentMember(*object, "_meta"))
            response.meta = Meta::fromJson(*meta, QStringLiteral("_meta"));
        if (const Json *items = envelope_detail::presentMember(*object, "_items"))
            response.items = envelope_detail::decodeList(*items, decoder, QStringLiteral("\"_items\""));
        return response;
    }
};

// dataJsonObject: the decoder over "data" (an object) of a checked envelope;
// else the body itself as the data.
struct DataJsonObjectResponseMapper {
    template <typename R>
    static DataResponse<R> map(const ResponseBody &body, const Decoder<R> &decoder)
    {
        const Json *object = envelope_detail::objectBody(body);
        if (!object || !decoder) {
            R itself = envelope_detail::bodyItself<R>(body);
            if constexpr (std::is_same_v<R, Json>) {
                if (itself.is_null())
                    return DataResponse<R>{};
            }
            return DataResponse<R>{std::move(itself)};
        }
        envelope_detail::checkDataEnvelope(*object);
        DataResponse<R> response;
        if (const Json *data = envelope_detail::presentMember(*object, "data")) {
            if (!data->is_object())
                envelope_detail::throwTypeMismatch(QStringLiteral("\"data\""), *data, QStringLiteral("an object"));
            response.data = decoder(*data);
        }
        return response;
    }
};

// dataJsonArray: the decoder over each element of "data"; "meta", when
// present, must read as Meta. Without an object body or a decoder, the body
// itself (a list, or nothing) is the data.
struct DataJsonArrayResponseMapper {
    template <typename R>
    static DataListResponse<R> map(const ResponseBody &body, const Decoder<R> &decoder)
    {
        const Json *object = envelope_detail::objectBody(body);
        if (!object || !decoder) {
            const auto *json = std::get_if<Json>(&body);
            if (std::holds_alternative<std::monostate>(body) || (json && json->is_null()))
                return DataListResponse<R>{};
            return DataListResponse<R>{envelope_detail::undecodedElements<R>(body)};
        }
        if (const Json *meta = envelope_detail::presentMember(*object, "meta"))
            Meta::fromJson(*meta, QStringLiteral("meta"));
        DataListResponse<R> response;
        if (const Json *data = envelope_detail::presentMember(*object, "data"))
            response.data = envelope_detail::decodeList(*data, decoder, QStringLiteral("\"data\""));
        return response;
    }
};

// dataJsonObjectWithoutData: an object body whose envelope keys check out.
struct DataJsonObjectWithoutDataResponseMapper {
    static DataWithoutDataResponse map(const ResponseBody &body);
};

} // namespace orlix
