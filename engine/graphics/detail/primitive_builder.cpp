/*
 * Generates the vertices and triangles of the built-in shapes, or just their bounding boxes. Both
 * public functions run the same Build code on a Shape; whether that Shape points at a MeshData
 * decides if vertices are stored or only counted and measured, so the box cannot drift from the
 * mesh. Round shapes are described as a profile that Revolve sweeps about the Y axis, with AddDisc
 * closing flat ends, while Box and Plane place their vertices directly. Triangles wind
 * counter-clockwise seen from the side their normals point to.
 */
#include "engine/graphics/detail/primitive_builder.hpp"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Engine::Detail {
namespace {

constexpr int segmentsAround = 24;
constexpr float radius = 0.5f;

// What a builder writes to: a mesh's vertex data, or (without data) only the box its positions
// span, which costs no storage and no normals.
struct Shape {
    MeshData* data = nullptr;
    std::uint32_t vertices = 0;
    // The box starts inside out, so the first vertex added sets both corners.
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};

    void Triangles(std::initializer_list<std::uint32_t> corners) {
        if (data != nullptr) {
            data->indices.insert(data->indices.end(), corners);
        }
    }
};

// One ring of a profile: its distance from the Y axis, its height, and its normal split into an
// outward and an upward part. The normal need not be unit length, since AddVertex normalises it.
struct ProfilePoint {
    float ringRadius;
    float y;
    float normalRadial;
    float normalY;
};

// The index the next vertex will get. It comes from the counter, not from the stored positions, so
// it also holds when there is no data.
std::uint32_t Index(const Shape& mesh) {
    return mesh.vertices;
}

void AddVertex(Shape& mesh, glm::vec3 position, glm::vec3 normal) {
    ++mesh.vertices;
    mesh.min = glm::min(mesh.min, position);
    mesh.max = glm::max(mesh.max, position);
    if (mesh.data != nullptr) {
        mesh.data->positions.push_back(position);
        mesh.data->normals.push_back(glm::normalize(normal));
    }
}

// Segment 0 points along +X and segment 6 along -Z, so rising segments run counter-clockwise seen
// from above. The winding in Revolve and AddDisc depends on this direction.
glm::vec3 Around(int segment) {
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(segment) / segmentsAround;
    return {std::cos(angle), 0.0f, -std::sin(angle)};
}

// Turns a profile (top to bottom) about the Y axis. The seam is duplicated so that each ring has
// segmentsAround + 1 vertices; triangles that would collapse onto a ring of radius 0 are left out.
void Revolve(Shape& mesh, const std::vector<ProfilePoint>& profile) {
    const std::uint32_t first = Index(mesh);
    const auto ringSize = static_cast<std::uint32_t>(segmentsAround + 1);
    for (const ProfilePoint& p : profile) {
        for (int s = 0; s <= segmentsAround; ++s) {
            const glm::vec3 dir = Around(s);
            AddVertex(mesh, dir * p.ringRadius + glm::vec3(0.0f, p.y, 0.0f),
                      dir * p.normalRadial + glm::vec3(0.0f, p.normalY, 0.0f));
        }
    }
    for (std::uint32_t k = 0; k + 1 < profile.size(); ++k) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segmentsAround); ++s) {
            // Seen from outside, a is the upper left corner of the quad, b the lower left, c the
            // lower right and d the upper right. With 25 vertices per ring, the first quad is 0,
            // 25, 26, 1.
            const std::uint32_t a = first + k * ringSize + s;
            const std::uint32_t b = a + ringSize;
            const std::uint32_t c = b + 1;
            const std::uint32_t d = a + 1;
            // Triangle a, b, c has its edge b-c on the lower ring and a, c, d has its edge a-d on
            // the upper one, so each is skipped when that ring is a single point.
            if (profile[k + 1].ringRadius > 0.0f) {
                mesh.Triangles({a, b, c});
            }
            if (profile[k].ringRadius > 0.0f) {
                mesh.Triangles({a, c, d});
            }
        }
    }
}

// The disc has its own centre and rim vertices, because a rim shared with the side could hold only
// one normal and the edge would be shaded as if rounded.
void AddDisc(Shape& mesh, float y, bool facingUp) {
    const glm::vec3 normal(0.0f, facingUp ? 1.0f : -1.0f, 0.0f);
    const std::uint32_t centre = Index(mesh);
    AddVertex(mesh, {0.0f, y, 0.0f}, normal);
    for (int s = 0; s <= segmentsAround; ++s) {
        AddVertex(mesh, Around(s) * radius + glm::vec3(0.0f, y, 0.0f), normal);
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segmentsAround); ++s) {
        const std::uint32_t here = centre + 1 + s;
        if (facingUp) {
            mesh.Triangles({centre, here, here + 1});
        } else {
            mesh.Triangles({centre, here + 1, here});
        }
    }
}

// Appends rings + 1 points along an arc, with angles measured from straight up: 0 is the top pole,
// pi / 2 the equator and pi the bottom pole.
void AddHemisphereRings(std::vector<ProfilePoint>& profile, float centreY, float fromAngle, float toAngle,
                        int rings) {
    for (int i = 0; i <= rings; ++i) {
        const float t = fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / static_cast<float>(rings);
        const float ringRadius = i == 0 && fromAngle == 0.0f ? 0.0f : radius * std::sin(t);
        // Float pi is not exact: its sine is about -8.7e-8, which gives a radius near -4.4e-8 at
        // the bottom pole. Snapping it to 0 puts the pole's vertices exactly on the axis.
        profile.push_back({std::abs(ringRadius) < 1e-7f ? 0.0f : ringRadius, centreY + radius * std::cos(t),
                           std::sin(t), std::cos(t)});
    }
}

void Box(Shape& mesh) {
    // Each face: its normal and two edge directions whose cross product is the normal, so that the
    // corners listed below run counter-clockwise seen from outside.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& face : faces) {
        const glm::vec3 n = face[0];
        // u and v are half edges, so c plus or minus them reaches the corners of a unit cube. Each
        // face gets four vertices of its own to keep its normal flat, 24 in all.
        const glm::vec3 u = face[1] * radius;
        const glm::vec3 v = face[2] * radius;
        const glm::vec3 c = n * radius;
        const std::uint32_t first = Index(mesh);
        AddVertex(mesh, c - u - v, n);
        AddVertex(mesh, c + u - v, n);
        AddVertex(mesh, c + u + v, n);
        AddVertex(mesh, c - u + v, n);
        mesh.Triangles({first, first + 1, first + 2, first, first + 2, first + 3});
    }
}

void Sphere(Shape& mesh) {
    std::vector<ProfilePoint> profile;
    AddHemisphereRings(profile, 0.0f, 0.0f, std::numbers::pi_v<float>, 16);
    profile.back().ringRadius = 0.0f;
    Revolve(mesh, profile);
}

void Capsule(Shape& mesh) {
    std::vector<ProfilePoint> profile;
    const float half = std::numbers::pi_v<float> / 2.0f;
    AddHemisphereRings(profile, 0.5f, 0.0f, half, 8);
    // The profile holds two equator rings, at y 0.5 and -0.5; the band Revolve makes between them
    // is the straight side. The poles end up at y 1 and -1.
    AddHemisphereRings(profile, -0.5f, half, std::numbers::pi_v<float>, 8);
    profile.back().ringRadius = 0.0f;
    Revolve(mesh, profile);
}

void Cylinder(Shape& mesh) {
    Revolve(mesh, {{radius, 1.0f, 1.0f, 0.0f}, {radius, -1.0f, 1.0f, 0.0f}});
    AddDisc(mesh, 1.0f, true);
    AddDisc(mesh, -1.0f, false);
}

void Cone(Shape& mesh) {
    // The side normal leans up by the slope of the side: (height, radius) turned a quarter.
    const float height = 1.0f;
    // The side runs 0.5 outward for 1 down, and (0.5, -1) dot (1, 0.5) is 0, so the normal is
    // perpendicular to it. The tip is a full ring of radius 0, which gives each segment its own
    // normal there.
    Revolve(mesh, {{0.0f, 0.5f, height, radius}, {radius, -0.5f, height, radius}});
    AddDisc(mesh, -0.5f, false);
}

void Plane(Shape& mesh) {
    constexpr int quads = 10;
    constexpr float size = 10.0f;
    for (int row = 0; row <= quads; ++row) {
        for (int col = 0; col <= quads; ++col) {
            const float x = -size / 2 + size * static_cast<float>(col) / quads;
            const float z = -size / 2 + size * static_cast<float>(row) / quads;
            AddVertex(mesh, {x, 0.0f, z}, {0.0f, 1.0f, 0.0f});
        }
    }
    const std::uint32_t stride = quads + 1;
    for (std::uint32_t row = 0; row < static_cast<std::uint32_t>(quads); ++row) {
        for (std::uint32_t col = 0; col < static_cast<std::uint32_t>(quads); ++col) {
            // Indices count from 0 and not from Index(mesh), so the Shape must be empty when Plane
            // starts. The first quad has a = 0, b = 1, c = 12 and d = 11.
            const std::uint32_t a = row * stride + col;
            const std::uint32_t b = a + 1;
            const std::uint32_t c = a + stride + 1;
            const std::uint32_t d = a + stride;
            mesh.Triangles({a, c, b, a, d, c});
        }
    }
}

void Build(PrimitiveKind kind, Shape& mesh) {
    switch (kind) {
    case PrimitiveKind::Box:
        return Box(mesh);
    case PrimitiveKind::Sphere:
        return Sphere(mesh);
    case PrimitiveKind::Capsule:
        return Capsule(mesh);
    case PrimitiveKind::Cylinder:
        return Cylinder(mesh);
    case PrimitiveKind::Cone:
        return Cone(mesh);
    case PrimitiveKind::Plane:
        return Plane(mesh);
    case PrimitiveKind::None:
    default:
        // Throwing before a vertex is added keeps BoundsOfPrimitive from returning the inside-out
        // starting box.
        throw std::invalid_argument("no built-in mesh for primitive kind " +
                                    std::to_string(static_cast<int>(kind)));
    }
}

} // namespace

MeshData BuildPrimitive(PrimitiveKind kind) {
    MeshData data;
    Shape mesh{&data};
    Build(kind, mesh);
    // Colours come last because the vertex count is known only after Build.
    data.colors.assign(data.positions.size(), Color::White());
    return data;
}

PrimitiveBounds BoundsOfPrimitive(PrimitiveKind kind) {
    Shape mesh;
    Build(kind, mesh);
    return {mesh.min, mesh.max};
}

} // namespace Engine::Detail
