// A first coroutine: blocks written as coroutine functions, one executor resumed once per frame,
// sleeping and nesting. Prints what happens frame by frame; exits 0 when it happened as planned.
#include "coroutines/tarn.hpp"

#include <cstdio>
#include <string>
#include <vector>

using namespace Velqor::Tarn;

namespace {

std::vector<std::string> events;
int frame = 0;

void Note(const std::string& what) {
    std::printf("frame %d: %s\n", frame, what.c_str());
    events.push_back(std::to_string(frame) + " " + what);
}

// A block: runs until its first co_yield in the first resume, then one step per resume.
Block Blink(int times) {
    for (int i = 1; i <= times; ++i) {
        Note("blink " + std::to_string(i));
        co_yield nullptr; // wait for the next resume
    }
}

// A block that nests others: each co_yield of a block runs it to its end, then goes on.
Block Lamp() {
    Note("lamp on");
    co_yield Blink(2);                // two frames of blinking
    co_yield Coroutine::Sleep(0.25f); // a quarter of a second of resume time
    Note("lamp off");
}

} // namespace

int main() {
    Executor executor;
    auto lamp = ExecutorExtensions::Add(executor, Lamp());

    // The program's frame loop: 0.1 s per frame.
    while (!executor.Empty()) {
        ++frame;
        executor.Resume(0.1f);
    }

    const std::vector<std::string> expected = {"1 lamp on", "1 blink 1", "2 blink 2", "6 lamp off"};
    return lamp->Finished() && events == expected ? 0 : 1;
}
