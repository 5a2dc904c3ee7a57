#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

#include <functional>

namespace Engine {
class Label;
}

/// The rewarded-advert panel: counts 15 seconds down on real time (unaffected by the time scale),
/// hides itself and runs the reward action.
///
/// Hidden (its object inactive, nothing runs) or counting (active). `Open` starts counting from 15
/// in either state and replaces the stored action; the end of the count hides the panel and runs the
/// action once. A panel authored as visible counts down and hides itself without an action.
class AdSimulator : public Engine::Component {
public:
    /// Shows the seconds left. Editor.
    Engine::Ref<Engine::Label> timeText;
    /// Length of the advert, real seconds.
    static constexpr float adDuration = 15.0f;
    /// Real seconds since the panel was opened.
    float t = 0.0f;
    /// Run when the countdown ends, or empty. Kept after it ran; the next `Open` replaces it.
    std::function<void()> onAdCompelete;

    AdSimulator() = default;
    ~AdSimulator() override;

    /// Shows the panel and starts the countdown from 15 s, replacing any earlier action.
    void Open(std::function<void()> onAdCompelete);

protected:
    /// Counts on real time; at 15 s hides the panel, then runs the action.
    void OnTick() override;
};
