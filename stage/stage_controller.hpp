#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

#include <string>

namespace Engine {
class SceneObject;
}

/// Sits on the root object of every stage template, and so on the root of every copy in play.
///
/// The gameplay controller copies a stage with `InstantiateStage`, registers its stage objects, then
/// calls `OnStageEnter`; when the stage is cleared it calls `OnStageExit` before destroying the copy.
///
/// Main thread only.
class StageController : public Engine::Component {
public:
    /// Name used in log lines; when empty the root object's own name is used. Stored.
    std::string stageName;

    StageController() = default;
    ~StageController() override;

    /// `stageName` when it is not empty, otherwise the name of the object that carries this component.
    const std::string& DisplayName() const;

    /// Copies the whole tree of this stage (the object that carries this component, with all its
    /// children) under `parent`; the template root's own position, rotation and scale become the copy's
    /// local values. Usually called on the root component of a stage template.
    /// Cost: linear in the size of the tree.
    /// @pre `parent` is alive and in a scene (checked).
    /// @return the `StageController` of the copy's root.
    Engine::Ref<StageController> InstantiateStage(Engine::SceneObject& parent) const;

    /// Logs "Enter Stage {display name}, Stage Object * {registered count}". The count is the number of
    /// stage objects registered at the controller now (0 without a controller).
    void OnStageEnter();

    /// Logs "Exit Stage " followed by the display name.
    void OnStageExit();

    /// Authoring check: logs one error line when the root or any active descendant carries a mesh
    /// collider (which cannot move with a body). Changes nothing.
    void VaildStage() const;
};
