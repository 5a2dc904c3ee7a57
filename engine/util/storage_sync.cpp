/*
 * Holds one process-wide handler, which SetHandler swaps and Written calls when set.
 */
#include "engine/util/storage_sync.hpp"

#include <utility>

namespace Engine {
namespace {

// Built at the first call, so static initialisers can use it.
std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}

} // namespace

std::function<void()> StorageSync::SetHandler(std::function<void()> handler) {
    return std::exchange(Handler(), std::move(handler));
}

void StorageSync::Written() {
    if (const auto& handler = Handler()) {
        handler();
    }
}

} // namespace Engine
