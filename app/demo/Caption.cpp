/*
 * Draws a caption through an overlay that is registered only while the component is enabled,
 * laying out the text first because the panel takes its height from it.
 */
#include "app/demo/Caption.h"

#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenOverlays.h"

namespace Quillmoor::Demo {

using namespace Velm;

void Caption::OnEnable() { overlay_ = ScreenOverlays::Add(100, [this](Renderer& r) { Draw(r); }); }

// The overlay's callback holds a bare pointer to this component, so it must not outlast it.
void Caption::OnDisable() { ScreenOverlays::Remove(overlay_); }

void Caption::Draw(Renderer& renderer) {
    const float scale = static_cast<float>(Screen::Height()) / Screen::ReferenceHeight;
    const float margin = 40 * scale;
    const float width = static_cast<float>(Screen::Width()) - 2 * margin;
    TextSettings settings;
    settings.fontSize = std::max(8, static_cast<int>(std::lround(fontSize * scale)));
    settings.alignment = TextAnchor::UpperCenter;
    // In a 1080 x 1920 window the margin is 40, the panel 1000 wide and the wrap width 920.
    renderer_.Set(text, settings, width - 2 * margin, 0);
    const float height = renderer_.Layout().ContentHeight() + 2 * margin;
    renderer.FillRect({margin, margin, width, height}, {0, 0, 0, 0.45f});
    // With y up, margin + height is the panel's top edge, so the text starts one margin below it.
    renderer_.Draw(renderer, {2 * margin, margin + height - margin}, 1, {1, 0.96f, 0.85f, 1});
}

}  // namespace Quillmoor::Demo
