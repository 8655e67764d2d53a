#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game_turn/TurnFixture.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/EffectManager.h"
#include "game/pools/PoolManager.h"
#include "game/rules/boosters/CoolerController.h"
#include "game/rules/boosters/DisruptorController.h"
#include "game/rules/boosters/HammerController.h"
#include "game/rules/boosters/ToolMotion.h"

using namespace TurnTest;

namespace {

constexpr double kFrame = TurnWorld::kFrame;

// An angle brought into (-180, 180].
float Signed(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

std::shared_ptr<LevelData> SmallLevel() {
    return MakeLevel({{"Apple", "Banana", "Cherry"}, {"Kiwi", "Lemon", "Lime"}, {"Pear", "Peach", "Mango"}});
}

// One tool as the tests see it: taken from its pool, its moving part, and how to start its
// animation with an end action. `world` says whether the part's world rotation is the animated one.
struct Tool {
    Velm::Component* component = nullptr;
    Velm::Transform* part = nullptr;
    bool world = false;
    std::function<void(std::function<void()>)> start;
};

struct ToolCase {
    const char* name;
    std::function<Tool()> take;
    double duration;  // seconds from start to end action
    float lowest;     // the extreme angles the part reaches
    float highest;
};

Tool TakeHammer() {
    HammerController* h = PoolManager::Instance->GetHammerController();
    if (!h) return {};
    return {h, h->hammerTrans, false, [h](std::function<void()> cb) { h->StartSequence(h->CRHammerAnim(std::move(cb))); }};
}
Tool TakeCooler() {
    CoolerController* c = PoolManager::Instance->GetCoolerController();
    if (!c) return {};
    return {c, c->coolerTrans, false, [c](std::function<void()> cb) { c->StartSequence(c->CRCoolAnim(std::move(cb))); }};
}
Tool TakeDisruptor() {
    DisruptorController* d = PoolManager::Instance->GetDisruptorController();
    if (!d) return {};
    return {d, d->wrenchTrans, true, [d](std::function<void()> cb) { d->StartSequence(d->CRDisruptorAnim(std::move(cb))); }};
}

const ToolCase kTools[] = {
    {"hammer", TakeHammer, 0.8, HammerController::SWING_BACK_ANGLE, HammerController::STRIKE_ANGLE},
    {"cooler", TakeCooler, 1.65, CoolerController::TILT_BACK_ANGLE, CoolerController::TILT_ANGLE},
    // The wrench turns between where it stands (here 5°) and 30°.
    {"disruptor", TakeDisruptor, 1.0, 5, DisruptorController::TURN_ANGLE},
};

float PartAngle(const Tool& t) { return Signed(t.world ? t.part->EulerAngles().z : t.part->LocalEulerAngles().z); }

}  // namespace

// Each pool hands out a real tool; it plays for its length, runs its end action once at the end,
// puts its part back as it found it and hides itself, and the next take gets the same tool back.
TEST(BoosterToolTest, ToolsPlayCallBackOnceRestoreAndReturnToTheirPool) {
    TurnWorld w(SmallLevel());
    const Velm::Vector3 over = w.Grid().CellCenter(1, 4);
    for (const ToolCase& c : kTools) {
        SCOPED_TRACE(c.name);
        Tool tool = c.take();
        ASSERT_NE(tool.component, nullptr);
        ASSERT_NE(tool.part, nullptr);
        EXPECT_FALSE(tool.component->gameObject().ActiveSelf()) << "a pool hands out hidden objects";
        tool.component->transform().SetPosition(over);
        tool.component->gameObject().SetActive(true);
        // A part that does not stand straight at the start is put back where it stood.
        const Velm::Vector3 startPosition = tool.part->Position() + Velm::Vector3{0.05f, -0.02f, 0};
        tool.part->SetPosition(startPosition);
        if (tool.world)
            tool.part->SetEulerAngles({0, 0, 5});
        else
            tool.part->SetLocalEulerAngles({0, 0, 5});

        int calls = 0;
        bool shownAtCallback = false;
        Velm::GameObject* object = &tool.component->gameObject();
        tool.start([&] {
            ++calls;
            shownAtCallback = object->ActiveSelf();
        });
        float lowest = 1000, highest = -1000;
        double elapsed = 0;
        while (calls == 0 && elapsed < c.duration + 1) {
            w.Engine().Step(kFrame);
            elapsed += kFrame;
            if (calls == 0) {
                lowest = std::min(lowest, PartAngle(tool));
                highest = std::max(highest, PartAngle(tool));
            }
        }
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(shownAtCallback) << "the end action runs before the tool hides";
        EXPECT_NEAR(elapsed, c.duration, 0.1);
        EXPECT_NEAR(lowest, c.lowest, 0.01f);
        EXPECT_NEAR(highest, c.highest, 0.01f);
        EXPECT_FALSE(object->ActiveSelf());
        EXPECT_NEAR(PartAngle(tool), 5, 0.001f);
        EXPECT_NEAR(Velm::Vector3::Distance(tool.part->Position(), startPosition), 0, 1e-4f);

        for (int i = 0; i < 60; ++i) w.Engine().Step(kFrame);
        EXPECT_EQ(calls, 1) << "the end action runs once";

        // Given back: the next take is the same tool, and it plays again.
        Tool again = c.take();
        EXPECT_EQ(again.component, tool.component);
        again.component->gameObject().SetActive(true);
        int secondCalls = 0;
        again.start([&] { ++secondCalls; });
        ASSERT_TRUE(w.Engine().RunUntil([&] { return secondCalls > 0; }, static_cast<int>((c.duration + 1) / kFrame)));
        EXPECT_FALSE(again.component->gameObject().ActiveSelf());
        // Taking while one is in use makes a second copy.
        Tool first = c.take();
        first.component->gameObject().SetActive(true);
        Tool second = c.take();
        EXPECT_NE(first.component, second.component);
        first.component->gameObject().SetActive(false);
    }
}

// The hammer strikes with its effect at the tool; the cooler sprays only after its tilt, until
// the end.
TEST(BoosterToolTest, HammerEffectAtStrikeAndCoolerSprayAfterTilt) {
    TurnWorld w(SmallLevel());
    const Velm::Vector3 over = w.Grid().CellCenter(2, 5);

    HammerController* hammer = PoolManager::Instance->GetHammerController();
    ASSERT_NE(hammer, nullptr);
    hammer->transform().SetPosition(over);
    hammer->gameObject().SetActive(true);
    const std::size_t effectsBefore = EffectManager::Instance->listHammerEffect.copies.size();
    bool done = false;
    hammer->StartSequence(hammer->CRHammerAnim([&] { done = true; }));
    ASSERT_NE(hammer->particle, nullptr);
    EXPECT_TRUE(hammer->particle->IsPlaying() || hammer->particle->IsAlive());
    ASSERT_TRUE(w.Engine().RunUntil([&] { return done; }, 120));
    ASSERT_EQ(EffectManager::Instance->listHammerEffect.copies.size(), effectsBefore + 1);
    Velm::GameObject* effect = EffectManager::Instance->listHammerEffect.copies.back();
    EXPECT_NEAR(Velm::Vector3::Distance(effect->transform().Position(), over), 0, 1e-4f);

    CoolerController* cooler = PoolManager::Instance->GetCoolerController();
    ASSERT_NE(cooler, nullptr);
    ASSERT_NE(cooler->coolerEffect, nullptr);
    cooler->gameObject().SetActive(true);
    cooler->coolerEffect->Play();
    done = false;
    cooler->StartSequence(cooler->CRCoolAnim([&] { done = true; }));
    EXPECT_FALSE(cooler->coolerEffect->IsEmitting()) << "no spray before the tilt";
    for (int i = 0; i < 27; ++i) w.Engine().Step(kFrame);  // 0.45 s: tilted back and waiting
    EXPECT_FALSE(cooler->coolerEffect->IsEmitting());
    for (int i = 0; i < 30; ++i) w.Engine().Step(kFrame);  // 0.95 s: spraying
    EXPECT_TRUE(cooler->coolerEffect->IsEmitting());
    ASSERT_TRUE(w.Engine().RunUntil([&] { return done; }, 120));
    EXPECT_FALSE(cooler->coolerEffect->IsEmitting());
}

// With no turns the disruptor acts as soon as it starts.
TEST(BoosterToolTest, DisruptorWithoutTurnsActsAtOnce) {
    TurnWorld w(SmallLevel());
    DisruptorController* d = PoolManager::Instance->GetDisruptorController();
    ASSERT_NE(d, nullptr);
    d->loopCount = 0;
    d->gameObject().SetActive(true);
    int calls = 0;
    d->StartSequence(d->CRDisruptorAnim([&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(d->gameObject().ActiveSelf());
    ASSERT_NE(d->particle, nullptr);
}

// The turn takes the short way round and ends exactly on its target; an easing curve shapes it.
TEST(BoosterToolTest, TurnInterpolation) {
    struct Case {
        float from, to, t, expected;
    };
    const Case cases[] = {
        {0, -40, 0, 0},    {0, -40, 1, -40},  {0, 10, 1, 10},  {-40, 10, 0.5f, -15},
        {170, -170, 0.5f, 180},  // across ±180 the short way, not through 0
        {0, 30, 0.5f, 15},
    };
    for (const Case& c : cases) {
        const float z = ToolMotion::NlerpRotation({0, 0, c.from}, {0, 0, c.to}, c.t).z;
        EXPECT_NEAR(Signed(z - c.expected), 0, 0.01f) << c.from << " -> " << c.to << " at " << c.t;
    }
    // A normalised interpolation is not linear in the angle between its ends: 80° at a quarter.
    const float quarter = ToolMotion::NlerpRotation({0, 0, 0}, {0, 0, 80}, 0.25f).z;
    EXPECT_GT(quarter, 17.0f);
    EXPECT_LT(quarter, 20.0f);

    EXPECT_FLOAT_EQ(ToolMotion::Ease({}, 1.7f), 1.0f) << "progress is clamped";
    EXPECT_FLOAT_EQ(ToolMotion::Ease([](float t) { return t * t; }, 0.5f), 0.25f);
}
