#pragma once
// ComponentAs<T>: "is this component a T", answered per dynamic type instead of per call.

#include "engine/core/component.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace Engine::detail {

/// What a `dynamic_cast` from `Component*` to a `T*` does for components of one dynamic type. It
/// depends on that type alone: a component type holds exactly one `Component` (attaching it as a
/// `Component` needs an unambiguous base), so every component of the type answers the same.
enum class CastAnswer : std::uintptr_t {
    Unknown = 0,
    /// The cast fails.
    No = 1,
    /// The dynamic type is `T` itself, and `Component` a non-virtual base of it: a static cast.
    Exact = 2,
    /// The cast succeeds through a base or an interface: the cast itself finds the address.
    Base = 3,
};

/// For one `T`: the answer for each dynamic type met so far, keyed by the address of its
/// `std::type_info`. Each slot is one word, the address with the answer in its low bits, written
/// once and never changed, so threads share the table through relaxed atomics alone: a reader sees
/// an empty slot or a finished entry. A type whose slot is not found (the table is small and probes
/// a few slots only) is simply cast every time.
///
/// The addresses must stay put for the run: component types must not live in a library that is
/// unloaded while the process runs.
template <class T>
class CastAnswers {
public:
    static CastAnswer Look(const std::type_info& type) {
        const std::uintptr_t key = KeyOf(type);
        for (std::size_t probe = 0, slot = SlotOf(key); probe < maxProbes;
             ++probe, slot = (slot + 1) & mask) {
            const std::uintptr_t entry = _slots[slot].load(std::memory_order_relaxed);
            if (entry == 0) {
                return CastAnswer::Unknown;
            }
            if ((entry & ~answerBits) == key) {
                return static_cast<CastAnswer>(entry & answerBits);
            }
        }
        return CastAnswer::Unknown;
    }

    static void Keep(const std::type_info& type, CastAnswer answer) {
        const std::uintptr_t key = KeyOf(type);
        const std::uintptr_t entry = key | static_cast<std::uintptr_t>(answer);
        for (std::size_t probe = 0, slot = SlotOf(key); probe < maxProbes;
             ++probe, slot = (slot + 1) & mask) {
            std::uintptr_t seen = 0;
            if (_slots[slot].compare_exchange_strong(seen, entry, std::memory_order_relaxed) ||
                (seen & ~answerBits) == key) {
                return; // kept now, or by another thread already (with the same answer)
            }
        }
    }

private:
    static constexpr std::size_t slotCount = 128;
    static constexpr std::size_t mask = slotCount - 1;
    static constexpr std::size_t maxProbes = 16;
    static constexpr std::uintptr_t answerBits = 3;
    static_assert(alignof(std::type_info) > answerBits, "the answer lives in the low bits of the address");

    static std::uintptr_t KeyOf(const std::type_info& type) {
        return reinterpret_cast<std::uintptr_t>(&type);
    }
    static std::size_t SlotOf(std::uintptr_t key) {
        // Fibonacci hashing of the address: the top bits of the product pick the slot.
        constexpr unsigned slotBits = 7;
        static_assert(std::size_t{1} << slotBits == slotCount);
        return static_cast<std::size_t>((static_cast<std::uint64_t>(key >> 3) * 0x9E3779B97F4A7C15ull) >>
                                        (64 - slotBits));
    }

    static inline std::atomic<std::uintptr_t> _slots[slotCount]{};
};

/// The first meeting of `T` and a dynamic type: the real cast, and its answer kept. Out of line, so
/// the look-up that answers every later meeting stays small.
template <class T>
[[gnu::noinline]] T* CastAndKeep(Component* component, const std::type_info& type) {
    using Plain = std::remove_cv_t<T>;
    T* const match = dynamic_cast<T*>(component);
    CastAnswer answer = CastAnswer::No;
    if (match != nullptr) {
        answer = CastAnswer::Base;
        if constexpr (requires { static_cast<T*>(component); }) {
            if (type == typeid(Plain)) {
                answer = CastAnswer::Exact;
            }
        }
    }
    CastAnswers<Plain>::Keep(type, answer);
    return match;
}

/// `dynamic_cast<T*>(component)`, with the same result, but a failed or exact-type answer costs a
/// table look-up instead of a walk over the type's bases (which compares type names as it goes).
/// T may be a component type or an interface a component implements. Thread-safe.
/// @pre component != nullptr.
template <class T>
T* ComponentAs(Component* component) {
    using Plain = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<Plain, Component>) {
        return component;
    } else {
        const std::type_info& type = typeid(*component);
        switch (CastAnswers<Plain>::Look(type)) {
        case CastAnswer::No:
            return nullptr;
        case CastAnswer::Exact:
            if constexpr (requires { static_cast<T*>(component); }) {
                return static_cast<T*>(component);
            } else {
                return dynamic_cast<T*>(component);
            }
        case CastAnswer::Base:
            return dynamic_cast<T*>(component);
        case CastAnswer::Unknown:
            break;
        }
        return CastAndKeep<T>(component, type);
    }
}

template <class T>
const T* ComponentAs(const Component* component) {
    return ComponentAs<const T>(const_cast<Component*>(component));
}

} // namespace Engine::detail
