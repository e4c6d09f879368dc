#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace orlix {

// Lets a caller cancel requests it started; copies share one state.
class CancelToken {
public:
    CancelToken() : state_(std::make_shared<State>()) {}

    void cancel()
    {
        if (state_->cancelled)
            return;
        state_->cancelled = true;
        auto listeners = std::move(state_->listeners);
        state_->listeners.clear();
        for (auto &listener : listeners) {
            if (listener)
                listener();
        }
    }
    bool isCancelled() const { return state_->cancelled; }

    // Runs `listener` on cancel (at once when already cancelled). Answers an id
    // for unsubscribe().
    size_t subscribe(std::function<void()> listener)
    {
        if (state_->cancelled) {
            listener();
            return 0;
        }
        state_->listeners.push_back(std::move(listener));
        return state_->listeners.size();
    }
    void unsubscribe(size_t id)
    {
        if (id > 0 && id <= state_->listeners.size())
            state_->listeners[id - 1] = nullptr;
    }

private:
    struct State {
        bool cancelled = false;
        std::vector<std::function<void()>> listeners;
    };
    std::shared_ptr<State> state_;
};

} // namespace orlix
