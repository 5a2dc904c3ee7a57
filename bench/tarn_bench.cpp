// The coroutine runtime's costs: executor passes, single resumes, sleeps and nesting. Figures are per pass or
// per resume; "per_member" divides a pass by its member count. The peers these are held against are in
// tarn_peers.cpp, the monads' figures in tarn_monads.cpp; after the runs this program prints a table of the
// ratios between them, with the goal of each.
//
// Instructions and cache lines per member come from valgrind, counting inside the passes only:
//   valgrind --tool=callgrind --cache-sim=yes --toggle-collect='Velqor::Tarn::Executor::Resume(float)'
//     build/release/bench/tarn_bench --benchmark_filter='BM_ExecutorPass/10000$' --benchmark_min_time=0.3
// then the totals (Ir, D1mr) divided by the calls of Executor::Resume times 10,000. BM_ExecutorSetup shows
// what making and dropping the members costs.
#include "bench/tarn_counters.hpp"
#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/executor.hpp"
#include "coroutines/executor_extensions.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Velqor::Tarn;

Block SuspendForever() {
    for (;;) {
        co_yield nullptr;
    }
}

Block SleepLong() {
    co_yield Coroutine::Sleep(1.0e9f);
}

// One pass over N coroutines that each suspend again at once; the peers are BM_RawHandleResume and
// BM_HandleListExecutorPass.
void BM_ExecutorPass(benchmark::State& state) {
    const long long allocationsBefore = TarnBench::Allocations();
    const long long bytesBefore = AllocatedBytes();
    Executor executor;
    for (int i = 0; i < state.range(0); ++i) {
        ExecutorExtensions::Add(executor, SuspendForever());
    }
    const auto members = static_cast<double>(state.range(0));
    TarnBench::ReportMemberAllocations(state, allocationsBefore, bytesBefore, members);
    for (auto _ : state) {
        executor.Resume(0.016f);
    }
    TarnBench::ReportPerMember(state, members);
}
BENCHMARK(BM_ExecutorPass)->Apply(TarnBench::MemberCounts);

// The members of BM_ExecutorPass made and dropped, with no pass.
void BM_ExecutorSetup(benchmark::State& state) {
    for (auto _ : state) {
        Executor executor;
        for (int i = 0; i < state.range(0); ++i) {
            ExecutorExtensions::Add(executor, SuspendForever());
        }
    }
    TarnBench::ReportPerMember(state, static_cast<double>(state.range(0)));
}
BENCHMARK(BM_ExecutorSetup)->Arg(10'000);

void BM_SleepPass(benchmark::State& state) {
    Executor executor;
    for (int i = 0; i < state.range(0); ++i) {
        ExecutorExtensions::Add(executor, SleepLong());
    }
    for (auto _ : state) {
        executor.Resume(0.016f);
    }
    TarnBench::ReportPerMember(state, static_cast<double>(state.range(0)));
}
BENCHMARK(BM_SleepPass)->Arg(10'000);

Block CountForever(int& count) {
    for (;;) {
        ++count;
        co_yield nullptr;
    }
}

// One coroutine resumed on its own, Delta set and put back each time; the peer is BM_GeneratorResume.
void BM_CoroutineResume(benchmark::State& state) {
    int count = 0;
    Coroutine coroutine(CountForever(count));
    for (auto _ : state) {
        coroutine.Resume(0.016f);
    }
    benchmark::DoNotOptimize(count);
}
BENCHMARK(BM_CoroutineResume);

Block NestEmptyForever() {
    const BlockPtr& empty = Coroutine::Empty();
    for (;;) {
        co_yield empty;
        co_yield nullptr;
    }
}

// One resume that enters a nested block that ends at once and goes back out to the yielding block.
void BM_NestedEnterExit(benchmark::State& state) {
    Coroutine coroutine(NestEmptyForever());
    for (auto _ : state) {
        coroutine.Resume(0.016f);
    }
}
BENCHMARK(BM_NestedEnterExit);

Block EndAtOnce() {
    co_return;
}

Block NestFreshForever() {
    for (;;) {
        co_yield EndAtOnce();
        co_yield nullptr;
    }
}

// One resume that makes a fresh coroutine-function block, runs it nested to its end at once and goes back
// out; the peer is BM_SymmetricTransferNest.
void BM_NestedFreshLevel(benchmark::State& state) {
    Coroutine coroutine(NestFreshForever());
    coroutine.Resume(0.016f);
    const long long before = TarnBench::Allocations();
    for (auto _ : state) {
        coroutine.Resume(0.016f);
    }
    TarnBench::ReportAllocations(state, before);
}
BENCHMARK(BM_NestedFreshLevel);

// Collects what the display reporter shows, so the ratio table can be printed after the runs.
class RatioCollector final : public benchmark::BenchmarkReporter {
public:
    explicit RatioCollector(benchmark::BenchmarkReporter* display) : _display(display) {}

    bool ReportContext(const Context& context) override { return _display->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            Figures& figures = _figures[run.run_name.str()];
            const double nanoseconds =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto allocations = run.counters.find("allocs");
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    figures.medianNanoseconds = nanoseconds;
                    if (allocations != run.counters.end()) {
                        figures.medianAllocations = allocations->second.value;
                    }
                }
            } else {
                figures.nanoseconds.push_back(nanoseconds);
                if (allocations != run.counters.end()) {
                    figures.allocations.push_back(allocations->second.value);
                }
            }
        }
        _display->ReportRuns(runs);
    }

    void Finalize() override { _display->Finalize(); }

    /// The median time of one iteration of `name`, in nanoseconds, if it ran.
    std::optional<double> Nanoseconds(const std::string& name) const {
        const auto found = _figures.find(name);
        if (found == _figures.end()) {
            return std::nullopt;
        }
        if (found->second.medianNanoseconds) {
            return found->second.medianNanoseconds;
        }
        return Median(found->second.nanoseconds);
    }

    /// The median of the "allocs" counter of `name`, if it ran and has one.
    std::optional<double> Allocations(const std::string& name) const {
        const auto found = _figures.find(name);
        if (found == _figures.end()) {
            return std::nullopt;
        }
        if (found->second.medianAllocations) {
            return found->second.medianAllocations;
        }
        return Median(found->second.allocations);
    }

private:
    struct Figures {
        std::optional<double> medianNanoseconds;
        std::optional<double> medianAllocations;
        std::vector<double> nanoseconds;
        std::vector<double> allocations;
    };

    static std::optional<double> Median(std::vector<double> values) {
        if (values.empty()) {
            return std::nullopt;
        }
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    }

    std::unique_ptr<benchmark::BenchmarkReporter> _display;
    std::map<std::string, Figures> _figures;
};

// One line of the ratio table: a measure, its value, and the goal it is held to (none: shown for reference).
void PrintRow(std::ostream& out, const std::string& measure, std::optional<double> value, const char* unit,
              std::optional<double> atMost) {
    if (!value) {
        return;
    }
    char goal[32] = "";
    const char* verdict = "";
    if (atMost) {
        std::snprintf(goal, sizeof goal, "<= %.2f%s", *atMost, unit);
        verdict = *value <= *atMost ? "met" : "NOT MET";
    }
    char line[160];
    std::snprintf(line, sizeof line, "%-68s %9.2f%-3s %-12s %s\n", measure.c_str(), *value, unit, goal,
                  verdict);
    out << line;
}

std::optional<double> Ratio(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || *b <= 0.0) {
        return std::nullopt;
    }
    return *a / *b;
}

std::optional<double> PerItem(std::optional<double> nanoseconds, double items) {
    if (!nanoseconds) {
        return std::nullopt;
    }
    return *nanoseconds / items;
}

void PrintRatios(std::ostream& out, const RatioCollector& figures) {
    char header[160];
    std::snprintf(header, sizeof header, "%-68s %12s %-12s\n", "measure", "value", "goal");
    out << "\n== tarn ratios (medians; ratios within this run)\n" << header;
    for (const int members : {100, 1'000, 2'000, 10'000, 32'000}) {
        const std::string n = std::to_string(members);
        const bool held = members != 2'000;
        PrintRow(out, "executor pass / raw handle resumes, " + n + " members",
                 Ratio(figures.Nanoseconds("BM_ExecutorPass/" + n),
                       figures.Nanoseconds("BM_RawHandleResume/" + n)),
                 "x", held ? std::optional<double>(1.5) : std::nullopt);
    }
    for (const int members : {100, 1'000, 10'000, 32'000}) {
        const std::string n = std::to_string(members);
        PrintRow(out, "executor pass / handle-list executor pass, " + n + " members",
                 Ratio(figures.Nanoseconds("BM_ExecutorPass/" + n),
                       figures.Nanoseconds("BM_HandleListExecutorPass/" + n)),
                 "x", std::nullopt);
    }
    const auto growth = [&](const std::string& name) {
        return Ratio(PerItem(figures.Nanoseconds(name + "/32000"), 32'000.0),
                     PerItem(figures.Nanoseconds(name + "/2000"), 2'000.0));
    };
    PrintRow(out, "executor cost per member, 32,000 / 2,000 members", growth("BM_ExecutorPass"), "x", 1.10);
    PrintRow(out, "handle-list executor cost per member, 32,000 / 2,000 members",
             growth("BM_HandleListExecutorPass"), "x", std::nullopt);
    PrintRow(out, "raw handle cost per member, 32,000 / 2,000 members", growth("BM_RawHandleResume"), "x",
             std::nullopt);
    PrintRow(out, "executor pass per member, 10,000 members",
             PerItem(figures.Nanoseconds("BM_ExecutorPass/10000"), 10'000.0), "ns", std::nullopt);
    PrintRow(out, "coroutine resume / generator resume",
             Ratio(figures.Nanoseconds("BM_CoroutineResume"), figures.Nanoseconds("BM_GeneratorResume")), "x",
             std::nullopt);
    PrintRow(out, "nested enter and exit of a fresh level", figures.Nanoseconds("BM_NestedFreshLevel"), "ns",
             15.0);
    PrintRow(out, "  allocations per fresh level", figures.Allocations("BM_NestedFreshLevel"), "", 1.0);
    PrintRow(out, "  symmetric-transfer peer", figures.Nanoseconds("BM_SymmetricTransferNest"), "ns",
             std::nullopt);
    PrintRow(out, "  allocations per peer level", figures.Allocations("BM_SymmetricTransferNest"), "",
             std::nullopt);
    PrintRow(
        out, "  fresh level / symmetric-transfer peer",
        Ratio(figures.Nanoseconds("BM_NestedFreshLevel"), figures.Nanoseconds("BM_SymmetricTransferNest")),
        "x", std::nullopt);
    PrintRow(out, "nested enter and exit of the shared empty block (BM_NestedEnterExit)",
             figures.Nanoseconds("BM_NestedEnterExit"), "ns", 12.0);
    PrintRow(out, "loop monad, per immediate iteration (1,000,000)",
             PerItem(figures.Nanoseconds("BM_LoopMonadImmediate/1000000"), 1'000'000.0), "ns", 10.0);
    PrintRow(out, "all-of over immediate members, per member (1,000)",
             PerItem(figures.Nanoseconds("BM_WhenAllImmediate/1000"), 1'000.0), "ns", 25.0);
}

} // namespace

int main(int argc, char** argv) {
    // The table goes where the console output goes; with another output format it goes to stderr, so that
    // stdout stays in that format.
    bool console = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 &&
            std::strcmp(argv[i] + 19, "console") != 0) {
            console = false;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioCollector collector(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&collector);
    PrintRatios(console ? std::cout : std::cerr, collector);
    benchmark::Shutdown();
    return 0;
}
