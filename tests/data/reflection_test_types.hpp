#pragma once

#include "data/monster_data.hpp"
#include "data/queryable_data.hpp"
#include "engine/core/ref.hpp"

#include <memory>
#include <string>
#include <vector>

/// A described plain record, held by shared pointer in `ReflectedRecord`.
struct ReflectedLeaf {
    int count = 0;
};

/// A record with one member of each shape the reflection helpers tell apart.
class ReflectedRecord : public QueryableData {
public:
    std::string name = "Rex";
    std::string note = "a note";
    int level = 3;
    Engine::Ref<MonsterData> favourite;
    std::shared_ptr<ReflectedLeaf> leaf;
    std::vector<std::string> tags;

    std::optional<std::string> GetID() const override { return name; }
    void Greet() {}
};

/// A record whose "name" hides the base's and carries no annotation of its own.
class DerivedReflectedRecord : public ReflectedRecord {
public:
    std::string shadowName = "Shadow";
};
