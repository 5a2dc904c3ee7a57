#pragma once

#include "coroutines/block.hpp"
#include "engine/core/ref.hpp"
#include "stage/stage_object.hpp"

namespace Engine {
class SceneObject;
}

/// A charge. Fired (placed by the player, or reached by another explosion), it shakes for a random
/// fuse of 0.8 to 1.0 s, then removes itself, vanishes and makes an explosion at its position through
/// the gameplay controller. Explosions fire other charges in range, so charges set each other off.
///
/// The fuse runs as a coroutine on the controller's executor, so it advances only while the controller
/// resumes it. A charge fired again while its fuse burns gets a second fuse and a second pair of shakes;
/// the first fuse to end explodes it and the other then finds it gone.
///
/// Main thread only.
class StageObject_TNT : public StageObject {
public:
    /// Shortest and longest fuse, seconds (both included).
    static constexpr float minFuse = 0.8f;
    static constexpr float maxFuse = 1.0f;

    /// The view of the charge: the object whose scale and rotation the fuse shakes. Stored.
    Engine::Ref<Engine::SceneObject> viewTrans;

    StageObject_TNT() = default;
    ~StageObject_TNT() override;

    /// Starts a fuse: does nothing unless the controller has this charge registered; otherwise draws a
    /// fuse time in [0.8, 1.0] s, adds `Explosion(fuse)` to the controller's executor and punches the
    /// scale of `viewTrans` by (3, 3, 3) and its rotation by a random unit vector times 5 degrees, both
    /// over the fuse time with vibrato 5 and elasticity 1, ending at their start values.
    void Fire();

    /// Fires the charge.
    void ReceiveExplosion() override;

private:
    /// The fuse: sleeps `delay` seconds of executor time, then, if the charge still exists, reads its
    /// world position, removes it, destroys its object and explodes at that position. Holds its owner
    /// by Ref, so a charge destroyed meanwhile (its stage was cleared) makes it end without effect.
    static Velqor::Tarn::Block Explosion(Engine::Ref<StageObject_TNT> owner, float delay);
};
