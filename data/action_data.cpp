/*
 * Logs a spoken line with the speaker as prefix, and describes the record so that the data editor
 * shows its fields as node title and description and its two methods as node actions.
 */
#include "data/action_data.hpp"

#include "data/data_editor_annotations.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/log.hpp"

#include <utility>

using namespace PellanCollections::DataEditor;

ActionData::ActionData(std::string speaker, std::string speakContent)
    : speaker(std::move(speaker)), speakContent(std::move(speakContent)) {}

void ActionData::Action01() {
    Engine::Log::Info(speaker + " : " + speakContent);
}

void ActionData::Action02() {
    Engine::Log::Info(speaker + " : I CAN SAY MORE!!!!!!!!!!!!!!!!!!!");
}

// Reaches the private members for the type description.
struct ActionDataMembers {
    static void Describe(Engine::TypeBuilder<ActionData>& d) {
        // The description knows these members by the strings given here, not by their C++
        // identifiers, so renaming a field in code alone leaves its described name as it was.
        d.Field("speaker", &ActionData::speaker, NodeTitleAttribute{})
            .Field("speakContent", &ActionData::speakContent, NodeDescriptionAttribute{})
            .Method("Action01", &ActionData::Action01, NodeActionAttribute{})
            .Method("Action02", &ActionData::Action02, NodeActionAttribute{});
    }
};

BW_DESCRIBE(ActionData, QueryableData) {
    ActionDataMembers::Describe(d);
}
