#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/SafeArea.h"
#include "game/ui/toast/ToastOverlay.h"

namespace ToastTest {

using Quillmoor::ToastOptions;
using Quillmoor::ToastOverlay;

// An engine with a screen of the given size (the reference size by default: one layout unit is
// one pixel) and no notch.
struct ToastWorld {
    Velm::Engine engine;
    explicit ToastWorld(int width = 1080, int height = 1920) {
        Velm::Screen::SetSize(width, height);
        Velm::UI::SafeArea::ClearSimulation();
    }
    ~ToastWorld() { Velm::UI::SafeArea::ClearSimulation(); }

    double Now() { return engine.GetClock().RealTime(); }
    void Step(double seconds) { engine.Step(seconds); }
    ToastOverlay& Overlay() { return *ToastOverlay::Instance(); }
    std::size_t VisibleCount() { return ToastOverlay::Instance() ? Overlay().Visible().size() : 0; }
    std::size_t PendingCount() { return ToastOverlay::Instance() ? Overlay().Pending().size() : 0; }
};

inline std::string Coins(std::int64_t n) { return "coin +" + std::to_string(n); }

}  // namespace ToastTest
