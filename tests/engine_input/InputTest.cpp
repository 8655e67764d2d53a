/*
 * Checks what game code reads from Input after events arrive by either of two routes: SDL's queue,
 * or the ScriptedInput of the current InputSystem. Events are queued first, Pump hands the SDL
 * ones to InputSystem, and engine.Step then makes them visible through Input for one frame.
 * Several tests send the same gesture down both routes and compare the traces. Window positions
 * have their origin at the top left, while Input counts y from the bottom, so a screen size has to
 * be set before SDL events are turned into positions.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"

using namespace Velm;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// What game code sees of the pointer on one frame.
struct PointerFrame {
    // down and up are edges, true on a single frame, while held stays true from the press until
    // the release.
    bool held, down, up;
    Vector2 position;
    bool operator==(const PointerFrame&) const = default;
};

PointerFrame Pointer() {
    return {Input::GetMouseButton(0), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), Input::MousePosition()};
}

// Lets a failed comparison print the fields of the frame instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const PointerFrame& f) {
    return os << "{held " << f.held << " down " << f.down << " up " << f.up << " at " << f.position.x << ","
              << f.position.y << "}";
}

// The window path as the app loop drives it: SDL's queue, polled and handed to the input system.
class SdlQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // The event subsystem alone provides a queue, and no window is made. The screen size is
        // therefore given by hand, and it is what turns window y 200 into 760.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        InputSystem::SetScreenSize(kWidth, kHeight);
    }
    void TearDown() override { SDL_Quit(); }

    // The which field tells a real mouse from one that SDL makes out of touches. The ASSERT
    // returns only from this helper, so after a failed push the calling test carries on.
    static void PushButton(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void PushMotion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, not in pixels, so 0.5
    // across a width of 540 is 270. The device id matters only in that SDL reserves one value for
    // touches made from the mouse.
    static void PushFinger(Uint32 type, SDL_FingerID finger, float nx, float ny, SDL_TouchID device = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = finger;
        e.tfinger.x = nx;
        e.tfinger.y = ny;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void PushKey(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void PushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event holds its text in a fixed array, so the copy is cut to fit and always ends in
        // a null.
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Empties SDL's queue into the input system. It has to run before engine.Step for the pushed
    // events to count on that frame.
    static void Pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) InputSystem::ProcessEvent(e);
    }
};

TEST(ScriptedInput, PressMoveReleaseEdgesLastOneFrame) {
    Engine engine;
    ScriptedInput& script = InputSystem::Get().Scripted();
    engine.Step(1.0 / 60);
    EXPECT_EQ(Pointer(), (PointerFrame{false, false, false, {0, 0}}));

    script.Press({100, 200});
    engine.Step(1.0 / 60);
    EXPECT_EQ(Pointer(), (PointerFrame{true, true, false, {100, 200}}));
    engine.Step(1.0 / 60);
    EXPECT_EQ(Pointer(), (PointerFrame{true, false, false, {100, 200}}));

    script.Move({130, 180});
    engine.Step(1.0 / 60);
    EXPECT_EQ(Pointer(), (PointerFrame{true, false, false, {130, 180}}));
    // The delta covers this one frame: 130 - 100 and 180 - 200. With no move on a later frame it
    // falls back to zero.
    EXPECT_EQ(Input::MouseDelta(), (Vector2{30, -20}));

    // A release without a position leaves the pointer where it last was.
    script.Release();
    engine.Step(1.0 / 60);
    EXPECT_EQ(Pointer(), (PointerFrame{false, false, true, {130, 180}}));
    engine.Step(1.0 / 60);
    EXPECT_EQ(Pointer(), (PointerFrame{false, false, false, {130, 180}}));
    EXPECT_EQ(Input::MouseDelta(), (Vector2{0, 0}));
}

TEST(ScriptedInput, PressAndReleaseQueuedTogetherAreNotLost) {
    Engine engine;
    ScriptedInput& script = InputSystem::Get().Scripted();
    // Both taps are queued before any frame runs. If a press and its release were applied on one
    // frame, game code could miss the click, so the four edges are spread over four frames and the
    // fifth is idle.
    script.Tap({10, 20});
    script.Tap({30, 40});
    std::vector<PointerFrame> seen;
    for (int i = 0; i < 5; ++i) {
        engine.Step(1.0 / 60);
        seen.push_back(Pointer());
    }
    EXPECT_EQ(seen, (std::vector<PointerFrame>{{true, true, false, {10, 20}},
                                               {false, false, true, {10, 20}},
                                               {true, true, false, {30, 40}},
                                               {false, false, true, {30, 40}},
                                               {false, false, false, {30, 40}}}));
}

TEST(ScriptedInput, ScheduledEventsLandOnTheirFrames) {
    Engine engine;
    ScriptedInput& script = InputSystem::Get().Scripted();
    script.Schedule(3, InputEvent::PointerDown({5, 5}));
    // A move may share a frame with the press before it, and both are applied before game code
    // looks. The press on frame 3 is therefore seen at {6, 7}, not at {5, 5}.
    script.Schedule(3, InputEvent::PointerMove({6, 7}));
    script.Schedule(5, InputEvent::PointerUp({8, 9}));
    std::vector<int> downFrames, upFrames;
    Vector2 positionOnDown;
    for (int i = 0; i < 7; ++i) {
        engine.Step(1.0 / 60);
        if (Input::GetMouseButtonDown(0)) {
            downFrames.push_back(static_cast<int>(engine.GetClock().FrameCount()));
            positionOnDown = Input::MousePosition();
        }
        if (Input::GetMouseButtonUp(0)) upFrames.push_back(static_cast<int>(engine.GetClock().FrameCount()));
    }
    EXPECT_EQ(downFrames, (std::vector<int>{3}));
    EXPECT_EQ(upFrames, (std::vector<int>{5}));
    EXPECT_EQ(positionOnDown, (Vector2{6, 7}));
    EXPECT_EQ(script.PendingCount(), 0u);
}

// The same gesture from the window and from the script gives the same frames.
TEST_F(SdlQueue, MouseEventsGiveTheSameStateAsTheScript) {
    struct Step {
        enum { Down, Move, Up, Idle } what;
        int x, y;  // SDL window coordinates, top-left origin
    };
    const std::vector<Step> gesture{{Step::Down, 100, 200}, {Step::Idle, 0, 0}, {Step::Move, 120, 900},
                                    {Step::Up, 120, 900},   {Step::Idle, 0, 0}, {Step::Down, 0, 0},
                                    {Step::Up, 0, 0}};
    // Plays the gesture through one route and records one PointerFrame for each step. The Engine
    // is local to the call, so the second run starts with no input left from the first.
    auto run = [&](bool window) {
        std::vector<PointerFrame> trace;
        Engine engine;
        for (const Step& s : gesture) {
            // The script takes positions as Input reports them, so the window's y is flipped here:
            // 960 - 200 = 760.
            const Vector2 flipped{static_cast<float>(s.x), static_cast<float>(kHeight - s.y)};
            ScriptedInput& script = InputSystem::Get().Scripted();
            switch (s.what) {
                case Step::Down: window ? PushButton(SDL_MOUSEBUTTONDOWN, s.x, s.y) : script.Press(flipped); break;
                case Step::Move: window ? PushMotion(s.x, s.y) : script.Move(flipped); break;
                case Step::Up: window ? PushButton(SDL_MOUSEBUTTONUP, s.x, s.y) : script.Release(flipped); break;
                case Step::Idle: break;
            }
            // On the script's run the SDL queue is empty and this does nothing, which keeps the
            // two runs otherwise alike.
            Pump();
            engine.Step(1.0 / 60);
            trace.push_back(Pointer());
        }
        return trace;
    };
    const auto fromWindow = run(true);
    const auto fromScript = run(false);
    EXPECT_EQ(fromWindow, fromScript);
    ASSERT_EQ(fromWindow.size(), gesture.size());
    EXPECT_EQ(fromWindow[0], (PointerFrame{true, true, false, {100, 760}})) << "y counts from the bottom";
    EXPECT_EQ(fromWindow[2].position, (Vector2{120, 60}));
    EXPECT_EQ(fromWindow[5].position, (Vector2{0, kHeight})) << "the top edge is at the screen height";
}

TEST_F(SdlQueue, ClickWithinOneFrameIsDownThenUp) {
    Engine engine;
    PushButton(SDL_MOUSEBUTTONDOWN, 50, 60);
    PushButton(SDL_MOUSEBUTTONUP, 50, 60);
    Pump();
    engine.Step(1.0 / 60);
    EXPECT_EQ(Pointer(), (PointerFrame{true, true, false, {50, 900}}));
    // Nothing new is pumped before this step. The release was held back by the input system on the
    // first frame and comes out here.
    engine.Step(1.0 / 60);
    EXPECT_EQ(Pointer(), (PointerFrame{false, false, true, {50, 900}}));
}

TEST_F(SdlQueue, FingersBecomeTouchesWithPhasesAndDriveThePointer) {
    Engine engine;
    // Across, 0.5 * 540 = 270. Up, (1 - 0.25) * 960 = 720, since SDL measures the fraction from
    // the top.
    PushFinger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f);
    Pump();
    engine.Step(1.0 / 60);
    ASSERT_EQ(Input::TouchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0) << "SDL's finger ids become small ones";
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, (Vector2{270, 720}));
    EXPECT_EQ(Pointer(), (PointerFrame{true, true, false, {270, 720}})) << "the first finger presses the pointer";

    PushFinger(SDL_FINGERDOWN, 9002, 0.0f, 1.0f);  // a second finger does not move the pointer
    Pump();
    engine.Step(1.0 / 60);
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).position, (Vector2{0, 0}));
    EXPECT_EQ(Pointer(), (PointerFrame{true, false, false, {270, 720}}));

    // The two fingers change independently within one frame. The first moves by 0.1 * 540 = 54 to
    // x 324, and the second still counts as a touch on the frame it ends. 0.6f is not exact, hence
    // the tolerance.
    PushFinger(SDL_FINGERMOTION, 9001, 0.6f, 0.25f);
    PushFinger(SDL_FINGERUP, 9002, 0.0f, 1.0f);
    Pump();
    engine.Step(1.0 / 60);
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_NEAR(Input::GetTouch(0).deltaPosition.x, 54, 1e-3);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    EXPECT_NEAR(Input::MousePosition().x, 324, 1e-3);

    PushFinger(SDL_FINGERUP, 9001, 0.6f, 0.25f);
    Pump();
    engine.Step(1.0 / 60);
    ASSERT_EQ(Input::TouchCount(), 1) << "an ended touch is gone on the next frame";
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    engine.Step(1.0 / 60);
    EXPECT_EQ(Input::TouchCount(), 0);
    // An index past the last touch yields a blank touch with finger id -1, so a caller can tell it
    // from a real one, whose ids start at 0.
    EXPECT_EQ(Input::GetTouch(5).fingerId, -1);
    EXPECT_EQ(Input::GetTouch(5).position, (Vector2{0, 0}));

    PushFinger(SDL_FINGERDOWN, 9003, 0.1f, 0.1f);  // ids are reused once fingers lift
    Pump();
    engine.Step(1.0 / 60);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
}

TEST_F(SdlQueue, SdlEmulationIsIgnoredSoMouseAndTouchStaySeparate) {
    Engine engine;
    // SDL can mirror touches as mouse events and the mouse as touches, marking each with a
    // reserved id. Taking them in would report one physical press twice, once as a touch and once
    // as a button.
    PushButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);  // SDL's mouse made from a touch
    PushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);  // SDL's touch made from the mouse
    Pump();
    engine.Step(1.0 / 60);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::TouchCount(), 0);

    // The same press with an ordinary mouse id does get through, so the filter goes by the id and
    // not by the kind of event.
    PushButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    Pump();
    engine.Step(1.0 / 60);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::TouchCount(), 0) << "the mouse makes no touches";
}

TEST_F(SdlQueue, TouchesFromTheScriptMatchTheWindow) {
    auto run = [&](bool window) {
        std::vector<std::vector<Touch>> trace;
        Engine engine;
        ScriptedInput& script = InputSystem::Get().Scripted();
        // Touches are copied out after each step, because Input answers only for the current
        // frame.
        auto frame = [&] {
            Pump();
            engine.Step(1.0 / 60);
            std::vector<Touch> now;
            for (int i = 0; i < Input::TouchCount(); ++i) now.push_back(Input::GetTouch(i));
            trace.push_back(now);
        };
        // Finger 77 from SDL should come out as id 0, the id the script names directly. The centre
        // of the window is {270, 480} whichever way y is counted.
        window ? PushFinger(SDL_FINGERDOWN, 77, 0.5f, 0.5f) : script.TouchBegin(0, {270, 480});
        frame();
        window ? PushFinger(SDL_FINGERUP, 77, 0.5f, 0.5f) : script.TouchEnd(0, {270, 480});
        frame();
        frame();
        return trace;
    };
    const auto a = run(true);
    const auto b = run(false);
    // Sizes are asserted before the loops index both traces, as a shorter one would be read past
    // its end.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size()) << "frame " << i;
        for (std::size_t j = 0; j < a[i].size(); ++j) {
            EXPECT_EQ(a[i][j].fingerId, b[i][j].fingerId);
            EXPECT_EQ(a[i][j].phase, b[i][j].phase);
            EXPECT_EQ(a[i][j].position, b[i][j].position);
        }
    }
    ASSERT_EQ(a[0].size(), 1u);
    EXPECT_EQ(a[1][0].phase, TouchPhase::Ended) << "a lift queued with nothing between still waits a frame";
    EXPECT_TRUE(a[2].empty());
}

TEST_F(SdlQueue, KeysAndText) {
    Engine engine;
    // Key state and text travel separately: the key event sets GetKey, and only the text events
    // add to InputString. The accented letter is two bytes in UTF-8 and must arrive whole.
    PushKey(SDL_KEYDOWN, SDLK_a);
    PushText("a");
    PushText("\xC3\xA9");  // é
    Pump();
    engine.Step(1.0 / 60);
    EXPECT_TRUE(Input::GetKeyDown('a'));
    EXPECT_TRUE(Input::GetKey('a'));
    EXPECT_FALSE(Input::GetKeyUp('a'));
    EXPECT_EQ(Input::InputString(), "a\xC3\xA9");

    PushKey(SDL_KEYDOWN, SDLK_a, /*repeat=*/true);
    // SDL sends no text for backspace, so the input system itself adds "\b" to the string. The
    // repeated 'a' has no text event here and adds nothing.
    PushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    Pump();
    engine.Step(1.0 / 60);
    EXPECT_FALSE(Input::GetKeyDown('a')) << "a repeat is not a new press";
    EXPECT_TRUE(Input::GetKey('a'));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Backspace));
    EXPECT_EQ(Input::InputString(), "\b");

    PushKey(SDL_KEYDOWN, SDLK_BACKSPACE, /*repeat=*/true);
    PushKey(SDL_KEYUP, SDLK_a);
    Pump();
    engine.Step(1.0 / 60);
    EXPECT_EQ(Input::InputString(), "\b") << "a held backspace keeps erasing";
    EXPECT_TRUE(Input::GetKeyUp('a'));
    EXPECT_FALSE(Input::GetKey('a'));
    EXPECT_TRUE(Input::GetKey(KeyCode::Backspace));

    engine.Step(1.0 / 60);
    EXPECT_FALSE(Input::GetKeyUp('a'));
    // The string holds the text of one frame only and is empty again once a frame passes without
    // typing.
    EXPECT_EQ(Input::InputString(), "");

    // The script's key press and typing read the same way.
    ScriptedInput& script = InputSystem::Get().Scripted();
    script.Type("hi");
    // A key press queues both down and up, and the up is seen one frame later. Return adds a
    // newline after the typed text, giving "hi\n".
    script.KeyPress(KeyCode::Return);
    engine.Step(1.0 / 60);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_EQ(Input::InputString(), "hi\n");
    engine.Step(1.0 / 60);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Return));
    EXPECT_EQ(Input::InputString(), "");
}

TEST(InputSystem, EachEngineStartsWithNoInput) {
    {
        Engine engine;
        // Neither the button nor the key is released, so both are still held when this engine is
        // destroyed. Any state that outlived the engine would show up in the next one.
        InputSystem::Get().Scripted().Press({1, 2});
        InputSystem::Get().Scripted().KeyDown('x');
        engine.Step(1.0 / 60);
        EXPECT_TRUE(Input::GetMouseButton(0));
    }
    // With no engine there is no current input system, and Input must answer false here rather
    // than reach through a null pointer.
    EXPECT_EQ(InputSystem::Current(), nullptr);
    EXPECT_FALSE(Input::GetMouseButton(0)) << "no engine, no input";
    Engine next;
    next.Step(1.0 / 60);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey('x'));
    EXPECT_EQ(Input::MousePosition(), (Vector2{0, 0}));
}

}  // namespace
