// The level map of the "Level" scene, built by the app's own builder on a resource root with a
// chosen number of levels, driven headless through the scripted pointer.
#include <cmath>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/progress/PlayerData.h"
#include "app/scenes/ingame/IngameScene.h"
#include "game/rules/IngameManager.h"
#include "game/screens/HomeViewController.h"
#include "game/screens/LevelViewController.h"
#include "game/screens/map/LevelItemController.h"
#include "game/screens/map/MapItemController.h"
#include "game/screens/map/MapManager.h"
#include "tests/game_screens/AppFixture.h"

namespace QuillmoorTest {
namespace {

namespace fs = std::filesystem;
using Velm::Vector2;
using Velm::Vector3;

// Builds the level map on a temporary resource root and checks its layout, locks, dragging, focus
// and the way into and out of a level. UseLevels and Player come before StartMap, because the map
// is made from the level files and the saved progress when its scene loads. The map moves along z
// beneath a fixed view: a stop lying at z on the map is centred when the map itself stands at -z,
// limited to the map's two ends. Tests wait for the glide to finish, and often for a stop to be
// enlarged, before they read positions or tap.
class LevelMap : public AppFixture {
protected:
    // A resource root like the build's, with exactly `count` levels (copies of the authored ones).
    void UseLevels(int count) {
        const fs::path real = engine.GetResources().Root();
        // Everything but the levels is linked to the real root; linking that folder too would
        // bring in the full set of levels and spoil the count.
        for (const auto& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "Levels") fs::create_directory_symlink(entry.path(), root_.Path() / entry.path().filename());
        fs::create_directories(root_ / "Levels");
        for (int level = 1; level <= count; ++level) {
            const fs::path authored = real / "Levels" / ("Level_" + std::to_string(level) + ".json");
            // Numbers beyond the authored levels get a copy of level 1, so the count can exceed
            // what the build ships.
            fs::copy_file(fs::exists(authored) ? authored : real / "Levels" / "Level_1.json",
                          root_ / "Levels" / ("Level_" + std::to_string(level) + ".json"));
        }
        // Switched last, since the copying above still reads from the real root.
        engine.GetResources().SetRoot(root_.Path());
    }

    // Levels up to currentLevel are unlocked. This saves a fresh record, so stars are set after
    // the call.
    void Player(int currentLevel) {
        PlayerData record = PlayerData::CreateFresh(500);
        record.CurrentLevel = currentLevel;
        record.TargetLevel = currentLevel;
        PlayerDataHandler::SaveData(record, true, false);
    }

    void StartMap(LevelSceneSettings settings = {}) {
        RegisterAppScenes(engine.Scenes());
        // Registered after the app's own scenes so that this builder is the one used for the map.
        // The settings are captured by value because the builder runs after this function's
        // set-up, and again when the scene is reloaded.
        engine.Scenes().Register(LEVEL_SCENE, [settings](Velm::Scene& scene) { BuildLevelScene(scene, settings); });
        engine.Scenes().LoadScene(LEVEL_SCENE);
        // Carries out the load now, so the frame that follows already runs in the map scene.
        engine.Scenes().ProcessPendingLoad();
        Frames(1);
        ASSERT_NE(MapManager::Instance, nullptr);
    }

    MapManager& Map() { return *MapManager::Instance; }
    // Levels count from 1 and the list from 0; at() throws for a level that has no stop.
    LevelItemController& Item(int level) { return *Map().levelItems.at(static_cast<std::size_t>(level - 1)); }
    // Taking off the map's own offset gives the same value wherever the map has glided.
    float Z(int level) { return Item(level).transform().Position().z - Map().MapZ(); }
    LevelViewController& Screen() { return *Views().LevelViewController(); }
    Velm::UI::RectTransform& Control(const char* path) {
        Velm::Transform* t = Screen().transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return *Velm::UI::RectTransform::Of(t->gameObject());
    }
    bool PanelShown() { return Screen().confirmPanel->ActiveInHierarchy(); }
    // Valid for the current frame only, because the stop moves on screen with the map; tests let
    // the map come to rest before tapping here.
    Vector2 OnScreen(int level) {
        const Vector3 p = Velm::Camera::Main()->WorldToScreenPoint(Item(level).transform().Position());
        return {p.x, p.y};
    }
    Velm::ScriptedInput& Pointer() { return Velm::InputSystem::Get().Scripted(); }
    // The stops shown enlarged or on their way there.
    std::vector<int> Enlarged() {
        // Compares the scale a stop is heading for, so it reports a focus change before the
        // animation ends. Checks of the finished size wait and read the visual's scale instead.
        std::vector<int> out;
        for (LevelItemController* item : Map().levelItems)
            if (item->TargetScale() == LevelItemController::FocusScale) out.push_back(item->Level());
        return out;
    }
    // Exact equality, so the glide has to end right on its target and not merely near it. It also
    // holds for a map that has not begun to move, which is why some waits ask for an enlarged stop
    // as well.
    bool Arrived() { return Map().MapZ() == Map().targetZ && Map().velocityY == 0; }

    VelmTest::TempFolder root_;
};

TEST_F(LevelMap, TwelveLevelsMakeThreePiecesWithStopsOnTheirPaths) {
    UseLevels(12);
    Player(4);
    PlayerDataHandler::UpdateStar(2, 2);
    StartMap();
    EXPECT_EQ(Views().ActiveViewType(), ViewType::LEVEL_VIEW);

    // 12 levels at 5 a piece round up to 3 pieces, the last holding 2.
    ASSERT_EQ(Map().mapItems.size(), 3u);
    const std::vector<std::vector<int>> pieces{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12}};
    for (std::size_t i = 0; i < 3; ++i) {
        const MapItemController& piece = *Map().mapItems[i];
        EXPECT_FLOAT_EQ(piece.Length(), 10);
        // Pieces sit end to end, so their centres are 0, 10 and 20 along the map.
        EXPECT_FLOAT_EQ(piece.transform().Position().z - Map().MapZ(), 10.0f * static_cast<float>(i));
        std::vector<int> levels;
        for (const LevelItemController* item : piece.levelItems) levels.push_back(item->Level());
        EXPECT_EQ(levels, pieces[i]) << "piece " << i;
        EXPECT_EQ(piece.FindLevelItem(pieces[i].front()), piece.levelItems.front());
        EXPECT_EQ(piece.FindLevelItem(99), nullptr);
    }
    ASSERT_EQ(Map().levelItems.size(), 12u);
    // The first piece's path starts at -0.2 of its length, later ones at -0.4; all end at 0.4.
    const float firstZ[] = {-2, -0.5f, 1, 2.5f, 4};
    for (int level = 1; level <= 5; ++level) {
        EXPECT_NEAR(Z(level), firstZ[level - 1], 1e-5f) << level;
        // Stops are spread evenly, here from -2 to 4 in steps of 1.5, and swing sideways along
        // half a sine wave: x is 0, 1.41, 2, 1.41, 0.
        EXPECT_NEAR(Item(level).transform().Position().x, 2 * std::sin(Velm::Pi * static_cast<float>(level - 1) / 4), 1e-5f) << level;
    }
    // The second piece is centred at 10, so its path runs from 10 - 4 to 10 + 4 with 2 between
    // stops.
    EXPECT_NEAR(Z(6), 6, 1e-5f);
    EXPECT_NEAR(Z(10), 14, 1e-5f);
    // Two stops take the two ends of the third path, 20 - 4 and 20 + 4, where the sine is 0 and x
    // is therefore 0.
    EXPECT_NEAR(Z(11), 16, 1e-5f);
    EXPECT_NEAR(Z(12), 24, 1e-5f);
    EXPECT_NEAR(Item(11).transform().Position().x, 0, 1e-5f);
    EXPECT_NEAR(Item(12).transform().Position().x, 0, 1e-5f);
    EXPECT_FLOAT_EQ(Map().upperLimit, 0);
    // The last piece's centre, 20, may be brought to the middle but no further.
    EXPECT_FLOAT_EQ(Map().lowerLimit, -20);

    // Levels above the player's are locked and cannot be tapped.
    for (int level = 1; level <= 12; ++level) {
        const bool locked = level > 4;
        EXPECT_EQ(Item(level).sphereCollider->Enabled(), !locked) << level;
        EXPECT_EQ(Item(level).activeTrans->gameObject().ActiveSelf(), !locked) << level;
        EXPECT_EQ(Item(level).disableTrans->gameObject().ActiveSelf(), locked) << level;
        EXPECT_EQ(Item(level).levelText->Text(), std::to_string(level));
    }
    EXPECT_EQ(Item(2).leftStar->GetColor(), Item(2).activeColor);
    EXPECT_EQ(Item(2).centerStar->GetColor(), Item(2).activeColor);
    EXPECT_EQ(Item(2).rightStar->GetColor(), Item(2).disableColor);
    EXPECT_EQ(Item(3).leftStar->GetColor(), Item(3).disableColor);

    // Each connector reaches the next stop; the last stop has none.
    const Vector3 step = Item(2).transform().Position() - Item(1).transform().Position();
    // The connector is one unit long before scaling, so its z scale equals the distance; the point
    // check below covers its direction too.
    EXPECT_NEAR(Item(1).lineTrans->LocalScale().z, step.Length(), 1e-4f);
    const Vector3 reach = Item(1).lineTrans->TransformPoint({0, 0, 1});
    EXPECT_NEAR(Vector3::Distance(reach, Item(2).transform().Position()), 0, 1e-3f);
    EXPECT_FALSE(Item(12).lineTrans->gameObject().ActiveSelf());

    // The map glides to the player's level and enlarges it.
    EXPECT_EQ(Map().currentItem, &Item(4));
    // Stop 4 lies at 2.5, so the map has to stand at -2.5 to centre it.
    EXPECT_FLOAT_EQ(Map().originalZ, -2.5f);
    ASSERT_TRUE(FramesUntil([&] { return Arrived(); }, 240));
    EXPECT_FLOAT_EQ(Map().MapZ(), -2.5f);
    // The enlarging is animated and needs time after the glide has ended.
    Seconds(0.5);
    EXPECT_EQ(Item(4).Visual()->LocalScale(), LevelItemController::FocusScale);
    EXPECT_EQ(Item(3).Visual()->LocalScale(), LevelItemController::NormalScale);
}

TEST_F(LevelMap, FaultySettingsBuildASaneMap) {
    UseLevels(12);
    Player(12);
    struct Case {
        const char* name;
        int perMap;
        bool templates;
        float smoothing;
        std::size_t pieces;
    };
    const Case cases[] = {
        {"no stops per piece counts as one", 0, true, 0.2f, 12},
        {"negative stops per piece", -3, true, 0.2f, 12},
        {"no templates", 5, false, 0.2f, 0},
        {"no smoothing", 5, true, 0, 3},
        {"negative smoothing", 5, true, -1, 3},
    };
    // One fixture builds the map once per case, on the same levels and player.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelSceneSettings s;
        s.levelItemPerMap = c.perMap;
        s.smoothing = c.smoothing;
        if (!c.templates) s.islands.clear();
        StartMap(s);
        EXPECT_EQ(Map().mapItems.size(), c.pieces);
        EXPECT_LE(Map().lowerLimit, Map().upperLimit);
        ASSERT_TRUE(FramesUntil([&] { return Arrived(); }, 600));
        // Infinity equals itself and would pass the arrival test, so finiteness is checked apart.
        // NaN equals nothing and would already have timed out above.
        EXPECT_TRUE(std::isfinite(Map().MapZ()));
        EXPECT_FLOAT_EQ(Map().MapZ(), Map().originalZ);
        // Without templates there are no stops, and looking up level 12 would throw.
        if (c.pieces) {
            EXPECT_EQ(Map().currentItem, &Item(12));
        }
        // Clears the map away so the next case starts from a newly built one.
        engine.Scenes().UnloadAll();
    }
}

TEST_F(LevelMap, APieceWithoutStopsStartsTheMapAtItsTop) {
    UseLevels(7);
    Player(7);
    RegisterAppScenes(engine.Scenes());
    engine.Scenes().Register(LEVEL_SCENE, [](Velm::Scene& scene) {
        // The templates are altered after the builder returns, which works because the map makes
        // its pieces later, from the list as it stands then.
        MapManager& map = BuildLevelScene(scene, LevelSceneSettings{});
        // The second piece has lost its stop template.
        map.mapItemTemplates.push_back(Velm::Template("Bare", [](Velm::GameObject& o) {
            auto& piece = o.AddComponent<MapItemController>();
            piece.mapSprite = &Velm::GameObject::Create("Ground", &o.transform()).AddComponent<Velm::SpriteRenderer>();
        }));
        // Puts the bare template at index 1, the second piece. The first keeps its stops, so 5 of
        // the 7 levels get one.
        std::swap(map.mapItemTemplates[1], map.mapItemTemplates.back());
    });
    engine.Scenes().LoadScene(LEVEL_SCENE);
    engine.Scenes().ProcessPendingLoad();
    Frames(2);
    ASSERT_NE(MapManager::Instance, nullptr);
    EXPECT_EQ(Map().levelItems.size(), 5u) << "levels 6 and 7 have no stops";
    // The player's level, 7, has no stop to centre, so the map falls back to its top at 0.
    EXPECT_EQ(Map().currentItem, nullptr);
    EXPECT_FLOAT_EQ(Map().originalZ, 0);
    EXPECT_TRUE(Logged("has no stop template", Velm::LogLevel::Error));
}

TEST_F(LevelMap, ADragPastTheTopStopsFiveUnitsOutAndGlidesBack) {
    UseLevels(12);
    Player(1);
    StartMap();
    ASSERT_TRUE(FramesUntil([&] { return Arrived() && Enlarged() == std::vector<int>{1}; }, 240));
    ASSERT_FLOAT_EQ(Map().MapZ(), 0);

    // Open water at the left edge, between the top and bottom controls; a fast flick upwards.
    Vector2 at{8, 100};
    Pointer().Press(at);
    // The press is handled during a frame; the drag flag cannot be read before that.
    Frames(1);
    ASSERT_TRUE(Map().dragging) << "the press met a stop or a control";
    float highestTarget = 0, highestZ = 0;
    for (int i = 0; i < 4; ++i) {
        // Four moves of 200 pixels, enough to push the target beyond its limit, where it must be
        // held.
        at.y += 200;
        Pointer().Move(at);
        Frames(1);
        highestTarget = std::max(highestTarget, Map().targetZ);
        highestZ = std::max(highestZ, Map().MapZ());
    }
    EXPECT_FLOAT_EQ(highestTarget, Map().upperLimit + MapManager::Overscroll);
    // The map trails behind its target, so it must have moved visibly without passing the 5 units
    // of overscroll.
    EXPECT_GT(highestZ, 0.5f);
    EXPECT_LE(highestZ, 5);
    Pointer().Release();
    Frames(1);
    EXPECT_FALSE(Map().dragging);
    // Release pulls the target back to the limit at once, while the map itself still has to glide
    // there.
    EXPECT_FLOAT_EQ(Map().targetZ, 0);
    ASSERT_TRUE(FramesUntil([&] { return Arrived(); }, 240));
    EXPECT_FLOAT_EQ(Map().MapZ(), 0);
    Seconds(0.5);
    EXPECT_EQ(Enlarged(), std::vector<int>{1});
    EXPECT_EQ(Item(1).Visual()->LocalScale(), LevelItemController::FocusScale);
}

TEST_F(LevelMap, SnapAimsAtTheNearerStopAndTiesGoToTheLowerLevel) {
    UseLevels(12);
    Player(12);
    StartMap();
    // Stops 6 and 7 lie at 6 and 8 along the map; the map rests at m with its glide aimed there.
    const struct {
        float m;
        int level;
        float target;
    } cases[] = {
        {-6.4f, 6, -6}, {-7.6f, 7, -8}, {-7, 6, -6}, {-14.8f, 10, -14},
        {3, 1, 0},       // past the top: back to the top
        {-26, 12, -20},  // past the bottom: back to the bottom
    };
    // The nearest stop has the smallest distance from the middle. At -6.4 stop 6 is 0.4 away and
    // stop 7 is 1.6, giving -6; at -7 both are 1 away and the lower level wins. At 3 stop 1 is
    // nearest and would need 2, which is limited to 0; at -26 stop 12 would need -24, limited to
    // -20.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m);
        // These are relative to the map, so they hold wherever the previous case left it.
        ASSERT_FLOAT_EQ(Z(6), 6);
        ASSERT_FLOAT_EQ(Z(7), 8);
        Map().mapTrans->SetPosition({0, 0, c.m});
        Map().targetZ = c.m;
        Map().SnapToClosest();
        EXPECT_EQ(Map().closestItem, &Item(c.level));
        EXPECT_FLOAT_EQ(Map().targetZ, c.target);
    }
}

TEST_F(LevelMap, ReleasingADragGlidesToTheNearestStopAndMovesTheFocus) {
    UseLevels(12);
    Player(12);
    StartMap();
    ASSERT_TRUE(FramesUntil([&] { return Arrived() && !Enlarged().empty(); }, 240));
    EXPECT_EQ(Enlarged(), std::vector<int>{12});
    // Starts in open water and spreads the distance over six frames, so the map follows a moving
    // finger and not one jump.
    const auto drag = [&](float pixels) {
        Vector2 at{8, 300};
        Pointer().Press(at);
        Frames(1);
        ASSERT_TRUE(Map().dragging);
        for (int i = 0; i < 6; ++i) {
            at.y += pixels / 6;
            Pointer().Move(at);
            Frames(1);
        }
        Pointer().Release();
        Frames(1);
    };
    drag(300);
    EXPECT_TRUE(Enlarged().empty()) << "the release shrinks the stop in focus";
    ASSERT_TRUE(FramesUntil([&] { return Arrived() && !Enlarged().empty(); }, 240));
    ASSERT_NE(Map().closestItem, nullptr);
    // An upward drag brings earlier levels into view. Which one is reached depends on the camera,
    // so the test requires a level below 12 and compares the rest with it.
    const int reached = Map().closestItem->Level();
    EXPECT_LT(reached, 12);
    // Holds without limiting because the stop reached lies within the map's range, unlike stop 12,
    // which rests at -20 though it lies at 24.
    EXPECT_FLOAT_EQ(Map().MapZ(), -Z(reached));
    EXPECT_EQ(Enlarged(), std::vector<int>{reached});
    Seconds(0.5);
    EXPECT_EQ(Item(12).Visual()->LocalScale(), LevelItemController::NormalScale);

    // Two quick drags, the second while the first glide is still on its way: one stop in focus.
    drag(200);
    // Too short for the first glide to finish, so the second press interrupts it; the focus meant
    // for the first stop must not appear as well.
    Frames(3);
    drag(-120);
    ASSERT_TRUE(FramesUntil([&] { return Arrived() && !Enlarged().empty(); }, 240));
    EXPECT_EQ(Enlarged().size(), 1u);
    EXPECT_EQ(Enlarged().front(), Map().closestItem->Level());

    // The current-level control brings the map back to the start position and the player's level.
    TapOn(Control("SafeArea/CurrentLevelButton"));
    Frames(1);
    EXPECT_FALSE(Map().dragging) << "a press on a control is no drag";
    // Asks for level 12 by number, since a map merely at rest could still have another stop in
    // focus.
    ASSERT_TRUE(FramesUntil([&] { return Arrived() && Enlarged() == std::vector<int>{12}; }, 240));
    EXPECT_FLOAT_EQ(Map().MapZ(), Map().originalZ);
}

TEST_F(LevelMap, TapsOpenUnlockedStopsOnlyAndStartPlaysTheChosenLevel) {
    UseLevels(12);
    Player(3);
    PlayerDataHandler::UpdateStar(2, 2);
    StartMap();
    ASSERT_TRUE(FramesUntil([&] { return Arrived() && !Enlarged().empty(); }, 240));
    EXPECT_FALSE(PanelShown());

    Pointer().Tap(OnScreen(5));
    Frames(2);
    EXPECT_FALSE(PanelShown()) << "level 5 is locked";
    EXPECT_FALSE(Map().dragging) << "a locked stop is open water: a tap there is a drag that ends at once";

    Pointer().Tap(OnScreen(2));
    Frames(2);
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(Screen().targetLevel, 2);
    EXPECT_EQ(Screen().levelText->GetText(), "LEVEL: 2");
    EXPECT_EQ(Screen().leftStar->GetColor(), Screen().unlockedColor);
    EXPECT_EQ(Screen().centerStar->GetColor(), Screen().unlockedColor);
    EXPECT_EQ(Screen().rightStar->GetColor(), Screen().lockedColor);
    // The open panel keeps taps off the map.
    Pointer().Tap(OnScreen(3));
    Frames(2);
    // Level 3 is unlocked, so a tap that got through the panel would have changed this to 3.
    EXPECT_EQ(Screen().targetLevel, 2);
    Screen().OnClickCloseButton();
    EXPECT_FALSE(PanelShown());

    // The same tap as before, which works now that the panel is closed.
    Pointer().Tap(OnScreen(3));
    Frames(2);
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(Screen().levelText->GetText(), "LEVEL: 3");
    for (const Velm::UI::Image* star : {Screen().leftStar, Screen().centerStar, Screen().rightStar})
        EXPECT_EQ(star->GetColor(), Screen().lockedColor);
    TapOn(Control("ConfirmPanel/Panel/StartButton"));
    ASSERT_TRUE(FramesUntil([&] { return SceneName() == LoadingManager::LOADING_SCENE; }, 60));
    // The choice is saved by the time the loading scene is up, ahead of the level that is built
    // from it.
    EXPECT_EQ(PlayerDataHandler::GetTargetLevel(), 3);
    ASSERT_TRUE(FramesUntil([&] { return Views().ActiveViewType() == ViewType::INGAME_VIEW; }, 300));
    EXPECT_EQ(SceneName(), INGAME_SCENE);
    // The map's scene is gone and its global pointer has been cleared with it.
    EXPECT_EQ(MapManager::Instance, nullptr);
    ASSERT_NE(IngameManager::Instance, nullptr);
    EXPECT_EQ(IngameManager::Instance->CurrentLevel, 3);
}

TEST_F(LevelMap, HomeLeavesTheMapAndPlayComesBackToIt) {
    UseLevels(12);
    Player(2);
    StartMap();
    TapOn(Control("SafeArea/HomeButton"));
    Frames(1);
    EXPECT_FALSE(Map().dragging);
    ASSERT_TRUE(FramesUntil([&] { return Views().ActiveViewType() == ViewType::HOME_VIEW; }, 300));
    Frames(70);
    TapOn(*Views().HomeViewController()->playButtonTrans);
    // Both are awaited because the scene's name alone does not show that its view is active.
    ASSERT_TRUE(FramesUntil([&] { return SceneName() == LEVEL_SCENE && Views().ActiveViewType() == ViewType::LEVEL_VIEW; }, 300));
    ASSERT_NE(MapManager::Instance, nullptr);
    // The first map was destroyed with its scene, so a pointer kept from that visit would dangle.
    EXPECT_EQ(Screen().mapManager, MapManager::Instance) << "the screen follows the new scene's map";
    // The reload runs the builder registered in StartMap on the same temporary root, hence the
    // same 12 levels.
    EXPECT_EQ(Map().levelItems.size(), 12u);
}

}  // namespace
}  // namespace QuillmoorTest
