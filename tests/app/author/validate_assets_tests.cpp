/*
 * Checks the asset validator from both sides: Author::ValidateAssets returns a list of problems,
 * each a file and a message, and the tool's validate command prints them and turns them into an
 * exit code. The shipped assets must give an empty list, and a table of broken copies drives two
 * parameterized tests, one for each side. Each case copies the shipped assets into a temporary
 * folder, breaks one thing there and expects the problem under the right file. Tests that load the
 * game scene skip themselves when the game's types are not linked in, since the scene would then
 * be a problem of its own.
 */
#include "app/author/validate_assets.hpp"
#include "tests/app/author/author_test_support.hpp"
#include "tests/named_case.hpp"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace AuthorTest;
using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::Field;
using ::testing::HasSubstr;

namespace {

TEST(ValidateAssets, ShippedAssetsHaveNoProblems) {
    if (!GameTypesLinked()) {
        GTEST_SKIP() << "built without game/: the shipped game scene cannot load";
    }

    EXPECT_THAT(Author::ValidateAssets(ShippedAssets()), ::testing::IsEmpty());
}

TEST(ValidateAssets, ProgramExitsZeroOnTheShippedAssets) {
    if (!GameTypesLinked()) {
        GTEST_SKIP() << "built without game/: the shipped game scene cannot load";
    }

    const ToolRun run = RunTool("validate --assets " + Quote(ShippedAssets()));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("no problems"));
}

TEST(ValidateAssets, ProgramFindsTheAssetsFolderFromTheWorkingFolder) {
    if (!GameTypesLinked()) {
        GTEST_SKIP() << "built without game/: the shipped game scene cannot load";
    }

    // No --assets is given and the tool starts in stages, a folder inside the assets, so it has to
    // find the assets folder by looking upward.
    const ToolRun run = RunTool("validate", ShippedAssets() / "stages");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(ValidateAssets, AProgramAwayFromTheTreeValidatesTheAssetsOfTheTreeItWasBuiltFrom) {
    if (!GameTypesLinked()) {
        GTEST_SKIP() << "built without game/: the shipped game scene cannot load";
    }
    // A build folder outside the source tree: neither the program nor the working folder has an
    // assets folder above it.
    TempFolder folder;
    const fs::path program = folder.Path() / "blastwater-author";
    // The program is copied because its own location counts in the search as well: run from the
    // build folder, it could find the assets above itself and the fallback would go untested.
    fs::copy_file(BW_AUTHOR_PROGRAM, program);

    const ToolRun run = RunProgram(program, "validate", folder.Path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("no problems in " + ShippedAssets().string()));
}

// One broken copy of the shipped assets, the file the problem must be reported in and a piece of
// the message.
struct BrokenCopy : BwTesting::NamedCase {
    // Gets the root of a private copy of the assets and may change anything in it. It runs before
    // validation, so its changes must be on disk when it returns.
    std::function<void(const fs::path& assets)> breakIt;
    // Relative to the assets folder, with forward slashes, and compared for equality with the
    // reported file.
    const char* file;
    const char* message;
};

// The file must hold valid JSON beforehand. The edit changes the parsed tree in place, and the
// whole file is then written anew.
void EditJson(const fs::path& file, const std::function<void(Engine::Json&)>& edit) {
    Engine::Json json = ReadJson(file);
    edit(json);
    WriteJson(file, json);
}

// The first rigid body of a stage, depth first, or null (the case breaks it wherever the stage has it).
Engine::Json* FindRigidBody(Engine::Json& object) {
    // Asking contains first matters: operator[] on a Json that is not const would add a null
    // "components" member, and EditJson would write it into the stage.
    if (object.contains("components")) {
        for (Engine::Json& component : object["components"]) {
            if (component["type"] == "RigidBody") {
                return &component;
            }
        }
    }
    if (object.contains("children")) {
        for (Engine::Json& child : object["children"]) {
            // The pointer leads into the caller's tree, so a change made through it is saved by
            // EditJson. It holds only while the arrays around it are not resized.
            if (Engine::Json* found = FindRigidBody(child)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Messages are matched as substrings and often stop before a part that depends on the shipped
// data, such as the index of an appended entry, so ordinary changes to the assets do not break the
// cases.
const BrokenCopy brokenCopies[] = {
    {"RepeatedTypeEntry",
     [](const fs::path& assets) {
         // Entry 0 is appended again, so the same type stands at /data/0 and at the last index;
         // the expected text leaves that last index open.
         EditJson(assets / "settings/stage_object_type_setting.json",
                  [](Engine::Json& json) { json["data"].push_back(json["data"][0]); });
     },
     "settings/stage_object_type_setting.json", "type Geometry_Box has 2 entries: at /data/0, /data/"},
    {"StageEntryWithoutTemplate",
     [](const fs::path& assets) {
         EditJson(assets / "settings/stage_setting.json",
                  [](Engine::Json& json) { json["data"][1]["stageController"] = nullptr; });
     },
     "settings/stage_setting.json", "at /data/1: the stage entry has no stage template"},
    {"StageWithMeshCollider",
     [](const fs::path& assets) {
         EditJson(assets / "stages/stage02.json", [](Engine::Json& json) {
             json["children"][0]["components"].push_back({{"type", "MeshShape"}});
         });
     },
     "stages/stage02.json", " 包含有 MeshCollider 的物件"},
    {"TypeWithoutEntry",
     [](const fs::path& assets) {
         // Builds a new array without the one type instead of erasing by index, so the case works
         // wherever the entry stands. The problem is reported in the table that lacks the entry,
         // not in the file that uses the type.
         EditJson(assets / "settings/stage_object_type_setting.json", [](Engine::Json& json) {
             Engine::Json kept = Engine::Json::array();
             for (const auto& entry : json["data"]) {
                 if (entry["type"] != "Pirate_Pirate01") {
                     kept.push_back(entry);
                 }
             }
             json["data"] = kept;
         });
     },
     "settings/stage_object_type_setting.json", "no entry for type Pirate_Pirate01, which the "},
    {"DataGroupWithRepeatedIdentifier",
     [](const fs::path& assets) {
         // The group has two entries, so the appended one gets index 2 and clashes with the Bob at
         // index 0: hence "/data/0, /data/2".
         EditJson(assets / "samples/sample_group.json",
                  [](Engine::Json& json) { json["data"].push_back("samples/greeting.json"); });
     },
     "samples/sample_group.json", "records share the identifier \"Bob\": at /data/0, /data/2"},
    {"DataGroupWithEmptySlot",
     [](const fs::path& assets) {
         EditJson(assets / "samples/sample_group.json",
                  [](Engine::Json& json) { json["data"][1] = nullptr; });
     },
     "samples/sample_group.json", "at /data/1: the entry is empty"},
    {"DanglingReference",
     [](const fs::path& assets) {
         // cave.json lists slime and bat, at 0 and 1, so the missing file becomes /monsterDatas/2.
         EditJson(assets / "samples/cave.json",
                  [](Engine::Json& json) { json["monsterDatas"].push_back("samples/ghost.json"); });
     },
     "samples/cave.json", "at /monsterDatas/2: dangling reference"},
    {"GameSceneMissing", [](const fs::path& assets) { fs::remove(assets / "scenes/game.json"); },
     "scenes/game.json", "cannot read the file"},
    {"GameSceneSymlinkedAway",
     [](const fs::path& assets) {
         // The file moves beside the assets folder and a link takes its place. Its content can
         // still be read, so only a check of where the path really leads can refuse it.
         fs::rename(assets / "scenes/game.json", assets.parent_path() / "game.json");
         fs::create_symlink(assets.parent_path() / "game.json", assets / "scenes/game.json");
     },
     "scenes/game.json", "leaves the assets folder"},
    {"GameSceneNotAFile",
     [](const fs::path& assets) {
         fs::remove(assets / "scenes/game.json");
         fs::create_directory(assets / "scenes/game.json");
     },
     "scenes/game.json", "is a folder, not a regular file"},
    {"ValueTheGameCannotTake",
     [](const fs::path& assets) {
         // FindRigidBody's result is dereferenced unchecked: stage03.json has to keep at least one
         // rigid body for this case to work.
         EditJson(assets / "stages/stage03.json",
                  [](Engine::Json& json) { (*FindRigidBody(json))["mass"] = 0; });
     },
     "stages/stage03.json", "/mass: must be positive, found 0"},
    {"UnknownComponentInTheScene",
     [](const fs::path& assets) {
         EditJson(assets / "scenes/game.json", [](Engine::Json& json) {
             json["roots"][0]["components"].push_back({{"type", "NoSuchComponent"}});
         });
     },
     "scenes/game.json", "unknown type \"NoSuchComponent\""},
    // The header is whole, the picture data cut short: only decoding finds it.
    {"PictureCutShort",
     [](const fs::path& assets) {
         const fs::path icon = assets / "icons/Foods_Donut.png";
         // Half of the bytes are kept, which leaves the file present and its start intact.
         const auto size = fs::file_size(icon);
         fs::resize_file(icon, size / 2);
     },
     "icons/Foods_Donut.png", "cannot decode image"},
};

} // namespace

namespace Author {
// GoogleTest finds this through the namespace of its argument, so it has to stand in Author and
// not in the unnamed namespace, which is closed for it and opened again below. Failed matches then
// show "file: message" instead of raw bytes.
void PrintTo(const AssetProblem& problem, std::ostream* out) {
    *out << problem.file << ": " << problem.message;
}
} // namespace Author

namespace {

class ValidateBrokenCopy : public ::testing::TestWithParam<BrokenCopy> {};

TEST_P(ValidateBrokenCopy, ReportsTheProblemWithItsFile) {
    if (!GameTypesLinked()) {
        GTEST_SKIP() << "built without game/: the shipped game scene cannot load";
    }

    const BrokenCopy& c = GetParam();
    TempFolder folder;
    const fs::path assets = CopyShippedAssets(folder.Path());
    c.breakIt(assets);

    const auto problems = Author::ValidateAssets(assets);

    EXPECT_THAT(problems, Contains(AllOf(Field(&Author::AssetProblem::file, c.file),
                                         Field(&Author::AssetProblem::message, HasSubstr(c.message)))));
    // Besides, only the game scene may notice (its controller logs what it cannot use).
    for (const Author::AssetProblem& problem : problems) {
        // One broken file must not spill problems onto others. For cases that break the scene
        // itself, both alternatives name the same file.
        EXPECT_THAT(problem.file, AnyOf(c.file, "scenes/game.json")) << problem.message;
    }
}

TEST_P(ValidateBrokenCopy, ProgramPrintsTheFileAndExitsOne) {
    if (!GameTypesLinked()) {
        GTEST_SKIP() << "built without game/: the shipped game scene cannot load";
    }

    const BrokenCopy& c = GetParam();
    TempFolder folder;
    const fs::path assets = CopyShippedAssets(folder.Path());
    c.breakIt(assets);

    const ToolRun run = RunTool("validate --assets " + Quote(assets));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The colon and space tie the match to the start of a problem line, as in "samples/cave.json:
    // ", and not to a chance mention of the path.
    EXPECT_THAT(run.output, HasSubstr(std::string(c.file) + ": ")) << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.message));
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, ValidateBrokenCopy, ::testing::ValuesIn(brokenCopies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ValidateAssets, StageWithMeshColliderIsNamedByItsDisplayName) {
    if (!GameTypesLinked()) {
        GTEST_SKIP() << "built without game/: the shipped game scene cannot load";
    }

    TempFolder folder;
    const fs::path assets = CopyShippedAssets(folder.Path());
    EditJson(assets / "stages/stage02.json", [](Engine::Json& json) {
        // With stageName empty the message must still say Stage02. Two children get a mesh
        // collider, yet one problem is expected: it is reported once per stage, not once per
        // object.
        json["components"][0]["stageName"] = "";
        json["children"][0]["components"].push_back({{"type", "MeshShape"}});
        json["children"][1]["components"].push_back({{"type", "MeshShape"}});
    });
    const auto problems = Author::ValidateAssets(assets);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].message, "Stage Stage02 包含有 MeshCollider 的物件");
}

TEST(ValidateAssets, FolderWithoutStageListOrTypeTableReportsBoth) {
    TempFolder folder;
    // The folder holds one valid group, so what is reported comes from the missing tables and not
    // from a file that cannot be read.
    WriteJson(folder.Path() / "groups/empty.json", {{"type", "DataGroup"}, {"title", "Empty"}});
    const auto problems = Author::ValidateAssets(folder.Path());
    // An assertion that stops the test, because the next lines index the list. The exact count is
    // checked further down, where the game's types are linked and the missing scene adds a third
    // problem.
    ASSERT_GE(problems.size(), 2u);
    // A table that is nowhere to be found belongs to no file, so the problem is placed at the
    // assets folder itself, written as ".".
    EXPECT_EQ(problems[0].file, ".");
    EXPECT_THAT(problems[0].message, HasSubstr("no stage list"));
    EXPECT_EQ(problems[1].file, ".");
    EXPECT_THAT(problems[1].message, HasSubstr("no object-type table"));
    if (GameTypesLinked()) {
        ASSERT_EQ(problems.size(), 3u);
        EXPECT_EQ(problems[2].file, "scenes/game.json") << "nor does the game start without its scene";
    }
}

TEST(ValidateAssets, FileThatDoesNotParseIsReportedOnce) {
    if (!GameTypesLinked()) {
        GTEST_SKIP() << "built without game/: the shipped game scene cannot load";
    }

    TempFolder folder;
    const fs::path assets = CopyShippedAssets(folder.Path());
    // The text ends where a value is due. Exactly one problem may follow, although more than one
    // check could stumble over the file.
    WriteText(assets / "samples/broken.json", "{\"type\": ");
    const auto problems = Author::ValidateAssets(assets);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, "samples/broken.json");
}

TEST(ValidateAssets, ProgramRefusesAMissingAssetsFolder) {
    const ToolRun run = RunTool("validate --assets /nonexistent/assets");
    // 2 means that validation could not run at all, as opposed to 1 for assets that were read and
    // found faulty.
    EXPECT_EQ(run.exitCode, 2) << run.output;
}

} // namespace
