/*
 * Keeps the root objects a template owns and marks each with a back pointer to that template.
 */
#include "engine/core/template.hpp"

#include "engine/core/assert.hpp"

namespace Engine {

Template::Template() = default;

Template::Template(std::string rootName) : Asset(rootName) {
    AddRoot(std::move(rootName));
}

Template::~Template() = default;

SceneObject& Template::Root() const {
    BW_ASSERT(!_roots.empty(), "the template has no root object");
    return *_roots.front();
}

SceneObject& Template::RootAt(std::size_t index) const {
    BW_ASSERT(index < _roots.size(), "template root index out of range");
    return *_roots[index];
}

SceneObject& Template::AddRoot(std::string name) {
    // Each root is a separate heap object, so references handed out earlier stay valid when the
    // vector grows.
    auto root = std::make_unique<SceneObject>(std::move(name));
    root->_template = this;
    _roots.push_back(std::move(root));
    return *_roots.back();
}

} // namespace Engine
