#pragma once

#include "engine/core/component.hpp"
#include "engine/core/scene_object.hpp"

#include <string>
#include <vector>

namespace EngineTests {

/// Appends "<object name>.<event>" to a journal for every lifecycle call it receives. Recorders
/// made by copying or loading write to `defaultJournal`.
class LifecycleRecorder : public Engine::Component {
public:
    static inline std::vector<std::string>* defaultJournal = nullptr;

    LifecycleRecorder() : journal(defaultJournal) {}
    explicit LifecycleRecorder(std::vector<std::string>* journal) : journal(journal) {}

    std::vector<std::string>* journal = nullptr;

protected:
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnTick() override { Note("update"); }
    void OnAfterTick() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }

private:
    void Note(const char* what) {
        if (journal != nullptr) {
            journal->push_back(GetObject().Name() + "." + what);
        }
    }
};

} // namespace EngineTests
