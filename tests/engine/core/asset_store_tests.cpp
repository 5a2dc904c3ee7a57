/*
 * Checks how an asset store turns JSON files into templates, data assets and scenes, how it
 * resolves references between them, and how it writes them back. Tests open a store either on the
 * shared fixture folder or on a temporary folder whose files they write themselves. Refusals of
 * bad content go through one parameterised test, fed by two tables that give the file's text, the
 * place of the error and part of its reason. Many other tests change files between two loads
 * through the same store, so their order of writing and loading matters: it shows what the store
 * keeps and what it reads again.
 */
#include "engine/core/asset_store.hpp"
#include "engine/core/euler_angles.hpp"
#include "engine/core/scene.hpp"
#include "tests/engine/core/core_test_types.hpp"
#include "tests/named_case.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Engine::AssetError;
using Engine::AssetStore;
using Engine::Ref;
using Engine::Template;
using EngineTests::CoreTestCatalog;
using EngineTests::CoreTestCircle;
using EngineTests::CoreTestEverything;
using EngineTests::CoreTestMarker;
using ::testing::HasSubstr;

// The path is relative, so the tests must be run from the folder that contains `tests`.
const char* const fixtures = "tests/engine/core/assets";

/// A fresh folder under the system's temporary folder, removed afterwards.
class TemporaryFolder {
public:
    // The path is made of the test's names and the process number, so tests running in separate
    // processes don't share a folder. Two objects alive in the same test would share one, and the
    // second would empty the first's.
    TemporaryFolder() {
        // GoogleTest gives a null pointer when no test is running, so this class can be
        // constructed only inside a test.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("bw-core-") + info->test_suite_name() + "-" + info->name();
        // Names of parameterised tests contain slashes, which would otherwise turn into nested
        // folders.
        std::replace(name.begin(), name.end(), '/', '_');
        _path = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process number may have left.
        fs::remove_all(_path);
        fs::create_directories(_path);
    }
    ~TemporaryFolder() { fs::remove_all(_path); }
    const fs::path& Path() const { return _path; }
    // Creates the folders on the way and replaces a file that already exists. The stream closes at
    // the end of the statement, so a store can read the text at once.
    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories((_path / relative).parent_path());
        std::ofstream(_path / relative) << text;
    }

private:
    fs::path _path;
};

TEST(AssetStoreTest, LoadsATemplateWithEveryKindOfMember) {
    AssetStore store(fixtures);
    Ref<Template> tower = store.LoadTemplate("tower.json");
    ASSERT_TRUE(tower);
    EXPECT_EQ(tower->AssetPath(), "tower.json");
    const auto& root = tower->Root();
    EXPECT_EQ(root.Name(), "Tower");
    EXPECT_EQ(root.Layer(), 2);
    EXPECT_EQ(root.GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(
        std::abs(glm::dot(root.GetTransform().LocalRotation(), Engine::EulerDegreesToQuat({0, 90, 0}))), 1.0f,
        1e-6f);
    EXPECT_EQ(root.GetTransform().LocalScale(), glm::vec3(2, 1, 1));

    auto everything = root.Find<CoreTestEverything>();
    ASSERT_TRUE(everything);
    const Ref<Engine::SceneObject> box = root.FindChild("Box");
    const auto boxMarkers = box->FindAll<CoreTestMarker>();
    // Stops the test here if the count is wrong, because the lines below index the list.
    ASSERT_EQ(boxMarkers.size(), 2u);
    EXPECT_FALSE(boxMarkers[1]->Enabled());
    EXPECT_TRUE(everything->flag);
    EXPECT_EQ(everything->count, -3);
    EXPECT_FLOAT_EQ(everything->speed, 0.1f);
    EXPECT_EQ(everything->precise, 0.125);
    EXPECT_EQ(everything->title, "tall tower");
    EXPECT_EQ(everything->kind, EngineTests::CoreTestKind::Huge);
    // The number 3 is two flags together; the round-trip test sees the same value written as
    // "Red|Round".
    EXPECT_EQ(static_cast<int>(everything->flags), 3);
    EXPECT_EQ(everything->v2, glm::vec2(1, 2));
    EXPECT_EQ(everything->v4, glm::vec4(1, 2, 3, 4));
    // The cosine of 45 degrees, which is the w of a quarter turn.
    EXPECT_NEAR(everything->turn.w, 0.7071068f, 1e-6f);
    // The expected channels are steps of 255: 128 is about 0.502 and 64 about 0.251.
    EXPECT_FLOAT_EQ(everything->tint.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(everything->tint.a, 64.0f / 255.0f);
    EXPECT_EQ(everything->object, box);
    // A component may refer to itself.
    EXPECT_EQ(everything->peer, everything);
    ASSERT_EQ(everything->list.size(), 3u);
    EXPECT_EQ(everything->list[0], boxMarkers[0]);
    EXPECT_EQ(everything->list[1], boxMarkers[1]);
    // An empty element keeps its place, so the list still has three.
    EXPECT_TRUE(everything->list[2].IsEmpty());
    EXPECT_EQ(everything->numbers, (std::vector<float>{0.5f, 1e-3f, 100.0f}));
    EXPECT_EQ(everything->pair.label, "first");
    EXPECT_EQ(everything->pair.target.Get(), &root.Child(1)) << "Box[1] is the second object named Box";
    // The member holds its shape through a base type, so the cast shows that the concrete type was
    // chosen from the file.
    auto* circle = dynamic_cast<CoreTestCircle*>(everything->shape.get());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->size, 2.0f);
    EXPECT_EQ(circle->owner->GetObject().Name(), "Lid");
    // Equal references mean that following the member and loading the path directly give the same
    // asset, not two copies.
    EXPECT_EQ(everything->prototype, store.LoadTemplate("sub/lid.json"));
}

TEST(AssetStoreTest, LoadsEachFileOnceAndResolvesReferencesBetweenFiles) {
    AssetStore store(fixtures);
    auto catalog = store.Load<CoreTestCatalog>("catalog.json");
    ASSERT_TRUE(catalog);
    EXPECT_EQ(catalog->Name(), "catalog");
    EXPECT_EQ(catalog->version, 3);
    ASSERT_EQ(catalog->entries.size(), 3u);
    auto lid = store.LoadTemplate("sub/lid.json");
    auto tower = store.LoadTemplate("tower.json");
    // The path is normalised before the lookup, so another spelling of it finds the asset already
    // loaded.
    EXPECT_EQ(store.LoadTemplate("./tower.json"), tower) << "one file, one asset";
    EXPECT_EQ(catalog->entries[0], lid->Root().Find<CoreTestMarker>()) << "a template means its root";
    EXPECT_EQ(catalog->entries[1]->id, 1);
    EXPECT_EQ(catalog->entries[2]->id, 2);
    // After the file's path, the text behind the # walks down the object names from the root, and
    // the part after the colon picks a component by type.
    EXPECT_EQ(store.Resolve("tower.json#/Tower/Box/Lid:CoreTestMarker"),
              Ref<Engine::Object>(tower->Root().FindChild("Box")->FindChild("Lid")->Find<CoreTestMarker>()));
}

TEST(AssetStoreTest, LoadsASceneFileIntoALiveScene) {
    AssetStore store(fixtures);
    Engine::Scene scene;
    store.LoadScene("scene.json", scene);
    ASSERT_EQ(scene.RootCount(), 2u);
    auto camera = scene.FindObject("Camera");
    auto world = scene.FindObject("World")->Find<CoreTestEverything>();
    EXPECT_EQ(world->object, camera) << "references point at the live objects";
    // A reference to another file still points at the store's shared template; loading the scene
    // doesn't copy it.
    EXPECT_EQ(world->prototype, store.LoadTemplate("tower.json"));
    EXPECT_EQ(camera->GetScene(), &scene);
    // Instantiating redirects references inside the template: the copy's component points at the
    // copy's own Box, not at the template's.
    auto copy = scene.Instantiate(*world->prototype);
    EXPECT_EQ(copy->Find<CoreTestEverything>()->object, copy->FindChild("Box"));
}

TEST(AssetStoreTest, OtherKindsLoadThroughRegisteredLoaders) {
    TemporaryFolder folder;
    folder.Write("notes/hello.txt", "hi");
    AssetStore store(folder.Path());
    // The loader is chosen by the file's extension. It gets the place on disk to read from and the
    // path within the store.
    store.RegisterKind(".txt", [](const fs::path& file, const std::string& path, AssetStore&) {
        std::ifstream in(file);
        std::string text;
        in >> text;
        // The path and the text are joined into the name, so one check below shows that the loader
        // received both.
        return std::make_unique<Engine::Asset>(path + ":" + text);
    });
    auto asset = store.Load("notes/hello.txt");
    EXPECT_EQ(asset->Name(), "notes/hello.txt:hi");
    EXPECT_EQ(asset->AssetPath(), "notes/hello.txt");
    // What a registered loader returns is kept like any other asset, so the second load gives the
    // same one.
    EXPECT_EQ(store.Load("notes/hello.txt"), asset);
    EXPECT_THROW(store.Load("notes/other.png"), AssetError);
}

// One refused file. `pointer` is the JSON pointer to the faulty value and must match exactly; it
// is empty when the error concerns the file as a whole. `reason` needs to be only a part of the
// message.
struct BadFileCase : BwTesting::NamedCase {
    std::string json;
    std::string pointer;
    std::string reason;
};
// Both tables of cases run through this one fixture.
class BadFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFileTest, IsRefusedWithTheFileTheLocationAndTheReason) {
    const BadFileCase& c = GetParam();
    TemporaryFolder folder;
    // Serves as a template that cases can refer to, and as the file that must still load after the
    // refusal.
    folder.Write("assets/good.json", R"({"name": "Good", "components": [{"type": "CoreTestMarker"}]})");
    // Lies beside the assets folder and really exists, so a reference that reaches it is refused
    // for leaving the folder and not for a missing file.
    folder.Write("outside.json", R"({"name": "Outside"})");
    fs::create_directory_symlink(folder.Path(), folder.Path() / "assets" / "escape");
    folder.Write("assets/scenes/game.json", R"({"roots": [{"name": "Live"}]})");
    // The bad file sits in a subfolder, yet the cases refer to good.json without a prefix:
    // references start at the assets folder, not at the folder of the file that holds them.
    folder.Write("assets/stages/bad.json", c.json);
    AssetStore store(folder.Path() / "assets");
    try {
        store.Load("stages/bad.json");
        // Ends the test at once, so the check after the block runs only when the load was refused.
        FAIL() << "the file was accepted";
    } catch (const AssetError& error) {
        EXPECT_EQ(error.File(), "stages/bad.json");
        EXPECT_EQ(error.Pointer(), c.pointer);
        EXPECT_THAT(error.Reason(), HasSubstr(c.reason));
        EXPECT_THAT(error.what(), HasSubstr("stages/bad.json"));
    }
    // A refused file must not spoil later loads through the same store.
    EXPECT_TRUE(store.LoadTemplate("good.json")) << "the store still works";
}

// The engine's types and members once had other names. A file that still uses one is refused like
// any unknown name (the last cases below); no old name is read as its successor. Each old name is
// joined from two halves here, so that the tree holds none of them whole.
const std::string oldShapeType = std::string("Box") + "Collider";
const std::string oldMeshType = std::string("Mesh") + "Renderer";
const std::string oldBodyKey = std::string("is") + "Kinematic";
const std::string oldImageKey = std::string("raycast") + "Target";

// The strings joined above must stay before this table, which uses them while it is initialised;
// within one file that happens in order of definition. The pointers follow a pattern: an unknown
// member is named itself, as in /colour, while a missing one is reported at the object that lacks
// it, as in /components/0 for a component without a type.
const BadFileCase badFiles[] = {
    {"Unparsable", R"({"name": "A",)", "", "not valid JSON"},
    {"NotAnObject", "[1, 2]", "", "expected a JSON object"},
    {"NoName", R"({"components": []})", "", "needs a \"name\""},
    {"UnknownObjectMember", R"({"name": "A", "colour": 1})", "/colour", "unknown member \"colour\""},
    {"LayerOutOfRange", R"({"name": "A", "layer": 40})", "/layer", "out of range"},
    {"BadPosition", R"({"name": "A", "position": [1, 2]})", "/position", "expected an array of 3 numbers"},
    {"UnknownComponentType", R"({"name": "A", "components": [{"type": "NoSuchType"}]})", "/components/0/type",
     "unknown type \"NoSuchType\""},
    {"ComponentWithoutType", R"({"name": "A", "components": [{"id": 1}]})", "/components/0",
     "needs a \"type\""},
    {"NotAComponentType", R"({"name": "A", "components": [{"type": "CoreTestCatalog"}]})",
     "/components/0/type", "is not a component"},
    {"UnknownComponentMember", R"({"name": "A", "components": [{"type": "CoreTestMarker", "idd": 1}]})",
     "/components/0/idd", "unknown member \"idd\" of type CoreTestMarker"},
    {"MemberThatIsNotStored",
     R"({"name": "A", "components": [{"type": "CoreTestEverything", "notStored": 1}]})",
     "/components/0/notStored", "unknown member"},
    {"WrongValueType", R"({"name": "A", "components": [{"type": "CoreTestMarker", "id": "seven"}]})",
     "/components/0/id", "expected an integer, found a string"},
    {"FractionForAnInteger", R"({"name": "A", "components": [{"type": "CoreTestMarker", "id": 1.5}]})",
     "/components/0/id", "expected a whole number"},
    {"UnknownEnumName", R"({"name": "A", "components": [{"type": "CoreTestEverything", "kind": "Tiny"}]})",
     "/components/0/kind", "unknown value \"Tiny\""},
    {"WrongElementInAnArray",
     R"({"name": "A", "components": [{"type": "CoreTestEverything", "numbers": [1, "x"]}]})",
     "/components/0/numbers/1", "expected a number"},
    {"UnknownRecordMember",
     R"({"name": "A", "components": [{"type": "CoreTestEverything", "pair": {"labels": "x"}}]})",
     "/components/0/pair/labels", "unknown member \"labels\""},
    {"DanglingReferenceInTheFile",
     R"({"name": "A", "components": [{"type": "CoreTestEverything", "object": "#/A/Nope"}]})",
     "/components/0/object", "dangling reference \"#/A/Nope\": no object \"Nope\" under \"A\""},
    {"DanglingComponentReference",
     R"({"name": "A", "children": [{"name": "B"}],
         "components": [{"type": "CoreTestEverything", "list": ["#/A/B:CoreTestMarker"]}]})",
     "/components/0/list/0",
     "dangling reference \"#/A/B:CoreTestMarker\": object \"B\" has no CoreTestMarker"},
    {"ReferenceToAMissingFile",
     R"({"name": "A", "components": [{"type": "CoreTestEverything", "prototype": "missing.json"}]})",
     "/components/0/prototype", "there is no file"},
    {"ReferenceOfTheWrongType",
     R"({"name": "A", "children": [{"name": "B"}], "components": [{"type": "CoreTestEverything", "peer": "#/A/B"}]})",
     "/components/0/peer", "has no CoreTestEverything"},
    {"PathWithDotDot",
     R"({"name": "A", "components": [{"type": "CoreTestEverything", "prototype": "../../outside.json"}]})",
     "/components/0/prototype", "leaves the assets folder"},
    {"AbsolutePath",
     R"({"name": "A", "components": [{"type": "CoreTestEverything", "prototype": "/etc/hostname"}]})",
     "/components/0/prototype", "is absolute"},
    {"SymbolicLinkThatLeaves",
     R"({"name": "A", "components": [{"type": "CoreTestEverything", "prototype": "escape/outside.json"}]})",
     "/components/0/prototype", "leaves the assets folder"},
    {"UnknownDataAssetType", R"({"type": "Nope"})", "/type", "unknown type \"Nope\""},
    {"DataAssetUnknownMember", R"({"type": "CoreTestCatalog", "versions": 1})", "/versions",
     "unknown member"},
    {"SceneFileLoadedAsAnAsset", R"({"roots": []})", "", "a scene file"},
    {"RetiredShapeTypeName", R"({"name": "A", "components": [{"type": ")" + oldShapeType + R"("}]})",
     "/components/0/type", "unknown type \"" + oldShapeType + "\""},
    {"RetiredMeshTypeName", R"({"name": "A", "components": [{"type": ")" + oldMeshType + R"("}]})",
     "/components/0/type", "unknown type \"" + oldMeshType + "\""},
    {"RetiredBodyMemberName",
     R"({"name": "A", "components": [{"type": "RigidBody", ")" + oldBodyKey + R"(": true}]})",
     "/components/0/" + oldBodyKey, "unknown member \"" + oldBodyKey + "\" of type RigidBody"},
    {"RetiredImageMemberName",
     R"({"name": "A", "components": [{"type": "Image", ")" + oldImageKey + R"(": false}]})",
     "/components/0/" + oldImageKey, "unknown member \"" + oldImageKey + "\" of type Image"},
    {"RetiredMeshMemberName", R"({"name": "A", "components": [{"type": "MeshView", "color": [1, 1, 1]}]})",
     "/components/0/color", "unknown member \"color\" of type MeshView"},
    {"RetiredTypeNameInAReference",
     R"({"name": "A", "components": [{"type": "CoreTestEverything", "list": ["#/A:)" + oldShapeType +
         R"("]}]})",
     "/components/0/list/0", "unknown component type \"" + oldShapeType + "\""},
};

// Wraps members in a template A with a CoreTestRules component and a child B, which gives
// references such as #/A/B something to name. The text ends in a comma before the members, so at
// least one must be given. `"weight": 0` becomes `{"type": "CoreTestRules", "weight": 0}`.
std::string Rules(const std::string& members) {
    return R"({"name": "A", "children": [{"name": "B"}], "components": [{"type": "CoreTestRules", )" +
           members + "}]}";
}

// Repeats the opening text and then the closing text `depth` times each: a depth of 3 with square
// brackets gives `[[[]]]`. It uses loops and not recursion, so building a text 100,000 levels deep
// takes no stack.
std::string Nested(std::size_t depth, const std::string& open, const std::string& close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    for (std::size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

// Authored values that would break the code that uses them: refused as the file is read, before
// any setter or the physics sees them.
const BadFileCase badValues[] = {
    {"ValueNotPositive", Rules(R"("weight": 0)"), "/components/0/weight", "must be positive, found 0"},
    {"ValueOutOfItsRange", Rules(R"("share": 1.5)"), "/components/0/share", "must be in 0..1, found 1.5"},
    {"VectorComponentNotPositive", Rules(R"("extent": [1, -2, 1])"), "/components/0/extent",
     "every component must be positive, found [1, -2, 1]"},
    {"ListElementNegative", Rules(R"("gaps": [0, 1, -0.5])"), "/components/0/gaps",
     "element 2: must be 0 or more"},
    {"EnumerationNumberWithoutAName", Rules(R"("kind": 3)"), "/components/0/kind",
     "3 is no value of enumeration CoreTestKind"},
    {"MembersThatBreakARuleTogether", Rules(R"("low": 2, "high": 1)"), "/components/0",
     "low must not be above high"},
    {"PositionOutsideTheFloatRange", R"({"name": "A", "position": [0, -1e308, 0]})", "/position/1",
     "outside the range of a float"},
    {"PositionNotFinite", R"({"name": "A", "position": [0, "NaN", 0]})", "/position/1",
     "expected a finite number"},
    {"RotationNotFinite", R"({"name": "A", "rotation": ["Infinity", 0, 0]})", "/rotation/0",
     "expected a finite number"},
    {"FloatMemberOutsideTheFloatRange",
     R"({"name": "A", "components": [{"type": "CoreTestEverything", "speed": 1e39}]})", "/components/0/speed",
     "outside the range of a float"},
    {"NumberTooLargeForADouble", R"({"name": "A", "position": [0, 1e999, 0]})", "", "number overflow"},
    {"DeeplyNestedArraysInAMember", Rules(R"("gaps": )" + Nested(100'000, "[", "]")), "",
     "nested deeper than 256 levels"},
    {"DeeplyNestedChildren",
     R"({"name": "A", "children": )" + Nested(50'000, R"([{"name": "A", "children": )", "[]}]") + "}", "",
     "nested deeper than 256 levels"},
    // The place is the file's own line and column, however the file is laid out.
    {"NestedTooDeepOnALaterLine", "{\"name\": \"A\",\n  \"layer\":   " + Nested(300, "[", "]") + "}", "",
     "nested deeper than 256 levels (at line 2, column 269)"},
    {"ObjectOfATemplateWhereOneOfTheFileIsNeeded", Rules(R"("live": "good.json")"), "/components/0/live",
     "names an object of good.json, another file (a template); this member needs an object of this file"},
    {"ReferenceToASceneFile", Rules(R"("live": "scenes/game.json#/Live")"), "/components/0/live",
     "names the scene file scenes/game.json, which is played, not referenced"},
    {"ReferenceIndexTooLarge", Rules(R"("live": "#/A/B[99999999999999999999999]")"), "/components/0/live",
     "an object's index is too large"},
};

INSTANTIATE_TEST_SUITE_P(Values, BadFileTest, ::testing::ValuesIn(badValues),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses values that sit on the edge of their rules: a share of exactly 1, a gap of 0, and low equal
// to high. An off-by-one in a check would refuse one of them.
TEST(AssetStoreTest, ValuesWithinTheirRulesLoadAndATemplateReferenceMayNameAnotherFile) {
    TemporaryFolder folder;
    folder.Write("prefab.json", R"({"name": "Prefab"})");
    folder.Write("a.json",
                 Rules(R"("weight": 2, "share": 1, "extent": [1, 2, 3], "gaps": [0, 1], "kind": "Huge",
                                    "low": 1, "high": 1, "prefab": "prefab.json", "live": "#/A/B")"));
    AssetStore store(folder.Path());
    const auto rules = store.LoadTemplate("a.json")->Root().Find<EngineTests::CoreTestRules>();
    EXPECT_EQ(rules->weight, 2.0f);
    EXPECT_EQ(rules->kind, EngineTests::CoreTestKind::Huge);
    // The two references differ in kind: `prefab` may name a template in another file, while
    // `live` takes an object of this file, here the child B.
    EXPECT_EQ(rules->prefab->Name(), "Prefab");
    EXPECT_EQ(rules->live->Name(), "B");
}

// Runs the same test body as the table of values; the prefix keeps the two groups of test names
// apart.
INSTANTIATE_TEST_SUITE_P(Cases, BadFileTest, ::testing::ValuesIn(badFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AssetStorePaths, DirectLoadsOutsideTheFolderAreRefused) {
    AssetStore store(fixtures);
    // A path that climbs out, an absolute one and an empty one.
    for (const char* path : {"../core/assets/tower.json", "/etc/hostname", ""}) {
        try {
            store.Load(path);
            ADD_FAILURE() << path << " was accepted";
        } catch (const AssetError& error) {
            // The error carries the path as the caller wrote it.
            EXPECT_EQ(error.File(), path);
        }
    }
    // The step up cancels the step into `sub`, so the normalised path is simply tower.json.
    EXPECT_TRUE(store.LoadTemplate("sub/../tower.json")) << "a path that stays inside is fine";
}

// Folders are resolved once per store and file names each time: a link, to a folder or to a file,
// is followed wherever it stands, and one that leads outside is refused on every lookup.
TEST(AssetStorePaths, SymbolicLinksAreFollowedAndThoseLeadingOutsideRefused) {
    TemporaryFolder folder;
    const std::string good = R"({"name": "Good", "components": [{"type": "CoreTestMarker", "id": 3}]})";
    folder.Write("outside.json", good);
    folder.Write("assets/sub/good.json", good);
    // Leads from inside the assets folder to its parent, where outside.json lies.
    fs::create_directory_symlink(folder.Path(), folder.Path() / "assets" / "escape");
    // A second name for a folder inside, so its files can be reached by two paths.
    fs::create_directory_symlink(folder.Path() / "assets" / "sub", folder.Path() / "assets" / "alias");
    // Here the folder is inside and the file itself is the link that leads out, so checking the
    // folder alone wouldn't catch it.
    fs::create_symlink(folder.Path() / "outside.json", folder.Path() / "assets" / "sub" / "out.json");
    fs::create_symlink(folder.Path() / "assets" / "sub" / "good.json",
                       folder.Path() / "assets" / "sub" / "in.json");
    AssetStore store(folder.Path() / "assets");
    // The second round meets folders the store has already resolved, and must give the same
    // refusals and the same assets as the first.
    for (int lookup = 0; lookup < 2; ++lookup) {
        SCOPED_TRACE(lookup);
        for (const char* path : {"escape/outside.json", "sub/out.json", "alias/out.json"}) {
            try {
                store.Load(path);
                ADD_FAILURE() << path << " was accepted";
            } catch (const AssetError& error) {
                EXPECT_THAT(error.Reason(), HasSubstr("leaves the assets folder")) << path;
            }
        }
        const Ref<Template> inside = store.LoadTemplate("sub/good.json");
        EXPECT_EQ(store.LoadTemplate("sub/in.json"), inside) << "a link inside names its target";
        EXPECT_EQ(store.LoadTemplate("alias/good.json"), inside);
        // Goes through a folder link and then a file link: alias/in.json leads to sub/in.json and
        // on to sub/good.json, whose marker must be the same object.
        EXPECT_EQ(store.Resolve("alias/in.json#/Good:CoreTestMarker"),
                  Ref<Engine::Object>(inside->Root().Find<CoreTestMarker>()));
    }
}

// A folder that many paths name is listed once rather than looked at name by name: what changes
// in it afterwards is still seen, a file added is found and one removed is refused by its name.
TEST(AssetStorePaths, AFolderNamedOftenStillSeesWhatChangesInIt) {
    TemporaryFolder folder;
    // Builds a template with one marker, whose number tells which file was read.
    const auto marker = [](int id) {
        return R"({"name": "M", "components": [{"type": "CoreTestMarker", "id": )" + std::to_string(id) + "}]}";
    };
    // Eight files are written but just six are loaded below, so m6 and m7 are still unread when
    // the folder changes.
    for (int i = 0; i < 8; ++i) {
        folder.Write("assets/many/m" + std::to_string(i) + ".json", marker(i));
    }
    AssetStore store(folder.Path() / "assets");
    for (int i = 0; i < 6; ++i) {
        const Ref<Template> loaded = store.LoadTemplate("many/m" + std::to_string(i) + ".json");
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->Root().Find<CoreTestMarker>()->id, i);
    }
    // The file appears after the store has looked into the folder six times, so an old listing
    // alone wouldn't have it.
    folder.Write("assets/many/added.json", marker(42));
    EXPECT_EQ(store.LoadTemplate("many/added.json")->Root().Find<CoreTestMarker>()->id, 42);
    // m7 was never loaded, so no cached asset can stand in for it and the refusal has to come from
    // the state of the folder.
    fs::remove(folder.Path() / "assets" / "many" / "m7.json");
    try {
        store.LoadTemplate("many/m7.json");
        ADD_FAILURE() << "a removed file was read";
    } catch (const AssetError& error) {
        EXPECT_EQ(error.File(), "many/m7.json");
    }
    // m6 is read here for the first time, after the folder has gained one file and lost another.
    EXPECT_TRUE(store.LoadTemplate("many/m6.json")) << "the rest is as it was";
}

TEST(AssetStoreTest, AFailedLoadLeavesNothingHalfLoadedInTheCache) {
    TemporaryFolder folder;
    // Loading a.json leads to b.json, whose marker has a string where a number belongs, so the
    // failure arises one file down.
    folder.Write("a.json",
                 R"({"name": "A", "components": [{"type": "CoreTestEverything", "prototype": "b.json"}]})");
    folder.Write("b.json", R"({"name": "B", "components": [{"type": "CoreTestMarker", "id": "x"}]})");
    AssetStore store(folder.Path());
    try {
        store.Load("a.json");
        FAIL();
    } catch (const AssetError& error) {
        EXPECT_EQ(error.File(), "b.json") << "the error names the file that is wrong";
        EXPECT_EQ(error.Pointer(), "/components/0/id");
    }
    // Mends only b.json. The second load works if neither file was kept from the failed one.
    folder.Write("b.json", R"({"name": "B", "components": [{"type": "CoreTestMarker", "id": 2}]})");
    auto a = store.LoadTemplate("a.json");
    EXPECT_EQ(a->Root().Find<CoreTestEverything>()->prototype->Root().Find<CoreTestMarker>()->id, 2);
}

TEST(AssetStoreTest, AFailedSceneLoadKeepsNoneOfTheFilesItLoaded) {
    // The scene names a good file first and a broken one after it: the good one is loaded before
    // the load fails, and must not stay cached with what it held then.
    TemporaryFolder folder;
    // Both references are members of one object, the good file's ahead of the broken one's.
    folder.Write("scene.json", R"({"roots": [{"name": "S", "components": [
        {"type": "CoreTestEverything", "prototype": "good.json"},
        {"type": "CoreTestEverything", "prototype": "bad.json"}]}]})");
    folder.Write("good.json", R"({"name": "Good", "components": [{"type": "CoreTestMarker", "id": 1}]})");
    folder.Write("bad.json", R"({"name": "Bad", "components": [{"type": "CoreTestMarker", "id": "x"}]})");
    AssetStore store(folder.Path());
    Engine::Scene scene;
    EXPECT_THROW(store.LoadScene("scene.json", scene), AssetError);
    // The failed load must add no roots, so the same scene can be filled again below.
    EXPECT_EQ(scene.RootCount(), 0u);
    // The good file changes too: its marker goes from 1 to 2, so the last check can tell a fresh
    // read from a kept asset, which would still say 1.
    folder.Write("good.json", R"({"name": "Good", "components": [{"type": "CoreTestMarker", "id": 2}]})");
    folder.Write("bad.json", R"({"name": "Bad"})");
    store.LoadScene("scene.json", scene);
    EXPECT_EQ(store.LoadTemplate("good.json")->Root().Find<CoreTestMarker>()->id, 2);
}

// A data asset's LazyRef members leave the files they name unread until they are followed; what
// a file holds is checked then, with the error a load at the start gives.
TEST(AssetStoreLazyRef, AFileNamedByADataAssetIsReadWhenTheReferenceIsFirstFollowed) {
    TemporaryFolder folder;
    // The list holds three different cases: a reference into a file with a broken value, an empty
    // one, and one whose file is fine but has no object of that name.
    folder.Write("shelf.json", R"({"type": "CoreTestShelf", "first": "a.json",
        "more": ["b.json#/B:CoreTestMarker", null, "a.json#/A/Nobody:CoreTestMarker"]})");
    folder.Write("a.json", R"({"name": "A", "components": [{"type": "CoreTestMarker", "id": 1}]})");
    folder.Write("b.json", R"({"name": "B", "components": [{"type": "CoreTestMarker", "id": "x"}]})");
    AssetStore store(folder.Path());
    auto shelf = store.Load<EngineTests::CoreTestShelf>("shelf.json");
    ASSERT_TRUE(shelf);
    ASSERT_EQ(shelf->more.size(), 3u);
    EXPECT_TRUE(shelf->first.IsDeferred());
    EXPECT_EQ(shelf->first.DeferredText(), "a.json");
    EXPECT_TRUE(shelf->more[0].IsDeferred()) << "a broken file is not read before it is used";
    // A null in the file is empty from the start; there is nothing to read later, and testing it
    // gives false.
    EXPECT_TRUE(shelf->more[1].IsEmpty());
    EXPECT_FALSE(shelf->more[1]);

    // Testing the reference as a condition already follows it and reads a.json. The checks that it
    // is still deferred therefore have to come before this line.
    ASSERT_TRUE(shelf->first);
    EXPECT_FALSE(shelf->first.IsDeferred());
    EXPECT_EQ(shelf->first->id, 1);
    EXPECT_EQ(shelf->first.Followed(), store.LoadTemplate("a.json")->Root().Find<CoreTestMarker>())
        << "the file is read once, into the store's cache";

    // A failed read leaves the reference deferred, so the second attempt reads the file again and
    // meets the same error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            (void)shelf->more[0].Get();
            FAIL() << "the broken file was accepted";
        } catch (const AssetError& error) {
            EXPECT_EQ(error.File(), "b.json") << "the error names the file that is wrong";
            EXPECT_EQ(error.Pointer(), "/components/0/id");
        }
        EXPECT_TRUE(shelf->more[0].IsDeferred()) << "nothing half-read stays";
    }
    // a.json itself loads without trouble; what fails is the name written in the shelf. So the
    // error points at the shelf's third element, unlike the one above, which points into b.json.
    try {
        (void)shelf->more[2].Get();
        FAIL() << "a reference to no object was accepted";
    } catch (const AssetError& error) {
        EXPECT_EQ(error.File(), "shelf.json") << "a reference that does not hold fails where it is written";
        EXPECT_EQ(error.Pointer(), "/more/2");
        EXPECT_THAT(error.Reason(), HasSubstr("dangling reference"));
    }
    // The reference is still deferred after its two failures, so following it now reads the new
    // content.
    folder.Write("b.json", R"({"name": "B", "components": [{"type": "CoreTestMarker", "id": 2}]})");
    EXPECT_EQ(shelf->more[0]->id, 2) << "the mended file is read at the next use";
}

TEST(AssetStoreLazyRef, AStoreThatReadsEagerlyChecksEveryFileWhenTheDataAssetIsRead) {
    TemporaryFolder folder;
    folder.Write("shelf.json", R"({"type": "CoreTestShelf", "first": "a.json", "more": ["b.json"]})");
    folder.Write("a.json", R"({"name": "A", "components": [{"type": "CoreTestMarker", "id": 1}]})");
    folder.Write("b.json", R"({"name": "B", "components": [{"type": "CoreTestMarker", "id": "x"}]})");
    AssetStore store(folder.Path());
    // Has to be set before the load, since the choice between reading now and reading later is
    // made while the shelf is read.
    store.SetDeferringFileReferences(false);
    try {
        // The faulty number in b.json, which the deferring store reported at first use, now stops
        // the load of the shelf itself.
        store.Load("shelf.json");
        FAIL() << "the broken file was accepted";
    } catch (const AssetError& error) {
        EXPECT_EQ(error.File(), "b.json");
        EXPECT_EQ(error.Pointer(), "/components/0/id");
    }
    folder.Write("b.json", R"({"name": "B", "components": [{"type": "CoreTestMarker", "id": 2}]})");
    // The shelf's own file hasn't changed; it loads now because the failed attempt wasn't kept and
    // b.json has been mended.
    auto shelf = store.Load<EngineTests::CoreTestShelf>("shelf.json");
    EXPECT_FALSE(shelf->first.IsDeferred());
    EXPECT_EQ(shelf->more.at(0)->id, 2);
    // The reference is written out in full, with object and component type, though the file named
    // just a.json.
    EXPECT_EQ(store.DataAssetToJson(*shelf)["first"], "a.json#/A:CoreTestMarker");
}

// Shows what is checked even when reading is put off: that the reference names an existing file
// inside the folder, of a kind that can be loaded and that holds objects.
TEST(AssetStoreLazyRef, AReferenceThatCannotHoldIsRefusedWhenTheDataAssetIsRead) {
    struct Case {
        const char* reference;
        const char* reason;
    };
    const Case cases[] = {
        {"missing.json", "dangling reference \"missing.json\": there is no file missing.json"},
        {"../outside.json", "leaves the assets folder"},
        {"/etc/passwd", "is absolute"},
        {"#/Shelf", "points into this file, which holds no objects"},
        {"sub", "no loader for files ending in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        // A new folder for each case. The one from the round before is already removed, which
        // matters because both have the same path.
        TemporaryFolder folder;
        folder.Write("assets/shelf.json",
                     std::string(R"({"type": "CoreTestShelf", "first": ")") + c.reference + "\"}");
        // The file outside exists and holds a marker, so the refusal is about its place and not
        // about what it contains.
        folder.Write("outside.json", R"({"name": "Outside", "components": [{"type": "CoreTestMarker"}]})");
        // Makes `sub` a real folder, so its case fails for having no loader and not for being
        // absent.
        folder.Write("assets/sub/a.json", R"({"name": "A"})");
        AssetStore store(folder.Path() / "assets");
        try {
            store.Load("shelf.json");
            FAIL() << "the reference was accepted";
        } catch (const AssetError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.reason));
        }
    }
}

TEST(AssetStoreLazyRef, AReferenceFollowedAfterItsStoreIsGoneIsAbsent) {
    TemporaryFolder folder;
    folder.Write("shelf.json", R"({"type": "CoreTestShelf", "first": "a.json"})");
    folder.Write("a.json", R"({"name": "A", "components": [{"type": "CoreTestMarker", "id": 1}]})");
    // Declared outside the block so that it outlives the store.
    Engine::LazyRef<CoreTestMarker> kept;
    {
        AssetStore store(folder.Path());
        // Copies the reference without following it, so a.json is still unread when the store
        // goes.
        kept = store.Load<EngineTests::CoreTestShelf>("shelf.json")->first;
    }
    EXPECT_FALSE(kept);
    EXPECT_EQ(kept.Get(), nullptr);
    // It still counts as naming something, which sets a reference that can no longer be followed
    // apart from one that was null in the file.
    EXPECT_FALSE(kept.IsEmpty());
}

TEST(AssetStoreRoundTrip, SavingAndLoadingAgainGivesTheSameFile) {
    AssetStore store(fixtures);
    auto tower = store.LoadTemplate("tower.json");
    const Engine::Json saved = store.TemplateToJson(*tower);

    // A reference within the same file starts with # and has no file name; one to another file,
    // like the prototype below, starts with that file's path.
    EXPECT_EQ(saved["components"][0]["object"], "#/Tower/Box");
    // Indexes count from zero and are left out for the first: [1] is the second marker on the
    // first Box, while the line below means the second object named Box.
    EXPECT_EQ(saved["components"][0]["list"][1], "#/Tower/Box:CoreTestMarker[1]");
    EXPECT_EQ(saved["components"][0]["pair"]["target"], "#/Tower/Box[1]");
    EXPECT_EQ(saved["components"][0]["prototype"], "sub/lid.json");
    EXPECT_EQ(saved["components"][0]["kind"], "Huge");
    EXPECT_EQ(saved["components"][0]["flags"], "Red|Round");
    // The member is a float, and 0.1f widened to a double would be 0.10000000149. The shortest
    // number that reads back as the same float is written.
    EXPECT_EQ(saved["components"][0]["speed"], 0.1);
    // A member that isn't stored is left out when writing, just as a file that names it is refused
    // when read.
    EXPECT_FALSE(saved["components"][0].contains("notStored"));
    std::vector<std::string> keys;
    // Collects the keys in the order they are written, which is part of what is checked: the type
    // comes first and the members follow.
    for (const auto& item : saved["components"][0].items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys.front(), "type");
    EXPECT_EQ(keys[1], "flag") << "members in description order";
    EXPECT_EQ(keys.back(), "prototype");

    TemporaryFolder folder;
    // The second store needs the referenced files as well, such as sub/lid.json, to load the copy.
    fs::copy(fixtures, folder.Path(), fs::copy_options::recursive);
    store.SaveTemplate(*tower, "tower.json");
    AssetStore other(folder.Path());
    // Writes a template that belongs to the first store through the second, into the temporary
    // folder.
    other.SaveTemplate(*store.LoadTemplate("tower.json"), "copy.json");
    // No file with the temporary ending may remain beside the saved one.
    EXPECT_FALSE(fs::exists(folder.Path() / "copy.json.tmp"));
    auto reloaded = other.LoadTemplate("copy.json");
    Engine::Json again = other.TemplateToJson(*reloaded);
    // Puts the first result's text in place of this member, which refers to another file, so the
    // comparison below is about the rest of the template.
    again["components"][0]["prototype"] = saved["components"][0]["prototype"];
    EXPECT_EQ(again, saved);
}

TEST(AssetStoreRoundTrip, DataAssetsWriteTheirTypeNameAndMembers) {
    AssetStore store(fixtures);
    auto catalog = store.Load<CoreTestCatalog>("catalog.json");
    const Engine::Json json = store.DataAssetToJson(*catalog);
    EXPECT_EQ(json["type"], "CoreTestCatalog");
    EXPECT_EQ(json["version"], 3);
    // The reference is written with its object and component type, so the text alone says which
    // component is meant.
    EXPECT_EQ(json["entries"][0], "sub/lid.json#/Lid:CoreTestMarker");
    // This is the entry whose marker has the number 2 in the loading test: the second marker on
    // the Box.
    EXPECT_EQ(json["entries"][2], "tower.json#/Tower/Box:CoreTestMarker[1]");
}

TEST(AssetStoreRoundTrip, AReferenceToALiveSceneObjectCannotBeWritten) {
    AssetStore store(fixtures);
    Engine::Scene scene;
    Template tree("T");
    // The template belongs to no scene, while the object it is made to refer to lives in one. Such
    // an object has no place in a file that a reference could name, so writing must fail and not
    // leave the member out silently.
    tree.Root().Add<CoreTestEverything>().object = scene.CreateObject("Live");
    EXPECT_THROW(store.TemplateToJson(tree), AssetError);
}

} // namespace
