/*
 * Checks the run-time descriptions of C++ types: their members, methods, annotations, base types
 * and value checks, and the names of enum values. Registered test types are looked up in
 * TypeRegistry, while Sample and Note get a local TypeDescription that a TypeBuilder fills, so
 * those tests can add members freely without touching the registry. Values pass through std::any
 * and object addresses through void pointers, which is why wrong types have to be refused at run
 * time. The LateBase and EarlyDerived test does add to the registry, and what it adds outlives the
 * test.
 */
#include "engine/core/asset_menu_entry.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/description_error.hpp"
#include "engine/core/scene.hpp"
#include "tests/engine/core/core_test_types.hpp"

#include <any>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Engine::TypeDescription;
using Engine::TypeRegistry;
using EngineTests::CoreTestCircle;
using EngineTests::CoreTestEverything;
using EngineTests::CoreTestShape;

// Together with Range this gives two unrelated annotation types, needed to show that one member
// takes both but not two of the same.
struct Hint : Engine::Annotation {
    std::string text;
    explicit Hint(std::string t) : text(std::move(t)) {}
};
struct Range : Engine::Annotation {
    float min = 0, max = 1;
};

/// A record described at run time in the tests below (not registered).
struct Sample {
    int value = 0;
    int Twice() const { return value * 2; }
    void Bump() { ++value; }
    int Value() const { return value; }
    void SetValue(int v) { value = v; }
};

// Returns a fresh description each time, since the builder modifies the one it is given. The
// typeid(void) in the base slot stands for no base type. The shared_ptr<void> still destroys a
// Sample properly, because it keeps the deleter of the pointer it was made from.
TypeDescription MakeSampleDescription() {
    return TypeDescription(
        {"Sample", typeid(Sample), typeid(void), Engine::TypeKind::Record, nullptr, {}, [] {
             return std::shared_ptr<void>(std::make_shared<Sample>());
         }});
}

TEST(TypeDescriptionTest, DescribesMembersInOrderWithBaseMembersFirst) {
    const TypeDescription& circle = TypeRegistry::Get<CoreTestCircle>();
    EXPECT_EQ(circle.Name(), "CoreTestCircle");
    ASSERT_NE(circle.Base(), nullptr);
    EXPECT_EQ(circle.Base()->Name(), "CoreTestShape");
    EXPECT_TRUE(circle.IsA(TypeRegistry::Get<CoreTestShape>()));
    EXPECT_FALSE(TypeRegistry::Get<CoreTestShape>().IsA(circle));
    std::vector<std::string> names;
    for (const auto& entry : circle.AllMembers()) {
        names.push_back(entry.member->Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"size", "owner"}));
    // The lookup reaches members of the base as well, and declaringType says which type the member
    // belongs to. A caller needs that to hand the member an address of the right part of an
    // object.
    EXPECT_EQ(circle.FindMember("size").declaringType, circle.Base());
    // Compares addresses: both lookups lead to the one registered description, so descriptions can
    // be told apart by pointer.
    EXPECT_EQ(TypeRegistry::Find("CoreTestCircle"), &circle);
    EXPECT_EQ(TypeRegistry::Get<CoreTestEverything>().Kind(), Engine::TypeKind::Component);
    EXPECT_EQ(TypeRegistry::Get<EngineTests::CoreTestCatalog>().Kind(), Engine::TypeKind::DataAsset);
}

TEST(TypeDescriptionTest, NamesEveryMemberType) {
    const TypeDescription& type = TypeRegistry::Get<CoreTestEverything>();
    const std::pair<const char*, const char*> expected[] = {
        {"flag", "bool"},
        {"count", "int"},
        {"speed", "float"},
        {"precise", "double"},
        {"title", "string"},
        {"kind", "CoreTestKind"},
        {"v3", "vec3"},
        {"turn", "quat"},
        {"tint", "color"},
        {"object", "Ref<SceneObject>"},
        {"peer", "Ref<CoreTestEverything>"},
        {"list", "vector<Ref<Component>>"},
        {"pair", "CoreTestPair"},
        {"shape", "shared<CoreTestShape>"},
    };
    for (const auto& [member, typeName] : expected) {
        const auto entry = type.FindMember(member);
        // An entry for an unknown name converts to false. The test has to stop there, before the
        // member pointer is used.
        ASSERT_TRUE(entry) << member;
        EXPECT_EQ(entry.member->TypeName(), typeName) << member;
    }
}

TEST(TypeDescriptionTest, TellsNoneRefsAndSharedRecordsApartFromValues) {
    Engine::Scene scene;
    auto object = scene.CreateObject("Holder");
    auto& everything = object->Add<CoreTestEverything>();
    const TypeDescription& type = TypeRegistry::Get<CoreTestEverything>();
    const auto isNone = [&](const char* member) {
        return type.FindMember(member).member->IsNone(&everything);
    };
    for (const char* member : {"object", "peer", "shape", "prototype"}) {
        EXPECT_TRUE(isNone(member)) << member << " starts empty";
    }
    for (const char* member : {"flag", "count", "title", "list", "pair", "v3"}) {
        EXPECT_FALSE(isNone(member)) << member << " is a value, never none";
    }

    auto other = scene.CreateObject("Other");
    everything.object = other;
    // Points the component at itself, which is enough to make the Ref non-empty without a second
    // component.
    everything.peer = Engine::Ref<CoreTestEverything>(&everything);
    everything.shape = std::make_shared<EngineTests::CoreTestCircle>();
    EXPECT_FALSE(isNone("object"));
    EXPECT_FALSE(isNone("peer"));
    EXPECT_FALSE(isNone("shape"));
    EXPECT_EQ(type.FindMember("object").member->GetRef(&everything), Engine::Ref<Engine::Object>(other));
    EXPECT_EQ(type.FindMember("peer").member->GetRef(&everything), everything.peer);

    // The Ref in the member is not written to, only its target goes. IsNone therefore has to ask
    // whether the target still lives, whereas GetRef returns the stored Ref, which still equals
    // other Refs to the same object.
    scene.Destroy(*other);
    EXPECT_TRUE(isNone("object")) << "a Ref whose target is destroyed is none";
    EXPECT_EQ(type.FindMember("object").member->GetRef(&everything), Engine::Ref<Engine::Object>(other))
        << "and still reads as the same Ref";

    for (const char* member : {"object", "peer", "prototype"}) {
        EXPECT_TRUE(type.FindMember(member).member->HoldsRef()) << member;
    }
    // Holding a Ref means that the member itself is one. A list of Refs does not count, and GetRef
    // throws for it, so callers should ask HoldsRef first.
    for (const char* member : {"shape", "list", "title", "pair"}) {
        EXPECT_FALSE(type.FindMember(member).member->HoldsRef()) << member;
        EXPECT_THROW((void)type.FindMember(member).member->GetRef(&everything), std::invalid_argument)
            << member;
    }
}

TEST(TypeDescriptionTest, GetsAndSetsThroughTheDescription) {
    CoreTestEverything object;
    const TypeDescription& type = TypeRegistry::Get<CoreTestEverything>();
    const auto count = type.FindMember("count");
    // A dynamic_cast to void* yields the address of the complete object, whatever base pointer one
    // starts from.
    void* self = dynamic_cast<void*>(&object);
    // AdjustTo moves the address from the whole object to the part that declares the member, as
    // the two can differ under inheritance.
    count.member->Set(type.AdjustTo(*count.declaringType, self), std::any(12));
    EXPECT_EQ(object.count, 12);
    EXPECT_EQ(std::any_cast<int>(count.member->Get(self)), 12);
    // The type inside the any has to fit the member. A string offered to an int is refused with an
    // exception, not converted.
    EXPECT_THROW(count.member->Set(self, std::any(std::string("no"))), std::invalid_argument);
    EXPECT_FALSE(type.FindMember("notStored").member->IsStored());
    EXPECT_FALSE(type.FindMember("missing"));
}

TEST(TypeDescriptionTest, PropertiesReadOnlyMembersAndMethods) {
    TypeDescription description = MakeSampleDescription();
    Engine::TypeBuilder<Sample> d(description);
    d.Property("value", &Sample::Value, &Sample::SetValue)
        .ReadOnly("twice", &Sample::Twice)
        .Method("Bump", &Sample::Bump)
        .Method("Twice", &Sample::Twice);
    Sample sample;
    // The value 4 is written through SetValue, so "twice" reads 8. Bump then makes it 5, and Twice
    // returns 10.
    description.FindMember("value").member->Set(&sample, std::any(4));
    EXPECT_EQ(std::any_cast<int>(description.FindMember("twice").member->Get(&sample)), 8);
    EXPECT_TRUE(description.FindMember("twice").member->IsReadOnly());
    EXPECT_THROW(description.FindMember("twice").member->Set(&sample, std::any(1)), std::invalid_argument);
    // A method that returns void gives back an empty any, so callers must test for a value before
    // casting the result.
    EXPECT_FALSE(description.FindMethod("Bump").method->Invoke(&sample).has_value());
    EXPECT_EQ(sample.value, 5);
    EXPECT_EQ(std::any_cast<int>(description.FindMethod("Twice").method->Invoke(&sample)), 10);
}

TEST(TypeDescriptionTest, AttachingTheSameAnnotationTypeTwiceIsRefused) {
    TypeDescription description = MakeSampleDescription();
    Engine::TypeBuilder<Sample> d(description);
    d.Field("value", &Sample::value, Hint("how many"), Range{});
    const auto* member = description.FindMember("value").member;
    ASSERT_NE(member->FindAnnotation<Hint>(), nullptr);
    EXPECT_EQ(member->FindAnnotation<Hint>()->text, "how many");
    EXPECT_EQ(member->Annotations().All().size(), 2u);
    // Caught by hand instead of with EXPECT_THROW, because the message must also name the member
    // concerned.
    try {
        // Annotate takes no member name; it applies to the member described just before, here
        // "value".
        d.Annotate(Hint("again"));
        FAIL() << "a second Hint was accepted";
    } catch (const Engine::DescriptionError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("already attached to \"value\""));
    }
    // The refused attempt leaves the Hint and the Range from above as they were.
    EXPECT_EQ(member->Annotations().All().size(), 2u);
    // A type keeps its annotations apart from those of its members, so the Hint on "value" does
    // not stand in the way of the first one here.
    d.AnnotateType(Hint("type"));
    EXPECT_THROW(d.AnnotateType(Hint("type again")), Engine::DescriptionError);
    EXPECT_THROW(d.Field("value", &Sample::value), Engine::DescriptionError) << "a member name used twice";
}

struct Note {
    std::string text;
    int lines = 0;
    std::vector<std::string> pages;
    const std::string& Text() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
    void Clear() { text.clear(); }
};

TEST(TypeDescriptionTest, MultilineSitsOnStringMembersOnly) {
    TypeDescription description(
        {"Note", typeid(Note), typeid(void), Engine::TypeKind::Record, nullptr, {}, [] {
             return std::shared_ptr<void>(std::make_shared<Note>());
         }});
    Engine::TypeBuilder<Note> d(description);
    d.Field("text", &Note::text, Engine::Multiline{})
        .Property("textProperty", &Note::Text, &Note::SetText, Engine::Multiline{})
        .NotStored();
    EXPECT_NE(description.FindMember("text").member->FindAnnotation<Engine::Multiline>(), nullptr);
    EXPECT_NE(description.FindMember("textProperty").member->FindAnnotation<Engine::Multiline>(), nullptr);

    // The attempts are wrapped in functions so that each runs inside its own try block, and one
    // refusal does not keep the others from being tested.
    const std::pair<const char*, std::function<void()>> misplaced[] = {
        {"on an int",
         [&] {
             d.Field("lines", &Note::lines, Engine::Multiline{});
         }},
        {"on a list of strings",
         [&] {
             d.Field("pages", &Note::pages, Engine::Multiline{});
         }},
        {"on the type",
         [&] {
             d.AnnotateType(Engine::Multiline{});
         }},
        {"on a method",
         [&] {
             d.Method("Clear", &Note::Clear, Engine::Multiline{});
         }},
    };
    for (const auto& [where, attach] : misplaced) {
        try {
            attach();
            ADD_FAILURE() << "Multiline was accepted " << where;
        } catch (const Engine::DescriptionError& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr("belongs on a string member")) << where;
        }
    }
    // Covers the annotations of the type itself: the refused AnnotateType must not leave its
    // Multiline behind.
    EXPECT_TRUE(description.Annotations().All().empty());
}

TEST(TypeDescriptionTest, AnAssetMenuEntryNamesItsDataAssetTypeExactly) {
    const TypeDescription* type = Engine::AssetMenuEntry::FindType("Tests/Core Test Catalog");
    // Ends the test on a mismatch, since the next line dereferences the pointer.
    ASSERT_EQ(type, &TypeRegistry::Get<EngineTests::CoreTestCatalog>());
    EXPECT_EQ(type->FindAnnotation<Engine::AssetMenuEntry>()->defaultName, "CoreTestCatalog");
    // The path is compared with its case, so a spelling that differs only in capitals finds
    // nothing and gives null.
    EXPECT_EQ(Engine::AssetMenuEntry::FindType("Tests/core test catalog"), nullptr);
    EXPECT_EQ(Engine::AssetMenuEntry::FindType(""), nullptr);
}

TEST(TypeDescriptionTest, AnAssetMenuEntrySitsOnDataAssetTypesOnly) {
    TypeDescription record = MakeSampleDescription();
    Engine::TypeBuilder<Sample> d(record);
    d.Field("value", &Sample::value).Method("Bump", &Sample::Bump);
    // The same entry is used for each attempt, so the place it is attached to is the only thing
    // that varies.
    const Engine::AssetMenuEntry entry("Tests/Sample", "Sample");
    const std::pair<const char*, std::function<void()>> misplaced[] = {
        {"on a record type",
         [&] {
             d.AnnotateType(entry);
         }},
        {"on a member",
         [&] {
             d.Annotate(entry);
         }},
        {"on a method",
         [&] {
             d.Method("Twice", &Sample::Twice, entry);
         }},
    };
    for (const auto& [where, attach] : misplaced) {
        try {
            attach();
            ADD_FAILURE() << "an asset-menu entry was accepted " << where;
        } catch (const Engine::DescriptionError& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr("belongs on a data-asset type")) << where;
        }
    }
}

TEST(TypeDescriptionTest, RegisteringANameTwiceIsRefused) {
    // Sample itself is not registered, so it is the name alone that clashes here and not the C++
    // type.
    EXPECT_THROW(
        TypeRegistry::Register(std::make_unique<TypeDescription>(TypeDescription::Setup{
            "CoreTestMarker", typeid(Sample), typeid(void), Engine::TypeKind::Record, nullptr, {}, {}})),
        Engine::DescriptionError);
}

/// Records registered at run time by the test below, the derived one first.
struct LateBase {
    int a = 0;
};
struct EarlyDerived : LateBase {
    int b = 0;
};

TEST(TypeDescriptionTest, ADerivedTypeRegisteredBeforeItsBaseFindsTheBaseOnceItArrives) {
    // Static: the registry keeps the checks for the rest of the run.
    static std::vector<std::string> checked;
    // The function in the fifth slot turns the address of a whole EarlyDerived into that of its
    // LateBase part. It goes through both real types because a void pointer carries no information
    // about where the base part lies.
    auto derived = std::make_unique<TypeDescription>(TypeDescription::Setup{
        "TypeOrderEarlyDerived",
        typeid(EarlyDerived),
        typeid(LateBase),
        Engine::TypeKind::Record,
        [](void* self) -> void* { return static_cast<LateBase*>(static_cast<EarlyDerived*>(self)); },
        {},
        [] {
            return std::shared_ptr<void>(std::make_shared<EarlyDerived>());
        }});
    // A check returns the text of the failure, or an empty string if the value passes. Each one
    // also notes that it ran, so the order can be compared below. Being static, the list needs no
    // capture.
    derived->AddCheck([](const void* self) {
        checked.push_back("derived");
        return static_cast<const EarlyDerived*>(self)->b < 0 ? std::string("b is negative") : std::string();
    });
    // The registry takes ownership and hands back a reference. The base's typeid has no
    // description yet, so Base() is null for now and registering is not refused.
    TypeDescription& early = TypeRegistry::Register(std::move(derived));
    EXPECT_EQ(early.Base(), nullptr);

    auto base = std::make_unique<TypeDescription>(TypeDescription::Setup{
        "TypeOrderLateBase", typeid(LateBase), typeid(void), Engine::TypeKind::Record, nullptr, {}, [] {
            return std::shared_ptr<void>(std::make_shared<LateBase>());
        }});
    base->AddCheck([](const void* self) {
        checked.push_back("base");
        return static_cast<const LateBase*>(self)->a < 0 ? std::string("a is negative") : std::string();
    });
    TypeDescription& late = TypeRegistry::Register(std::move(base));
    // Registering the base completes the derived description in place. The reference obtained
    // earlier must stay valid through the second registration for this to hold.
    ASSERT_EQ(early.Base(), &late);
    EXPECT_TRUE(early.IsA(late));

    // The base's checks run first and see the object as the base.
    struct Case {
        int a, b;
        std::string failure;
        std::vector<std::string> checked;
    };
    // Checking stops at the first failure. With a = -1 and b = -1 the base reports first and the
    // derived check never runs, so b is not mentioned. With a = 1 and b = -1 the base passes and
    // the derived check reports.
    for (const Case& c : {Case{1, 1, "", {"base", "derived"}}, Case{-1, -1, "a is negative", {"base"}},
                          Case{1, -1, "b is negative", {"base", "derived"}}}) {
        // The list is shared by all cases, so it has to start empty for each.
        checked.clear();
        EarlyDerived value;
        value.a = c.a;
        value.b = c.b;
        EXPECT_EQ(early.CheckValue(&value), c.failure) << c.a << " " << c.b;
        EXPECT_EQ(checked, c.checked) << c.a << " " << c.b;
    }
}

TEST(EnumDescriptionTest, ReadsAndWritesNamesAndFlagCombinations) {
    const auto* flags = Engine::EnumRegistry::Find<EngineTests::CoreTestFlags>();
    ASSERT_NE(flags, nullptr);
    // On reading, neither the order of the names nor spaces around the bar matter. On writing,
    // NameOf settles on one spelling, so text that is read and written again ends up uniform.
    EXPECT_EQ(flags->ValueOf("Red|Round"), 3);
    EXPECT_EQ(flags->ValueOf("Round | Red"), 3);
    EXPECT_EQ(flags->NameOf(3), "Red|Round");
    EXPECT_EQ(flags->NameOf(0), "None");
    // A number that the flags cannot make up gives no name at all, not a partial one.
    EXPECT_FALSE(flags->NameOf(8).has_value());
    const auto* kinds = Engine::EnumRegistry::Find<EngineTests::CoreTestKind>();
    EXPECT_FALSE(kinds->ValueOf("Small|Large").has_value()) << "combinations only for flag sets";
    // Outside flag sets a number is not taken apart into smaller values: it is either a value of
    // the enum or it has no name.
    EXPECT_FALSE(kinds->NameOf(3).has_value());
}

} // namespace
