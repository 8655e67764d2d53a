#include <gtest/gtest.h>

#include "TurnFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/rules/BombStateController.h"
#include "game/rules/DecayStateController.h"

using namespace TurnTest;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Six rows of six different foods each, so that no tap makes a triple by accident.
const std::vector<std::string> kFiller{"Kiwi", "Lemon", "Lime", "Pear", "Peach", "Mango"};

}  // namespace

TEST(TurnTest, FrozenPieceOnlyPlaysTheSelectionSound) {
    TurnWorld w(MakeLevel({{"Apple/F", "Banana/D3", "Cherry"}, {"Kiwi", "Lemon", "Lime"}, {"Pear", "Peach", "Mango"}}));
    const auto before = w.Board();
    const int sounds = w.SelectSounds();
    w.Tap(0, 3);
    EXPECT_EQ(w.Board(), before);
    EXPECT_TRUE(w.TrayFoods().empty());
    EXPECT_EQ(w.At(1, 3)->DecayState()->decayCount, 3);
    EXPECT_EQ(w.Session().successfulClickCount, 0);
    EXPECT_TRUE(w.Turn().LastTurnRefused());
    EXPECT_EQ(w.SelectSounds(), sounds + 1);
    EXPECT_TRUE(w.Accepting());

    // An empty cell is not even a refused turn: nothing is hit, nothing plays.
    w.Tap(0, 0);
    EXPECT_EQ(w.Turn().TurnsStarted(), 1);
    EXPECT_EQ(w.SelectSounds(), sounds + 1);
    EXPECT_EQ(w.Board(), before);
}

// The tapped decaying piece loses its decay and goes to the tray as a normal piece; its
// neighbour, at its last count, rots and its column has fallen before the tapped column moves.
TEST(TurnTest, NeighbourRotsBeforeTheTappedColumnFalls) {
    TurnWorld w(MakeLevel({{"Kiwi", "Lemon"}, {"Apple/D4", "Banana/D1"}, {"Cherry", "Grapes"}}));
    FoodController* tapped = w.At(0, 4);
    FoodController* rotting = w.At(1, 4);
    FoodController* aboveTapped = w.At(0, 3);
    FoodController* aboveRotting = w.At(1, 3);
    const Velm::Vector3 start = aboveTapped->transform().Position();
    const auto handled = w.Turn().ReleasesHandled();
    Velm::InputSystem::Get().Scripted().Tap(w.ScreenPointOf(0, 4));
    ASSERT_TRUE(w.Engine().RunUntil([&] { return w.Turn().ReleasesHandled() > handled; }, 10));
    EXPECT_FALSE(rotting->IsShown());
    ASSERT_TRUE(w.Engine().RunUntil([&] { return !(aboveTapped->transform().Position() == start); }, 120));
    EXPECT_EQ(aboveRotting->transform().Position(), w.Grid().CellCenter(1, 4)) << "the rotten column fell first";
    ASSERT_TRUE(w.Engine().RunUntil([&] { return !w.Turn().TurnRunning(); }, 120));

    EXPECT_EQ(w.Board()[4], "Kiwi Lemon");
    EXPECT_EQ(w.TrayFoods(), (std::vector<std::string>{"Apple"}));
    EXPECT_EQ(tapped->foodState, FoodState::Normal);
    EXPECT_FALSE(tapped->DecayState()->gameObject().ActiveSelf());
}

TEST(TurnTest, TappedBombIsDefusedAndItsFoodGoesToTheTray) {
    TurnWorld w(MakeLevel({{"Kiwi", "Lemon", "Lime"}, {"Pear", "Apple/B2", "Mango"}, {"Cherry", "Grapes", "Peach"}}));
    FoodController* bomb = w.At(1, 4);
    EXPECT_EQ(bomb->foodState, FoodState::Bomb);
    w.Tap(1, 4);
    EXPECT_EQ(w.TrayFoods(), (std::vector<std::string>{"Apple"}));
    EXPECT_EQ(bomb->foodState, FoodState::Normal);
    EXPECT_FALSE(bomb->BombState()->gameObject().ActiveSelf());
    w.Engine().RunFrames(4 * 60);  // well past the bomb's time
    EXPECT_EQ(w.Board()[3], "Kiwi - Lime");
    EXPECT_EQ(w.Board()[4], "Pear Lemon Mango");
    EXPECT_EQ(w.Board()[5], "Cherry Grapes Peach");
}

// With clicksToSpawnRow 6 the sixth counted turn ends with a rise; the refused tap between does
// not count.
TEST(TurnTest, SixthCountedTurnRaisesTheBoard) {
    Rows rows{{"Apple", "Apple", "Apple", "Kiwi/F", "Lemon", "Lime"},
              {"Banana", "Banana", "Banana", "Pear", "Peach", "Mango"},
              {"Kiwi", "Lemon", "Lime", "Pear", "Peach", "Mango"},
              {"Cherry", "Cherry", "Cherry", "Grapes", "Grapes", "Grapes"}};
    TurnWorld w(MakeLevel(rows));
    for (int x = 0; x < 3; ++x) w.Tap(x, 3);
    EXPECT_EQ(w.Session().successfulClickCount, 3);
    w.Tap(3, 3);  // frozen
    EXPECT_EQ(w.Session().successfulClickCount, 3);
    w.Tap(0, 4);
    w.Tap(1, 4);
    EXPECT_EQ(w.Session().successfulClickCount, 5);
    EXPECT_EQ(w.Board()[5], "Kiwi Lemon Lime Pear Peach Mango");
    w.Tap(2, 4);
    EXPECT_EQ(w.Session().successfulClickCount, 0);
    EXPECT_EQ(w.Board()[5], "Cherry Cherry Cherry Grapes Grapes Grapes");
    EXPECT_EQ(w.Board()[4], "Kiwi Lemon Lime Pear Peach Mango");
    EXPECT_EQ(w.Board()[2], "- - - Kiwi:Frozen Lemon Lime");
    EXPECT_TRUE(w.TrayFoods().empty());
    EXPECT_EQ(w.Session().IngameState, IngameState::Ingame_Playing);
}

// Three slots: three different foods fill the tray and lose; a triple that fills it clears and
// play goes on. The losing turn does not count.
TEST(TurnTest, FlightIntoTheLastSlotLosesUnlessATripleClears) {
    {
        TurnWorld w(MakeLevel({{"Apple", "Banana", "Cherry"}, {"Kiwi", "Lemon", "Lime"}, {"Pear", "Peach", "Mango"}}), 3);
        w.Tap(0, 3);
        w.Tap(1, 3);
        EXPECT_EQ(w.Session().successfulClickCount, 2);
        w.Tap(2, 3);
        EXPECT_EQ(w.Session().IngameState, IngameState::Ingame_GameOver);
        EXPECT_EQ(w.Session().successfulClickCount, 2);
        EXPECT_TRUE(w.Session().stopControl);
    }
    {
        TurnWorld w(MakeLevel({{"Apple", "Apple", "Apple"}, {"Kiwi", "Lemon", "Lime"}, {"Pear", "Peach", "Mango"}}), 3);
        for (int x = 0; x < 3; ++x) w.Tap(x, 3);
        EXPECT_EQ(w.Session().IngameState, IngameState::Ingame_Playing);
        EXPECT_EQ(w.Session().successfulClickCount, 3);
        EXPECT_TRUE(w.TrayFoods().empty());
        EXPECT_TRUE(w.Accepting());
    }
}

// Rising after every counted turn, the right-hand columns reach the top row at the third rise;
// that is judged at the end of the next turn, which loses although the tray has room.
TEST(TurnTest, PieceInTheTopRowAfterATurnLoses) {
    Rows rows;
    for (int i = 0; i < 8; ++i) rows.push_back({kFiller[static_cast<std::size_t>(i % 6)], "Kiwi", "Lemon"});
    rows[0][0] = "Apple";
    rows[1][0] = "Banana";
    rows[2][0] = "Cherry";
    rows[3][0] = "Grapes";
    rows[4][0] = "Orange";
    rows[5][0] = "Coconut";
    TurnWorld w(MakeLevel(rows, 1));
    for (int turn = 0; turn < 3; ++turn) {
        w.Tap(0, 5);
        EXPECT_EQ(w.Session().IngameState, IngameState::Ingame_Playing) << "turn " << turn;
    }
    EXPECT_TRUE(w.Grid().HasFoodOnVeryTop());
    EXPECT_EQ(w.TrayFoods().size(), 3u);
    w.Tap(0, 5);
    EXPECT_EQ(w.Session().IngameState, IngameState::Ingame_GameOver);
    EXPECT_EQ(w.TrayFoods().size(), 4u);
}

namespace {
class Block : public Velm::UI::Graphic {
public:
    void Draw(Velm::Renderer&, float) override {}
};
}  // namespace

// A press that begins on the interface and is released over the board is not a tap; a press on
// the board released anywhere is a tap at the release point.
TEST(TurnTest, OnlyPressesBegunOffTheInterfaceTap) {
    TurnWorld w(MakeLevel({{"Apple", "Banana", "Cherry"}, {"Kiwi", "Lemon", "Lime"}, {"Pear", "Peach", "Mango"}}));
    Velm::GameObject::Create("EventSystem").AddComponent<Velm::UI::EventSystem>();
    auto& canvas = Velm::GameObject::Create("Canvas");
    canvas.AddComponent<Velm::UI::Canvas>();
    auto& button = Velm::GameObject::Create("Button", &canvas.transform());
    auto& rect = button.AddComponent<Velm::UI::RectTransform>();
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetSizeDelta({80, 80});
    rect.SetAnchoredPosition({40, 40});
    button.AddComponent<Block>();

    auto& script = Velm::InputSystem::Get().Scripted();
    script.Press({40, 40});
    w.Engine().RunFrames(2);
    script.Move(w.ScreenPointOf(0, 3));
    w.Engine().RunFrames(2);
    script.Release(w.ScreenPointOf(0, 3));
    w.Engine().RunFrames(30);
    EXPECT_EQ(w.Turn().TurnsStarted(), 0);
    EXPECT_TRUE(w.TrayFoods().empty());

    script.Press(w.ScreenPointOf(2, 5));
    w.Engine().RunFrames(2);
    script.Release(w.ScreenPointOf(1, 3));
    ASSERT_TRUE(w.Engine().RunUntil([&] { return w.Turn().TurnsFinished() == 1; }, 120));
    EXPECT_EQ(w.TrayFoods(), (std::vector<std::string>{"Banana"}));
}

// A win while the triple clears (here the moment its coins are asked for) stops the turn from
// counting and from raising the board, and taps stay blocked.
TEST(TurnTest, WinInTheClearStopsTheTurnCounting) {
    Rows rows{{"Apple", "Apple", "Apple"}, {"Kiwi", "Lemon", "Lime"}, {"Pear", "Peach", "Mango"}, {"Cherry", "Grapes", "Orange"}};
    TurnWorld w(MakeLevel(rows, 3));
    w.Session().coinEffectRequested.Connect([&w](Velm::Vector3, int) { w.Session().CompletedLevel(); });
    w.Tap(0, 3);
    w.Tap(1, 3);
    EXPECT_EQ(w.Session().successfulClickCount, 2);
    w.Tap(2, 3);
    EXPECT_EQ(w.Session().IngameState, IngameState::Ingame_CompleteLevel);
    EXPECT_EQ(w.Session().successfulClickCount, 2);
    EXPECT_EQ(w.Board()[5], "Pear Peach Mango") << "the board rose";
    EXPECT_TRUE(w.Session().stopControl);
    EXPECT_FALSE(w.Grid().isPickingFood);
}

// A tap anywhere on a cell takes that cell's piece, even near the edges it shares with the cells
// above and to the left.
TEST(TurnTest, ATapNearACellsEdgeTakesThatCellsPiece) {
    TurnWorld w(MakeLevel({{"Kiwi", "Lemon"}, {"Apple", "Banana"}, {"Cherry", "Grapes"}}));
    const Velm::Vector3 centre = w.Grid().CellCenter(1, 4);
    const Velm::Vector3 up = w.Grid().CellCenter(1, 3) - centre;
    const Velm::Vector3 left = w.Grid().CellCenter(0, 4) - centre;
    const Velm::Vector3 nearCorner = centre + up * 0.45f + left * 0.45f;
    const auto handled = w.Turn().ReleasesHandled();
    Velm::InputSystem::Get().Scripted().Tap(Velm::Camera::Main()->WorldToScreenPoint(nearCorner).XY());
    ASSERT_TRUE(w.Engine().RunUntil([&] { return w.Turn().ReleasesHandled() > handled && !w.Turn().TurnRunning(); }, 600));
    EXPECT_EQ(w.TrayFoods(), (std::vector<std::string>{"Banana"}));
}
