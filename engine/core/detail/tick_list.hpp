#pragma once
// TickList: the components of a scene that take one kind of per-frame call, in creation order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Engine {
class Component;
}

namespace Engine::detail {

/// Components in creation order, with the holes of those that left filled at the next `Compact`. Each
/// component keeps its place in the list (`index`), so leaving costs O(1); a pass over the list costs
/// the components in it, not every component of the scene.
class TickList {
public:
    static constexpr std::size_t noIndex = static_cast<std::size_t>(-1);

    void Add(Component& component, std::size_t& index) {
        index = _entries.size();
        _entries.push_back(&component);
        _ready.push_back(0);
    }

    /// Marks the entry of `component` at `index` as one that takes its calls (started and live) or not:
    /// the passes read these bytes instead of each component's own flags, which most often say no.
    void SetReady(const Component& component, std::size_t index, bool ready) {
        if (index < _entries.size() && _entries[index] == &component) {
            _ready[index] = ready ? 1 : 0;
        }
    }
    /// The first ready entry at or after `i` and before `end`, or `end`: most entries are not ready, and a
    /// byte search skips them many at a time.
    std::size_t NextReady(std::size_t i, std::size_t end) const {
        if (i >= end) {
            return end;
        }
        const void* found = std::memchr(_ready.data() + i, 1, end - i);
        return found != nullptr
                   ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - _ready.data())
                   : end;
    }

    void Remove(const Component& component, std::size_t& index) {
        if (index < _entries.size() && _entries[index] == &component) {
            _entries[index] = nullptr;
            _ready[index] = 0;
            ++_holes;
        }
        index = noIndex;
    }

    std::size_t Size() const { return _entries.size(); }
    Component* At(std::size_t i) const { return _entries[i]; }

    /// Closes the holes, keeping the order; `indexOf` gives each component's index member.
    template <class IndexOf>
    void Compact(IndexOf indexOf) {
        if (_holes == 0) {
            return;
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (Component* component = _entries[i]; component != nullptr) {
                indexOf(*component) = kept;
                _ready[kept] = _ready[i];
                _entries[kept++] = component;
            }
        }
        _entries.resize(kept);
        _ready.resize(kept);
        _holes = 0;
    }

private:
    std::vector<Component*> _entries;
    std::vector<std::uint8_t> _ready;
    std::size_t _holes = 0;
};

} // namespace Engine::detail
