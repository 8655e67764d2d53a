/*
 * Turns SDL events into engine input events and holds them until the input system asks for them.
 * ProcessEvent translates each event as it arrives, converting positions with the screen size
 * known at that moment, and appends the result to a pending list; Collect empties that list in
 * arrival order. Between the two, a table of fingers now down maps SDL's device and finger pair to
 * a small id, which stays the same from touch down to touch up.
 */
#include "engine/input/SdlInputSource.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"

namespace Velm {

// ProcessEvent passes SDL key codes on unchanged, so these constants have to equal SDL's own
// values; a mismatch stops the build instead of making a key go unrecognised.
static_assert(KeyCode::Backspace == SDLK_BACKSPACE && KeyCode::Return == SDLK_RETURN &&
              KeyCode::Escape == SDLK_ESCAPE && KeyCode::Space == SDLK_SPACE && KeyCode::Tab == SDLK_TAB &&
              KeyCode::Delete == SDLK_DELETE);
static_assert(KeyCode::Right == SDLK_RIGHT && KeyCode::Left == SDLK_LEFT && KeyCode::Down == SDLK_DOWN &&
              KeyCode::Up == SDLK_UP && KeyCode::KeypadEnter == SDLK_KP_ENTER && KeyCode::F1 == SDLK_F1 &&
              KeyCode::F12 == SDLK_F12 && KeyCode::AcBack == SDLK_AC_BACK);

namespace {

// SDL numbers buttons left 1, middle 2, right 3; the engine numbers them left 0, right 1, middle 2.
int ButtonIndex(Uint8 sdlButton) {
    // Buttons other than these five give -1, which makes ProcessEvent leave the event untaken.
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

// The screen height flips SDL's top-left origin; the flip is of the continuous coordinate, so the
// top edge is at the height and the bottom edge at 0.
Vector2 FromWindow(int x, int y) {
    // On a screen 600 high, y = 150 from the top becomes 450 from the bottom.
    return {static_cast<float>(x), static_cast<float>(InputSystem::ScreenHeight() - y)};
}

// Finger positions arrive as fractions of the window: on an 800 by 600 screen, (0.25, 0.25)
// becomes (200, 450).
Vector2 FromNormalised(float x, float y) {
    const float w = static_cast<float>(InputSystem::ScreenWidth());
    const float h = static_cast<float>(InputSystem::ScreenHeight());
    return {x * w, h - y * h};
}

}  // namespace

// A known finger keeps its id. An unknown one gets an entry only when it has just gone down;
// otherwise the result is -1, since a move or lift without a start cannot be matched to a touch.
int SdlInputSource::FingerId(std::int64_t device, std::int64_t finger, bool began) {
    for (const Finger& f : fingers_)
        if (f.device == device && f.finger == finger) return f.id;
    if (!began) return -1;
    // Takes the lowest id not in use: with 0 and 1 down, lifting 0 makes the next finger 0 again,
    // while 1 is undisturbed.
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) ++id;
    fingers_.push_back({device, finger, id});
    return id;
}

void SdlInputSource::ForgetFinger(int id) {
    std::erase_if(fingers_, [id](const Finger& f) { return f.id == id; });
}

bool SdlInputSource::ProcessEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports a touch as a mouse event under this id; taking both would count one
            // tap twice.
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            const int button = ButtonIndex(event.button.button);
            if (button < 0) return false;
            const Vector2 p = FromWindow(event.button.x, event.button.y);
            pending_.push_back(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::PointerDown(p, button)
                                                                 : InputEvent::PointerUp(p, button));
            return true;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            pending_.push_back(InputEvent::PointerMove(FromWindow(event.motion.x, event.motion.y)));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            const bool began = event.type == SDL_FINGERDOWN;
            const int id = FingerId(event.tfinger.touchId, event.tfinger.fingerId, began);
            if (id < 0) return false;  // a finger that went down before we listened
            const Vector2 p = FromNormalised(event.tfinger.x, event.tfinger.y);
            if (event.type == SDL_FINGERDOWN) {
                pending_.push_back(InputEvent::TouchDown(id, p));
            } else if (event.type == SDL_FINGERMOTION) {
                pending_.push_back(InputEvent::TouchMove(id, p));
            } else {
                pending_.push_back(InputEvent::TouchUp(id, p));
                // The id is freed only after the lift has been queued under it, so the next finger
                // down may reuse it.
                ForgetFinger(id);
            }
            return true;
        }
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            // Auto-repeat does not produce further KeyDown events, so a held key counts as one
            // press. Repeats are still reported as taken, even when nothing is queued for them.
            if (!event.key.repeat) {
                pending_.push_back(InputEvent::KeyDown(key));
            } else if (key == SDLK_BACKSPACE) {
                pending_.push_back(InputEvent::Text("\b"));  // held backspace keeps erasing
            }
            return true;
        }
        case SDL_KEYUP:
            pending_.push_back(InputEvent::KeyUp(event.key.keysym.sym));
            return true;
        case SDL_TEXTINPUT:
            pending_.push_back(InputEvent::Text(event.text.text));
            return true;
        default:
            return false;
    }
}

void SdlInputSource::Collect(std::int64_t /*frame*/, std::vector<InputEvent>& out) {
    // Appends, so events already in out from elsewhere stay ahead of these. The clear then drops
    // the moved-from entries, so that no event is delivered twice.
    for (InputEvent& e : pending_) out.push_back(std::move(e));
    pending_.clear();
}

}  // namespace Velm
