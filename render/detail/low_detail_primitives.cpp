#include "render/detail/low_detail_primitives.hpp"

#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>
#include <vector>

namespace Render::detail {
namespace {

constexpr float pi = std::numbers::pi_v<float>;
// Rings narrower than this are poles.
constexpr float poleRadius = 1e-5f;

/// One ring of a surface of revolution: its radius, height and the normal's (out, up) parts.
struct ProfilePoint {
    float radius;
    float y;
    float normalOut;
    float normalUp;
};

/// Turns a profile (top to bottom) around the Y axis; every ring is closed by a repeated seam vertex.
void Revolve(const std::vector<ProfilePoint>& profile, int segments, Engine::MeshData& data) {
    const auto first = static_cast<std::uint32_t>(data.positions.size());
    for (const ProfilePoint& point : profile) {
        for (int s = 0; s <= segments; ++s) {
            const float angle = 2.0f * pi * static_cast<float>(s) / segments;
            const float c = std::cos(angle), sn = std::sin(angle);
            data.positions.emplace_back(point.radius * c, point.y, point.radius * sn);
            data.normals.push_back(
                glm::normalize(glm::vec3(point.normalOut * c, point.normalUp, point.normalOut * sn)));
        }
    }
    const std::uint32_t ring = segments + 1;
    for (std::uint32_t k = 0; k + 1 < profile.size(); ++k) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t a = first + k * ring + s, b = a + ring;
            // Counter-clockwise seen from outside: rings go top to bottom, angles turn from +X to +Z.
            // At a pole (a ring of no radius) one triangle of each pair has no area and is left out.
            if (profile[k].radius > poleRadius) {
                data.indices.insert(data.indices.end(), {a, a + 1, b});
            }
            if (profile[k + 1].radius > poleRadius) {
                data.indices.insert(data.indices.end(), {a + 1, b + 1, b});
            }
        }
    }
}

/// A flat disc at height `y` facing up (`up`) or down.
void Cap(float y, float radius, bool up, int segments, Engine::MeshData& data) {
    const auto center = static_cast<std::uint32_t>(data.positions.size());
    const glm::vec3 normal(0.0f, up ? 1.0f : -1.0f, 0.0f);
    data.positions.emplace_back(0.0f, y, 0.0f);
    data.normals.push_back(normal);
    for (int s = 0; s <= segments; ++s) {
        const float angle = 2.0f * pi * static_cast<float>(s) / segments;
        data.positions.emplace_back(radius * std::cos(angle), y, radius * std::sin(angle));
        data.normals.push_back(normal);
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        const std::uint32_t a = center + 1 + s;
        if (up) {
            data.indices.insert(data.indices.end(), {center, a + 1, a});
        } else {
            data.indices.insert(data.indices.end(), {center, a, a + 1});
        }
    }
}

void Hemisphere(std::vector<ProfilePoint>& profile, float centerY, float from, float to, int rings) {
    for (int i = 0; i <= rings; ++i) {
        const float t = from + (to - from) * static_cast<float>(i) / static_cast<float>(rings);
        profile.push_back({0.5f * std::sin(t), centerY + 0.5f * std::cos(t), std::sin(t), std::cos(t)});
    }
}

/// How finely each level divides the round shapes: segments around, rings per half sphere.
struct Division {
    int segments;
    int halfRings;
};
constexpr Division divisions[] = {{10, 3}, {7, 2}};

Engine::MeshData Build(Engine::PrimitiveKind kind, Division division) {
    Engine::MeshData data;
    std::vector<ProfilePoint> profile;
    const int segments = division.segments;
    switch (kind) {
    case Engine::PrimitiveKind::Sphere:
        Hemisphere(profile, 0.0f, 0.0f, pi, 2 * division.halfRings);
        Revolve(profile, segments, data);
        break;
    case Engine::PrimitiveKind::Capsule:
        Hemisphere(profile, 0.5f, 0.0f, 0.5f * pi, division.halfRings);
        Hemisphere(profile, -0.5f, 0.5f * pi, pi, division.halfRings);
        Revolve(profile, segments, data);
        break;
    case Engine::PrimitiveKind::Cylinder:
        Revolve({{0.5f, 1.0f, 1.0f, 0.0f}, {0.5f, -1.0f, 1.0f, 0.0f}}, segments, data);
        Cap(1.0f, 0.5f, true, segments, data);
        Cap(-1.0f, 0.5f, false, segments, data);
        break;
    case Engine::PrimitiveKind::Cone: {
        // The side's normal leans up by the slope: out 1, up 0.5 for radius 0.5 over height 1.
        Revolve({{0.0f, 0.5f, 1.0f, 0.5f}, {0.5f, -0.5f, 1.0f, 0.5f}}, segments, data);
        Cap(-0.5f, 0.5f, false, segments, data);
        break;
    }
    default:
        break;
    }
    data.colors.assign(data.positions.size(), Engine::Color::White());
    return data;
}

} // namespace

const Engine::Mesh* LowDetailPrimitives::Get(Engine::PrimitiveKind kind, Level level) {
    static std::array<std::array<std::unique_ptr<Engine::Mesh>, 7>, 2> meshes;
    const auto index = static_cast<std::size_t>(kind);
    if (kind != Engine::PrimitiveKind::Sphere && kind != Engine::PrimitiveKind::Capsule &&
        kind != Engine::PrimitiveKind::Cylinder && kind != Engine::PrimitiveKind::Cone) {
        return nullptr;
    }
    const auto step = static_cast<std::size_t>(level);
    std::unique_ptr<Engine::Mesh>& mesh = meshes[step][index];
    if (!mesh) {
        Engine::MeshData data = Build(kind, divisions[step]);
        mesh = std::make_unique<Engine::Mesh>(level == Level::Coarse ? "low-detail primitive"
                                                                     : "lowest-detail primitive");
        mesh->SetPositions(std::move(data.positions));
        mesh->SetNormals(std::move(data.normals));
        mesh->SetColors(std::move(data.colors));
        mesh->SetIndices(std::move(data.indices));
    }
    return mesh.get();
}

float LowDetailPrimitives::BoundingRadius(Engine::PrimitiveKind kind) {
    switch (kind) {
    case Engine::PrimitiveKind::Box:
        return 0.8661f;
    case Engine::PrimitiveKind::Capsule:
        return 1.0f;
    case Engine::PrimitiveKind::Cylinder:
        return 1.1181f;
    case Engine::PrimitiveKind::Cone:
        return 0.7072f;
    case Engine::PrimitiveKind::Sphere:
        return 0.5f;
    case Engine::PrimitiveKind::Plane:
        return 7.0711f;
    default:
        return 1.0f;
    }
}

} // namespace Render::detail
