#pragma once

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/data_asset.hpp"
#include "engine/core/lazy_ref.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/template.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace EngineTests {

enum class CoreTestKind : int { Small = 1, Large = 2, Huge = 7 };
enum class CoreTestFlags : int { None = 0, Red = 1, Round = 2 };

/// A value record with a reference inside.
struct CoreTestPair {
    std::string label;
    Engine::Ref<Engine::SceneObject> target;
    bool operator==(const CoreTestPair&) const = default;
};

/// A polymorphic record held by shared_ptr.
struct CoreTestShape {
    virtual ~CoreTestShape() = default;
    float size = 1.0f;
};
struct CoreTestCircle : CoreTestShape {
    Engine::Ref<Engine::Component> owner;
};

/// A component with a member of every kind the descriptions support.
class CoreTestEverything : public Engine::Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    double precise = 0.0;
    std::string title;
    CoreTestKind kind = CoreTestKind::Small;
    CoreTestFlags flags = CoreTestFlags::None;
    glm::vec2 v2{0.0f};
    glm::vec3 v3{0.0f};
    glm::vec4 v4{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    Engine::Color tint;
    Engine::Ref<Engine::SceneObject> object;
    Engine::Ref<CoreTestEverything> peer;
    std::vector<Engine::Ref<Engine::Component>> list;
    std::vector<float> numbers;
    CoreTestPair pair;
    std::vector<CoreTestPair> pairs;
    std::shared_ptr<CoreTestShape> shape;
    Engine::Ref<Engine::Template> prototype;
    int notStored = 5;
};

/// A second component type, to refer to.
class CoreTestMarker : public Engine::Component {
public:
    int id = 0;
};

/// A component whose members keep value rules, and one rule across members (`low <= high`).
class CoreTestRules : public Engine::Component {
public:
    float weight = 1.0f;                     ///< Positive
    float share = 0.5f;                      ///< InRange{0, 1}
    glm::vec3 extent{1.0f};                  ///< Positive
    std::vector<float> gaps;                 ///< NotNegative
    CoreTestKind kind = CoreTestKind::Small; ///< NamedValue
    int low = 0;
    int high = 0;
    Engine::Ref<Engine::SceneObject> prefab; ///< TemplateReference
    Engine::Ref<Engine::SceneObject> live;   ///< an object of its own file
};

/// A data asset listing templates.
class CoreTestCatalog : public Engine::DataAsset {
public:
    std::vector<Engine::Ref<CoreTestMarker>> entries;
    int version = 0;
};

/// A data asset naming files it may read only when they are used.
class CoreTestShelf : public Engine::DataAsset {
public:
    Engine::LazyRef<CoreTestMarker> first;
    std::vector<Engine::LazyRef<CoreTestMarker>> more;
};

} // namespace EngineTests
