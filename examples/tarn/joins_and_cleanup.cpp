// Waiting for other work and cleaning up after it: a join, a timed join, a block replaced with
// Become, a coroutine disposed half-way (its RAII guards run), and a Defer of clean-up actions.
// Exits 0 when everything happened as planned.
#include "coroutines/tarn.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Velqor::Tarn;

namespace {

std::vector<std::string> events;

void Note(const std::string& what) {
    std::printf("%s\n", what.c_str());
    events.push_back(what);
}

// Anything alive in a block's frame is its pending clean-up: disposing the block destroys the frame.
struct Guard {
    std::string name;
    ~Guard() { Note(name + " cleaned up"); }
};

Block Download(int frames) {
    Guard guard{"download"};
    for (int i = 0; i < frames; ++i) {
        co_yield nullptr;
    }
    Note("download done");
}

// Join: the download is not on any executor; the join resumes it once per step of the waiter.
Block WaitForDownload() {
    auto download = std::make_shared<Coroutine>(Download(3));
    co_yield ResumableExtensions::Join(download);
    Note("waiter saw the download finish");
}

// TimedJoin gives up after 0.25 s of resume time; the slow download goes on existing, unfinished.
Block Impatient(std::shared_ptr<Coroutine> slow) {
    co_yield ResumableExtensions::TimedJoin(slow, 0.25f);
    Note(slow->Finished() ? "impatient: finished in time" : "impatient: gave up waiting");
}

Block Retry() {
    Note("retry runs in place of the first attempt");
    co_return;
}

// Become ends this block (its guard runs) and runs another in its place.
Block FirstAttempt() {
    Guard guard{"first attempt"};
    co_yield Coroutine::Become(Retry());
    Note("never printed: Become disposed this block");
}

} // namespace

int main() {
    Executor executor;
    ExecutorExtensions::Add(executor, WaitForDownload());
    auto slow = std::make_shared<Coroutine>(Download(100));
    ExecutorExtensions::Add(executor, Impatient(slow));
    ExecutorExtensions::Add(executor, FirstAttempt());

    Defer cleanUp;
    cleanUp.Add([] { Note("defer: added first, runs last"); });
    cleanUp.Add([&slow] {
        slow->Dispose(); // the slow download's guard runs now
        Note("defer: disposed the slow download");
    });

    for (int frame = 0; frame < 10 && !executor.Empty(); ++frame) {
        executor.Resume(0.1f);
    }
    cleanUp.Dispose();

    const std::vector<std::string> expected = {
        "first attempt cleaned up",
        "retry runs in place of the first attempt",
        // Frame 4: the executor resumes its newest member first, so the impatient one goes first.
        "impatient: gave up waiting",
        "download done",
        "download cleaned up",
        "waiter saw the download finish",
        "download cleaned up",
        "defer: disposed the slow download",
        "defer: added first, runs last",
    };
    return events == expected && slow->Finished() ? 0 : 1;
}
