#include "data/pellan_data_editor_scene_object_agent.hpp"

#include "engine/core/describe.hpp"

// Abstract: described so that files may hold agent components derived from it.
BW_DESCRIBE(PellanDataEditorSceneObjectAgent, Engine::Component) {}
