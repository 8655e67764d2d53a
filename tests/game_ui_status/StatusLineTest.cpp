#include <gtest/gtest.h>

#include "engine/render/TextMesh.h"
#include "game/ui/status/StatusLineController.h"
#include "game/progress/PlayerDataHandler.h"
#include "game_turn/TurnFixture.h"
#include "support/FileWriteFailures.h"

using namespace TurnTest;

// The line shows the time left while the level is played and the result once it is lost; a
// click after the end, and only one begun after it, plays the level again.
TEST(StatusLineTest, ShowsTimeThenResultAndAClickPlaysAgain) {
    TurnWorld w(MakeLevel({{"Apple", "Banana", "Cherry"}, {"Kiwi", "Lemon", "Lime"}, {"Pear", "Peach", "Mango"}}), 3);
    StatusLineController& status = BuildStatusLine();
    const Velm::TextMesh& text = *status.statusText;
    w.Engine().Step(TurnWorld::kFrame);
    EXPECT_EQ(text.Text(), "Level 1  10:00 left");
    w.Engine().RunFrames(61);
    EXPECT_EQ(text.Text(), "Level 1  9:59 left");

    // The third tap fills the three slots; its press began before the end and does not count.
    w.Tap(0, 3);
    w.Tap(1, 3);
    auto& script = Velm::InputSystem::Get().Scripted();
    script.Press(w.ScreenPointOf(2, 3));
    w.Engine().RunFrames(2);
    script.Release(w.ScreenPointOf(2, 3));
    ASSERT_TRUE(w.Engine().RunUntil([&] { return status.WaitingForClick(); }, 120));
    w.Engine().RunFrames(2);
    EXPECT_EQ(text.Text(), "Level 1 lost. Click to try again");
    int loads = 0;
    w.Engine().Scenes().ActiveSceneChanged().Connect([&loads](const std::string&, const std::string&) { ++loads; });
    w.Engine().RunFrames(30);
    EXPECT_EQ(loads, 0);

    script.Tap({270, 480});
    w.Engine().RunFrames(3);
    EXPECT_EQ(loads, 1);
    ASSERT_NE(IngameManager::Instance, nullptr);
    EXPECT_TRUE(w.Engine().RunUntil([] { return IngameManager::Instance->IngameState == IngameState::Ingame_Playing; }, 60));
    EXPECT_FALSE(IngameManager::Instance->slotManager->IsFull());
}

TEST(StatusLineTest, WinNamesTheStars) {
    TurnWorld w(MakeLevel({{"Apple", "Banana", "Cherry"}, {"Kiwi", "Lemon", "Lime"}, {"Pear", "Peach", "Mango"}}));
    w.Session().CurrentStar = 2;
    w.Session().CompletedLevel();
    EXPECT_EQ(StatusLineController::StatusFor(w.Session(), true), "Level 1 won with 2 stars. Click to play on");
    w.Session().CurrentStar = 1;
    EXPECT_EQ(StatusLineController::StatusFor(w.Session(), true), "Level 1 won with 1 star. Click to play on");
}

// A save that fails (a full disk) shows on the line until a save succeeds again.
TEST(StatusLineTest, AFailedSaveShowsUntilASaveSucceeds) {
    TurnWorld w(MakeLevel({{"Apple", "Banana", "Cherry"}, {"Kiwi", "Lemon", "Lime"}, {"Pear", "Peach", "Mango"}}));
    StatusLineController& status = BuildStatusLine();
    w.Engine().Step(TurnWorld::kFrame);
    {
        VelmTest::FullDisk full;
        ASSERT_TRUE(full.Active());
        PlayerDataHandler::AddTotalCoin(10);
    }
    w.Engine().Step(TurnWorld::kFrame);
    EXPECT_EQ(status.statusText->Text(), "Level 1  10:00 left  (progress not saved)");
    PlayerDataHandler::AddTotalCoin(10);
    w.Engine().Step(TurnWorld::kFrame);
    EXPECT_EQ(status.statusText->Text(), "Level 1  10:00 left");
}
