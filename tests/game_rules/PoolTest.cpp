/*
 * Checks how pools and effect lists hand out objects again. Being inactive is what makes an object
 * free: a request returns an inactive object that fits, or adds a new copy when there is none. The
 * tests therefore switch objects on and off by hand, or let game time pass until an effect hides
 * itself, and compare pointers and list sizes to tell reuse from a new copy.
 */
#include "IngameFixture.h"

#include "game/effects/EffectManager.h"

namespace QuillmoorTest {
namespace {

using PoolTest = IngameFixture;

TEST_F(PoolTest, FoodPiecesAreReusedOnlyForTheirOwnFood) {
    Load(Layout({"Z"}).Make());
    PoolManager& pools = *PoolManager::Instance;
    // Activating the piece is what takes it. Left hidden, it would still count as free and the
    // next request for the same food could return it again.
    auto take = [&](FoodType t) {
        FoodController* f = pools.GetFoodControlller(t);
        f->gameObject().SetActive(true);
        f->foodType = t;
        return f;
    };
    std::vector<FoodController*> apples{take(FoodType::Apple), take(FoodType::Apple), take(FoodType::Apple)};
    FoodController* banana = take(FoodType::Banana);
    for (auto* f : apples) f->gameObject().SetActive(false);
    banana->gameObject().SetActive(false);
    const std::size_t made = pools.listFoodControlller.Size();

    EXPECT_EQ(pools.GetFoodControlller(FoodType::Banana), banana);
    EXPECT_EQ(pools.GetFoodControlller(FoodType::Apple), apples[0]);
    // Three apples and a banana are free at this point, but none of them is a cherry, so the list
    // has to grow by one.
    FoodController* cherry = pools.GetFoodControlller(FoodType::Cherry);
    EXPECT_EQ(pools.listFoodControlller.Size(), made + 1);
    EXPECT_FALSE(cherry->gameObject().ActiveSelf());  // handed out hidden, for the caller to set up
    EXPECT_EQ(std::find(apples.begin(), apples.end(), cherry), apples.end());
}

TEST_F(PoolTest, AnObjectInUseIsNeverHandedOutAndPoolsNeverShrink) {
    Load(Layout({"Z"}).Make());
    PoolManager& pools = *PoolManager::Instance;
    const std::size_t before = pools.listCellControlller.Size();
    CellController* first = pools.GetCellControlller();
    first->gameObject().SetActive(true);
    CellController* second = pools.GetCellControlller();
    EXPECT_NE(first, second);
    first->gameObject().SetActive(false);
    EXPECT_EQ(pools.GetCellControlller(), first);
    // Two new copies for three requests: the first two found nothing free, and the third got the
    // first cell back.
    EXPECT_EQ(pools.listCellControlller.Size(), before + 2);
    // Copies are made at the pool's origin, unturned.
    EXPECT_EQ(second->transform().Position(), (Velm::Vector3{0, 0, 0}));
}

TEST_F(PoolTest, EffectsAreFreeAgainTwoSecondsAfterTheyStarted) {
    Load(Layout({"Z"}).Make());
    EffectManager& effects = *EffectManager::Instance;
    const std::size_t spawned = effects.listFoodSpawnEffect.copies.size();
    // The plays start at 0, 0.5 and 1.0 s. The oldest is only 1 s old when the third starts, so
    // none is free yet and each needs its own copy.
    for (int i = 0; i < 3; ++i) {
        effects.CreateFoodMergeEffect({static_cast<float>(i), 0, 0});
        Seconds(0.5);
    }
    EXPECT_EQ(effects.listFoodMergeEffect.copies.size(), 3u);
    Velm::GameObject* first = effects.listFoodMergeEffect.copies[0];
    Seconds(1.0);  // 2.5 s after the first
    EXPECT_FALSE(first->ActiveSelf());
    effects.CreateFoodMergeEffect({5, 5, 0});
    EXPECT_EQ(effects.listFoodMergeEffect.copies.size(), 3u);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(first->transform().Position(), (Velm::Vector3{5, 5, 0}));
    // The merge effects came from their own list; the list of spawn effects did not change.
    EXPECT_EQ(effects.listFoodSpawnEffect.copies.size(), spawned);
}

// A copy hidden early and played again keeps its full 2 s: the first play's routine no longer
// hides it.
TEST_F(PoolTest, AnEffectPlayedAgainAfterAnEarlyHideRunsItsFullTime) {
    Load(Layout({"Z"}).Make());
    EffectManager& effects = *EffectManager::Instance;
    effects.CreateHammerEffect({0, 0, 0});
    Velm::GameObject* copy = effects.listHammerEffect.copies.at(0);
    Seconds(0.5);
    copy->SetActive(false);
    Seconds(0.5);
    effects.CreateHammerEffect({1, 0, 0});
    // The checks below mean something only if the second play took the same copy.
    ASSERT_EQ(effects.listHammerEffect.copies.size(), 1u);
    // The first play began at 0 s and would end at 2.0 s; the second began at 1.0 s. This wait
    // reaches 2.2 s, where only the second still runs, and the next one reaches 3.1 s, past its
    // end at 3.0 s.
    Seconds(1.2);  // past the first play's end
    EXPECT_TRUE(copy->ActiveSelf());
    Seconds(0.9);
    EXPECT_FALSE(copy->ActiveSelf());
}

}  // namespace
}  // namespace QuillmoorTest
