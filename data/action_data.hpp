#pragma once

#include "data/queryable_data.hpp"

#include <string>

/// A sample record: a line someone says, with two actions for the data editor. Its identifier is
/// the speaker.
class ActionData : public QueryableData {
public:
    ActionData() = default;
    ActionData(std::string speaker, std::string speakContent);

    std::optional<std::string> GetID() const override { return speaker; }

    /// Logs an information line: `speaker`, " : ", then `speakContent`.
    void Action01();
    /// Logs an information line: `speaker`, then " : I CAN SAY MORE!!!!!!!!!!!!!!!!!!!".
    void Action02();

private:
    friend struct ActionDataMembers;

    /// Who speaks; the node's title. Stored.
    std::string speaker;
    /// What they say; the node's description. Stored.
    std::string speakContent;
};
