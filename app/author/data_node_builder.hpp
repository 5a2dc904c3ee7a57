#pragma once

#include "app/author/data_node.hpp"
#include "app/author/reference_collector.hpp"
#include "engine/core/json_context.hpp"

#include <vector>

namespace Engine {
class Object;
class TypeDescription;
} // namespace Engine

namespace Author {

/// Builds the data editor's tree for a record by reading its type description's annotations:
/// `NodeTitleAttribute`, `NodeDescriptionAttribute`, `NodeIconAttribute` and `NodeColorTagAttribute`
/// give the node's texts (members inherited from base types included), `NodeElementAttribute`
/// members give child nodes, `NodeGroupedElementAttribute` members give child nodes under a
/// grouping node (left out when `hideIfEmpty` and there are none), `NodeActionAttribute` methods
/// give the actions.
///
/// A member that holds records may hold references to other assets (followed, so their own
/// children appear), records held inside the asset, or arrays of either. A record met again on the
/// way down is shown once more as a `Repeat` and not expanded, so a group that holds itself ends.
/// Values are read through the members' getters (a copy of each); references are not loaded, only
/// followed. Main thread only.
class DataNodeBuilder {
public:
    /// The tree of `record`, which must have a type description (its dynamic type's).
    /// @throws std::invalid_argument when it has none.
    DataNode Build(const Engine::Object& record);

private:
    struct Source {
        const Engine::TypeDescription* type = nullptr;
        const void* self = nullptr;             ///< the object as `type`, when there is one
        const Engine::Object* object = nullptr; ///< the object, when it is an engine object
        const Engine::Json* json = nullptr;     ///< a record held inside another, as written
    };

    /// The node of `source`; without `withChildren` only its texts (no children, no actions).
    DataNode RecordNode(const Source& source, bool withChildren);
    DataNode ObjectNode(const Engine::Object& object);
    void AddElements(const Engine::Json& value, const Engine::TypeDescription* declared,
                     std::vector<DataNode>& out);

    ReferenceCollector _references;
    std::vector<const Engine::Object*> _path;
};

} // namespace Author
