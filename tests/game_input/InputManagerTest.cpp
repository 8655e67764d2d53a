/*
 * Feeds scripted pointer and touch input through the engine and checks what the static
 * InputManager facade answers. A World sets up the screen size, the input system and the facade;
 * its Frame steps the engine first and then updates the facade, which compares the pointer with
 * the state at its previous update. MakeButton adds a rectangle that can be hit, so that presses
 * over the interface can be told from presses on the board. The tests build a new World for each
 * scenario because the facade is shared by all of them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/input/InputManager.h"

using namespace Velm;
using Quillmoor::InputManager;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// A plain rectangle that takes pointer hits.
class Block : public UI::Graphic {
public:
    // Nothing needs to be painted: the block matters only for its rectangle, which the event
    // system hits.
    void Draw(Renderer&, float) override {}
};

// A reader of taps, as the session and the level map are: it updates the facade itself and
// notes the edges it sees.
class TapReader : public Component {
public:
    std::vector<std::int64_t> downFrames;
    std::vector<std::int64_t> upFrames;

protected:
    void Update() override {
        InputManager::Update();
        if (InputManager::GetMouseButtonDown()) downFrames.push_back(Time::FrameCount());
        if (InputManager::GetMouseButtonUp()) upFrames.push_back(Time::FrameCount());
    }
};

// The engine is a member and so exists before the constructor body sets the sizes and initialises
// the facade. Both Screen and InputSystem get the same size, so pointer pixels and canvas
// positions agree.
struct World {
    Engine engine;
    World() {
        Screen::SetSize(kWidth, kHeight);
        InputSystem::SetScreenSize(kWidth, kHeight);
        InputManager::Initialize();
    }
    ScriptedInput& Script() { return InputSystem::Get().Scripted(); }
    // The order matters: the step takes in the scripted events, and the update after it turns them
    // into edges. The other way round the facade would see each event a frame late.
    void Frame() {
        engine.Step(1.0 / 60.0);
        InputManager::Update();
    }
};

// A button-sized block on a screen-space canvas, centred on `centre` (pixels from the
// bottom-left), with an event system unless told otherwise.
GameObject& MakeButton(Vector2 centre, bool withEventSystem = true) {
    if (withEventSystem) GameObject::Create("EventSystem").AddComponent<UI::EventSystem>();
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<UI::Canvas>();
    GameObject& button = GameObject::Create("Button", &canvas.transform());
    UI::RectTransform& rect = button.AddComponent<UI::RectTransform>();
    // Both anchors sit at the bottom-left corner, so the anchored position is in the same
    // coordinates as the pointer. A centre of (100, 100) with a size of 100 covers 50 to 150 on
    // both axes, which leaves kBoard outside.
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetSizeDelta({100, 100});
    rect.SetAnchoredPosition(centre);
    button.AddComponent<Block>();
    return button;
}

constexpr Vector2 kButton{100, 100};
constexpr Vector2 kBoard{270, 600};

}  // namespace

TEST(InputManagerTest, TwoReadersUpdatingInOneFrameSeeTheSameEdges) {
    World w;
    TapReader& first = GameObject::Create("Session").AddComponent<TapReader>();
    TapReader& second = GameObject::Create("Map").AddComponent<TapReader>();
    // Lets both readers run once with the pointer up before the tap begins.
    w.engine.Step(1.0 / 60.0);
    w.Script().Tap(kBoard);
    w.engine.RunFrames(3);
    // The sizes are asserted, not just expected, because the first entries are read below.
    ASSERT_EQ(first.downFrames.size(), 1u);
    ASSERT_EQ(first.upFrames.size(), 1u);
    EXPECT_EQ(second.downFrames, first.downFrames);
    EXPECT_EQ(second.upFrames, first.upFrames);
    EXPECT_EQ(first.upFrames[0], first.downFrames[0] + 1);
}

// Where a press begins decides what its release means with checkUI; without it, every release
// counts. Without an event system nothing is over the user interface.
TEST(InputManagerTest, ReleaseWithCheckUIFollowsWherePressBegan) {
    // In the five cases upChecked is the opposite of overUIAtPress; the place of the release makes
    // no difference. "Board to button" shows it: the finger lifts over the button and the release
    // still counts.
    struct Case {
        const char* name;
        bool eventSystem;
        Vector2 press, release;
        bool overUIAtPress;
        bool upChecked;
    };
    const Case cases[] = {
        {"button to board", true, kButton, kBoard, true, false},
        {"board to button", true, kBoard, kButton, false, true},
        {"board to board", true, kBoard, kBoard, false, true},
        {"button to button", true, kButton, kButton, true, false},
        {"no event system", false, kButton, kBoard, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        MakeButton(kButton, c.eventSystem);
        w.Frame();
        w.Script().Press(c.press);
        w.Frame();
        EXPECT_TRUE(InputManager::GetMouseButtonDown(false));
        EXPECT_EQ(InputManager::IsPointerOverUI(), c.overUIAtPress);
        // With checkUI a press over the interface is not reported, though the unchecked call sees
        // it.
        EXPECT_EQ(InputManager::GetMouseButtonDown(true), !c.overUIAtPress);
        w.Script().Move(c.release);
        w.Frame();
        EXPECT_TRUE(InputManager::GetMouseButton(false));
        // Moving while held makes no release edge, even when the pointer leaves or enters the
        // button.
        EXPECT_FALSE(InputManager::GetMouseButtonUp(false));
        w.Script().Release(c.release);
        w.Frame();
        EXPECT_TRUE(InputManager::GetMouseButtonUp(false));
        EXPECT_EQ(InputManager::GetMouseButtonUp(true), c.upChecked);
        // A release is an edge, so it is gone one frame later.
        w.Frame();
        EXPECT_FALSE(InputManager::GetMouseButtonUp(false));
    }
}

// A reader that skips Update while input is blocked sees a press begun during the pause as new,
// and a press begun and ended during the pause not at all.
TEST(InputManagerTest, EdgesAreMeasuredBetweenUpdates) {
    World w;
    w.Frame();
    w.Script().Tap(kBoard);
    w.engine.RunFrames(4);  // pressed and released without an Update
    // The pointer was up at the last update and is up again now, so the whole tap leaves no edge.
    InputManager::Update();
    EXPECT_FALSE(InputManager::GetMouseButtonDown());
    EXPECT_FALSE(InputManager::GetMouseButtonUp());

    w.Script().Press(kBoard);
    w.engine.RunFrames(4);
    InputManager::Update();
    EXPECT_TRUE(InputManager::GetMouseButtonDown());
    // If a second update in one frame measured again, it would compare down with down and lose the
    // edge before other readers saw it.
    InputManager::Update();  // same frame: nothing changes
    EXPECT_TRUE(InputManager::GetMouseButtonDown());
    w.Frame();
    EXPECT_FALSE(InputManager::GetMouseButtonDown());
    EXPECT_TRUE(InputManager::GetMouseButton());
}

TEST(InputManagerTest, TouchQueriesOutOfRangeAnswerNothing) {
    World w;
    w.Script().TouchBegin(0, {10, 20});
    w.Script().TouchBegin(1, {30, 40});
    w.Frame();
    ASSERT_EQ(InputManager::GetTouchCount(), 2);
    EXPECT_EQ(InputManager::GetTouchPosition(1), (Vector2{30, 40}));
    EXPECT_EQ(InputManager::GetAllTouchPositions(), (std::vector<Vector2>{{10, 20}, {30, 40}}));
    EXPECT_EQ(InputManager::GetTouchPhase(0), InputManager::TouchPhase::Began);
    EXPECT_TRUE(InputManager::IsTouchSupported());
    // With two touches the valid indices are 0 and 1, so 2 is the first one past the end. (0, 0)
    // is also a real screen position; the phase None is what tells a missing touch apart.
    for (int index : {5, 2, -1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(InputManager::GetTouchPosition(index), (Vector2{0, 0}));
        EXPECT_EQ(InputManager::GetTouchPhase(index), InputManager::TouchPhase::None);
        EXPECT_FALSE(InputManager::IsTouchOverUI(index));
        EXPECT_EQ(InputManager::GetTouchWorldPosition(index, 0.0f), (Vector3{0, 0, 0}));
    }
}

TEST(InputManagerTest, TouchHitTestsListEachTopElementOnce) {
    World w;
    GameObject& button = MakeButton(kButton);
    w.Script().TouchBegin(0, kButton);
    // The first two fingers, at x 100 and 110, both lie on the button, which must still be listed
    // once; the third is on the board and adds nothing.
    w.Script().TouchBegin(1, kButton + Vector2{10, 0});
    w.Script().TouchBegin(2, kBoard);
    w.Frame();
    EXPECT_TRUE(InputManager::IsAnyTouchOverUI());
    EXPECT_TRUE(InputManager::IsTouchOverUI(1));
    EXPECT_FALSE(InputManager::IsTouchOverUI(2));
    EXPECT_EQ(InputManager::GetAllTouchedUIObjects(), (std::vector<GameObject*>{&button}));
    // The first finger drives the pointer.
    EXPECT_EQ(InputManager::GetCurrentUIObject(), &button);
    EXPECT_TRUE(InputManager::IsTouchingUIObject(&button));
    EXPECT_FALSE(InputManager::IsTouchingUIObject(nullptr));
}

// The ray of an orthographic camera at z = -10 looking along +z through the pointer.
TEST(InputManagerTest, WorldPositionMeetsThePlaneOrAnswersTheOrigin) {
    World w;
    EXPECT_EQ(InputManager::GetWorldPosition(Quillmoor::Plane({0, 0, -1}, 0)), (Vector3{0, 0, 0})) << "no camera";
    GameObject& cam = GameObject::Create("Camera");
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>().SetOrthographicSize(5);
    w.Script().Move({kWidth * 0.75f, kHeight * 0.5f});
    w.Frame();
    const Vector3 onBoard = InputManager::GetWorldPosition(Quillmoor::Plane({0, 0, -1}, 0));
    // The camera shows 5 units above and below its centre, and 5 × 540 / 960 = 2.8125 to each
    // side. The pointer at three quarters of the width is halfway from the centre to the right
    // edge, so x is 1.40625; at half the height y is 0.
    EXPECT_NEAR(onBoard.x, 5.0f * kWidth / kHeight * 0.5f, 1e-4f);
    EXPECT_NEAR(onBoard.y, 0, 1e-4f);
    EXPECT_NEAR(onBoard.z, 0, 1e-4f);
    EXPECT_EQ(InputManager::GetWorldPosition(0.0f), (Vector3{0, 0, 0})) << "ray parallel to the plane";
    // This plane lies at z = -20, while the camera stands at -10 and looks towards +z, so the ray
    // would meet it only at a negative distance.
    EXPECT_EQ(InputManager::GetWorldPosition(Quillmoor::Plane({0, 0, 1}, 20)), (Vector3{0, 0, 0})) << "behind the camera";
}
