/*
 * Checks where each data editor annotation may stand, that a second one of the same type is
 * refused, and that registered types carry theirs correctly. The table in AllKinds pairs a factory
 * with the expected target; the placement tests build a fresh ScratchType per case, register one
 * field and one method, and go through Attach. A duplicate is refused when it is attached, while a
 * wrong place is found only when CheckAnnotationPlacement runs. The later tests read the shared
 * Engine::TypeRegistry instead of scratch types.
 */
#include "data/annotation_placement.hpp"
#include "data/asset_menu_entry.hpp"
#include "data/data_editor_annotations.hpp"
#include "data/data_group.hpp"
#include "data/member_info.hpp"
#include "data/stage_object_type_setting.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/description_error.hpp"
#include "engine/core/multiline.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace PellanCollections::DataEditor;
using Engine::DescriptionError;

// Offers one field and one method, so an annotation can be put on each of the three targets.
struct AnnotatedRecord {
    int value = 0;
    void Act() {}
};

/// A description outside the registry, so each case starts from a clean type.
class ScratchType {
public:
    ScratchType()
        : description(Engine::TypeDescription::Setup{"AnnotatedRecord",
                                                     typeid(AnnotatedRecord),
                                                     typeid(void),
                                                     Engine::TypeKind::Record,
                                                     nullptr,
                                                     {},
                                                     {}}),
          builder(description) {}

    // Must stay declared before `builder`: members are initialised in declaration order, and the
    // builder is constructed from this description and fills it.
    Engine::TypeDescription description;
    Engine::TypeBuilder<AnnotatedRecord> builder;
};

using AnnotationFactory = std::function<std::shared_ptr<const Engine::Annotation>()>;

// Arguments are captured by value because the factory outlives this call. Each call of the factory
// makes a new annotation object, so the duplicate tests offer a second object of the same type,
// not the same pointer again.
template <class A, class... Args>
AnnotationFactory Make(Args... args) {
    return [=] {
        return std::make_shared<A>(args...);
    };
}

// One table row; `target` is the place the annotation is expected to accept, written out here so
// that ValidTarget can be checked against it.
struct Kind {
    const char* name;
    AnnotationFactory make;
    AnnotationTarget target;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
const std::vector<Kind>& AllKinds() {
    static const std::vector<Kind> kinds{
        {"OpenWithPellanDataEditor", Make<OpenWithPellanDataEditor>(true), AnnotationTarget::Class},
        {"NodeTitleAttribute", Make<NodeTitleAttribute>(), AnnotationTarget::Member},
        {"NodeDescriptionAttribute", Make<NodeDescriptionAttribute>(), AnnotationTarget::Member},
        {"NodeIconAttribute", Make<NodeIconAttribute>(), AnnotationTarget::Member},
        {"NodeColorTagAttribute", Make<NodeColorTagAttribute>(), AnnotationTarget::Member},
        {"NodeElementAttribute", Make<NodeElementAttribute>(), AnnotationTarget::Member},
        {"NodeGroupedElementAttribute", Make<NodeGroupedElementAttribute>(std::string("Group"), true, false),
         AnnotationTarget::Member},
        {"NodeActionAttribute", Make<NodeActionAttribute>(), AnnotationTarget::Method},
        {"FieldDescriptionAttribute", Make<FieldDescriptionAttribute>(std::string("old")),
         AnnotationTarget::Member},
        {"NodeCustomElementAttribute", Make<Editor::NodeCustomElementAttribute>(), AnnotationTarget::Member},
        {"NodeOnDoubleClickAttribute", Make<Editor::NodeOnDoubleClickAttribute>(), AnnotationTarget::Method},
        {"NodeOnSelectedAttribute", Make<Editor::NodeOnSelectedAttribute>(), AnnotationTarget::Method},
    };
    return kinds;
}
#pragma GCC diagnostic pop

/// Attaches `annotation` where `target` says, on a fresh member, method or the type itself.
void Attach(ScratchType& type, AnnotationTarget target,
            std::shared_ptr<const Engine::Annotation> annotation) {
    // The member and method cases need the field "value" and a method registered first: EditMember
    // looks the field up by name, and front() needs at least one entry.
    switch (target) {
    case AnnotationTarget::Class:
        type.description.AddAnnotation(std::move(annotation));
        break;
    case AnnotationTarget::Member:
        type.description.EditMember("value")->AddAnnotation(std::move(annotation));
        break;
    case AnnotationTarget::Method:
        const_cast<Engine::MethodDescription*>(type.description.OwnMethods().front().get())
            ->AddAnnotation(std::move(annotation));
        break;
    }
}

TEST(DataEditorAnnotationsTest, EachAnnotationGoesOnceOnItsPlaceAndIsRefusedTheSecondTime) {
    // Fixes the size of the table, so adding or removing a row also needs this number changed.
    ASSERT_EQ(AllKinds().size(), 12u);
    for (const auto& kind : AllKinds()) {
        SCOPED_TRACE(kind.name);
        ScratchType type;
        type.builder.Field("value", &AnnotatedRecord::value).Method("Act", &AnnotatedRecord::Act);
        EXPECT_EQ(ValidTarget(*kind.make()), kind.target);
        Attach(type, kind.target, kind.make());
        EXPECT_NO_THROW(CheckAnnotationPlacement(type.description));
        EXPECT_THROW(Attach(type, kind.target, kind.make()), DescriptionError);
    }
}

TEST(DataEditorAnnotationsTest, AnAnnotationOutOfItsPlaceFailsThePlacementCheck) {
    for (const auto& kind : AllKinds()) {
        // Each kind is tried on its two other targets, 24 combinations for 12 rows. Attach stands
        // outside the expected throw, since a misplaced annotation is accepted at first and only
        // the check rejects it.
        for (AnnotationTarget wrong :
             {AnnotationTarget::Class, AnnotationTarget::Member, AnnotationTarget::Method}) {
            if (wrong == kind.target) {
                continue;
            }
            SCOPED_TRACE(std::string(kind.name) + " misplaced");
            ScratchType type;
            type.builder.Field("value", &AnnotatedRecord::value).Method("Act", &AnnotatedRecord::Act);
            Attach(type, wrong, kind.make());
            EXPECT_THROW(CheckAnnotationPlacement(type.description), DescriptionError);
        }
    }
}

TEST(DataEditorAnnotationsTest, TheBuilderRefusesTheSameAnnotationTwiceOnAMember) {
    ScratchType type;
    EXPECT_THROW(
        type.builder.Field("value", &AnnotatedRecord::value, NodeTitleAttribute{}, NodeTitleAttribute{}),
        DescriptionError);
    // A second scratch type is used because the first has been through a Field call that threw.
    ScratchType other;
    other.builder.Field("value", &AnnotatedRecord::value, NodeTitleAttribute{}, NodeIconAttribute{});
    // Annotate acts on the member added last, here "value", which already holds a
    // NodeIconAttribute. The refused one leaves the count at 2.
    EXPECT_THROW(other.builder.Annotate(NodeIconAttribute{}), DescriptionError);
    EXPECT_EQ(other.description.OwnMembers().front()->Annotations().All().size(), 2u);
}

TEST(DataEditorAnnotationsTest, AnnotationsKeepTheirData) {
    const NodeGroupedElementAttribute grouped("Monsters", true, false);
    EXPECT_EQ(grouped.displayName, "Monsters");
    EXPECT_TRUE(grouped.findTree);
    EXPECT_FALSE(grouped.hideIfEmpty);

    // Without arguments the action name is absent, not an empty string, so an unnamed action can
    // be told from a named one.
    const NodeActionAttribute plain;
    EXPECT_FALSE(plain.actionName);
    EXPECT_TRUE(plain.userTags.empty());
    EXPECT_EQ(NodeActionAttribute("Roar").actionName, "Roar");

    EXPECT_TRUE(OpenWithPellanDataEditor(true).openWithDataEditor);
    EXPECT_FALSE(OpenWithPellanDataEditor(false).openWithDataEditor);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    EXPECT_EQ(FieldDescriptionAttribute("old text").description, "old text");
#pragma GCC diagnostic pop
    EXPECT_TRUE(Editor::NodeOnDoubleClickAttribute().userTags.empty());
    EXPECT_TRUE(Editor::NodeOnSelectedAttribute().userTags.empty());
}

TEST(DataEditorAnnotationsTest, TheGamesTablesOpenInTheDataEditor) {
    for (const Engine::TypeDescription* type :
         {&Engine::TypeRegistry::Get<DataGroup>(), &Engine::TypeRegistry::Get<StageObjectTypeSetting>()}) {
        SCOPED_TRACE(type->Name());
        const auto* open = type->FindAnnotation<OpenWithPellanDataEditor>();
        // Stops the test here when the annotation is missing, as the next line dereferences the
        // pointer.
        ASSERT_NE(open, nullptr);
        EXPECT_TRUE(open->openWithDataEditor);
    }
    const auto& group = Engine::TypeRegistry::Get<DataGroup>();
    EXPECT_TRUE(MemberInfo::Find(group, "data").HasAnnotation<NodeElementAttribute>());
    EXPECT_FALSE(MemberInfo::Find(group, "title").HasAnnotation<NodeTitleAttribute>());
}

TEST(DataEditorAnnotationsTest, ADataGroupsDescriptionIsEditedAsMultiLineText) {
    const auto& group = Engine::TypeRegistry::Get<DataGroup>();
    EXPECT_TRUE(MemberInfo::Find(group, "description").HasAnnotation<Engine::Multiline>());
    EXPECT_FALSE(MemberInfo::Find(group, "title").HasAnnotation<Engine::Multiline>());
}

// The menu path is matched with case: "Data/data group" finds no type and gives nullptr. The type
// found must be the registry's own description, since addresses are compared.
TEST(DataEditorAnnotationsTest, ANewDataGroupComesFromTheAssetMenu) {
    const Engine::TypeDescription* type = AssetMenuEntry::FindType("Data/Data Group");
    ASSERT_EQ(type, &Engine::TypeRegistry::Get<DataGroup>());
    EXPECT_EQ(type->FindAnnotation<AssetMenuEntry>()->defaultName, "DataGroup");
    EXPECT_EQ(AssetMenuEntry::FindType("Data/data group"), nullptr);
}

// Covers the types registered in this test program, so a new described type with a misplaced
// annotation fails here without a test of its own; the trace names it.
TEST(DataEditorAnnotationsTest, EveryDescribedTypeHasItsAnnotationsInPlace) {
    for (const Engine::TypeDescription* type : Engine::TypeRegistry::All()) {
        SCOPED_TRACE(type->Name());
        EXPECT_NO_THROW(CheckAnnotationPlacement(*type));
    }
}

} // namespace
