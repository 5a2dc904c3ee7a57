// Every bad input the game meets, fed to the real programs: a broken asset, replay, settings file
// or argument. The game refuses it with exit status 2 (1 for a replay it cannot write) and one
// error line naming the file or the flag, no sanitizer speaks up (in the sanitizer build), and the
// stored level stays as it was. For a broken asset, the authoring tool's validate reports the
// same problem, in the same words. A broken settings file is not refused: the game starts with
// the defaults and says so in one error line, and keeps the broken file.
#include "tests/app/program_run.hpp"
#include "tests/named_case.hpp"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Bounds each run of a program, so a game that hangs, for example on opening a FIFO, shows up as
// timedOut instead of blocking the suite.
constexpr auto timeout = std::chrono::seconds(300);
// Serves twice: these exact bytes, newline included, are compared after a run to show that nothing
// rewrote the file, and PlayFirst parses the level out of them.
const std::string storedLevel = "{\"level\": 2}\n";

// A file that cannot be opened gives an empty string and no exception, so a lost settings file
// fails the comparison with the stored level.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary and closes at the end of the statement, so the whole text is
    // written out before a program is started on it.
    std::ofstream(file, std::ios::binary) << text;
}

// Json is the ordered kind here, so members keep their places when the file is written back.
// Parsing throws if the file is not valid JSON, so a case that wants broken syntax has to write
// text instead.
void EditJson(const fs::path& file, const std::function<void(Json&)>& edit) {
    Json json = Json::parse(ReadText(file));
    edit(json);
    WriteText(file, json.dump(2));
}

// The first component of `type` in an object tree, depth first (the shipped stages change, so the
// cases find what they break instead of naming its place).
Json* FindComponent(Json& object, const std::string& type) {
    // Testing with contains first keeps the search from changing the tree: operator[] on a Json
    // that is not const adds a missing member as null, and EditJson would save it.
    if (object.contains("components")) {
        for (Json& component : object["components"]) {
            if (component["type"] == type) {
                return &component;
            }
        }
    }
    if (object.contains("children")) {
        for (Json& child : object["children"]) {
            // An object's own components come before its children's, and the first hit ends the
            // search. The pointer leads into the caller's tree, so writing through it edits the
            // stage.
            if (Json* found = FindComponent(child, type)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The first component that has `member`, depth first.
Json* FindComponentWith(Json& object, const std::string& member) {
    // The same walk as FindComponent, but matching on a member's presence, for cases that need a
    // reference of a given name whatever component holds it.
    if (object.contains("components")) {
        for (Json& component : object["components"]) {
            if (component.contains(member)) {
                return &component;
            }
        }
    }
    if (object.contains("children")) {
        for (Json& child : object["children"]) {
            if (Json* found = FindComponentWith(child, member)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Looks at the top level of the scene only. It throws where the component searches return null, so
// callers can chain on the result and a renamed root is named in the failure.
Json& RootNamed(Json& scene, const std::string& name) {
    for (Json& root : scene["roots"]) {
        if (root["name"] == name) {
            return root;
        }
    }
    throw std::runtime_error("no root " + name);
}

// Writes all openings and then all closings: Nested(2, "[", "]") gives "[[]]". It works on text,
// so the depth is not limited by recursion or by a Json tree.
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

/// A process id that no process has now (a child that has ended).
pid_t EndedProcess() {
    // The child leaves through _exit, so it runs none of the test program's exit handlers. Waiting
    // for it matters too: until it is reaped, a finished child still occupies its process id.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

/// The folders of one case: a scratch folder, the data folder (holding the stored level) and the
/// assets (the shipped ones, or a copy of them for a case that breaks one).
struct Folders {
    fs::path folder;
    fs::path data;
    fs::path assets;
};

// The kind steers the fixture and the test: Asset cases get a private copy of the assets and are
// also run through validate, and Settings cases are read from standard output because the game
// keeps running. Replay and Argument cases are treated alike.
enum class Kind { Asset, Replay, Argument, Settings };

struct BadInput : BwTesting::NamedCase {
    Kind kind;
    // Null when the arguments alone are the bad input. Otherwise it runs after SetUp, so the
    // stored level and the folders already exist.
    std::function<void(const Folders&)> prepare;
    /// After --headless --frames 3 --data-dir DATA --assets ASSETS; "{folder}" is the scratch folder.
    std::vector<std::string> arguments;
    int status;
    /// What the error line says (the file or the flag, and what is wrong).
    std::vector<std::string> mentions;
    /// For settings cases: what must hold of the data folder afterwards.
    std::function<void(const Folders&)> check = {};
};

// The game reads a stage when it plays it: a case that breaks a stage makes it the one the stored
// level plays (the list's entry at that level names it).
void PlayFirst(const Folders& s, const std::string& stage) {
    // The stored level counts from zero: level 2 picks data[2], the third entry, and the game then
    // starts on the given stage. The list has to have that entry.
    EditJson(s.assets / "settings/stage_setting.json", [&](Json& j) {
        j["data"][Json::parse(storedLevel)["level"].get<std::size_t>()]["stageController"] = stage;
    });
}

// Breaks the stage and also makes it the one that is played. Without the second step the game
// would start on another stage, never read the broken one and exit with 0.
void Stage01(const Folders& s, const std::function<void(Json&)>& edit) {
    EditJson(s.assets / "stages/stage01.json", edit);
    PlayFirst(s, "stages/stage01.json");
}

// Needs no PlayFirst, because the game scene is loaded at each start whatever the stored level is.
void Scene(const Folders& s, const std::function<void(Json&)>& edit) {
    EditJson(s.assets / "scenes/game.json", edit);
}

void Replay(const Folders& s, const std::string& text) {
    // The name has to match the one in replayArguments.
    WriteText(s.folder / "bad.replay", text);
}

const std::vector<std::string> replayArguments = {"--replay", "{folder}/bad.replay"};

// Each mention must occur in the one error line, in any order. Paths are often cut after
// /children/ and picked up again at the member, because the index between them depends on where
// the search found the component.
const BadInput badInputs[] = {
    // Authored values out of their range, or of the wrong kind.
    {"MassOfZero",
     Kind::Asset,
     [](const Folders& s) { Stage01(s, [](Json& j) { (*FindComponent(j, "RigidBody"))["mass"] = 0; }); },
     {},
     2,
     {"stages/stage01.json: at /children/", "/mass: must be positive, found 0"}},
    {"BoxWithAFlatSide",
     Kind::Asset,
     [](const Folders& s) {
         // One zero side is enough to be refused, though the other two are fine.
         Stage01(s, [](Json& j) { (*FindComponent(j, "BoxShape"))["size"] = {1, 0, 1}; });
     },
     {},
     2,
     {"stages/stage01.json: at /children/", "/size: every component must be positive"}},
    {"NegativeSphereRadius",
     Kind::Asset,
     [](const Folders& s) { Stage01(s, [](Json& j) { (*FindComponent(j, "SphereShape"))["radius"] = -1; }); },
     {},
     2,
     {"stages/stage01.json: at /children/", "/radius: must be positive, found -1"}},
    {"DampingOutsideZeroToOne",
     Kind::Asset,
     [](const Folders& s) {
         Stage01(s, [](Json& j) { (*FindComponent(j, "RigidBody"))["angularDamping"] = 1.5; });
     },
     {},
     2,
     {"stages/stage01.json: at /children/", "/angularDamping: must be in 0..1"}},
    {"CameraFarBelowTheFloatRange",
     Kind::Asset,
     [](const Folders& s) {
         // The value fits a double, so the JSON parser accepts it; only the narrowing to a float,
         // which ends near 3.4e38, can refuse it.
         Scene(s, [](Json& j) { RootNamed(j, "MainCamera")["position"] = {0, -1e308, 0}; });
     },
     {},
     2,
     {"scenes/game.json: at /roots/0/position/1: the number -1e+308 is outside the range of a float"}},
    {"PositionNotFinite",
     Kind::Asset,
     [](const Folders& s) { Stage01(s, [](Json& j) {
                                // JSON has no literal for infinity, so it is given as a string.
                                // The expected message asks for a finite number, whereas a word
                                // such as "high" is answered with "expected a number".
                                j["children"][1]["position"] = {0, "Infinity", 0};
                            }); },
     {},
     2,
     {"stages/stage01.json: at /children/1/position/1: expected a finite number"}},
    {"TemplateWhereASceneObjectIsNeeded",
     Kind::Asset,
     [](const Folders& s) {
         // The member needs an object that lives in the scene, while a bare file path refers to a
         // template in another file.
         Scene(s, [](Json& j) {
             RootNamed(j, "GamePlayController")["components"][0]["targetsRoot"] = "objects/tnt.json";
         });
     },
     {},
     2,
     {"scenes/game.json: at /roots/", "/targetsRoot:", "another file (a template)"}},
    {"DeeplyNestedArraysInAMember",
     Kind::Asset,
     [](const Folders& s) {
         std::string text = ReadText(s.assets / "stages/stage05.json");
         const std::size_t at = text.find("\"mass\": ");
         // Replaces the text from "mass" up to the next comma, newline or closing brace, leaving
         // the rest of the file as it was. Splicing text avoids building and dumping a tree
         // 100,000 levels deep in the test itself.
         text.replace(at, text.find_first_of(",\n}", at) - at, "\"mass\": " + Nested(100'000, "[", "]"));
         WriteText(s.assets / "stages/stage05.json", text);
         PlayFirst(s, "stages/stage05.json");
     },
     {},
     2,
     {"stages/stage05.json: not accepted: arrays and objects nested deeper than 256 levels"}},
    {"DeeplyNestedChildren",
     Kind::Asset,
     [](const Folders& s) {
         // Each level opens an array and an object, so the limit of 256 is passed after some 128
         // of the 50,000 levels. Here the depth lies in the children, and in the case above inside
         // a single value.
         WriteText(s.assets / "stages/stage01.json",
                   R"({"name": "Stage01", "components": [{"type": "StageController"}], "children": )" +
                       Nested(50'000, R"([{"name": "Deeper", "children": )", "[]}]") + "}");
         PlayFirst(s, "stages/stage01.json");
     },
     {},
     2,
     {"stages/stage01.json: not accepted: arrays and objects nested deeper than 256 levels"}},
    {"NumberTooLargeForADouble",
     Kind::Asset,
     [](const Folders& s) {
         std::string text = ReadText(s.assets / "stages/stage05.json");
         const std::size_t at = text.find("\"mass\": ");
         // Spliced in as text because no Json number can hold 1e999: the parser stops with an
         // overflow, so the file counts as invalid JSON and not as a value out of range.
         text.replace(at, text.find_first_of(",\n}", at) - at, "\"mass\": 1e999");
         WriteText(s.assets / "stages/stage05.json", text);
         PlayFirst(s, "stages/stage05.json");
     },
     {},
     2,
     {"stages/stage05.json: not valid JSON", "number overflow"}},
    {"StageReferringToTheGameScene",
     Kind::Asset,
     [](const Folders& s) {
         // Some component of stage01.json has to have a "rigid" member, as the result is
         // dereferenced at once. The new reference is well formed, but a stage may not point into
         // the scene file.
         Stage01(s, [](Json& j) {
             (*FindComponentWith(j, "rigid"))["rigid"] = "scenes/game.json#/MainCamera:Camera";
         });
     },
     {},
     2,
     {"stages/stage01.json: at /children/", "/rigid:", "names the scene file scenes/game.json"}},
    {"GameSceneMissing",
     Kind::Asset,
     [](const Folders& s) { fs::remove(s.assets / "scenes/game.json"); },
     {},
     2,
     {"scenes/game.json: cannot read the file"}},
    {"GameSceneSymlinkedAway",
     Kind::Asset,
     [](const Folders& s) {
         // The moved file lands in the scratch folder, one level above the assets. The link leads
         // to a readable scene, so the refusal must come from where the path ends.
         fs::rename(s.assets / "scenes/game.json", s.folder / "game.json");
         fs::create_symlink(s.folder / "game.json", s.assets / "scenes/game.json");
     },
     {},
     2,
     {"scenes/game.json: the path \"scenes/game.json\" leaves the assets folder"}},
    {"GameSceneIsAFolder",
     Kind::Asset,
     [](const Folders& s) {
         fs::remove(s.assets / "scenes/game.json");
         fs::create_directory(s.assets / "scenes/game.json");
     },
     {},
     2,
     {"scenes/game.json: cannot read the file:", "is a folder, not a regular file"}},

    // Replays.
    {"ReplayStageAtTheLargestInteger",
     Kind::Replay,
     [](const Folders& s) { Replay(s, R"({"seed": 1, "stage": 2147483647, "frames": 10})"); },
     replayArguments,
     2,
     {"bad.replay: at /stage: expected a whole number from 0 to 2147483646"}},
    {"ReplayStageBeyondTheStageList",
     Kind::Replay,
     [](const Folders& s) { Replay(s, R"({"seed": 1, "stage": 50, "frames": 10})"); },
     replayArguments,
     2,
     {"bad.replay: its stage 51 is not in the stage list, which has "}},
    {"ReplayOfAThousandTrillionFrames",
     Kind::Replay,
     [](const Folders& s) { Replay(s, R"({"seed": 1, "stage": 0, "frames": 1e15})"); },
     replayArguments,
     2,
     {"bad.replay: at /frames: expected a whole number from 1 to 100000000"}},
    {"ReplayWithANegativeSeed",
     Kind::Replay,
     [](const Folders& s) { Replay(s, R"({"seed": -1, "stage": 0, "frames": 10})"); },
     replayArguments,
     2,
     {"bad.replay: at /seed"}},
    {"ReplayTapHoldingPastTheLargestFrame",
     Kind::Replay,
     [](const Folders& s) {
         // The hold is the largest signed 64-bit number, so adding it to frame 5 would overflow.
         // It has to be refused on its own, before any end frame is worked out.
         Replay(
             s,
             R"({"seed": 1, "stage": 0, "frames": 10, "taps": [{"frame": 5, "x": 1, "y": 1, "hold": 9223372036854775807}]})");
     },
     replayArguments,
     2,
     {"bad.replay: at /taps/0/hold"}},
    {"ReplayOfAFolder",
     Kind::Replay,
     [](const Folders& s) { fs::create_directory(s.folder / "bad.replay"); },
     replayArguments,
     2,
     {"bad.replay is a folder, not a regular file"}},
    {"ReplayThatIsNoJson",
     Kind::Replay,
     [](const Folders& s) { Replay(s, "{\"seed\": 1,"); },
     replayArguments,
     2,
     {"bad.replay: not a replay"}},

    // Arguments.
    {"TapHoldingPastTheLargestFrame",
     Kind::Argument,
     nullptr,
     {"--tap", "5:360,640+9223372036854775807"},
     2,
     {"--tap \"5:360,640+9223372036854775807\": the hold"}},
    {"TapAtTheLargestFrame",
     Kind::Argument,
     nullptr,
     {"--tap", "9223372036854775807:1,1"},
     2,
     {"--tap \"9223372036854775807:1,1\": frames count from 1 to 100000000"}},
    {"NegativeSeed", Kind::Argument, nullptr, {"--seed", "-1"}, 2, {"--seed: a whole number from 0 to"}},
    {"SeedBeyondSixtyFourBits",
     Kind::Argument,
     nullptr,
     {"--seed", "18446744073709551616"},
     2,
     {"--seed: a whole number from 0 to 18446744073709551615"}},
    {"FrameRateNotANumber",
     Kind::Argument,
     nullptr,
     {"--fps", "nan"},
     2,
     {"--fps: a finite number is expected"}},
    {"FramesNotAWholeNumber", Kind::Argument, nullptr, {"--frames", "1e3"}, 2, {"--frames: a whole number"}},
    {"UnknownOption", Kind::Argument, nullptr, {"--bogus"}, 2, {"--bogus"}},
    {"RecordToAFullDevice",
     Kind::Argument,
     nullptr,
     {"--record", "/dev/full"},
     1,
     {"the replay /dev/full was not written", "not a regular file"}},
    {"RecordOverAFolder",
     Kind::Argument,
     [](const Folders& s) { fs::create_directory(s.folder / "taken"); },
     {"--record", "{folder}/taken"},
     1,
     {"/taken was not written", "is a folder, not a regular file"}},

    // Settings: the game starts on the defaults with one error line, and keeps what it found.
    {"SettingsFileIsAFifo",
     Kind::Settings,
     [](const Folders& s) {
         // SetUp has already stored a level under this name, and mkfifo fails on a path that
         // exists.
         fs::remove(s.data / "settings.json");
         ASSERT_EQ(::mkfifo((s.data / "settings.json").c_str(), 0644), 0);
     },
     {},
     0,
     {"settings.json", "a FIFO, not a regular file"},
     [](const Folders& s) {
         // The FIFO must still be there, so saving has not put a regular file in its place either.
         EXPECT_TRUE(fs::is_fifo(s.data / "settings.json"));
     }},
    {"AnalyticsFileIsAFifo",
     Kind::Settings,
     [](const Folders& s) { ASSERT_EQ(::mkfifo((s.data / "analytics.jsonl").c_str(), 0644), 0); },
     {},
     0,
     {"Could not write analytics to", "analytics.jsonl"},
     [](const Folders& s) {
         // Only the analytics fail here: the level was readable, and it must come through
         // unchanged.
         EXPECT_EQ(ReadText(s.data / "settings.json"), storedLevel);
     }},
    {"CorruptSettingsWhoseAsideNameIsTaken",
     Kind::Settings,
     [](const Folders& s) {
         // The text lacks its closing brace. With a folder occupying the first aside name, the
         // broken file has to go to the next one, settings.json.corrupt.1, with its bytes
         // unchanged.
         WriteText(s.data / "settings.json", "{\"level\": 2");
         fs::create_directory(s.data / "settings.json.corrupt");
     },
     {},
     0,
     {"settings.json is corrupt", "kept aside as", "settings.json.corrupt.1"},
     [](const Folders& s) {
         EXPECT_EQ(ReadText(s.data / "settings.json.corrupt.1"), "{\"level\": 2");
     }},
    {"TemporaryFileOfAKilledSave",
     Kind::Settings,
     [](const Folders& s) {
         // The name carries the id of a process that has ended, so no running game can still be
         // writing this file and the next start may remove it.
         WriteText(s.data / ("settings.json.tmp." + std::to_string(EndedProcess())), "{\"lev");
     },
     {},
     0,
     {},
     [](const Folders& s) {
         // This case expects no error line at all: the leftover disappears silently, and the real
         // settings file is not touched.
         for (const auto& entry : fs::directory_iterator(s.data)) {
             EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr(".tmp.")))
                 << "left behind";
         }
         EXPECT_EQ(ReadText(s.data / "settings.json"), storedLevel);
     }},
};

class BadInputTest : public ::testing::TestWithParam<BadInput> {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        std::string name = std::string("bw-bad-input-") + info->name() + "-" + std::to_string(::getpid());
        // The name of a parameterized test holds a slash before the case name, which would
        // otherwise make a nested folder: ".../MassOfZero" becomes "...-MassOfZero".
        std::replace(name.begin(), name.end(), '/', '-');
        setup.folder = fs::temp_directory_path() / name;
        // Process ids come round again, so a folder left by an earlier run that was cut off may
        // have this very name.
        fs::remove_all(setup.folder);
        fs::create_directories(setup.folder);
        setup.data = setup.folder / "data";
        WriteText(setup.data / "settings.json", storedLevel);
        setup.assets = fs::path(BW_SOURCE_DIR) / "assets";
        // Only Asset cases work on a copy; the others point at the assets in the source tree. A
        // case whose prepare changes anything under assets must therefore be of kind Asset, or it
        // would edit the source tree.
        if (GetParam().kind == Kind::Asset) {
            setup.assets = setup.folder / "assets";
            fs::copy(fs::path(BW_SOURCE_DIR) / "assets", setup.assets, fs::copy_options::recursive);
        }
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed cleanup does not turn into a
        // failed test.
        fs::remove_all(setup.folder, ignored);
    }

    std::vector<std::string> Arguments(const std::string& program,
                                       const std::vector<std::string>& own) const {
        std::vector<std::string> arguments = {program};
        // Taken by value, because the placeholder is filled in on a copy and the shared case table
        // has to stay as it is.
        for (std::string argument : own) {
            if (const auto at = argument.find("{folder}"); at != std::string::npos) {
                // 8 is the length of "{folder}": "{folder}/bad.replay" becomes the scratch folder
                // followed by "/bad.replay". Only the first placeholder in an argument is
                // replaced.
                argument.replace(at, 8, setup.folder.string());
            }
            arguments.push_back(argument);
        }
        return arguments;
    }

    Folders setup;
};

// Prepares the case, runs the game once, and then judges the same run by its exit status, its
// error line, the state of the data folder and, for assets, by what validate says about the same
// files.
TEST_P(BadInputTest, IsRefusedWithOneClearLineAndNoHarm) {
    const BadInput& c = GetParam();
    if (c.prepare) {
        c.prepare(setup);
    }
    std::vector<std::string> arguments = {
        "--headless", "--frames", "3", "--data-dir", setup.data.string(), "--assets", setup.assets.string()};
    // The case's arguments follow the common ones, so FramesNotAWholeNumber passes --frames twice,
    // first 3 and then 1e3, and the second must still be checked.
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const AppTest::ProgramRun run = AppTest::Run(Arguments(BW_GAME_PROGRAM, arguments), timeout);
    const std::string output = run.out + run.err;
    // Stops here on a timeout, since the exit status and output of a game that hung would only add
    // misleading failures.
    ASSERT_FALSE(run.timedOut) << "the game hung\n" << output;
    EXPECT_EQ(run.status, c.status) << output;
    EXPECT_FALSE(run.SanitizerReported()) << output;

    std::vector<std::string> errorLines;
    if (c.kind == Kind::Settings) {
        // The game goes on running in these cases, so the complaint is a log line on standard
        // output, and the error stream stays empty.
        EXPECT_TRUE(run.err.empty()) << output;
        std::size_t start = 0;
        // Collects the lines that begin with the 8 characters "[error] ". For "[error] a\nb\n" the
        // first newline is at 9, so "[error] a" is kept and the search goes on from 10. Text after
        // the last newline is not looked at.
        for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
            if (run.out.compare(start, 8, "[error] ") == 0) {
                errorLines.push_back(run.out.substr(start, end - start));
            }
        }
        // A case without mentions expects silence, any other exactly one line.
        EXPECT_EQ(errorLines.size(), c.mentions.empty() ? 0u : 1u) << output;
    } else {
        errorLines = run.ErrorLines();
        // Has to stop the test on failure, because the first line is read just below and again for
        // validate.
        ASSERT_EQ(errorLines.size(), 1u) << output;
        EXPECT_THAT(errorLines[0], StartsWith("blastwater: "));
        EXPECT_THAT(run.out, ::testing::Not(HasSubstr("[error]"))) << output;
        EXPECT_EQ(ReadText(setup.data / "settings.json"), storedLevel) << "the stored level changed";
    }
    for (const std::string& mention : c.mentions) {
        // Settings cases come here even if the count above was wrong, so the list may be empty.
        ASSERT_FALSE(errorLines.empty());
        EXPECT_THAT(errorLines[0], HasSubstr(mention));
    }
    if (c.check) {
        c.check(setup);
    }

#ifdef BW_AUTHOR_PROGRAM
    if (c.kind == Kind::Asset) {
        // validate checks by the same code, and says the same as the game.
        const std::string prefix = "blastwater: bad assets: ";
        // The game puts this prefix before the problem. What remains, such as
        // "stages/stage01.json: at /children/...", must occur word for word in validate's output.
        ASSERT_THAT(errorLines[0], StartsWith(prefix));
        const AppTest::ProgramRun validate =
            AppTest::Run({BW_AUTHOR_PROGRAM, "validate", "--assets", setup.assets.string()}, timeout);
        // The same fault gives 1 here, where the game itself exits with 2.
        EXPECT_EQ(validate.status, 1) << validate.out << validate.err;
        EXPECT_THAT(validate.out, HasSubstr(errorLines[0].substr(prefix.size())));
        EXPECT_FALSE(validate.SanitizerReported()) << validate.out << validate.err;
    }
#endif
}

// GoogleTest builds each test's name from the case name, so names have to be unique and free of
// spaces and punctuation. SetUp uses them for the scratch folder as well.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(badInputs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The game reads a stage when it first plays it, so a broken stage that is not played does not
// keep the game from starting; once it is played it is refused as at the start, naming the file,
// with the stored level untouched.
TEST(BrokenStageTest, IsRefusedWhenItIsFirstPlayedNotBefore) {
    const fs::path folder = fs::temp_directory_path() / ("bw-broken-stage-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path assets = folder / "assets";
    const fs::path data = folder / "data";
    fs::copy(fs::path(BW_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    // A string where a coordinate belongs. The edit is made once, and all three runs below use the
    // same broken copy.
    EditJson(assets / "stages/stage02.json", [](Json& j) { j["children"][0]["position"] = {0, "high", 0}; });
    const std::string reason = "stages/stage02.json: at /children/0/position/1: expected a number";
    const std::string progress = "{\"level\": 2, \"furthest\": 2}\n";
    const auto run = [&](const std::string& stored, std::vector<std::string> more) {
        // Written anew for each run, so that no run starts from what an earlier one stored.
        WriteText(data / "settings.json", stored);
        std::vector<std::string> arguments = {BW_GAME_PROGRAM, "--headless", "--data-dir",
                                              data.string(),   "--assets",   assets.string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return AppTest::Run(arguments, timeout);
    };

    // Level 2 counts from zero and so plays the third stage. The broken second stage is listed but
    // not read, and the game must run without a single error line.
    const AppTest::ProgramRun elsewhere = run(progress, {"--frames", "3"});
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.out << elsewhere.err;
    EXPECT_TRUE(elsewhere.ErrorLines().empty()) << elsewhere.err;

    struct Case {
        const char* name;
        std::string stored;
        std::vector<std::string> arguments;
    };
    // Both ways lead to the second stage: the first through the stored level 1, the second by
    // clicking its tile on the map. The second starts from the same progress that ran without
    // trouble above, so the refusal comes from choosing the stage.
    const Case cases[] = {
        {"played at the start", "{\"level\": 1}\n", {"--frames", "3"}},
        {"chosen on the stage map",
         progress,
         {"--title", "--click", "2:StagesButton", "--click", "4:StageTile2", "--frames", "6"}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure in the loop, which would otherwise not tell which of
        // the two runs it belongs to.
        SCOPED_TRACE(c.name);
        const AppTest::ProgramRun refused = run(c.stored, c.arguments);
        EXPECT_EQ(refused.status, 2) << refused.out << refused.err;
        EXPECT_FALSE(refused.SanitizerReported()) << refused.err;
        const std::vector<std::string> lines = refused.ErrorLines();
        ASSERT_EQ(lines.size(), 1u) << refused.out << refused.err;
        EXPECT_THAT(lines[0], StartsWith("blastwater: bad assets: " + reason));
        // Choosing the broken stage must not be saved as progress, so the file still holds exactly
        // what was written before the run.
        EXPECT_EQ(ReadText(data / "settings.json"), c.stored) << "the stored level changed";
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace
