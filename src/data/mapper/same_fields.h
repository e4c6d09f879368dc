#pragma once

#include "shared/record/record.h"

#include <string_view>
#include <tuple>
#include <utility>

namespace orlix {

namespace same_fields_detail {

template <typename To, typename From, std::size_t... I>
constexpr bool namesMatch(std::index_sequence<I...>)
{
    constexpr auto to = To::fields();
    constexpr auto from = From::fields();
    return ((std::string_view(std::get<I>(to).name) == std::string_view(std::get<I>(from).name)) && ...);
}

} // namespace same_fields_detail

// An entity from a transfer record that holds the same fields, in the same
// order, under the same names: each field copied unchanged. A record whose
// table drifts away from its twin's stops compiling here.
template <typename To, typename From>
To copyOfSameFields(const From &from)
{
    constexpr std::size_t count = std::tuple_size_v<decltype(To::fields())>;
    static_assert(count == std::tuple_size_v<decltype(From::fields())>, "the two records differ in their fields");
    static_assert(same_fields_detail::namesMatch<To, From>(std::make_index_sequence<count>{}),
                  "the two records name their fields differently");
    To to{};
    constexpr auto toFields = To::fields();
    constexpr auto fromFields = From::fields();
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((to.*(std::get<I>(toFields).member) = from.*(std::get<I>(fromFields).member)), ...);
    }(std::make_index_sequence<count>{});
    return to;
}

} // namespace orlix
