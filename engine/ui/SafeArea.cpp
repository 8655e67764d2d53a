/*
 * Turns edge insets into the usable screen rectangle, using simulation state shared by the whole
 * program. Configure reads a text setting and clears the simulation, picks the phone preset or
 * hands four numbers to SimulateNotch; Get reads that state afresh on each call. The preset is
 * held as a flag instead of numbers, so its insets are worked out for whatever screen size is
 * asked about.
 */
#include "engine/ui/SafeArea.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/VisibleChanges.h"
#include "engine/render/Screen.h"

namespace Velm::UI {

namespace {
bool simulating = false;
SafeArea::Insets simulated{};
bool phonePreset = false;
}  // namespace

Rect SafeArea::Get() { return Get(Screen::Size()); }

Rect SafeArea::Get(Vector2 screenSize) {
    const Rect whole{0, 0, screenSize.x, screenSize.y};
    if (!simulating) return whole;
    const Insets in = phonePreset ? NotchedPhone(screenSize) : simulated;
    // Insets larger than the screen leave an empty area at the clamped edge, never a negative one.
    const float left = std::clamp(in.left, 0.0f, screenSize.x);
    // The lower bound is the left edge just found: on a 100-pixel-wide screen, insets of 80 left
    // and 50 right give left 80 and right 80, a width of 0.
    const float right = std::clamp(screenSize.x - in.right, left, screenSize.x);
    const float bottom = std::clamp(in.bottom, 0.0f, screenSize.y);
    const float top = std::clamp(screenSize.y - in.top, bottom, screenSize.y);
    return {left, bottom, right - left, top - bottom};
}

void SafeArea::SimulateNotch(Insets insets) {
    simulating = true;
    phonePreset = false;
    simulated = insets;
    VisibleChanges::Mark();
}

void SafeArea::ClearSimulation() {
    simulating = false;
    phonePreset = false;
    simulated = {};
    VisibleChanges::Mark();
}

bool SafeArea::Simulating() { return simulating; }

SafeArea::Insets SafeArea::SimulatedInsets() {
    if (!simulating) return {};
    return phonePreset ? NotchedPhone(Screen::Size()) : simulated;
}

SafeArea::Insets SafeArea::NotchedPhone(Vector2 screenSize) {
    // A 540-pixel-wide screen gives k = 0.5, so 66 pixels at the top and 51 at the bottom.
    const float k = screenSize.x / 1080.0f;
    return {0, 132 * k, 0, 102 * k};
}

bool SafeArea::Configure(std::string_view setting) {
    if (setting.empty() || setting == "none") {
        ClearSimulation();
        return true;
    }
    if (setting == "phone") {
        simulating = true;
        phonePreset = true;
        simulated = {};
        return true;
    }
    float values[4];
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = setting.find(',', at);
        const std::string_view part = setting.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), values[i]);
        // The number must use up its whole part, so "10px" fails, and the comma tests demand
        // exactly four parts.
        if (ec != std::errc{} || end != part.data() + part.size() || values[i] < 0 || (i < 3 && comma == std::string_view::npos) ||
            (i == 3 && comma != std::string_view::npos)) {
            Log::Warning("Safe area setting '" + std::string(setting) + "' is not none, phone or left,top,right,bottom");
            return false;
        }
        at = comma + 1;
    }
    // Reached only once all four numbers are read, so an unreadable setting leaves the current
    // simulation as it was.
    SimulateNotch({values[0], values[1], values[2], values[3]});
    return true;
}

}  // namespace Velm::UI
