/*
 * Applies the interface's requests to the world objects whose pointers the scene has filled in.
 * Shuffle and Tint keep their place between clicks, in each cell's piece index and in background_,
 * while the other two simply pass on the value they get. A missing camera, caption or label is
 * skipped.
 */
#include "app/demo/DemoControls.h"

#include <cmath>
#include <cstdio>

#include "app/demo/Bouncer.h"
#include "engine/core/Log.h"
#include "engine/core/RandomGenerator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Text.h"

namespace Quillmoor::Demo {

using namespace Velm;

namespace {

std::string Hex(Color c) {
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(Mathf::Clamp01(v) * 255)); };
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return buffer;
}

}  // namespace

void DemoControls::Shuffle() {
    Log::Info("Demo button Shuffle clicked");
    // With fewer than two pieces there is no different picture to deal.
    if (pieces.size() < 2) return;
    const int others = static_cast<int>(pieces.size()) - 1;
    for (Cell& cell : cells) {
        // Draws from one piece fewer and steps over the current one, which relies on Range leaving
        // out its upper bound. With 4 pieces and piece 2 showing, the draws 0, 1, 2 become 0, 1,
        // 3.
        std::size_t next = static_cast<std::size_t>(Random::Range(0, others));
        if (next >= cell.piece) ++next;
        cell.piece = next;
        // Sprite and tint change together, because the fallback tiles share one white sprite and
        // differ only in tint.
        cell.picture->SetSprite(pieces[next].sprite);
        cell.picture->SetColor(pieces[next].tint);
    }
}

void DemoControls::Tint() {
    if (backgrounds.empty() || !camera) {
        Log::Info("Demo button Tint clicked");
        return;
    }
    background_ = (background_ + 1) % backgrounds.size();
    camera->SetBackgroundColor(backgrounds[background_]);
    Log::Info("Demo button Tint clicked: background " + Hex(backgrounds[background_]));
}

void DemoControls::SetDriftSpeed(float speed) {
    for (Bouncer* b : drifters) b->speed = speed;
    if (driftLabel) driftLabel->SetText(DriftLabel(speed));
}

void DemoControls::SetCaption(const std::string& text) {
    if (text.empty() || !caption) return;
    caption->SetText(text);
    Log::Info("Demo caption: " + text);
}

std::string DemoControls::DriftLabel(float speed) {
    char buffer[32];
    // The two escaped bytes are the UTF-8 multiplication sign.
    std::snprintf(buffer, sizeof buffer, "Drift \xC3\x97%.1f", static_cast<double>(speed));
    return buffer;
}

}  // namespace Quillmoor::Demo
