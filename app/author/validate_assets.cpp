/*
 * Loads the content of an assets folder the way the game does and collects what goes wrong as a
 * list of problems, each tied to a file. Validator first loads the JSON files, and Sort keeps the
 * stage lists, type tables and data groups for the later checks. Problems come from two sources,
 * exceptions and error lines caught by the log capture, so the log is cleared before a step and
 * drained into problems after it. The stage lists must be checked before the type tables, because
 * the stages supply the types that the tables are checked against.
 */
#include "app/author/validate_assets.hpp"

#include "data/data_group.hpp"
#include "data/data_group_validation.hpp"
#include "data/stage_object_type_setting.hpp"
#include "engine/audio/sound_clip.hpp"
#include "engine/core/asset_error.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/file_io.hpp"
#include "engine/core/json_nesting.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/template.hpp"
#include "engine/graphics/sprite.hpp"
#ifdef BW_AUTHOR_HAS_GAME
#include "game/game_session.hpp"
#endif
#include "stage/stage_controller.hpp"
#include "stage/stage_object.hpp"
#include "stage/stage_setting.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace Author {

namespace {

// Builds a throwaway setting item of the type and borrows its identifier as the name; "?" stands
// in when it has none.
std::string TypeName(StageObjectTypeEnum type) {
    return StageObjectTypeSettingItem(type, {}, {}).GetID().value_or("?");
}

// The quotes keep a record whose identifier is the text "null" apart from one that has no
// identifier.
std::string IdText(const std::optional<std::string>& id) {
    return id ? "\"" + *id + "\"" : std::string("null");
}

// The indices 1 and 4 give "at /data/1, /data/4", in the JSON pointer form the loader's errors
// use; no indices give an empty text.
std::string Positions(const std::vector<std::size_t>& indices) {
    std::string text;
    for (const std::size_t index : indices) {
        text += (text.empty() ? "at /data/" : ", /data/") + std::to_string(index);
    }
    return text;
}

// What the top of a JSON file says it is, read without the store: a scene file, or a data asset of
// a type. Nothing for a file that cannot be read or parsed (loading it reports why).
struct FileKind {
    bool scene = false;
    std::string type;
};

FileKind KindOf(const fs::path& file) {
    std::string text;
    // Nesting is tested on the raw text, before the parser has to follow it.
    if (!Engine::ReadRegularFile(file, 64 << 20, text).empty() || Engine::FindTooDeepNesting(text)) {
        return {};
    }
    // With exceptions switched off, broken JSON comes back as a discarded value, which is not an
    // object and so ends in the empty kind below.
    const Engine::Json json = Engine::Json::parse(text, nullptr, false);
    if (!json.is_object()) {
        return {};
    }
    const auto type = json.find("type");
    return {json.contains("roots"), type != json.end() && type->is_string() ? type->get<std::string>() : ""};
}

class Validator {
public:
    // Every file a file names is read with it, so each problem shows where it is met first.
    explicit Validator(const fs::path& root) : _store(root) { _store.SetDeferringFileReferences(false); }

    // Meant for one call per Validator: the lists built here are not reset, and the problems are
    // moved out at the end.
    std::vector<AssetProblem> Run() {
        // Loading comes first since it fills the lists and the failed types that the later steps
        // read.
        for (const std::string& file : JsonFiles()) {
            LoadFile(file);
        }
        CheckPictures();
        CheckSounds();
        CheckGameStart();
        for (const auto& [file, list] : _stageLists) {
            CheckStageList(file, *list);
        }
        // A table whose file does not load has that as its problem already.
        if (_stageLists.empty() && _failedTypes.count("StageSetting") == 0) {
            Add(".", "no stage list: no data asset of type StageSetting in the folder");
        }
        if (_typeTables.empty() && _failedTypes.count("StageObjectTypeSetting") == 0) {
            Add(".", "no object-type table: no data asset of type StageObjectTypeSetting in the folder");
        }
        for (const auto& [file, table] : _typeTables) {
            CheckTypeTable(file, *table);
        }
        for (const auto& [file, group] : _groups) {
            CheckGroup(file, *group);
        }
        // A stable sort keeps the problems of one file in the order in which the checks found
        // them.
        std::stable_sort(_problems.begin(), _problems.end(),
                         [](const AssetProblem& a, const AssetProblem& b) { return a.file < b.file; });
        return std::move(_problems);
    }

private:
    // Where a stage object type was first met, kept so that a missing table entry can point to an
    // object that needs it.
    struct TypeUser {
        std::string file;
        std::string objectName;
        StageObjectPurposeEnum purpose;
    };

    std::vector<std::string> JsonFiles() const { return FilesEndingIn(".json"); }

    // The game decodes a picture only when it first draws it: every one is decoded here, so a
    // broken one is found before a player meets it.
    void CheckPictures() {
        for (const std::string& file : FilesEndingIn(".png")) {
            try {
                (void)Engine::Sprite::Load(_store.Root() / file, file)->Pixels();
            } catch (const std::exception& error) {
                // Caught per file, so one broken picture does not keep the others from being
                // decoded.
                Add(file, error.what());
            }
        }
    }

    // Sounds likewise: a headless run never decodes one, a player's first blast would.
    void CheckSounds() {
        for (const std::string& file : FilesEndingIn(".ogg")) {
            try {
                (void)Engine::SoundClip::Load(_store.Root() / file, file)->Samples();
            } catch (const std::exception& error) {
                Add(file, error.what());
            }
        }
    }

    // Gives paths relative to the root with forward slashes, sorted because directory order is
    // unspecified. The extension must match exactly, so .JSON is not found by ".json".
    std::vector<std::string> FilesEndingIn(const char* extension) const {
        std::vector<std::string> files;
        std::error_code error;
        const auto options = fs::directory_options::skip_permission_denied;
        for (fs::recursive_directory_iterator it(_store.Root(), options, error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().extension() == extension && it->is_regular_file(error)) {
                files.push_back(it->path().lexically_relative(_store.Root()).generic_string());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    void Add(std::string file, std::string message) {
        AssetProblem problem{std::move(file), std::move(message)};
        // The same fault can be met more than once, for example by loading a broken file and again
        // by loading a file that names it; equal file and message count as one problem.
        if (std::find(_problems.begin(), _problems.end(), problem) == _problems.end()) {
            _problems.push_back(std::move(problem));
        }
    }

    // Files the problem under the file the error names, which may be another than the one being
    // loaded. A pointer /data/2 with the reason "bad" reads "at /data/2: bad".
    void Add(const Engine::AssetError& error) {
        Add(error.File(),
            error.Pointer().empty() ? error.Reason() : "at " + error.Pointer() + ": " + error.Reason());
    }

    // The error lines logged since the last call become problems of `file`.
    void TakeLoggedErrors(const std::string& file) {
        for (const std::string& line : _log.Messages(Engine::LogLevel::Error)) {
            Add(file, line);
        }
        _log.Clear();
    }

    // Loads one file and turns its failure into a problem instead of letting it end the run, so
    // the remaining files are still checked.
    void LoadFile(const std::string& file) {
        _log.Clear();
        // Taken from the text beforehand, because after a failed load there is no asset left to
        // ask for its type.
        const FileKind kind = KindOf(_store.Root() / file);
        try {
            if (kind.scene) {
                // The scene lives only inside this block, so it is destroyed before the log is
                // drained and errors logged during its teardown count too.
                Engine::Scene scene;
                _store.LoadScene(file, scene);
            } else {
                Sort(file, _store.Load(file));
            }
        } catch (const Engine::AssetError& error) {
            Add(error);
            // Lets Run tell a table that failed to load from one that is absent, and so not report
            // it a second time as missing.
            _failedTypes.insert(kind.type);
        } catch (const std::exception& error) {
            Add(file, error.what());
            _failedTypes.insert(kind.type);
        }
        TakeLoggedErrors(file);
    }

    // What the game loads when it starts, by the game's own start: the scene, the stage list and the
    // object-type table it names, the stage it enters first. A scene file that is missing, cannot be
    // read or lies outside the folder is a problem here as it is for the game.
    void CheckGameStart() {
#ifdef BW_AUTHOR_HAS_GAME
        GameSessionOptions options;
        options.assetsDir = _store.Root();
        const std::string scene = options.scenePath;
        _log.Clear();
        try {
            // Constructing the session is the whole test; it is destroyed at once, and no frame is
            // asked of it here.
            GameSession session(options);
        } catch (const Engine::AssetError& error) {
            Add(error);
        } catch (const std::exception& error) {
            std::string reason = error.what();
            // The problem already carries the file, so a leading "scenes/game.json: " is cut, 16
            // characters of path plus 2 for the colon and space.
            if (reason.rfind(scene + ": ", 0) == 0) {
                reason.erase(0, scene.size() + 2);
            }
            Add(scene, "the game does not start: " + reason);
        }
        TakeLoggedErrors(scene);
#endif
    }

    // Assets of other types are dropped here, as loading them was their check.
    void Sort(const std::string& file, const Engine::Ref<Engine::Asset>& asset) {
        if (auto list = Engine::RefCast<StageSetting>(asset)) {
            _stageLists.emplace_back(file, list);
        } else if (auto table = Engine::RefCast<StageObjectTypeSetting>(asset)) {
            _typeTables.emplace_back(file, table);
        } else if (auto group = Engine::RefCast<DataGroup>(asset)) {
            _groups.emplace_back(file, group);
        }
    }

    // An empty entry is told apart from one without a template, and neither stops the check of the
    // entries after it.
    void CheckStageList(const std::string& file, const StageSetting& list) {
        for (std::size_t i = 0; i < list.data.size(); ++i) {
            const std::string at = "at /data/" + std::to_string(i) + ": ";
            const auto& entry = list.data[i];
            if (!entry) {
                Add(file, at + "the stage entry is empty");
            } else if (!entry->stageController) {
                Add(file, at + "the stage entry has no stage template");
            } else {
                CheckStage(*entry->stageController);
            }
        }
    }

    void CheckStage(const StageController& stage) {
        // Several entries can name the same stage; only the first visit checks it, so its objects
        // are not walked again.
        if (!_checkedStages.insert(&stage).second) {
            return;
        }
        const Engine::Template* tree = stage.GetObject().GetTemplate();
        // A template without a path, or a stage without a template, is reported under "?".
        const std::string file = tree != nullptr && !tree->AssetPath().empty() ? tree->AssetPath() : "?";
        _log.Clear();
        // The result is taken from the error lines the call logs, not from a return value.
        stage.VaildStage();
        TakeLoggedErrors(file);
        for (const auto& object : stage.GetObject().FindAllBelow<StageObject>()) {
            const StageObjectPurposeEnum purpose = object->stageObjectPurpose;
            if (purpose == StageObjectPurposeEnum::Stay || purpose == StageObjectPurposeEnum::Discard) {
                // emplace keeps the first user of a type, so a type used by fifty objects gives
                // one problem per table, naming the first object.
                _usedTypes.emplace(static_cast<int>(object->stageObjectType),
                                   TypeUser{file, object->GetObject().Name(), purpose});
            }
        }
    }

    // Needs `_usedTypes` complete, so it runs after the stage lists have been checked.
    void CheckTypeTable(const std::string& file, const StageObjectTypeSetting& table) {
        // Maps each type to the indices of its entries: the same type at 0 and 3 yields "has 2
        // entries: at /data/0, /data/3", and a type without a key has no entry.
        std::map<int, std::vector<std::size_t>> positions;
        for (std::size_t i = 0; i < table.Data().size(); ++i) {
            positions[static_cast<int>(table.Data()[i].type)].push_back(i);
        }
        for (const auto& [type, indices] : positions) {
            if (indices.size() > 1) {
                Add(file, "type " + TypeName(static_cast<StageObjectTypeEnum>(type)) + " has " +
                              std::to_string(indices.size()) + " entries: " + Positions(indices));
            }
        }
        for (const auto& [type, user] : _usedTypes) {
            // Reported against the table, where the entry has to be added, while the message names
            // the object and its stage file.
            if (positions.count(type) == 0) {
                Add(file, "no entry for type " + TypeName(static_cast<StageObjectTypeEnum>(type)) +
                              ", which the " +
                              (user.purpose == StageObjectPurposeEnum::Stay ? "Stay" : "Discard") +
                              " object \"" + user.objectName + "\" of " + user.file + " has");
            }
        }
    }

    void CheckGroup(const std::string& file, const DataGroup& group) {
        try {
            // The map of positions is built only once a repeat is known to exist; it serves to say
            // where the repeats are.
            if (DataGroupValidation::DataHaveRepeatId(group)) {
                std::map<std::optional<std::string>, std::vector<std::size_t>> positions;
                for (std::size_t i = 0; i < group.Data().size(); ++i) {
                    // Empty entries have no identifier to ask for and are reported further down;
                    // `i` still counts them, so the positions match the file's array.
                    if (const auto& record = group.Data()[i]) {
                        // Records without an identifier share the null key, so two of them are
                        // reported as a repeat as well.
                        positions[record->GetID()].push_back(i);
                    }
                }
                for (const auto& [id, indices] : positions) {
                    if (indices.size() > 1) {
                        Add(file, "records share the identifier " + IdText(id) + ": " + Positions(indices));
                    }
                }
            }
        } catch (const std::exception& error) {
            // An identifier that throws ends the search for repeats in this group only; the test
            // for empty entries below still runs.
            Add(file, std::string("a record cannot give its identifier: ") + error.what());
        }
        if (DataGroupValidation::DataHaveNull(group)) {
            for (std::size_t i = 0; i < group.Data().size(); ++i) {
                if (!group.Data()[i]) {
                    Add(file, "at /data/" + std::to_string(i) + ": the entry is empty");
                }
            }
        }
    }

    Engine::AssetStore _store;
    // Captures for as long as the Validator lives, so each step must clear it or lines from an
    // earlier step would be blamed on the wrong file.
    Engine::LogCapture _log;
    std::vector<AssetProblem> _problems;
    std::vector<std::pair<std::string, Engine::Ref<StageSetting>>> _stageLists;
    std::vector<std::pair<std::string, Engine::Ref<StageObjectTypeSetting>>> _typeTables;
    std::vector<std::pair<std::string, Engine::Ref<DataGroup>>> _groups;
    // Holds addresses, so two stages count as the same only when they are the same object.
    std::set<const StageController*> _checkedStages;
    // The "type" texts of files that failed to load, with "" for a file whose type could not be
    // told.
    std::set<std::string> _failedTypes;
    // Keyed by the number of the stage object type, as are the positions in CheckTypeTable, so the
    // two can be compared directly.
    std::map<int, TypeUser> _usedTypes;
};

} // namespace

// A fresh Validator for each call, so no problems or loaded assets carry over from one folder to
// the next.
std::vector<AssetProblem> ValidateAssets(const fs::path& root) {
    return Validator(root).Run();
}

} // namespace Author
