#pragma once

// What the tarn_bench files share: the member counts of the pass benchmarks and the counters they report.
#include <benchmark/benchmark.h>

// Every allocation of the calling thread, counted by counting_new.cpp.
long long AllocationCount();
// The bytes those allocations asked for.
long long AllocatedBytes();

namespace TarnBench {

/// The member counts of every pass benchmark and of its peers, so that each ratio compares equal sizes. 2,000
/// and 32,000 show whether the cost per member stays flat once the members no longer fit in the caches.
inline void MemberCounts(benchmark::internal::Benchmark* benchmark) {
    for (const int count : {100, 1'000, 2'000, 10'000, 32'000}) {
        benchmark->Arg(count);
    }
}

/// Adds the "per_member" counter: the time of one iteration divided by `members`.
inline void ReportPerMember(benchmark::State& state, double members) {
    state.counters["per_member"] = benchmark::Counter(members, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(members));
}

/// The allocation count now; pass it to `ReportAllocations` after the timed loop.
inline long long Allocations() {
    return AllocationCount();
}

/// Adds the "allocs" counter: the allocations made per iteration since `before`.
inline void ReportAllocations(benchmark::State& state, long long before) {
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}

/// Adds "allocs_per_member" and "bytes_per_member": what making `members` members allocated, from the counts
/// `allocationsBefore` and `bytesBefore` taken before they were made.
inline void ReportMemberAllocations(benchmark::State& state, long long allocationsBefore,
                                    long long bytesBefore, double members) {
    state.counters["allocs_per_member"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - allocationsBefore) / members);
    state.counters["bytes_per_member"] =
        benchmark::Counter(static_cast<double>(AllocatedBytes() - bytesBefore) / members);
}

} // namespace TarnBench
