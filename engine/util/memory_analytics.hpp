#pragma once

#include "engine/util/analytics.hpp"

#include <vector>

namespace Engine {

/// An analytics sink that keeps every report in memory, in order. For tests.
class MemoryAnalytics final : public AnalyticsSink {
public:
    void Report(const AnalyticsEvent& event) override { _events.push_back(event); }

    /// Every report so far, in order.
    const std::vector<AnalyticsEvent>& Events() const { return _events; }
    /// Forgets the reports so far.
    void Clear() { _events.clear(); }

private:
    std::vector<AnalyticsEvent> _events;
};

} // namespace Engine
