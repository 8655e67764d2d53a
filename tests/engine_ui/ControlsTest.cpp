/*
 * Plays scripted pointer input against live buttons and sliders and checks the clicks, values,
 * tints and pictures that come out. Each scene struct builds a whole interface from its member
 * initialisers, and its callbacks write into plain members that the tests read back. A test puts a
 * pointer action on the shared pointer, runs frames so the event system can act on it, then
 * checks. Counters and recorded values are not reset inside a test, so later expectations build on
 * earlier ones. Two tests destroy the control from its own callback, after which the scene's
 * references to it must not be used.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiTestSupport.h"
#include "engine/render/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"

using namespace UiTest;

namespace {

constexpr double kFrame = 1.0 / 60;

// A button of 200 x 100 units at the centre of a 540 x 960 screen (half scale), and a plain
// image beside it.
struct ButtonScene : UiWorld {
    // Members initialise in declaration order after the UiWorld base, and each one uses those
    // above it: the canvas before the image, the image before its button. Reordering them would
    // read unset references.
    EventSystem& es = MakeEventSystem();
    Canvas& canvas = MakeCanvas("C");
    UI::Image& image = MakeImage("Button", canvas.transform(), {200, 100});
    Button& button = image.gameObject().AddComponent<Button>();
    UI::Image& other = MakeImage("Other", canvas.transform(), {200, 100}, {0, -300});
    int clicks = 0;

    // The callback captures this, so the scene has to stay where it was built and must not be
    // copied or moved.
    ButtonScene() : UiWorld(540, 960) { button.OnClick().Connect([this] { ++clicks; }); }
    // Turns canvas units into pixels at half scale with y upwards: (0, 0) gives (270, 480) and (0,
    // -300) gives (270, 330).
    static Vector2 At(Vector2 canvasPoint) { return Px(canvasPoint, 0.5f, {540, 960}); }
    void Frames(int n = 1) { engine.RunFrames(n, kFrame); }
};

}  // namespace

TEST(ButtonClick, OnlyWhenPressedAndReleasedOnIt) {
    ButtonScene s;
    s.Frames();
    Pointer().Tap(ButtonScene::At({0, 0}));
    s.Frames(3);
    EXPECT_EQ(s.clicks, 1) << "press and release on the button";

    // (50, 20) is off centre but still on the button, which reaches 100 units sideways and 50 up
    // and down.
    Pointer().Press(ButtonScene::At({50, 20}));
    s.Frames();
    Pointer().Move(ButtonScene::At({0, -300}));
    s.Frames();
    Pointer().Release();
    s.Frames();
    EXPECT_EQ(s.clicks, 1) << "pressed on it, released elsewhere";

    Pointer().Press(ButtonScene::At({0, -300}));
    s.Frames();
    Pointer().Move(ButtonScene::At({0, 0}));
    s.Frames();
    Pointer().Release();
    s.Frames();
    EXPECT_EQ(s.clicks, 1) << "pressed elsewhere, released on it";

    // Leaving and coming back before the release still clicks.
    Pointer().Press(ButtonScene::At({0, 0}));
    s.Frames();
    // 400 is far past the button's edge at 100. The pointer then returns to (10, 0), not to the
    // pressed point, so it is the button that has to match and not the exact position.
    Pointer().Move(ButtonScene::At({400, 0}));
    s.Frames();
    Pointer().Move(ButtonScene::At({10, 0}));
    s.Frames();
    Pointer().Release();
    s.Frames();
    EXPECT_EQ(s.clicks, 2);
}

TEST(ButtonClick, DisabledCoveredOrGroupLockedButtonsDoNotClick) {
    ButtonScene s;
    // The same tap at the same point serves each case, so only the setup differs. The count runs
    // on through the test: it stays 0 until the cover lets a press through, then stays 1.
    auto tap = [&s] {
        Pointer().Tap(ButtonScene::At({0, 0}));
        s.Frames(3);
    };
    s.button.SetInteractable(false);
    tap();
    EXPECT_EQ(s.clicks, 0);
    // Switched back on so that the group alone can be what stops the next tap.
    s.button.SetInteractable(true);

    CanvasGroup& group = s.canvas.gameObject().AddComponent<CanvasGroup>();
    group.SetInteractable(false);
    tap();
    EXPECT_EQ(s.clicks, 0) << "a group above that is not interactable";
    group.SetInteractable(true);

    // A cover drawn over the button takes the press; with raycastTarget off it lets it through.
    UI::Image& cover = MakeImage("Cover", s.canvas.transform(), {400, 400});
    // The cover is the canvas's last child, so it draws after the button, and its 400 x 400 units
    // hide all of it.
    tap();
    EXPECT_EQ(s.clicks, 0);
    cover.SetRaycastTarget(false);
    tap();
    EXPECT_EQ(s.clicks, 1);

    // The hidden button takes nothing.
    s.button.gameObject().SetActive(false);
    // The cover is still there but lets presses through, so a missing click can only come from the
    // inactive button.
    tap();
    EXPECT_EQ(s.clicks, 1);
}

TEST(ButtonClick, PressedAndDisabledLooks) {
    ButtonScene s;
    s.Frames();
    const Selectable::ColorBlock colors = s.button.Colors();
    EXPECT_EQ(s.image.Tint(), colors.normalColor);

    Pointer().Press(ButtonScene::At({0, 0}));
    s.Frames();
    EXPECT_EQ(s.button.CurrentState(), Selectable::State::Pressed);
    EXPECT_EQ(s.image.Tint(), colors.pressedColor);
    // The button is still held down here. The tint follows whether the pointer is over the button
    // as well as the press.
    Pointer().Move(ButtonScene::At({0, -300}));
    s.Frames();
    EXPECT_EQ(s.image.Tint(), colors.normalColor) << "not pressed while the pointer is off it";
    Pointer().Release();
    s.Frames();

    s.button.SetInteractable(false);
    // No frame runs between the call and this check, so SetInteractable has to update the tint
    // itself.
    EXPECT_EQ(s.image.Tint(), colors.disabledColor);

    // Sprite swap: the pressed picture shows while pressed and the authored one comes back.
    s.button.SetInteractable(true);
    s.button.SetTransition(Selectable::Transition::SpriteSwap);
    auto up = Sprite::White();
    auto down = Sprite::SoftDot();
    s.image.SetSprite(up);
    // The first entry is the picture shown while pressed. The image's own sprite stays as
    // authored, and the swap is visible only through ActiveSprite.
    s.button.SetSprites({down, nullptr});
    Pointer().Press(ButtonScene::At({0, 0}));
    s.Frames();
    EXPECT_EQ(s.image.ActiveSprite(), down);
    Pointer().Release();
    s.Frames();
    EXPECT_EQ(s.image.ActiveSprite(), up);
}

// A click handler that destroys its own button at once must not leave the event system holding
// the dead object.
TEST(ButtonClick, HandlerMayDestroyTheButton) {
    ButtonScene s;
    // This is the second handler on the button, after the counter from the scene's constructor.
    // From the first click on, s.image and s.button refer to destroyed objects, so the rest of the
    // test reads only s.clicks and s.es.
    s.button.OnClick().Connect([&s] { GameObject::DestroyImmediate(&s.image.gameObject()); });
    Pointer().Tap(ButtonScene::At({0, 0}));
    s.Frames(3);
    EXPECT_EQ(s.clicks, 1);
    // Taps the spot where the button used to be, which must leave no press target behind.
    Pointer().Tap(ButtonScene::At({0, 0}));
    s.Frames(3);
    EXPECT_EQ(s.es.Pointer().pointerPress, nullptr);
}

namespace {

// A horizontal slider 400 units wide at the centre of a 1080 x 1920 screen, with a fill and a
// 40-unit handle on tracks that span it.
struct SliderScene : UiWorld {
    EventSystem& es = MakeEventSystem();
    Canvas& canvas = MakeCanvas("C");
    UI::Image& background = MakeImage("Slider", canvas.transform(), {400, 40});
    Slider& slider = background.gameObject().AddComponent<Slider>();
    RectTransform& fillArea = MakeRect("Fill Area", background.transform(), {0, 0});
    UI::Image& fill = MakeImage("Fill", fillArea.transform(), {0, 0});
    RectTransform& handleArea = MakeRect("Handle Area", background.transform(), {0, 0});
    UI::Image& handle = MakeImage("Handle", handleArea.transform(), {40, 40});
    std::vector<float> changes;

    SliderScene() {
        fillArea.Stretch();
        handleArea.Stretch();
        // With no size of its own the fill gets its width from the slider, for example 200 of 400
        // units at value 0.5.
        fill.GetRectTransform().SetSizeDelta({0, 0});
        slider.SetFillRect(&fill.GetRectTransform());
        slider.SetHandleRect(&handle.GetRectTransform());
        slider.OnValueChanged().Connect([this](float v) { changes.push_back(v); });
    }
    // Screen x of a value along the track (track from -200 to 200 units).
    static Vector2 AtValue(float v) { return Px({-200 + 400 * v, 0}); }
    void Frames(int n = 1) { engine.RunFrames(n, 1.0 / 60); }
};

}  // namespace

TEST(SliderDrag, PressAndDragSetTheValueAndMoveTheVisuals) {
    SliderScene s;
    s.Frames();
    Pointer().Press(SliderScene::AtValue(0.25f));
    s.Frames();
    EXPECT_NEAR(s.slider.Value(), 0.25f, 1e-4f) << "a press on the track jumps there";
    for (float v : {0.4f, 0.6f, 0.8f}) {
        Pointer().Move(SliderScene::AtValue(v));
        s.Frames();
        EXPECT_NEAR(s.slider.Value(), v, 1e-4f) << "dragged from the first pixel, no threshold";
    }
    // Unclamped, x 900 would be (900 + 200) / 400 = 2.75, so the value has to stop at 1.
    Pointer().Move(Px({900, 300}));  // far past the end and off the slider
    s.Frames();
    EXPECT_FLOAT_EQ(s.slider.Value(), 1.0f);
    Pointer().Release();
    s.Frames();
    // One event each for 0.25, 0.4, 0.6, 0.8 and 1.0, and none for the release. The assertion ends
    // the test on a mismatch, so back() is never called on an empty vector.
    ASSERT_EQ(s.changes.size(), 5u);
    EXPECT_FLOAT_EQ(s.changes.back(), 1.0f);

    // Visuals: the fill covers the track up to the value, the handle sits at it.
    s.slider.SetValue(0.5f);
    const Rect fillBounds = s.fill.GetRectTransform().GetScreenBounds();
    // Read straight after SetValue with no frame between, so the call itself has to move the fill
    // and the handle.
    EXPECT_NEAR(fillBounds.x, 540 - 200, 1e-3f);
    EXPECT_NEAR(fillBounds.width, 200, 1e-3f);
    EXPECT_NEAR(s.handle.GetRectTransform().GetScreenBounds().Center().x, 540, 1e-3f);
}

TEST(SliderDrag, PressOnTheHandleKeepsItsOffset) {
    SliderScene s;
    s.slider.SetValueWithoutNotify(0.5f);
    s.Frames();
    Pointer().Press(Px({15, 0}));  // on the handle, 15 units right of its centre
    s.Frames();
    EXPECT_FLOAT_EQ(s.slider.Value(), 0.5f) << "the handle does not jump under the pointer";
    // The pointer moves 40 units, a tenth of the 400-unit track, so 0.5 becomes 0.6. Without the
    // kept offset it would be (55 + 200) / 400 = 0.6375.
    Pointer().Move(Px({55, 0}));
    s.Frames();
    EXPECT_NEAR(s.slider.Value(), 0.6f, 1e-4f);
    Pointer().Release();
    s.Frames();
}

TEST(SliderDrag, SetWithoutNotifyAndLimits) {
    SliderScene s;
    s.slider.SetValueWithoutNotify(0.7f);
    EXPECT_FLOAT_EQ(s.slider.Value(), 0.7f);
    EXPECT_TRUE(s.changes.empty());
    EXPECT_NEAR(s.handle.GetRectTransform().GetScreenBounds().Center().x, 540 - 200 + 280, 1e-3f)
        << "the visuals follow a silent set";
    s.slider.SetValue(0.7f);
    EXPECT_TRUE(s.changes.empty()) << "no event when the value does not change";
    // The value is clamped to the minimum before the event goes out, so listeners get 0 and not
    // -3.
    s.slider.SetValue(-3);
    EXPECT_EQ(s.changes, (std::vector<float>{0}));

    s.slider.SetMaxValue(10);
    s.slider.SetWholeNumbers(true);
    // On the 0 to 10 range 3.6 rounds to 4, and 4 / 10 gives the normalised 0.4.
    s.slider.SetValue(3.6f);
    EXPECT_FLOAT_EQ(s.slider.Value(), 4);
    EXPECT_FLOAT_EQ(s.slider.NormalizedValue(), 0.4f);

    s.slider.SetInteractable(false);
    Pointer().Press(SliderScene::AtValue(0.9f));
    s.Frames(2);
    Pointer().Release();
    s.Frames();
    EXPECT_FLOAT_EQ(s.slider.Value(), 4) << "a slider that is not interactable ignores the pointer";
}

TEST(SliderDrag, ChangeHandlerMayDestroyTheSlider) {
    SliderScene s;
    // Starts outside the slider's range, so a handler that was never called cannot pass for a real
    // value.
    float got = -1;
    s.slider.OnValueChanged().Connect([&s, &got](float v) {
        // The value is stored in the test's local before the slider goes, since nothing owned by
        // the slider can be relied on afterwards.
        got = v;
        GameObject::DestroyImmediate(&s.background.gameObject());
    });
    Pointer().Press(SliderScene::AtValue(0.5f));
    s.Frames();
    // The drag goes on with its slider gone. Had this move still raised an event, got would be
    // near 0.7 and not 0.5.
    Pointer().Move(SliderScene::AtValue(0.7f));
    s.Frames();
    Pointer().Release();
    s.Frames();
    EXPECT_NEAR(got, 0.5f, 1e-4f);
    EXPECT_EQ(s.es.Pointer().pointerDrag, nullptr);
}
