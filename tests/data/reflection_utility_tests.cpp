/*
 * Checks how described members are read from records, filtered by annotation and asked for their
 * type. A test finds a `MemberInfo` by name in a type description and passes it with a record to
 * `GetValue` or `TryGetValue`. Reading separates three outcomes: a value that fits, none, which
 * fits whatever type is asked for, and a value of the wrong type. `TryGetValue` reports the last
 * through `hasValue`, while `GetValue` throws.
 */
#include "data/data_editor_annotations.hpp"
#include "data/data_errors.hpp"
#include "data/data_group.hpp"
#include "data/reflection_utility.hpp"
#include "tests/data/reflection_test_types.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using namespace PellanCollections::DataEditor;
using namespace PellanCollections::DataEditor::ReflectionUtility;
using Engine::Ref;

class ReflectionUtilityTest : public ::testing::Test {
protected:
    // Looks in the description of `ReflectedRecord` whatever record is read afterwards. Tests of
    // the derived type's own members must call `MemberInfo::Find` with that type's description
    // instead.
    static MemberInfo Member(const char* name) {
        return MemberInfo::Find(Engine::TypeRegistry::Get<ReflectedRecord>(), name);
    }
    static std::vector<std::string> Names(const std::vector<MemberInfo>& members) {
        std::vector<std::string> names;
        for (const auto& member : members) {
            names.push_back(member.Name());
        }
        return names;
    }

    ReflectedRecord record;
    MonsterData monster;
};

TEST_F(ReflectionUtilityTest, TheDefaultBindingFlagsAreDeclaredInstancePublicAndNonPublic) {
    EXPECT_EQ(defaultBindingFlags, 54);
    // Spells out the sum: 2 + 4 + 16 + 32 = 54.
    EXPECT_EQ(defaultBindingFlags, 2 | 4 | 16 | 32);
}

TEST_F(ReflectionUtilityTest, TryGetValueSaysWhetherTheValueFitsAndNoneFitsEverything) {
    struct Case {
        const char* what;
        // `hasValue` tells whether the member fits the requested type, and `holdsValue` whether
        // there is something in it. None is therefore true and false, as for the empty Ref read as
        // a list, and a mismatch is false and false.
        GetValueResult result;
        bool hasValue;
        bool holdsValue;
    };
    // The results are computed while this table is built, from the fixture's untouched record, so
    // `favourite` is still empty and `leaf` still null.
    const Case cases[] = {
        {"a string as a string", TryGetValue<std::string>(Member("name"), record), true, true},
        {"a string as a list", TryGetValue<std::vector<std::string>>(Member("note"), record), false, false},
        {"an integer as a string", TryGetValue<std::string>(Member("level"), record), false, false},
        {"an empty Ref as its own type", TryGetValue<Ref<MonsterData>>(Member("favourite"), record), true,
         false},
        {"an empty Ref as a list", TryGetValue<std::vector<int>>(Member("favourite"), record), true, false},
        {"a null shared record", TryGetValue<std::string>(Member("leaf"), record), true, false},
        {"a method", TryGetValue<std::string>(Member("Greet"), record), true, false},
        {"anything as std::any", TryGetValue<std::any>(Member("level"), record), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result.hasValue, c.hasValue);
        EXPECT_EQ(c.result.value.has_value(), c.holdsValue);
    }
    EXPECT_EQ(std::any_cast<std::string>(TryGetValue<std::string>(Member("name"), record).value), "Rex");
}

TEST_F(ReflectionUtilityTest, RefsAreReadAsAnyTypeTheirTargetIs) {
    record.favourite = Ref<MonsterData>(&monster);
    // The member is declared as `Ref<MonsterData>`, yet it can be read as a Ref to a base of its
    // target. `DataGroup` is not a type of the target, so that request is a mismatch and not none.
    EXPECT_EQ(GetValue<Ref<QueryableData>>(Member("favourite"), record), Ref<QueryableData>(&monster));
    EXPECT_EQ(GetValue<Ref<MonsterData>>(Member("favourite"), record), Ref<MonsterData>(&monster));
    EXPECT_FALSE(TryGetValue<Ref<DataGroup>>(Member("favourite"), record).hasValue);
    EXPECT_THROW(GetValue<Ref<DataGroup>>(Member("favourite"), record), InvalidCastException);
}

TEST_F(ReflectionUtilityTest, ARefWhoseTargetIsGoneReadsAsNone) {
    auto gone = std::make_unique<MonsterData>();
    record.favourite = Ref<MonsterData>(gone.get());
    // Reading once while the target lives proves that the later none comes from its destruction
    // and not from a member that was never set.
    EXPECT_EQ(GetValue<Ref<QueryableData>>(Member("favourite"), record), Ref<QueryableData>(gone.get()));
    // The Ref does not own its target, so this destroys the record while `favourite` still refers
    // to it.
    gone.reset();
    const GetValueResult result = TryGetValue<Ref<MonsterData>>(Member("favourite"), record);
    EXPECT_TRUE(result.hasValue);
    EXPECT_FALSE(result.value.has_value());
    // None comes back as an empty Ref, with no exception.
    EXPECT_TRUE(GetValue<Ref<QueryableData>>(Member("favourite"), record).IsEmpty());
}

TEST_F(ReflectionUtilityTest, GetValueGivesTheValueNoneOrAnInvalidCast) {
    record.leaf = std::make_shared<ReflectedLeaf>();
    EXPECT_EQ(GetValue<std::string>(Member("name"), record), "Rex");
    EXPECT_EQ(GetValue<int>(Member("level"), record), 3);
    EXPECT_EQ(GetValue<std::shared_ptr<ReflectedLeaf>>(Member("leaf"), record), record.leaf);
    EXPECT_TRUE(GetValue<Ref<MonsterData>>(Member("favourite"), record).IsEmpty());
    // None turns into a default-constructed value, here the empty string. A caller that must tell
    // none from a real empty string needs `TryGetValue`.
    EXPECT_EQ(GetValue<std::string>(Member("Greet"), record), "") << "a method reads as none";
    EXPECT_THROW(GetValue<std::vector<std::string>>(Member("name"), record), InvalidCastException);
}

TEST_F(ReflectionUtilityTest, TheOutFormReturnsHasValueAndSetsTheValue) {
    // The old contents show that the out parameter is overwritten in every case: with the value on
    // a fit, and with an empty one on a mismatch or none.
    std::string text = "stale";
    EXPECT_TRUE(TryGetValue(Member("name"), record, text));
    EXPECT_EQ(text, "Rex");
    std::vector<std::string> list{"stale"};
    EXPECT_FALSE(TryGetValue(Member("name"), record, list));
    EXPECT_TRUE(list.empty());
    Ref<MonsterData> target(&monster);
    EXPECT_TRUE(TryGetValue(Member("favourite"), record, target));
    EXPECT_TRUE(target.IsEmpty());
}

TEST_F(ReflectionUtilityTest, ARecordOfAnotherTypeIsRefused) {
    DataGroup group;
    // The record itself has the wrong type here, which raises `std::invalid_argument`.
    // `InvalidCastException` is for a fitting record whose value does not match the requested
    // type.
    EXPECT_THROW(GetValue<std::string>(Member("name"), group), std::invalid_argument);
    EXPECT_THROW(GetValue<std::string>(Member("name"), monster), std::invalid_argument);
}

TEST_F(ReflectionUtilityTest, ADerivedRecordIsReadThroughItsOwnDescription) {
    DerivedReflectedRecord derived;
    // The static type is only the base, so the reads below have to work from the record's dynamic
    // type. A member found on `ReflectedRecord` is accepted for a record derived from it.
    const QueryableData& asBase = derived;
    EXPECT_EQ(GetValue<std::string>(Member("note"), asBase), "a note");
    const auto& type = Engine::TypeRegistry::Get<DerivedReflectedRecord>();
    EXPECT_EQ(GetValue<std::string>(MemberInfo::Find(type, "name"), asBase), "Shadow");
}

TEST_F(ReflectionUtilityTest, FilterKeepsTheMembersThatCarryTheAnnotationInOrder) {
    const auto& type = Engine::TypeRegistry::Get<ReflectedRecord>();
    const std::vector<MemberInfo> three{Member("name"), Member("note"), Member("level")};
    EXPECT_EQ(Names(FilterWithAttribute<NodeTitleAttribute>(three)), std::vector<std::string>{"name"});
    // `AllOf` lists methods along with fields, which is why the action filter below can find
    // "Greet".
    EXPECT_EQ(Names(FilterWithAttribute<NodeIconAttribute>(MemberInfo::AllOf(type))),
              std::vector<std::string>{"favourite"});
    EXPECT_EQ(Names(FilterWithAttribute<NodeActionAttribute>(MemberInfo::AllOf(type))),
              std::vector<std::string>{"Greet"});
    EXPECT_TRUE(FilterWithAttribute<NodeElementAttribute>(three).empty());
    EXPECT_TRUE(FilterWithAttribute<NodeTitleAttribute>(std::vector<MemberInfo>{}).empty());
}

TEST_F(ReflectionUtilityTest, AnnotationsOfAHiddenBaseDeclarationCount) {
    const auto& derived = Engine::TypeRegistry::Get<DerivedReflectedRecord>();
    const MemberInfo hiding = MemberInfo::Find(derived, "name");
    // Compares addresses: the member must point to the very description object that the registry
    // returns.
    EXPECT_EQ(&hiding.DeclaringType(), &derived);
    EXPECT_FALSE(hiding.OwnAnnotations().Has<NodeTitleAttribute>());
    // `OwnAnnotations` looks at the hiding declaration alone, while `HasAnnotation` also counts
    // the base declaration of the same name. Filtering follows the second, so "name" is kept and
    // the unannotated "note" is dropped.
    EXPECT_TRUE(hiding.HasAnnotation<NodeTitleAttribute>());
    EXPECT_EQ(Names(FilterWithAttribute<NodeTitleAttribute>(
                  std::vector<MemberInfo>{hiding, MemberInfo::Find(derived, "note")})),
              std::vector<std::string>{"name"});
}

TEST_F(ReflectionUtilityTest, GetMemberInfoTypeIsTheDeclaredTypeAndNotImplementedForMethods) {
    EXPECT_EQ(GetMemberInfoType(Member("name")), std::type_index(typeid(std::string)));
    // The answer is the declared type, Ref included, and not the type of the target.
    EXPECT_EQ(GetMemberInfoType(Member("favourite")), std::type_index(typeid(Ref<MonsterData>)));
    EXPECT_EQ(GetMemberInfoType(Member("tags")), std::type_index(typeid(std::vector<std::string>)));
    EXPECT_THROW(GetMemberInfoType(Member("Greet")), NotImplementedException);
}

} // namespace
