#pragma once

namespace Engine {

/// Which time a tween runs on.
enum class TweenClock {
    /// The scene's game time: scaled by the time scale, frozen at time scale 0 (the default).
    Game,
    /// Real time, unaffected by the time scale (UI that must move while the game is paused).
    Real,
};

} // namespace Engine
