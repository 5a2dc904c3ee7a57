#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Author {

/// One node of the tree the data editor shows for a data asset: a record, with what its annotated
/// members say (title, description, icon, colour tag), its actions and its child nodes.
struct DataNode {
    enum class Kind {
        Record, ///< a described record: an asset of its own, or one held inside another
        Group,  ///< the grouping node of a member marked `NodeGroupedElementAttribute`
        Empty,  ///< an empty slot of a member that holds records
        Value,  ///< something that is not a described record (a picture, a number)
        Repeat, ///< a record already shown on the way down (a group that holds itself)
    };

    Kind kind = Kind::Record;
    /// The title member's value; else the asset's name; for a group its display name.
    std::string title;
    /// The record's type name; empty for groups, empty slots and values.
    std::string typeName;
    /// The assets-relative file of a record that is an asset of its own; else empty.
    std::string file;
    /// The values of the members marked as description, icon and colour tag; empty when unmarked.
    std::string description;
    std::string icon;
    std::string colorTag;
    /// The actions offered on the node: each action's name, or the method's name without one.
    std::vector<std::string> actions;
    std::vector<DataNode> children;
};

/// Prints `node` and everything below it, one line per node and per detail, indented two spaces
/// per level:
///
///     Cave  (AreaData, samples/cave.json)
///       Slime  (MonsterData, samples/slime.json)
///         description: Soft.
///       [Bosses]
///       (empty)
void PrintDataNode(const DataNode& node, std::ostream& out, int depth = 0);

} // namespace Author
