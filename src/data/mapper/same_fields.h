#pragma once

#include "shared/record/record.h"

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace orlix {

namespace same_fields_detail {

inline constexpr std::size_t kNone = std::size_t(-1);

template <typename R>
inline constexpr std::size_t kFieldCount = std::tuple_size_v<decltype(R::fields())>;

// Where the field called `name` sits in R's table, or kNone.
template <typename R>
constexpr std::size_t indexOf(std::string_view name)
{
    constexpr auto fields = R::fields();
    std::size_t found = kNone;
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        ((std::string_view(std::get<I>(fields).name) == name ? (found = I, true) : false) || ...);
    }
    (std::make_index_sequence<kFieldCount<R>>{});
    return found;
}

template <typename A, typename B>
constexpr bool sameMember(A a, B b)
{
    if constexpr (std::is_same_v<A, B>)
        return a == b;
    else
        return false;
}

template <auto Member, auto... Exceptions>
inline constexpr bool kExcepted = (sameMember(Member, Exceptions) || ...);

// Whether `member` is a row of R's table.
template <typename R, typename M>
constexpr bool inTable(M member)
{
    constexpr auto fields = R::fields();
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        return (sameMember(std::get<I>(fields).member, member) || ...);
    }
    (std::make_index_sequence<kFieldCount<R>>{});
}

} // namespace same_fields_detail

// An entity from a transfer record: every field of `To` is copied from the
// field of `From` with the same name, except those named in `Exceptions`
// (members of `To`), which the caller sets itself or leaves at their defaults:
//
//     UserPlanModel model = copyOfSameFields<UserPlanModel, &UserPlanModel::activePlanDetails>(data);
//     model.activePlanDetails = SubDurationDataMapper::toModel(data.activePlanDetails);
//
// A field of `To` that is not named and has no twin of the same name and type
// in `From` stops the build, so a field added to both records is copied
// without a line here, and one that needs mapping cannot be forgotten. Fields
// only `From` has (the backend's extras) are left behind.
template <typename To, auto... Exceptions, typename From>
To copyOfSameFields(const From &from)
{
    namespace detail = same_fields_detail;
    static_assert((detail::inTable<To>(Exceptions) && ...), "an exception is not a field of the target record");
    To to{};
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        auto copyOne = [&]<std::size_t At>(std::integral_constant<std::size_t, At>) {
            constexpr auto target = std::get<At>(To::fields());
            if constexpr (!detail::kExcepted<target.member, Exceptions...>) {
                constexpr std::size_t twin = detail::indexOf<From>(target.name);
                static_assert(twin != detail::kNone,
                              "a field of the target has no twin of the same name: set it and name it an exception");
                if constexpr (twin != detail::kNone) {
                    constexpr auto source = std::get<twin>(From::fields());
                    static_assert(std::is_same_v<typename decltype(target)::Value, typename decltype(source)::Value>,
                                  "a field's twin has another type: map it and name it an exception");
                    to.*(target.member) = from.*(source.member);
                }
            }
        };
        (copyOne(std::integral_constant<std::size_t, I>{}), ...);
    }
    (std::make_index_sequence<detail::kFieldCount<To>>{});
    return to;
}

} // namespace orlix
