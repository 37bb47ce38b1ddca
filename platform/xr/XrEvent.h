#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace platform {

// A change notice with subscribers. Listeners are called in subscription order with a snapshot
// taken when the notice goes out, so a listener may subscribe or unsubscribe others. A copy
// (an Instantiate of the component holding it) starts with no listeners: the originals'
// captures belong to the original.
template <class Args>
class XrEvent {
public:
    using Listener = std::function<void(const Args&)>;

    XrEvent() = default;
    XrEvent(const XrEvent&) {}
    XrEvent& operator=(const XrEvent&) { return *this; }

    int AddListener(Listener listener) {
        listeners_.emplace_back(nextId_, std::move(listener));
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    void Invoke(const Args& args) const {
        auto snapshot = listeners_;
        for (const auto& [id, listener] : snapshot) {
            if (listener) listener(args);
        }
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace platform
