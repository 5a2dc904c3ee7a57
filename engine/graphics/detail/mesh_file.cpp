/*
 * Turns the JSON of a mesh asset into a Mesh, and registers the loader for the .mesh extension
 * during static initialisation. The loader opens and parses the file, then hands the JSON to
 * ReadMeshFile, which checks the member names, reads the positions and adds whichever optional
 * attributes are present. The readers here check JSON types, while the Mesh setters check counts
 * and index ranges; both kinds of failure reach the caller as an AssetError with a JSON location.
 */
#include "engine/graphics/detail/mesh_file.hpp"

#include "engine/core/asset_error.hpp"
#include "engine/core/asset_store.hpp"

#include <filesystem>
#include <fstream>

namespace Engine::Detail {
namespace {

// Each entry must have exactly N components, so a 4-number position is refused, not cut short.
// Errors point at the deepest bad element: a string as the y of the third position is reported at
// /positions/2/1. An empty array gives an empty vector.
template <glm::length_t N>
std::vector<glm::vec<N, float>> ReadVectors(const Json& json, const std::string& file,
                                            const std::string& key) {
    const std::string pointer = "/" + key;
    if (!json.is_array()) {
        throw AssetError(file, pointer, "expected an array of " + std::to_string(N) + "-number arrays");
    }
    std::vector<glm::vec<N, float>> result;
    result.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const Json& item = json[i];
        if (!item.is_array() || item.size() != static_cast<std::size_t>(N)) {
            throw AssetError(file, pointer + "/" + std::to_string(i),
                             "expected an array of " + std::to_string(N) + " numbers");
        }
        glm::vec<N, float> v{};
        for (glm::length_t c = 0; c < N; ++c) {
            if (!item[static_cast<std::size_t>(c)].is_number()) {
                throw AssetError(file, pointer + "/" + std::to_string(i) + "/" + std::to_string(c),
                                 "expected a number");
            }
            v[c] = item[static_cast<std::size_t>(c)].get<float>();
        }
        result.push_back(v);
    }
    return result;
}

std::vector<std::uint32_t> ReadIndices(const Json& json, const std::string& file) {
    if (!json.is_array()) {
        throw AssetError(file, "/indices", "expected an array of vertex indices");
    }
    std::vector<std::uint32_t> result;
    result.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        // The value is compared as 64 bits before it is narrowed, so 4294967296 is refused and
        // cannot wrap to 0. Negative numbers and numbers written with a decimal point, such as
        // 2.0, fail the unsigned test. Whether the index names an existing vertex is left to
        // Mesh::SetIndices.
        if (!json[i].is_number_unsigned() || json[i].get<std::uint64_t>() > UINT32_MAX) {
            throw AssetError(file, "/indices/" + std::to_string(i),
                             "expected a vertex index (a whole number >= 0)");
        }
        result.push_back(json[i].get<std::uint32_t>());
    }
    return result;
}

// The flag exists only so that its initialiser runs the registration; nothing here reads it.
[[maybe_unused]] const bool meshKindRegistered = [] {
    AssetStore::RegisterDefaultKind(".mesh",
                                    [](const std::filesystem::path& file, const std::string& assetPath,
                                       AssetStore&) -> std::unique_ptr<Asset> {
                                        std::ifstream in(file);
                                        if (!in) {
                                            throw AssetError(assetPath, "", "cannot open the file");
                                        }
                                        // With the last argument false, a syntax error gives a
                                        // discarded value instead of a parse exception, so it can
                                        // be reported as an AssetError below.
                                        const Json json = Json::parse(in, nullptr, false);
                                        if (json.is_discarded()) {
                                            throw AssetError(assetPath, "", "not valid JSON");
                                        }
                                        return ReadMeshFile(json, assetPath,
                                                            std::filesystem::path(assetPath).stem().string());
                                    });
    return true;
}();

} // namespace

std::unique_ptr<Mesh> ReadMeshFile(const Json& json, const std::string& assetPath, std::string name) {
    if (!json.is_object()) {
        throw AssetError(assetPath, "", "expected an object with \"positions\"");
    }
    for (const auto& [key, value] : json.items()) {
        // Refusing unknown members turns a misspelling such as "normal" into an error; otherwise
        // the mesh would load without its normals.
        if (key != "positions" && key != "normals" && key != "colors" && key != "indices") {
            throw AssetError(assetPath, "/" + key, "unknown member \"" + key + "\"");
        }
    }
    const auto positions = json.find("positions");
    if (positions == json.end()) {
        throw AssetError(assetPath, "/positions", "missing: a mesh needs its vertex positions");
    }
    auto mesh = std::make_unique<Mesh>(std::move(name));
    // Positions go in first because the later setters compare against the vertex count set here.
    mesh->SetPositions(ReadVectors<3>(*positions, assetPath, "positions"));
    // The setters check that each attribute fits the positions; their message says how it does not.
    const auto checked = [&](const char* key, auto&& set) {
        try {
            set();
        } catch (const std::invalid_argument& error) {
            throw AssetError(assetPath, std::string("/") + key, error.what());
        }
    };
    if (const auto normals = json.find("normals"); normals != json.end()) {
        checked("normals", [&] { mesh->SetNormals(ReadVectors<3>(*normals, assetPath, "normals")); });
    }
    if (const auto colors = json.find("colors"); colors != json.end()) {
        std::vector<Color> values;
        for (const glm::vec4& c : ReadVectors<4>(*colors, assetPath, "colors")) {
            values.emplace_back(c);
        }
        checked("colors", [&] { mesh->SetColors(std::move(values)); });
    }
    if (const auto indices = json.find("indices"); indices != json.end()) {
        checked("indices", [&] { mesh->SetIndices(ReadIndices(*indices, assetPath)); });
    }
    return mesh;
}

} // namespace Engine::Detail
