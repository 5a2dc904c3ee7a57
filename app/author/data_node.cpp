/*
 * Writes a finished DataNode tree as indented text. Each node prints its own line, then its
 * details, then its children through recursion one level deeper, so the output follows the order
 * in which the tree was built. Nothing is changed or looked up here.
 */
#include "app/author/data_node.hpp"

#include <string_view>

namespace Author {

namespace {

void PrintDetail(std::ostream& out, const std::string& indent, std::string_view label,
                 std::string_view text) {
    // An empty text means there is nothing to say, so the label is left out too.
    if (text.empty()) {
        return;
    }
    // Continuation lines of a multi-line text line up under its first line.
    const std::string continuation = indent + std::string(label.size() + 2, ' ');
    // With an indent of 2 and the label "icon", later lines start after 2 + 4 + 2 = 8 spaces; the
    // last 2 stand for the colon and the space.
    out << indent << label << ": ";
    for (const char c : text) {
        out << c;
        if (c == '\n') {
            out << continuation;
        }
    }
    out << '\n';
}

} // namespace

void PrintDataNode(const DataNode& node, std::ostream& out, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    switch (node.kind) {
    case DataNode::Kind::Group:
        out << indent << '[' << node.title << "]\n";
        break;
    case DataNode::Kind::Empty:
        out << indent << "(empty)\n";
        break;
    case DataNode::Kind::Value:
        out << indent << node.title << '\n';
        break;
    case DataNode::Kind::Record:
    case DataNode::Kind::Repeat:
        out << indent << node.title << "  (" << node.typeName;
        if (!node.file.empty()) {
            out << ", " << node.file;
        }
        out << ')' << (node.kind == DataNode::Kind::Repeat ? " (shown above)" : "") << '\n';
        break;
    }
    // Details are indented as far as the child nodes.
    const std::string inner(static_cast<std::size_t>(depth + 1) * 2, ' ');
    PrintDetail(out, inner, "description", node.description);
    PrintDetail(out, inner, "icon", node.icon);
    PrintDetail(out, inner, "colour tag", node.colorTag);
    for (const std::string& action : node.actions) {
        PrintDetail(out, inner, "action", action);
    }
    for (const DataNode& child : node.children) {
        PrintDataNode(child, out, depth + 1);
    }
}

} // namespace Author
