#pragma once
// KeptSearch: a search over the scene's tree kept from frame to frame.

#include "engine/core/ref.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"

#include <cstdint>
#include <vector>

namespace Engine {

/// The result of `FindAllBelow<T>` (or of `Scene::FindComponents<T>`), searched again only when the
/// scene's arrival version moved (something may have joined it) or the root is another. In between,
/// an entry that was destroyed reads as an empty `Ref` and one that was switched off stays listed:
/// whoever uses the list tests each entry (`IsRunning`, or its object's `IsEnabledInTree`) as it
/// goes, as it would test the entries of a fresh search for what changed after it.
///
/// Cost: a search when something arrived, otherwise two comparisons. Main thread only.
template <class T>
class KeptSearch {
public:
    /// The components `T` at or below `root` that a search now could find.
    const std::vector<Ref<T>>& Below(const SceneObject& root) {
        const Scene* scene = root.GetScene();
        if (scene == nullptr || !Holds(*scene, root.InstanceId())) {
            _found = root.FindAllBelow<T>();
            Keep(scene, root.InstanceId());
        }
        return _found;
    }

    /// The components `T` anywhere in `scene` that a search now could find.
    const std::vector<Ref<T>>& In(const Scene& scene) {
        if (!Holds(scene, 0)) {
            _found = scene.FindComponents<T>();
            Keep(&scene, 0);
        }
        return _found;
    }

private:
    bool Holds(const Scene& scene, std::uint64_t rootId) const {
        return _scene == &scene && _arrivals == scene.ArrivalVersion() && _rootId == rootId;
    }
    void Keep(const Scene* scene, std::uint64_t rootId) {
        _scene = scene;
        _arrivals = scene != nullptr ? scene->ArrivalVersion() : 0;
        _rootId = rootId;
    }

    std::vector<Ref<T>> _found;
    const Scene* _scene = nullptr;
    std::uint64_t _arrivals = 0;
    std::uint64_t _rootId = 0;
};

} // namespace Engine
