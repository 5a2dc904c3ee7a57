#include "stage/game_event_feed.hpp"

#include "engine/core/scene.hpp"

#include <algorithm>

GameEventFeed& GameEventFeed::Of(Engine::Scene& scene) {
    if (GameEventFeed* existing = scene.GetSystem<GameEventFeed>()) {
        return *existing;
    }
    return scene.AddSystem<GameEventFeed>();
}

GameEventFeed* GameEventFeed::Find(const Engine::Scene& scene) {
    return scene.GetSystem<GameEventFeed>();
}

void GameEventFeed::Raise(const GameEvent& event) {
    // A listener may stop listening (itself or another) while it hears: walk a snapshot of the ids.
    std::vector<ListenerId> ids;
    ids.reserve(_listeners.size());
    for (const Entry& entry : _listeners) {
        ids.push_back(entry.id);
    }
    for (const ListenerId id : ids) {
        const auto found =
            std::find_if(_listeners.begin(), _listeners.end(), [id](const Entry& e) { return e.id == id; });
        if (found != _listeners.end()) {
            // A copy, so that the listener survives its own removal while it runs.
            const Listener listener = found->listener;
            listener(event);
        }
    }
}

GameEventFeed::ListenerId GameEventFeed::Listen(Listener listener) {
    const ListenerId id = _nextId++;
    _listeners.push_back({id, std::move(listener)});
    return id;
}

void GameEventFeed::StopListening(ListenerId id) {
    std::erase_if(_listeners, [id](const Entry& entry) { return entry.id == id; });
}

void RaiseGameEvent(Engine::Scene* scene, const GameEvent& event) {
    if (scene == nullptr) {
        return;
    }
    if (GameEventFeed* feed = GameEventFeed::Find(*scene)) {
        feed->Raise(event);
    }
}
