// Makes the fuzzers' seed corpora from the shipped files:
//     make_seeds <assets folder> <output folder>
// writes <output>/<target>/<name> for the targets assets, settings, replay, command_line and
// plain_json. JSON is written compact, so the fuzzers mutate content rather than indentation; the
// quick reader's seeds keep the files' own layout, which it must read too.
#include "fuzz/folder_image.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Files = std::vector<std::pair<std::string, std::string>>;

namespace {

// A file that cannot be opened reads as an empty string, which Compact then fails to parse with an
// exception, while a caller using the raw bytes gets an empty seed.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parsing into ordered_json keeps the keys in the file's order, so only the whitespace changes.
std::string Compact(const fs::path& file) {
    return Json::parse(ReadBytes(file)).dump();
}

// The names keep their folder in front, as in "objects/x.json", so one string serves both to find
// the file under `root` and as its path in an image. Directory order is unspecified; sorting makes
// the same assets give the same seeds on every run.
std::vector<std::string> FilesIn(const fs::path& root, const std::string& folder,
                                 const std::string& extension) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(root / folder)) {
        if (entry.path().extension() == extension) {
            files.push_back(folder + "/" + entry.path().filename().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_seeds <assets folder> <output folder>\n";
        return 2;
    }
    const fs::path assets = argv[1];
    const fs::path out = argv[2];
    // Whatever stood in the output folder is deleted, so seeds of assets that are gone do not stay
    // behind.
    fs::remove_all(out);

    // The game as it starts, on the first two stages of the list, with the object types and icons.
    Json stageList = Json::parse(ReadBytes(assets / "settings" / "stage_setting.json"));
    // A reference into stageList, so the cut below also shows in the dump that goes into the
    // image.
    Json& entries = stageList["data"];
    // The list must hold at least two entries, or begin() + 2 would lie past its end.
    entries.erase(entries.begin() + 2, entries.end());
    Files game = {{"scenes/game.json", Compact(assets / "scenes" / "game.json")},
                  {"settings/stage_setting.json", stageList.dump()},
                  {"settings/stage_object_type_setting.json",
                   Compact(assets / "settings" / "stage_object_type_setting.json")}};
    for (const Json& entry : entries) {
        // The entry's value is a path below the assets folder, used both to read the stage and to
        // name it in the image.
        const std::string stage = entry["stageController"].get<std::string>();
        game.emplace_back(stage, Compact(assets / stage));
    }
    // Index 2 is the object type setting in the list above; keep the two in step when that order
    // changes.
    Files typeTable = {game[2]};
    for (const std::string& object : FilesIn(assets, "objects", ".json")) {
        game.emplace_back(object, Compact(assets / object));
        typeTable.push_back(game.back());
    }
    for (const std::string& icon : FilesIn(assets, "icons", ".png")) {
        // Icons are not JSON, so their bytes go in untouched.
        game.emplace_back(icon, ReadBytes(assets / icon));
        typeTable.push_back(game.back());
    }
    Write(out / "assets" / "game", Fuzz::MakeFolderImage(game));
    Write(out / "assets" / "type-table", Fuzz::MakeFolderImage(typeTable));
    for (const std::string& stage : FilesIn(assets, "stages", ".json")) {
        // The stem drops folder and extension: "stages/stage01.json" gives the seed "stage01".
        Write(out / "assets" / fs::path(stage).stem(),
              Fuzz::MakeFolderImage({{stage, Compact(assets / stage)}}));
    }
    for (const std::string& object : FilesIn(assets, "objects", ".json")) {
        // The prefix keeps an object from overwriting the seed of a stage with the same stem.
        Write(out / "assets" / ("object-" + fs::path(object).stem().string()),
              Fuzz::MakeFolderImage({{object, Compact(assets / object)}}));
    }
    Files samples;
    for (const std::string& sample : FilesIn(assets, "samples", ".json")) {
        samples.emplace_back(sample, Compact(assets / sample));
    }
    Write(out / "assets" / "samples", Fuzz::MakeFolderImage(samples));

    // The quick JSON reader meets the files as authored, indentation and all.
    for (const char* folder : {"stages", "objects", "settings", "scenes"}) {
        for (const std::string& file : FilesIn(assets, folder, ".json")) {
            // Four folders share one output folder, so the folder's name goes in front to keep
            // equal stems apart.
            Write(out / "plain_json" / (std::string(folder) + "-" + fs::path(file).stem().string()),
                  ReadBytes(assets / file));
        }
    }

    // Written by hand; "level" is the key the settings target reads, raises and saves again.
    Write(out / "settings" / "level", R"({"level": 3})");
    Write(out / "settings" / "several", R"({"furthest": 7, "level": 2, "stars": -1})");

    for (const std::string& replay : FilesIn(assets, "replays", ".replay")) {
        Write(out / "replay" / fs::path(replay).stem(), Compact(assets / replay));
    }

    // One argument per line, as the command line target splits them; it puts the program name in
    // front itself, so the first entry gives 11 arguments after the name.
    const char* const lines[] = {
        "--headless\n--frames\n240\n--seed\n3\n--tap\n30:360,700\n--tap\n40:@Base\n--record\nrun.replay",
        "--headless\n--autoplay\n--record\nreplays",
        "--replay\nassets/replays/stage01.replay",
        "--size\n720x1280\n--fps\n30\n--screenshot\n60:shot.png\n--click\n100:RestartButton",
        "--tap\n5:360,640+0\n--bench-frames\n100\n--data-dir\n/tmp/data",
    };
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        // Names count from one, "line1" to "line5".
        Write(out / "command_line" / ("line" + std::to_string(i + 1)), lines[i]);
    }
    return 0;
}
