/*
 * Moves a person by one random x/z step per tick and turns the model to match it. OnStart draws
 * the first step; OnTick then advances the timer, redraws the step at an edge or when the interval
 * has run out, and adds it to the local position. Both go through FaceStep, which derives the
 * heading from the current x and z.
 */
#include "stage/stage_object_people.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/util/random.hpp"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

BW_DESCRIBE(StageObject_People, StageObject) {
    d.Field("velocidadMax", &StageObject_People::velocidadMax)
        .NotStored()
        .Field("xMax", &StageObject_People::xMax)
        .NotStored()
        .Field("zMax", &StageObject_People::zMax)
        .NotStored()
        .Field("xMin", &StageObject_People::xMin)
        .NotStored()
        .Field("zMin", &StageObject_People::zMin)
        .NotStored()
        .Field("x", &StageObject_People::x)
        .NotStored()
        .Field("z", &StageObject_People::z)
        .NotStored()
        .Field("tiempo", &StageObject_People::tiempo)
        .NotStored()
        .Field("angulo", &StageObject_People::angulo)
        .NotStored()
        .Field("tiempoInterval", &StageObject_People::tiempoInterval)
        .NotStored();
}

namespace {

// Degrees per radian, rounded to a float as the heading has always been computed.
constexpr float degreesPerRadian = 57.29579f;
// Above this local height the person is off the ground and does not wander.
constexpr float groundHeight = 0.1f;
constexpr float minInterval = 0.8f;
constexpr float maxInterval = 1.2f;

} // namespace

StageObject_People::~StageObject_People() = default;

void StageObject_People::FaceStep() {
    // The added quarter turn puts the heading between -90 and 270 degrees: a step along +z gives 0
    // + 90 = 90, one along +x gives 90 + 90 = 180.
    angulo = std::atan2(x, z) * degreesPerRadian + 90.0f;
    GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(angulo), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void StageObject_People::Turn() {
    FaceStep();
    tiempo = 0.0f;
}

void StageObject_People::OnStart() {
    Engine::Random& random = Engine::Random::Of(*this);
    x = random.Range(-velocidadMax, velocidadMax);
    z = random.Range(-velocidadMax, velocidadMax);
    FaceStep();
}

void StageObject_People::OnTick() {
    Engine::Transform& transform = GetTransform();
    const glm::vec3 local = transform.LocalPosition();
    // Returning before the timer advances means time spent off the ground does not count towards
    // the next turn.
    if (local.y > groundHeight) {
        return;
    }
    Engine::Random& random = Engine::Random::Of(*this);
    tiempo += GetScene()->Clock().DeltaTime();
    // The new step cannot point further out, but it may be short: from x = 2.505 a draw of -0.004
    // leaves 2.501, still outside, so the next tick draws again.
    if (local.x > xMax) {
        x = random.Range(-velocidadMax, 0.0f);
        Turn();
    }
    if (local.x < xMin) {
        x = random.Range(0.0f, velocidadMax);
        Turn();
    }
    if (local.z > zMax) {
        z = random.Range(-velocidadMax, 0.0f);
        Turn();
    }
    if (local.z < zMin) {
        z = random.Range(0.0f, velocidadMax);
        Turn();
    }
    // An edge turn in this tick has already set tiempo to 0, so with a positive interval this draw
    // cannot replace its inward step.
    if (tiempo > tiempoInterval) {
        x = random.Range(-velocidadMax, velocidadMax);
        z = random.Range(-velocidadMax, velocidadMax);
        Turn();
        tiempoInterval = random.Range(minInterval, maxInterval);
    }
    transform.SetLocalPosition({local.x + x, local.y, local.z + z});
}
