#pragma once

#include "engine/core/asset.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

/// An object tree stored outside any scene: inert (no lifecycle calls, no physics, no updates).
/// `Scene::Instantiate` makes live copies. Made by loading a JSON file or in code:
///
///     Template box("Box");
///     box.Root().Add<BoxShape>();
///     auto lid = box.Root().CreateChild("Lid");
///
/// Refs may point at objects and components inside a template (a stage list refers to the
/// controller at the root of a stage template); they test absent once the template is gone.
/// A template holds one root, except the internal form a scene file loads into (several roots,
/// see `Scene::Adopt`).
class Template : public Asset {
public:
    /// A template whose root object is named `rootName`.
    explicit Template(std::string rootName);
    /// A template with no root yet (loaders use `AddRoot`).
    Template();
    ~Template() override;

    /// The first root. @pre there is one (checked).
    SceneObject& Root() const;
    Ref<SceneObject> RootRef() const { return Ref<SceneObject>(&Root()); }

    std::size_t RootCount() const { return _roots.size(); }
    SceneObject& RootAt(std::size_t index) const;

    /// Appends a new root object named `name`.
    SceneObject& AddRoot(std::string name);

private:
    friend class Scene;
    friend class SceneObject;
    std::vector<std::unique_ptr<SceneObject>> _roots;
};

} // namespace Engine
