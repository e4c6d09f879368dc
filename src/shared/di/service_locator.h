#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace orlix {

class ServiceLocatorError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The process-wide registry of services. Three kinds of registration:
// an instance made at registration, a lazy singleton made on first request,
// and a factory that makes a new object on every request.
class ServiceLocator {
public:
    template <typename T>
    using Factory = std::function<std::shared_ptr<T>(ServiceLocator &)>;

    static ServiceLocator &instance();

    template <typename T>
    void registerSingleton(std::shared_ptr<T> object)
    {
        if (!object)
            throw ServiceLocatorError("null singleton for " + typeName<T>());
        auto &entry = add<T>();
        entry.object = std::move(object);
    }

    template <typename T>
    void registerLazySingleton(Factory<T> factory)
    {
        if (!factory)
            throw ServiceLocatorError("empty factory for " + typeName<T>());
        auto &entry = add<T>();
        entry.factory = [factory = std::move(factory)](ServiceLocator &locator) -> std::shared_ptr<void> {
            return factory(locator);
        };
    }

    template <typename T>
    void registerFactory(Factory<T> factory)
    {
        if (!factory)
            throw ServiceLocatorError("empty factory for " + typeName<T>());
        auto &entry = add<T>();
        entry.everyTime = true;
        entry.factory = [factory = std::move(factory)](ServiceLocator &locator) -> std::shared_ptr<void> {
            return factory(locator);
        };
    }

    template <typename T>
    std::shared_ptr<T> get()
    {
        auto it = entries_.find(std::type_index(typeid(T)));
        if (it == entries_.end())
            throw ServiceLocatorError("not registered: " + typeName<T>());
        Entry &entry = it->second;
        if (entry.object)
            return std::static_pointer_cast<T>(entry.object);
        if (entry.creating)
            throw ServiceLocatorError("circular dependency while making " + typeName<T>());
        entry.creating = true;
        // The factory may register more services or even reset the locator:
        // call a copy, and look the entry up again afterwards, without
        // inserting it anew if it is gone.
        const auto factory = entry.factory;
        const auto forget = [this] {
            auto again = entries_.find(std::type_index(typeid(T)));
            if (again != entries_.end())
                again->second.creating = false;
            return again;
        };
        std::shared_ptr<void> made;
        try {
            made = factory(*this);
        } catch (...) {
            forget();
            throw;
        }
        const auto after = forget();
        if (!made)
            throw ServiceLocatorError("factory made nothing for " + typeName<T>());
        if (after != entries_.end() && !after->second.everyTime)
            after->second.object = made;
        return std::static_pointer_cast<T>(made);
    }

    template <typename T>
    bool isRegistered() const
    {
        return entries_.contains(std::type_index(typeid(T)));
    }

    // The entry, or null for a type nobody registered (a neighbour that a
    // build or a test may leave out).
    template <typename T>
    std::shared_ptr<T> getIfRegistered()
    {
        return isRegistered<T>() ? get<T>() : nullptr;
    }

    // Forgets every registration; for tests and for an orderly shutdown.
    void reset() { entries_.clear(); }

private:
    struct Entry {
        std::shared_ptr<void> object;
        std::function<std::shared_ptr<void>(ServiceLocator &)> factory;
        bool everyTime = false;
        bool creating = false;
    };

    template <typename T>
    static std::string typeName()
    {
        return demangle(typeid(T).name());
    }
    // The readable C++ name for error messages ("orlix::AppPreferences").
    static std::string demangle(const char *mangled);

    template <typename T>
    Entry &add()
    {
        auto [it, inserted] = entries_.try_emplace(std::type_index(typeid(T)));
        if (!inserted)
            throw ServiceLocatorError("registered twice: " + typeName<T>());
        return it->second;
    }

    std::unordered_map<std::type_index, Entry> entries_;
};

} // namespace orlix
