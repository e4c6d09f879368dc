#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace orlix {

namespace detail {

template <typename Member>
struct RepositoryMember;

template <typename Repository, typename Result, typename... Args>
struct RepositoryMember<Result (Repository::*)(Args...)> {
    using Class = Repository;
};

template <typename Repository, typename Result, typename... Args>
struct RepositoryMember<Result (Repository::*)(Args...) const> {
    using Class = const Repository;
};

} // namespace detail

// A use case that hands `execute` straight to one repository member and gives
// back its result unchanged. Each member makes a type of its own, so the
// locator tells them apart:
//     using FetchIsAuthUseCase = ForwardUseCase<&AuthRepository::fetchIsAuth>;
template <auto Member>
class ForwardUseCase {
public:
    using RepositoryType = std::remove_const_t<typename detail::RepositoryMember<decltype(Member)>::Class>;

    explicit ForwardUseCase(std::shared_ptr<RepositoryType> repository) : repository_(std::move(repository)) {}

    // The member's own arguments, passed on as given.
    // clang-format off
    template <typename... Args>
        requires std::is_invocable_v<decltype(Member), RepositoryType &, Args...>
    auto execute(Args &&...args)
    {
        return ((*repository_).*Member)(std::forward<Args>(args)...);
    }
    // clang-format on

private:
    std::shared_ptr<RepositoryType> repository_;
};

} // namespace orlix
