/*
 * Builds a Bullet compound whose tree of child bounds is filled in one go once the children are
 * in. Finish takes each child's box and centre, then keeps splitting the children at the median of
 * the axis along which their centres spread most, inserting each median as it is found. Only an
 * index array is reordered, never the children.
 */
#include "engine/physics/detail/compound_shape.hpp"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <LinearMath/btAlignedAllocator.h>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <new>
#include <utility>
#include <vector>

namespace Engine::detail {

// The false keeps the base from making a tree of its own, so the tree pointer stays null until
// Finish.
CompoundShape::CompoundShape(bool withTree, int expectedChildren)
    : btCompoundShape(false, expectedChildren), _withTree(withTree) {}

void CompoundShape::Finish() {
    recalculateLocalAabb();
    if (!_withTree || m_dynamicAabbTree != nullptr) {
        return;
    }
    const int count = m_children.size();
    std::vector<btDbvtVolume> bounds(static_cast<std::size_t>(count));
    std::vector<btVector3> centers(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        btVector3 min;
        btVector3 max;
        m_children[i].m_childShape->getAabb(m_children[i].m_transform, min, max);
        bounds[static_cast<std::size_t>(i)] = btDbvtVolume::FromMM(min, max);
        centers[static_cast<std::size_t>(i)] = (min + max) * 0.5f;
    }
    // The base class's destructor destroys the tree and releases it with btAlignedFree, so the
    // memory has to come from btAlignedAlloc.
    void* memory = btAlignedAlloc(sizeof(btDbvt), 16);
    m_dynamicAabbTree = new (memory) btDbvt();

    // Runs of child indices, taken first in first out: every level's medians before the next level's.
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        order[static_cast<std::size_t>(i)] = i;
    }
    std::deque<std::pair<std::size_t, std::size_t>> runs{{0, order.size()}};
    while (!runs.empty()) {
        const auto [begin, end] = runs.front();
        runs.pop_front();
        if (begin >= end) {
            continue;
        }
        btVector3 low = centers[static_cast<std::size_t>(order[begin])];
        btVector3 high = low;
        for (std::size_t i = begin; i < end; ++i) {
            low.setMin(centers[static_cast<std::size_t>(order[i])]);
            high.setMax(centers[static_cast<std::size_t>(order[i])]);
        }
        const int axis = (high - low).maxAxis();
        // With 7 children the first median is at position 3; the runs [0, 3) and [4, 7) then give
        // 1 and 5.
        const std::size_t middle = begin + (end - begin) / 2;
        std::nth_element(order.begin() + static_cast<std::ptrdiff_t>(begin),
                         order.begin() + static_cast<std::ptrdiff_t>(middle),
                         order.begin() + static_cast<std::ptrdiff_t>(end), [&](int a, int b) {
                             const float ca = centers[static_cast<std::size_t>(a)][axis];
                             const float cb = centers[static_cast<std::size_t>(b)][axis];
                             // Equal centres fall back to the child index, so the median does not
                             // depend on how the run was ordered before.
                             return ca < cb || (ca == cb && a < b);
                         });
        const int index = order[middle];
        // The leaf carries the child's index, and the child keeps its leaf so that the base can
        // update it later.
        m_children[index].m_node =
            m_dynamicAabbTree->insert(bounds[static_cast<std::size_t>(index)],
                                      reinterpret_cast<void*>(static_cast<std::intptr_t>(index)));
        runs.emplace_back(begin, middle);
        runs.emplace_back(middle + 1, end);
    }
}

} // namespace Engine::detail
