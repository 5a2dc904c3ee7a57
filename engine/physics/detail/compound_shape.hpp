#pragma once

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <memory>

namespace Engine::detail {

/// A compound shape whose tree of child bounds is built once, after all its children are added.
///
/// btCompoundShape with its tree inserts each child's bounds as the child is added; children that
/// come in a row in space (a line of boxes, as authored files list them) make that tree a list, and
/// adding n children then costs n². Here the children go in without the tree, and their bounds are
/// inserted afterwards level by level, the median of each run along its longest axis first, which
/// keeps the tree balanced: building costs n log n. The children keep the order they were added in.
class CompoundShape final : public btCompoundShape {
public:
    /// @param withTree whether to keep the tree of child bounds (worth it beyond a few children).
    CompoundShape(bool withTree, int expectedChildren);

    /// Adds a child (call `Finish` after the last one).
    void AddChild(const btTransform& pose, btCollisionShape* shape) { addChildShape(pose, shape); }
    /// Builds the tree of child bounds (when asked for) and the local bounds.
    void Finish();

private:
    bool _withTree;
};

} // namespace Engine::detail
