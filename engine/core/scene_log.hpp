#pragma once

#include "engine/core/log.hpp"
#include "engine/core/scene_system.hpp"

#include <fmt/format.h>
#include <memory>
#include <string_view>
#include <utility>

namespace Engine {

class Component;
class Scene;

/// A scene's log, one of its systems: where the lines of the code running in the scene go. Without a
/// sink of its own it writes to the process log (`Log`), so `LogCapture` sees its lines; a game session
/// may give each scene its own sink. Main thread only.
class SceneLog final : public SceneSystem {
public:
    /// `sink` receives the scene's lines; nullptr: the process log.
    explicit SceneLog(std::shared_ptr<LogSink> sink = nullptr) : _sink(std::move(sink)) {}

    /// The scene's log, added (writing to the process log) when it has none.
    static SceneLog& Of(Scene& scene);

    /// Writes one line to the scene's sink.
    void Write(LogLevel level, std::string_view message);
    /// Sets the sink (nullptr: the process log) and returns the previous one.
    std::shared_ptr<LogSink> SetSink(std::shared_ptr<LogSink> sink) {
        return std::exchange(_sink, std::move(sink));
    }

    /// A line of `from`'s scene (of the process log for a component in no scene, such as one of a
    /// template): `SceneLog::Info(*this, "Enter Stage {0}", name)`.
    static void Info(const Component& from, std::string_view message) {
        WriteFrom(from, LogLevel::Info, message);
    }
    static void Error(const Component& from, std::string_view message) {
        WriteFrom(from, LogLevel::Error, message);
    }
    template <class... Args>
    static void Info(const Component& from, fmt::format_string<Args...> format, Args&&... args) {
        WriteFrom(from, LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Error(const Component& from, fmt::format_string<Args...> format, Args&&... args) {
        WriteFrom(from, LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }

private:
    static void WriteFrom(const Component& from, LogLevel level, std::string_view message);

    std::shared_ptr<LogSink> _sink;
};

} // namespace Engine
