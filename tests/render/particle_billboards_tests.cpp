/*
 * Checks the billboards worked out from a particle effect's state, without drawing them. A test
 * sets up the effect, plays it, moves its time on by hand with Advance, and calls Now for a fresh
 * list. Time moves only through those calls, so the expected positions and fades don't depend on a
 * clock.
 */
#include "engine/core/scene.hpp"
#include "render/detail/particle_billboards.hpp"

#include <gtest/gtest.h>

namespace Render::detail {
namespace {

struct ParticleBillboards : ::testing::Test {
    // The scene must be declared before the effect, whose initialiser creates an object in it.
    Engine::Scene scene;
    Engine::ParticleEffect& effect = scene.CreateObject("Effect")->Add<Engine::ParticleEffect>();

    std::vector<Billboard> Now() const {
        std::vector<Billboard> out;
        AppendBillboards(effect, out);
        return out;
    }
};

TEST_F(ParticleBillboards, AnEffectThatIsNotPlayingShowsNothing) {
    EXPECT_TRUE(Now().empty());
    effect.Play();
    effect.Stop();
    EXPECT_TRUE(Now().empty());
}

TEST_F(ParticleBillboards, ABurstShowsItsCountOfParticlesStartingAtTheOriginInItsColour) {
    effect.GetTransform().SetPosition({1, 2, 3});
    effect.count = 12;
    effect.color = {1.0f, 0.5f, 0.0f, 1.0f};
    effect.Play();
    // Nothing has advanced since Play, so the particles are still at the effect's position with
    // their full colour.
    const auto particles = Now();
    ASSERT_EQ(particles.size(), 12u);
    for (const Billboard& particle : particles) {
        EXPECT_EQ(particle.center, glm::vec3(1, 2, 3));
        EXPECT_EQ(particle.color, glm::vec4(1.0f, 0.5f, 0.0f, 1.0f));
        EXPECT_GT(particle.size, 0.0f);
    }
}

TEST_F(ParticleBillboards, BurstParticlesFlyApartAndFadeAsTheEffectAdvances) {
    effect.count = 8;
    effect.duration = 1.0f;
    effect.Play();
    effect.Advance(0.5f);
    const auto particles = Now();
    ASSERT_EQ(particles.size(), 8u);
    for (const Billboard& particle : particles) {
        EXPECT_GT(glm::length(particle.center - effect.Origin()), 0.1f);
        // Half of the one-second duration has passed, so the alpha is down to 0.5.
        EXPECT_NEAR(particle.color.a, 0.5f, 1e-5f);
    }
    EXPECT_NE(particles[0].center, particles[1].center) << "particles take different directions";
}

TEST_F(ParticleBillboards, TheSameStateGivesTheSameParticlesAndANewPlayNewDirections) {
    effect.Play();
    effect.Advance(0.3f);
    const auto first = Now();
    EXPECT_EQ(first.size(), Now().size());
    // Asking twice without advancing must give the same answer, so directions can't be drawn anew
    // on each call. Index 3 needs the default count to be at least four.
    EXPECT_EQ(first[3].center, Now()[3].center);
    effect.Play();
    effect.Advance(0.3f);
    // The second play is advanced by the same 0.3, so the difference comes from the new play and
    // not from the time passed.
    EXPECT_NE(first[3].center, Now()[3].center);
}

TEST_F(ParticleBillboards, AFlashIsOneGlowThatGrowsAndFades) {
    effect.kind = Engine::ParticleEffect::Kind::Flash;
    effect.size = 2.0f;
    effect.Play();
    const auto start = Now();
    ASSERT_EQ(start.size(), 1u);
    effect.Advance(0.5f);
    const auto later = Now();
    ASSERT_EQ(later.size(), 1u);
    // A flash has no particles to spread, so its progress shows only in the size and alpha of its
    // one billboard.
    EXPECT_GT(later[0].size, start[0].size);
    EXPECT_LT(later[0].color.a, start[0].color.a);
}

} // namespace
} // namespace Render::detail
