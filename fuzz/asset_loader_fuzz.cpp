// Fuzzes the asset loader over a folder image (folder_image.hpp): every JSON file of the image is
// loaded as the game and the authoring checks load it, every template is copied into one scene with
// physics, which runs a frame, and an image holding scenes/game.json starts the game on it and runs
// a few frames with a tap. An authored file may be refused with an asset error (or the game may
// refuse to start); anything else (an assertion, a crash, undefined behaviour, a leak, a hang, an
// exception out of a frame) is a finding. A template that loads must also save as it loads: its
// JSON read back gives the same JSON.
#include "engine/core/asset_error.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/template.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/tween/tween_system.hpp"
#include "fuzz/folder_image.hpp"
#include "game/game_session.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

bool IsSceneFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const Engine::Json json = Engine::Json::parse(in, nullptr, false);
    return json.is_object() && json.contains("roots");
}

std::unique_ptr<Engine::Scene> SceneWithPhysics() {
    auto scene = std::make_unique<Engine::Scene>();
    Engine::PhysicsWorld::Of(*scene);
    Engine::TweenSystem::For(*scene);
    return scene;
}

void StartTheGame(const std::filesystem::path& root) {
    GameSessionOptions options;
    options.assetsDir = root;
    std::unique_ptr<GameSession> session;
    try {
        session = std::make_unique<GameSession>(options);
    } catch (const std::exception&) {
        return; // refused, as the program refuses it (exit 2)
    }
    session->ScheduleTap(2, {360.0f, 640.0f}, 1);
    for (int frame = 0; frame < 4; ++frame) {
        session->Frame();
    }
}

// What the writer makes of a loaded template reads back into the same template.
void SavesAsItLoads(Engine::AssetStore& store, const Engine::Template& tree) {
    Engine::Json saved;
    try {
        saved = store.TemplateToJson(tree);
    } catch (const Engine::AssetError&) {
        return; // a name that cannot stand in a reference: saving refuses it, as documented
    }
    const auto again = store.ParseTemplate(saved, tree.AssetPath());
    if (store.TemplateToJson(*again) != saved) {
        std::abort();
    }
}

void LoadEveryFile(const std::filesystem::path& root, const std::vector<std::string>& files) {
    Engine::AssetStore store(root);
    auto scene = SceneWithPhysics();
    for (const std::string& file : files) {
        if (std::filesystem::path(file).extension() != ".json") {
            continue;
        }
        try {
            if (IsSceneFile(root / file)) {
                auto own = SceneWithPhysics();
                store.LoadScene(file, *own);
                own->Tick(1.0f / 60.0f);
            } else if (const auto tree = Engine::RefCast<Engine::Template>(store.Load(file))) {
                SavesAsItLoads(store, *tree);
                scene->Instantiate(*tree);
            }
        } catch (const Engine::AssetError&) {
        }
    }
    scene->Tick(1.0f / 60.0f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The game's log lines would flood the fuzzer's output.
    static Engine::LogCapture quiet;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path root = Fuzz::ScratchFolder("bw-fuzz-assets");
    const auto files =
        Fuzz::WriteFolderImage(root, Fuzz::ParseFolderImage({reinterpret_cast<const char*>(data), size}));
    if (files.empty()) {
        return 0;
    }
    if (std::find(files.begin(), files.end(), "scenes/game.json") != files.end()) {
        StartTheGame(root);
    }
    LoadEveryFile(root, files);
    return 0;
}
