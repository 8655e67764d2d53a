/*
 * Particle effects are run here on a fixed clock of 60 frames a second, so that counts and
 * positions can be worked out by hand. A test starts an engine, builds an effect from its
 * settings, plays it, runs a number of frames and looks at the particles that are left. Fixed
 * ranges, with the same lowest and highest value, take chance out except where seeded runs are
 * compared. The last test draws the effect and reads pixels instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/VisibleChanges.h"
#include "engine/render/ParticleSystem.h"
#include "RenderTestSupport.h"

using namespace Velm;
using namespace Velm::Testing;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Takes the settings by value, so a caller can change its own copy afterwards and build a second
// effect from it. Settings are in place before the first frame runs.
ParticleSystem& MakeEffect(ParticleSettings settings, Vector3 at = {}) {
    GameObject& o = GameObject::Create("effect");
    o.transform().SetPosition(at);
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.Settings() = std::move(settings);
    return ps;
}

// All particles come at time 0 and live equally long, so they vanish together. Starting by itself
// is off, which leaves the moment of Play to the test.
ParticleSettings Burst(int count, float lifetime) {
    ParticleSettings s;
    s.playOnAwake = false;
    s.bursts = {{0, count}};
    s.lifetime = {lifetime, lifetime};
    return s;
}

TEST(Particles, BurstAppearsAtOnceAndLifetimeEndsPlaying) {
    Engine engine;
    auto& ps = MakeEffect(Burst(25, 1.0f));
    EXPECT_FALSE(ps.IsPlaying());
    ps.Play();
    EXPECT_TRUE(ps.IsPlaying());
    // No frame has run yet: Play itself has to emit what is due at time 0.
    EXPECT_EQ(ps.ParticleCount(), 25);
    engine.RunFrames(30, kFrame);
    EXPECT_EQ(ps.ParticleCount(), 25) << "half-way through their life";
    EXPECT_TRUE(ps.IsPlaying());
    // 30 + 31 frames are 1.017 s, one frame past the lifetime, so rounding in the summed frame
    // times cannot leave particles alive.
    engine.RunFrames(31, kFrame);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_FALSE(ps.IsAlive());
    ps.Play();
    EXPECT_EQ(ps.ParticleCount(), 25) << "a finished effect plays again";
}

TEST(Particles, MaximumCountCapsEveryEmission) {
    Engine engine;
    ParticleSettings s = Burst(150, 1);
    s.maxParticles = 40;
    auto& ps = MakeEffect(s);
    ps.Play();
    EXPECT_EQ(ps.ParticleCount(), 40);
    // A direct Emit is held to the same limit as a burst, and the effect is already full.
    ps.Emit(5);
    EXPECT_EQ(ps.ParticleCount(), 40);
}

TEST(Particles, RateEmitsOverTheDurationThenStops) {
    Engine engine;
    ParticleSettings s;
    s.playOnAwake = false;
    s.rateOverTime = 30;
    s.duration = 1;
    s.lifetime = {5, 5};
    auto& ps = MakeEffect(s);
    ps.Play();
    engine.RunFrames(30, kFrame);
    // 30 per second for 0.5 s. With a lifetime of 5 s none die during the test, so the count is
    // the number emitted.
    EXPECT_NEAR(ps.ParticleCount(), 15, 1);
    engine.RunFrames(60, kFrame);
    // 1.5 s have passed; without the end of the cycle at 1 s there would be about 45.
    EXPECT_NEAR(ps.ParticleCount(), 30, 1) << "no emission after the cycle";
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_TRUE(ps.IsPlaying()) << "still playing while particles live";
}

// A trail emits by the distance its object moves: nothing while it stands, and a standing trail
// with no particle alive asks for no frame to be drawn.
TEST(Particles, DistanceEmitsOnlyWhileMovingAndAStillTrailDrawsNothing) {
    Engine engine;
    ParticleSettings s;
    s.playOnAwake = false;
    s.looping = true;
    s.rateOverDistance = 4;
    s.lifetime = {0.3f, 0.3f};
    s.worldSpace = true;
    auto& ps = MakeEffect(s);
    ps.Play();
    engine.RunFrames(30, kFrame);
    EXPECT_EQ(ps.ParticleCount(), 0) << "standing still";
    for (int i = 0; i < 10; ++i) {
        // Each step of 0.25 units at 4 per unit is worth one particle. The ten frames take 0.17 s,
        // less than the lifetime, so none is gone when they are counted.
        ps.transform().SetPosition({0.25f * static_cast<float>(i + 1), 0, 0});
        engine.RunFrames(1, kFrame);
    }
    EXPECT_NEAR(ps.ParticleCount(), 10, 1) << "2.5 units at 4 per unit, each living 0.3 s";
    engine.RunFrames(30, kFrame);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_TRUE(ps.IsPlaying());
    // Read only after the particles have died, as their own movement and disappearance may mark
    // changes too.
    const std::uint64_t marks = VisibleChanges::Marks();
    engine.RunFrames(10, kFrame);
    EXPECT_EQ(VisibleChanges::Marks(), marks) << "a still trail with none alive changes nothing on screen";
}

TEST(Particles, LoopingRepeatsBurstsAndStopLetsParticlesFinish) {
    Engine engine;
    ParticleSettings s = Burst(5, 0.2f);
    s.looping = true;
    s.duration = 0.5f;
    auto& ps = MakeEffect(s);
    ps.Play();
    engine.RunFrames(18, kFrame);  // 0.3 s: the first burst is gone
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_TRUE(ps.IsPlaying());
    engine.RunFrames(15, kFrame);  // 0.55 s: the second cycle's burst
    EXPECT_EQ(ps.ParticleCount(), 5);
    ps.Stop();
    // Stop ends playing at once even with particles alive, unlike a cycle that runs out, where
    // playing lasts until they are gone.
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsAlive());
    // This ends at 1.55 s, just after a burst that looping would have made at 1.5 s, so a cycle
    // still running would show 5 particles here.
    engine.RunFrames(60, kFrame);
    EXPECT_EQ(ps.ParticleCount(), 0) << "no new cycle after stop";
    ps.Play();
    // With true, the particles just emitted go at once instead of living out their time.
    ps.Stop(true);
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST(Particles, PlayOnAwakeStartsOnTheFirstFrameWithTheValuesSetAfterCreation) {
    Engine engine;
    auto& ps = MakeEffect({});
    // Set after the component exists, so the burst counts only if the start waits for the first
    // frame.
    ps.Settings().bursts = {{0, 7}};
    EXPECT_EQ(ps.ParticleCount(), 0);
    engine.Step(kFrame);
    EXPECT_EQ(ps.ParticleCount(), 7);
    ps.gameObject().SetActive(false);
    EXPECT_EQ(ps.ParticleCount(), 0);
    ps.gameObject().SetActive(true);
    engine.Step(kFrame);
    EXPECT_EQ(ps.ParticleCount(), 7) << "played again on activation";
}

TEST(Particles, MotionGravityAndSpaceAndRepeatableRuns) {
    // Each run has an engine of its own, gone when the run returns, so the seed is the only thing
    // that differs. Positions are copied out before that.
    auto run = [](std::uint32_t seed) {
        Engine engine(seed);
        ParticleSettings s = Burst(20, 10);
        s.speed = {1, 3};
        s.spread = 90;
        auto& ps = MakeEffect(s);
        ps.Play();
        engine.RunFrames(10, kFrame);
        std::vector<Vector3> out;
        for (const Particle& p : ps.Particles()) out.push_back(p.position);
        return out;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));

    Engine engine;
    ParticleSettings s = Burst(1, 10);
    s.speed = {0, 0};
    s.gravity = {0, -10};
    auto& falling = MakeEffect(s);
    falling.Play();
    engine.RunFrames(30, kFrame);
    // After 0.5 s the fall is 0.5 * 10 * 0.25 = 1.25. Moving in whole frames can be off by about
    // 10 * 0.5 / 60 / 2 = 0.042, which the tolerance covers.
    EXPECT_NEAR(falling.Particles()[0].position.y, -0.5f * 10 * 0.25f, 0.05f);

    ParticleSettings up = Burst(1, 10);
    up.speed = {2, 2};
    up.spread = 0;  // straight up
    up.worldSpace = true;
    auto& world = MakeEffect(up, {5, 0, 0});
    up.worldSpace = false;
    auto& local = MakeEffect(up, {5, 0, 0});
    world.Play();
    local.Play();
    engine.RunFrames(30, kFrame);
    // No frame runs after the move, so the positions read below are those of the last frame: 2
    // units a second for 0.5 s is 1 unit up.
    world.transform().SetPosition({-5, 0, 0});
    local.transform().SetPosition({-5, 0, 0});
    EXPECT_NEAR(world.Particles()[0].position.x, 5, 1e-4) << "world-space particles stay behind";
    EXPECT_NEAR(world.Particles()[0].position.y, 1, 1e-3);
    EXPECT_NEAR(local.Particles()[0].position.x, 0, 1e-4) << "local-space particles move with the object";
    EXPECT_NEAR(local.Particles()[0].position.y, 1, 1e-3);
}

using ParticleRender = RenderFixture;

TEST_F(ParticleRender, ColourAndSizeChangeOverLife) {
    ParticleSettings s = Burst(1, 1);
    s.speed = {0, 0};
    s.size = {1, 1};
    s.colorOverLifeStart = {1, 0, 0, 1};
    s.colorOverLifeEnd = {0, 0, 1, 1};
    s.sizeOverLifeStart = 1;
    s.sizeOverLifeEnd = 3;
    s.simulationSpeed = 1;
    auto& ps = MakeEffect(s);
    // White, so the colour on screen is the particle's own.
    ps.SetSprite(SolidSprite(8, 8, White));
    ps.Play();
    Image frame = graphics.Capture();
    EXPECT_TRUE(Near(PixelAtWorld(frame, {0, 0, 0}), Red, 8)) << PixelAtWorld(frame, {0, 0, 0});
    EXPECT_EQ(PixelAtWorld(frame, {0.8f, 0, 0}), Black);
    // Half of its 1 s life: red and blue are mixed evenly, about 128 each, and the size is 2. It
    // now reaches 1 unit from the centre and covers x = 0.8, which a size of 1 does not.
    ps.Simulate(0.5f);
    frame = graphics.Capture();
    EXPECT_TRUE(Near(PixelAtWorld(frame, {0, 0, 0}), {128, 0, 128, 255}, 8)) << PixelAtWorld(frame, {0, 0, 0});
    EXPECT_TRUE(Near(PixelAtWorld(frame, {0.8f, 0, 0}), {128, 0, 128, 255}, 8)) << "twice the size half-way";
}

}  // namespace
