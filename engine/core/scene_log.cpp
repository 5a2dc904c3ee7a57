#include "engine/core/scene_log.hpp"

#include "engine/core/component.hpp"
#include "engine/core/scene.hpp"

namespace Engine {

SceneLog& SceneLog::Of(Scene& scene) {
    if (SceneLog* log = scene.GetSystem<SceneLog>()) {
        return *log;
    }
    return scene.AddSystem<SceneLog>();
}

void SceneLog::Write(LogLevel level, std::string_view message) {
    // Hold a reference for the call, so a sink that replaces itself while writing stays alive.
    if (const std::shared_ptr<LogSink> sink = _sink) {
        sink->Write(level, message);
    } else if (level == LogLevel::Info) {
        Log::Info(message);
    } else {
        Log::Error(message);
    }
}

void SceneLog::WriteFrom(const Component& from, LogLevel level, std::string_view message) {
    if (Scene* scene = from.GetScene()) {
        Of(*scene).Write(level, message);
    } else if (level == LogLevel::Info) {
        Log::Info(message);
    } else {
        Log::Error(message);
    }
}

} // namespace Engine
