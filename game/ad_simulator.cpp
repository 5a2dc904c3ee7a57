/*
 * Counts an advert panel down on real time, refreshing its label and raising a tick event when the
 * shown number changes, then hides the panel and runs the action given on opening.
 */
#include "game/ad_simulator.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/label.hpp"
#include "game/detail/hud_format.hpp"
#include "stage/game_event_feed.hpp"

#include <algorithm>
#include <cmath>
#include <string>

BW_DESCRIBE(AdSimulator, Engine::Component) {
    d.Field("timeText", &AdSimulator::timeText).Field("t", &AdSimulator::t).NotStored();
}

AdSimulator::~AdSimulator() = default;

void AdSimulator::Open(std::function<void()> action) {
    GetObject().SetEnabled(true);
    t = 0.0f;
    onAdCompelete = std::move(action);
}

void AdSimulator::OnTick() {
    t += GetScene()->Clock().RealDeltaTime();
    if (timeText) {
        const std::string before = timeText->text;
        timeText->text = detail::FormatWhole(std::max(adDuration - t, 0.0f));
        // Comparing the formatted text limits the event to changes of the shown number instead of
        // one per frame; without a label no event is raised.
        if (timeText->text != before) {
            RaiseGameEvent(GetScene(), GameEvent(GameEvent::Kind::AdvertTick, glm::vec3(0.0f),
                                                 std::round(std::max(adDuration - t, 0.0f))));
        }
    }
    if (t >= adDuration) {
        // Hiding comes before the action: if the action calls `Open`, the panel it shows again
        // stays visible.
        GetObject().SetEnabled(false);
        if (onAdCompelete) {
            // A copy: the action may open the panel again and replace the stored one.
            const std::function<void()> action = onAdCompelete;
            action();
        }
    }
}
