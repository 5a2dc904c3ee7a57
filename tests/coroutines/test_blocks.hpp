#pragma once

#include "coroutines/i_block.hpp"
#include "coroutines/i_resumable.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velqor::Tarn::Testing {

/// What happened to the test blocks, in order: "A step", "A dispose", "A destroy", or any note a test adds.
class EventLog {
public:
    void Add(std::string event) { _events.push_back(std::move(event)); }
    const std::vector<std::string>& Events() const { return _events; }
    void Clear() { _events.clear(); }

private:
    std::vector<std::string> _events;
};

/// A class block that yields the values of its script one per step, then ends. It logs every step, every
/// dispose and its destruction, so tests can prove the order of disposal and destruction. Like an iterator
/// of a coroutine function, it lets go of a yielded value at its next step or when disposed.
class ScriptBlock final : public IBlock {
public:
    ScriptBlock(std::string name, std::shared_ptr<EventLog> log, std::vector<Yielded> script = {})
        : _name(std::move(name)), _log(std::move(log)), _script(std::move(script)) {}
    ~ScriptBlock() override { _log->Add(_name + " destroy"); }

    bool MoveNext() override {
        _log->Add(_name + " step");
        if (_next == _script.size()) {
            _current = nullptr;
            return false;
        }
        _current = std::move(_script[_next++]);
        return true;
    }
    const Yielded& Current() const override { return _current; }
    void Dispose() override {
        _log->Add(_name + " dispose");
        _current = nullptr;
        _script.clear();
        _next = 0;
    }

private:
    std::string _name;
    std::shared_ptr<EventLog> _log;
    std::vector<Yielded> _script;
    std::size_t _next = 0;
    Yielded _current;
};

inline std::shared_ptr<ScriptBlock> MakeScript(std::string name, const std::shared_ptr<EventLog>& log,
                                               std::vector<Yielded> script = {}) {
    return std::make_shared<ScriptBlock>(std::move(name), log, std::move(script));
}

/// A resumable that counts its resumes, keeps their deltas and finishes after `finishAfter` resumes.
class CountingResumable final : public IResumable {
public:
    explicit CountingResumable(int finishAfter = 1 << 30) : finishAfter(finishAfter) {}

    bool Finished() const override { return resumes >= finishAfter; }
    void Resume(float delta) override {
        ++resumes;
        deltas.push_back(delta);
    }

    int finishAfter;
    int resumes = 0;
    std::vector<float> deltas;
};

} // namespace Velqor::Tarn::Testing
